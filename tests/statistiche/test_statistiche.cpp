/*
 * Tests the statistics functions directly. It covers period names, `calcolaTotali` over the
 * fixtures, the axis scale from `asseValori`, label spacing, bar heights, and the HTML report
 * compared with stored references. `Valori` flattens one period into ten numbers: bookings then
 * covers for each of the `kCategorie` categories. Reports are named by kind and current day, and
 * writing the same kind again on the same day replaces the file.
 */
#include "fissaggi.h"
#include "statistiche.h"

#include <QRegularExpression>

using Valori = QList<qint64>; // bookings and covers of total, lunch, dinner, smokers, non-smokers
using PerPeriodo = QMap<int, Valori>;
// Lets the map be used as a `QTest` data column.
Q_DECLARE_METATYPE(PerPeriodo)

class TestStatistiche : public QObject {
    Q_OBJECT
private slots:
    void nomi()
    {
        // Periods count from 1: Monday 1 to Sunday 7, and January 1 to December 12.
        QCOMPARE(numeroPeriodi(kPerGiorno), 7);
        QCOMPARE(numeroPeriodi(kPerMese), 12);
        QStringList giorni, mesi;
        for (int p = 1; p <= 7; ++p)
            giorni << etichettaPeriodo(kPerGiorno, p);
        for (int p = 1; p <= 12; ++p)
            mesi << etichettaPeriodo(kPerMese, p);
        QCOMPARE(giorni, (QStringList{"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"}));
        QCOMPARE(mesi, (QStringList{"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic"}));
        QCOMPARE(nomePeriodo(kPerGiorno, 1), QStringLiteral("Lunedì"));
        QCOMPARE(nomePeriodo(kPerGiorno, 5), QStringLiteral("Venerdì"));
        QCOMPARE(nomePeriodo(kPerMese, 12), QStringLiteral("Dicembre"));
    }

    void totali_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<PerPeriodo>("attesi");
        // Every period not listed is all zeros.
        QTest::newRow("per giorno") << kPerGiorno
                                    << PerPeriodo{{1, {3, 9, 1, 4, 2, 5, 1, 2, 2, 7}},
                                                  {5, {1, 6, 0, 0, 1, 6, 0, 0, 1, 6}},
                                                  {7, {2, 8, 1, 7, 1, 1, 2, 8, 0, 0}}};
        QTest::newRow("per mese") << kPerMese
                                  << PerPeriodo{{1, {1, 3, 0, 0, 1, 3, 0, 0, 1, 3}},
                                                {3, {2, 8, 1, 7, 1, 1, 2, 8, 0, 0}},
                                                {12, {3, 12, 1, 4, 2, 8, 1, 2, 2, 10}}};
    }
    void totali()
    {
        QFETCH(int, tipo);
        QFETCH(PerPeriodo, attesi);
        BancoDialoghi b;
        fissaggioTotali();
        const TotaliStatistica t = calcolaTotali(tipo);
        QCOMPARE(t.tipo, tipo);
        for (int p = 1; p <= numeroPeriodi(tipo); ++p) {
            Valori letti;
            for (int c = 0; c < kCategorie; ++c)
                letti << t.numPren[c][p] << t.numCoperti[c][p];
            // A period missing from `attesi` must read ten zeros.
            QCOMPARE(letti, attesi.value(p, Valori(10, 0)));
            // `pranzo` is lunch covers, at index 3, and `cena` is dinner covers, at index 5.
            QCOMPARE(t.pranzo(p), letti[3]);
            QCOMPARE(t.cena(p), letti[5]);
        }
        // The largest lunch or dinner bar: Sunday lunch, 7, by weekday, and December dinner, 2 + 6
        // = 8, by month.
        QCOMPARE(t.massimoSerie(), tipo == kPerGiorno ? 7 : 8);
    }

    // The axis follows the data: the fewest lines of 1, 2, 5 x 10^n that
    // cover the largest value in at most 8 steps, and the top one line
    // above it.
    void asse_data()
    {
        QTest::addColumn<qint64>("massimoSerie");
        QTest::addColumn<qint64>("massimo");
        QTest::addColumn<qint64>("passo");
        // Zero has a fixed scale of 10 in steps of 2.
        QTest::newRow("vuoto") << qint64(0) << qint64(10) << qint64(2);
        QTest::newRow("uno") << qint64(1) << qint64(2) << qint64(1);
        QTest::newRow("otto") << qint64(8) << qint64(9) << qint64(1);
        QTest::newRow("nove") << qint64(9) << qint64(10) << qint64(2);
        QTest::newRow("pochi coperti") << qint64(24) << qint64(25) << qint64(5);
        // 97 needs over eight steps of 10, so the step is 20. The first line above 97 is 100.
        QTest::newRow("97") << qint64(97) << qint64(100) << qint64(20);
        QTest::newRow("esatto sulla linea") << qint64(300) << qint64(350) << qint64(50);
        QTest::newRow("301") << qint64(301) << qint64(350) << qint64(50);
        // One million is a line of step 200000, so the top is the next line up, 1200000.
        QTest::newRow("un milione") << qint64(1000000) << qint64(1200000) << qint64(200000);
    }
    void asse()
    {
        QFETCH(qint64, massimoSerie);
        QFETCH(qint64, massimo);
        QFETCH(qint64, passo);
        const AsseValori a = asseValori(massimoSerie);
        QCOMPARE(a.massimo, massimo);
        QCOMPARE(a.passo, passo);
        QVERIFY(a.massimo > massimoSerie);
        QVERIFY(a.massimo / a.passo <= 9);
    }

    void etichette_data()
    {
        QTest::addColumn<qint64>("massimo");
        QTest::addColumn<qint64>("passo");
        QTest::addColumn<qint64>("intervalli");
        QTest::addColumn<qint64>("linee");
        // The expected counts are the smallest value of 1, 2 or 5 × 10^n that is at least the
        // number of lines divided by the intervals. For example, 600 / 50 gives 12 lines over 10,
        // so 2, and 214100 / 50 gives 4282 lines, so 500.
        QTest::newRow("ogni linea") << qint64(400) << qint64(50) << qint64(10) << qint64(1);
        QTest::newRow("proprio dieci") << qint64(500) << qint64(50) << qint64(10) << qint64(1);
        QTest::newRow("una in piu") << qint64(600) << qint64(50) << qint64(10) << qint64(2);
        QTest::newRow("mese 1300") << qint64(1300) << qint64(100) << qint64(10) << qint64(2);
        // 400 / 50 gives 8 lines over 3 intervals, about 2.7, which rounds up to 5.
        QTest::newRow("asse basso") << qint64(400) << qint64(50) << qint64(3) << qint64(5);
        QTest::newRow("nessuno spazio") << qint64(400) << qint64(50) << qint64(0) << qint64(5);
        QTest::newRow("un milione") << qint64(214100) << qint64(50) << qint64(10) << qint64(500);
    }
    void etichette()
    {
        QFETCH(qint64, massimo);
        QFETCH(qint64, passo);
        QFETCH(qint64, intervalli);
        QFETCH(qint64, linee);
        QCOMPARE(lineePerEtichetta({massimo, passo}, intervalli), linee);
    }

    void altezze()
    {
        // A zero value or a zero maximum still draws 1 pixel.
        QCOMPARE(altezzaBarra(0, 0), 1);
        QCOMPARE(altezzaBarra(5, 0), 1);
        QCOMPARE(altezzaBarra(0, 100), 1);
        QCOMPARE(altezzaBarra(100, 100), 101);
        QCOMPARE(altezzaBarra(29, 100), 30); // 29 / 100 * 100 is 28.999... in floating point
        // The expected heights are the whole percentage plus 1. For example, 1 of 3 is 33 % plus
        // 1, giving 34, and 999999 of 1000000 is 99 plus 1, giving 100.
        QCOMPARE(altezzaBarra(1, 3), 34);
        QCOMPARE(altezzaBarra(2, 3), 67);
        QCOMPARE(altezzaBarra(999999, 1000000), 100);
    }

    void report_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("per giorno") << kPerGiorno << "stat/stat_giornaliere-15-12-2026.htm" << "stat_giornaliere.htm";
        QTest::newRow("per mese") << kPerMese << "stat/stat_mensili-15-12-2026.htm" << "stat_mensili.htm";
    }
    void report()
    {
        QFETCH(int, tipo);
        QFETCH(QString, file);
        QFETCH(QString, atteso);
        BancoDialoghi b;
        fissaggioReport();
        // The bench starts with no `stat` folder.
        QVERIFY(!QDir(QStringLiteral("stat")).exists()); // the report makes its folder when missing
        QCOMPARE(scriviDettaglio(calcolaTotali(tipo)), file);
        const QByteArray scritto = contenuto(file);
        const QByteArray riferimento = contenuto(QStringLiteral(CARTELLA_ATTESI "/") + atteso);
        QVERIFY(!riferimento.isEmpty());
        // Comparing line by line reports the first differing line instead of two whole files. The
        // line count is checked last.
        if (scritto != riferimento) {
            const QList<QByteArray> a = scritto.split('\n'), r = riferimento.split('\n');
            for (int i = 0; i < std::min(a.size(), r.size()); ++i)
                QCOMPARE(a[i], r[i]);
            QCOMPARE(a.size(), r.size());
        }
    }

    void senzaPrenotazioni_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("larghezza");
        QTest::newRow("per giorno") << kPerGiorno << 30;
        QTest::newRow("per mese") << kPerMese << 20;
    }
    void senzaPrenotazioni()
    {
        QFETCH(int, tipo);
        QFETCH(int, larghezza);
        BancoDialoghi b;
        // Only a cancelled booking, so every total is zero.
        prenotaStat("2026-12-14", "P", "N", 40, "C");
        const TotaliStatistica t = calcolaTotali(tipo);
        QCOMPARE(t.massimoSerie(), 0);
        // Joined with CRLF, as in the written file.
        const QString pagina = righeDettaglio(t).join(QStringLiteral("\r\n"));
        // The bars, not the legend's squares (10 by 10).
        const QRegularExpression barra(QStringLiteral("bar(Blue|Green|Gray|Red)\\.jpg' height=(\\d+) width=%1>")
                                           .arg(larghezza));
        int barre = 0;
        for (auto m = barra.globalMatch(pagina); m.hasNext(); ++barre)
            QCOMPARE(m.next().captured(2), QStringLiteral("1"));
        // Each period has four bars of the given width, and every one is 1 pixel high.
        QCOMPARE(barre, 2 * 2 * numeroPeriodi(tipo));
        static const QRegularExpression valore(QStringLiteral("color=#000077>(\\d+)</td>"));
        int valori = 0;
        for (auto m = valore.globalMatch(pagina); m.hasNext(); ++valori)
            QCOMPARE(m.next().captured(1), QStringLiteral("0"));
        // Each period shows its ten numbers, all zero.
        QCOMPARE(valori, 10 * numeroPeriodi(tipo));
    }

    void stessoGiornoSostituisce()
    {
        BancoDialoghi b;
        prenotaStat("2026-12-14", "P", "N", 4, "A");
        const QString primo = scriviDettaglio(calcolaTotali(kPerGiorno));
        prenotaStat("2026-12-15", "C", "F", 6, "L");
        const TotaliStatistica dopo = calcolaTotali(kPerGiorno);
        // The same kind on the same day returns the same path. The one file now holds the later
        // totals, each line ending in CRLF.
        QCOMPARE(scriviDettaglio(dopo), primo);
        QCOMPARE(QDir(QStringLiteral("stat")).entryList(QDir::Files), QStringList{"stat_giornaliere-15-12-2026.htm"});
        QCOMPARE(contenuto(primo), (righeDettaglio(dopo).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

        // The other kind and another day have files of their own.
        scriviDettaglio(calcolaTotali(kPerMese));
        // The monthly file was written before the clock moved, so it keeps 15-12-2026. Only the
        // second weekday page takes 02-01-2027.
        impostaAdesso(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
        scriviDettaglio(dopo);
        QCOMPARE(QDir(QStringLiteral("stat")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"stat_giornaliere-02-01-2027.htm", "stat_giornaliere-15-12-2026.htm",
                              "stat_mensili-15-12-2026.htm"}));
    }
};

QTEST_MAIN(TestStatistiche)
#include "test_statistiche.moc"
