/*
 * Tests the statistics dialog `frmStatSMS` on the BancoDialoghi database. It checks the chart's
 * two bar sets and categories, the scale of the covers axis, the title, the buttons, the layout
 * after resizing, and the detail page. The global `tipoStatistica` picks per-weekday or per-month
 * and is set before each dialog is built. `cleanup` restores it to `kPerGiorno` and clears the
 * opening hook, so every test starts from the same state. The helpers read the first series and
 * the first vertical axis of `grafSMS`'s chart.
 */
#include "fissaggi.h"
#include "frmstatsms.h"
#include "pagine.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QPushButton>
#include <QValueAxis>

namespace {
// Copies a bar set's values in order, so they can be compared as one list.
QList<qreal> valori(const QBarSet* s)
{
    QList<qreal> v;
    for (int i = 0; i < s->count(); ++i)
        v << s->at(i);
    return v;
}

QBarSeries* serie(const frmStatSMS& d)
{
    // Null when the chart has no series or its first series is not a bar series. The callers
    // verify the pointer.
    return qobject_cast<QBarSeries*>(d.grafSMS->chart()->series().value(0));
}

QValueAxis* asseCoperti(const frmStatSMS& d)
{
    const auto assi = d.grafSMS->chart()->axes(Qt::Vertical);
    // Null when there is no vertical axis or the first one is not a `QValueAxis`.
    return assi.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(assi.first());
}
} // namespace

class TestFrmStatSMS : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        tipoStatistica = kPerGiorno;
        impostaApertura({});
    }

    void grafico_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("periodi");
        QTest::addColumn<QList<qreal>>("pranzo");
        QTest::addColumn<QList<qreal>>("cena");
        // These values are traced from `fissaggioTotali`. Monday dinner is 5, from 2 on 14
        // December plus 3 on 5 January. Friday dinner is 6 from the odd meal X, and Friday's
        // cancelled lunch adds nothing. Sunday dinner is 1, from the booking with no meal.
        QTest::newRow("per giorno") << kPerGiorno << QStringList{"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"}
                                    << QList<qreal>{4, 0, 0, 0, 0, 0, 7} << QList<qreal>{5, 0, 0, 0, 6, 0, 1};
        // Per month, December dinner is 8, from 2 plus 6. March has the Sunday lunch of 7 and
        // dinner of 1, and the booking without a day appears nowhere.
        QTest::newRow("per mese") << kPerMese
                                  << QStringList{"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott",
                                                 "Nov", "Dic"}
                                  << QList<qreal>{0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 4}
                                  << QList<qreal>{3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8};
    }
    void grafico()
    {
        QFETCH(int, tipo);
        QFETCH(QStringList, periodi);
        QFETCH(QList<qreal>, pranzo);
        QFETCH(QList<qreal>, cena);
        // Built first, so the fixtures go into its database, and it outlives the dialog.
        BancoDialoghi b;
        fissaggioTotali();
        tipoStatistica = tipo;
        frmStatSMS d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Statistiche"));
        QBarSeries* s = serie(d);
        QVERIFY(s);
        QCOMPARE(s->count(), 2);
        QCOMPARE(s->barSets()[0]->label(), QStringLiteral("Pranzo"));
        QCOMPARE(s->barSets()[1]->label(), QStringLiteral("Cena"));
        QCOMPARE(valori(s->barSets()[0]), pranzo);
        QCOMPARE(valori(s->barSets()[1]), cena);
        const auto orizzontali = d.grafSMS->chart()->axes(Qt::Horizontal);
        QCOMPARE(orizzontali.size(), 1);
        auto* asse = qobject_cast<QBarCategoryAxis*>(orizzontali.first());
        QVERIFY(asse);
        QCOMPARE(asse->categories(), periodi);
    }

    void asse_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("coperti");
        QTest::addColumn<qreal>("massimo");
        QTest::addColumn<qreal>("intervallo");
        // The axis follows the data, whatever the kind.
        QTest::newRow("giorno vuoto") << kPerGiorno << 0 << 10.0 << 2.0;
        QTest::newRow("pochi coperti") << kPerGiorno << 12 << 14.0 << 2.0;
        QTest::newRow("giorno 300") << kPerGiorno << 300 << 350.0 << 50.0;
        QTest::newRow("mese vuoto") << kPerMese << 0 << 10.0 << 2.0;
        QTest::newRow("mese 301") << kPerMese << 301 << 350.0 << 50.0;
        // 4000 is a line of step 500, so the top is the next line, 4500. Likewise 300 goes to 350
        // with a step of 50.
        QTest::newRow("giorno 4000") << kPerGiorno << 4000 << 4500.0 << 500.0;
    }
    void asse()
    {
        QFETCH(int, tipo);
        QFETCH(int, coperti);
        QFETCH(qreal, massimo);
        QFETCH(qreal, intervallo);
        BancoDialoghi b;
        // At 900 covers it would far exceed every expected maximum, so the expected maxima prove
        // that cancelled bookings are ignored.
        prenotaStat("2026-12-14", "C", "F", 900, "C"); // cancelled: raises nothing
        if (coperti > 0) {
            prenotaStat("2026-12-14", "P", "N", coperti - 1, "A");
            prenotaStat("2026-12-07", "P", "F", 1, "L"); // same weekday, same month: summed
            prenotaStat("2026-12-17", "C", "N", 2, "A");
        }
        tipoStatistica = tipo;
        frmStatSMS d;
        QValueAxis* a = asseCoperti(d);
        QVERIFY(a);
        QCOMPARE(a->min(), 0.0);
        QCOMPARE(a->max(), massimo);
        // Dynamic ticks anchored at zero put the grid lines on whole multiples of the interval.
        QCOMPARE(a->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(a->tickAnchor(), 0.0);
        QCOMPARE(a->tickInterval(), intervallo);
    }

    // The chart says what it counts and over which years.
    void titolo_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("titolo");
        QTest::newRow("per giorno") << kPerGiorno << "Coperti prenotati per giorno della settimana, dal 2025 al 2026";
        QTest::newRow("per mese") << kPerMese << "Coperti prenotati per mese, dal 2025 al 2026";
    }
    void titolo()
    {
        QFETCH(int, tipo);
        QFETCH(QString, titolo);
        BancoDialoghi b;
        prenotaStat("2026-12-14", "P", "N", 4, "A");
        // Only the 2025 and 2026 bookings count, so the title spans those two years.
        prenotaStat("2025-03-02", "C", "F", 2, "L");
        prenotaStat("2024-01-01", "C", "F", 2, "C"); // cancelled: its year is not counted
        tipoStatistica = tipo;
        frmStatSMS d;
        QCOMPARE(d.grafSMS->chart()->title(), titolo);
    }

    void pulsantiEChiusura()
    {
        BancoDialoghi b;
        frmStatSMS d;
        QCOMPARE(d.cmdDettaglio->text(), QStringLiteral("Dettaglio..."));
        QCOMPARE(d.cmdChiudi->text(), QStringLiteral("Chiudi"));
        // Dettaglio is the default button, and Chiudi is not.
        QVERIFY(d.cmdDettaglio->isDefault());
        QVERIFY(!d.cmdChiudi->isDefault());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Escape closes the dialog as rejected. The second `show` checks that a click on Chiudi
        // hides it as well.
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.cmdChiudi, Qt::LeftButton);
        QVERIFY(!d.isVisible());
    }

    void ridimensiona()
    {
        BancoDialoghi b;
        frmStatSMS d;
        QVERIFY(d.maximumSize() != d.minimumSize()); // sizable
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Two sizes prove that the controls follow the window rather than sitting at fixed places.
        for (const QSize& s : {QSize(577, 294), QSize(900, 600)}) {
            d.resize(s);
            QCOMPARE(d.size(), s);
            const QRect g = d.grafSMS->geometry();
            const QRect chiudi = d.cmdChiudi->geometry();
            const QRect dettaglio = d.cmdDettaglio->geometry();
            QCOMPARE(g.width(), s.width() - 12);    // 300 twips less than the window
            QCOMPARE(chiudi.x(), s.width() - 73);   // 1215 twips left of the window's right edge
            QCOMPARE(chiudi.y(), s.height() - 34);  // 915 twips above its bottom edge
            QCOMPARE(dettaglio.y(), chiudi.y());
            QCOMPARE(dettaglio.x(), chiudi.x() - 112); // 1680 twips left of "Chiudi"
            QVERIFY(dettaglio.right() < chiudi.left());
            QVERIFY(g.bottom() < chiudi.top());
            QVERIFY(chiudi.right() < s.width() && chiudi.bottom() < s.height());
            // At a width of 577 the chart is 565 wide. If it starts at x = 6, its right edge is
            // 570, and 570 + 1 + 6 = 577.
            QCOMPARE(g.right() + 1 + g.left(), s.width()); // as much room on either side
        }
    }

    void dettaglioRiportaITotaliDellApertura()
    {
        BancoDialoghi b;
        fissaggioReport();
        tipoStatistica = kPerMese;
        frmStatSMS d;
        // This booking comes after the dialog is built. The page still matches the stored
        // reference without it, so the totals are those taken when the dialog was built.
        prenotaStat("2026-06-10", "P", "N", 30, "A"); // arrives while the window is open
        QStringList aperti;
        impostaApertura([&](const QString& url) {
            aperti << url;
            return true;
        });
        QTest::mouseClick(d.cmdDettaglio, Qt::LeftButton);
        // The page goes under `stat`, named by kind and day, and is opened as a file URL.
        QCOMPARE(aperti, QStringList{urlFile(QStringLiteral("stat/stat_mensili-15-12-2026.htm"))});
        QCOMPARE(contenuto(QStringLiteral("stat/stat_mensili-15-12-2026.htm")),
                 contenuto(QStringLiteral(CARTELLA_ATTESI "/stat_mensili.htm")));
        // No message box was needed.
        QVERIFY(b.prompter.richieste.isEmpty());
    }

    void dettaglioNonScrivibile()
    {
        BancoDialoghi b;
        // A file where the folder should be: the page cannot be written.
        QFile intralcio(QStringLiteral("stat"));
        QVERIFY(intralcio.open(QIODevice::WriteOnly));
        intralcio.close();
        bool aperta = false;
        // The lambda assigns true and returns it, so `aperta` stays false only if nothing is
        // opened.
        impostaApertura([&](const QString&) { return aperta = true; });
        frmStatSMS d;
        d.apriDettaglio();
        QVERIFY(!aperta);
        QCOMPARE(b.prompter.richieste.size(), 1);
        QVERIFY(b.prompter.richieste[0].testo.startsWith(QStringLiteral("Non è stato possibile scrivere il file:\n")));
        // The message ends with the absolute, native-separator path of the weekday page, since
        // `tipoStatistica` is still `kPerGiorno`.
        QVERIFY(b.prompter.richieste[0].testo.endsWith(
            QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("stat/stat_giornaliere-15-12-2026.htm")))));
    }
};

QTEST_MAIN(TestFrmStatSMS)
#include "test_frmstatsms.moc"
