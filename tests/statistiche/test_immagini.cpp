/*
 * Checks the start-up folder work of `checkDIR` and the pictures the statistics page refers to.
 * `checkDIR` creates `img`, `stat`, `bak` and `liste` and writes the shipped pictures into `img`.
 * Pictures lying in the current folder replace them there on every run, and a shipped picture that
 * no longer loads is written again. The report test writes a detail page and resolves every `img
 * src` against the page's own folder.
 */
#include "avvio.h"
#include "fissaggi.h"
#include "immagini.h"
#include "statistiche.h"

#include <QImage>
#include <QRegularExpression>

class TestImmagini : public QObject {
    Q_OBJECT
private slots:
    void cartelleEImmaginiSuMacchinaNuova()
    {
        BancoDialoghi b;
        checkDIR();
        for (const char* d : {"img", "stat", "bak", "liste"})
            QVERIFY(QDir(QString::fromLatin1(d)).exists());
        // On a fresh folder, `img` holds exactly seven files: six bars and the shipped logo, in
        // name order.
        QCOMPARE(QDir(QStringLiteral("img")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"barBlue.jpg", "barDiv.jpg", "barGray.jpg", "barGreen.jpg", "barRed.jpg", "barWhite.jpg",
                              "ristavo.jpg"}));
        // Every picture named by `immaginiIncluse` must load as a JPEG.
        for (const QString& nome : immaginiIncluse()) {
            QImage img(QStringLiteral("img/") + nome, "JPG");
            QVERIFY2(!img.isNull(), qPrintable(nome));
        }
        // The shipped logo is 300 pixels wide, unlike the 40-pixel logo of the next test.
        QCOMPARE(QImage(QStringLiteral("img/ristavo.jpg")).width(), 300);
    }

    void immaginiDellaCartellaDelProgramma()
    {
        // The restaurant's own logo and any other picture beside the program
        // take their place in "img", also at the next start.
        BancoDialoghi b;
        QImage proprio(40, 20, QImage::Format_RGB32);
        proprio.fill(Qt::yellow);
        QVERIFY(proprio.save(QStringLiteral("ristavo.jpg"), "JPG"));
        QVERIFY(proprio.save(QStringLiteral("menu.jpg"), "JPG"));
        const QByteArray logo = contenuto(QStringLiteral("ristavo.jpg"));
        // Two runs show that the pictures from the current folder still win at the next start and
        // are not overwritten by the shipped ones.
        for (int avvio = 0; avvio < 2; ++avvio) {
            checkDIR();
            QCOMPARE(contenuto(QStringLiteral("img/ristavo.jpg")), logo);
            QCOMPARE(contenuto(QStringLiteral("img/menu.jpg")), logo);
            // Shipped pictures with no replacement are still in place.
            QVERIFY(!QImage(QStringLiteral("img/barDiv.jpg")).isNull());
        }
        // A shipped picture spoilt in "img" is written again.
        QFile guasto(QStringLiteral("img/barRed.jpg"));
        QVERIFY(guasto.open(QIODevice::WriteOnly));
        guasto.write("non un'immagine");
        guasto.close();
        checkDIR();
        QVERIFY(!QImage(QStringLiteral("img/barRed.jpg")).isNull());
    }

    void ilReportTrovaLeSueImmagini_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("per giorno") << kPerGiorno;
        QTest::newRow("per mese") << kPerMese;
    }
    void ilReportTrovaLeSueImmagini()
    {
        QFETCH(int, tipo);
        BancoDialoghi b;
        checkDIR();
        fissaggioReport();
        const QString pagina = scriviDettaglio(calcolaTotali(tipo));
        const QString testo = QString::fromUtf8(contenuto(pagina));
        static const QRegularExpression sorgente(QStringLiteral("<img src='([^']*)'"));
        QSet<QString> visti;
        for (auto m = sorgente.globalMatch(testo); m.hasNext();) {
            const QString rif = m.next().captured(1);
            // References use forward slashes only, so the page resolves on every platform.
            QVERIFY2(!rif.contains(QLatin1Char('\\')), qPrintable(rif));
            visti << rif;
            const QString file = QFileInfo(pagina).dir().filePath(rif);
            QVERIFY2(!QImage(file).isNull(), qPrintable(rif));
        }
        // Seven distinct sources appear across the page.
        QCOMPARE(visti.size(), 7);
        QVERIFY(testo.contains(QStringLiteral("<meta charset=utf-8>")));
    }
};

QTEST_MAIN(TestImmagini)
#include "test_immagini.moc"
