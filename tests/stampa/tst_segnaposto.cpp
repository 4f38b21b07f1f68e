#include "banco_stampa.h"
#include "segnaposto.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

// Place cards: the work table filled from the accepted bookings, and the
// report drawn from it onto a PDF printer and onto an image.
class TestSegnaposto : public QObject {
    Q_OBJECT

    std::unique_ptr<BancoStampa> banco;

    static QList<QStringList> tabella()
    {
        const Righe righe = righeSQL(QStringLiteral("select nome1, cop1, dataora1, tav1, zona1,"
                                                    " nome2, cop2, dataora2, tav2, zona2"
                                                    " from segnaposto order by rowid"));
        QList<QStringList> out;
        for (const Riga& s : righe) {
            QStringList r;
            for (int i = 0; i < 10; ++i)
                r << (s.campo(i).isNull() ? QStringLiteral("<null>") : s.testoCampo(i));
            out << r;
        }
        return out;
    }

    static QList<RigaSegnaposto> righe(int n)
    {
        QList<RigaSegnaposto> r;
        for (int i = 0; i < n; ++i)
            r << RigaSegnaposto{{QStringLiteral("ROSSI"), QStringLiteral("4"), QStringLiteral("mercoledì 20 maggio, ore 20:30"),
                                 QStringLiteral("7"), QStringLiteral("(fumatori)")},
                                Segnaposto{QStringLiteral("BIANCHI"), QStringLiteral("2"),
                                           QStringLiteral("mercoledì 20 maggio, ore 21:00"), QString(),
                                           QStringLiteral("(non fumatori)")}};
        return r;
    }

    // Pages of a PDF file, counted from its page objects.
    static int paginePdf(const QString& percorso)
    {
        QFile f(percorso);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
        return int(QString::fromLatin1(f.readAll()).count(pagina));
    }

    // Pixels of the report's dark blue text (the decoration is much lighter,
    // the cutting mark black).
    static int pixelBlu(const QImage& img, const QRect& r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() < 80 && c.green() < 80 && c.blue() > 90;
            }
        return n;
    }
    static int pixelNonBianchi(const QImage& img, const QRect& r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }

    // One row drawn at 10 twips to a pixel.
    static QImage disegnata(const RigaSegnaposto& riga)
    {
        QImage img(kLarghezzaReport / 10, kAltezzaRiga / 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(0.1, 0.1);
        disegnaRigaSegnaposto(p, riga);
        return img;
    }

private slots:
    void init() { banco = std::make_unique<BancoStampa>(); }
    void cleanup()
    {
        impostaAnteprima({});
        banco.reset();
    }

    void tabellaDaiPrenotati()
    {
        prenota({.nome = "D'ANGELO", .coperti = 4, .zona = "N", .tavolo = QStringLiteral("7")});
        prenota({.nome = "Bianchi", .coperti = 12, .ora = "20"});
        prenota({.nome = "In attesa", .stato = "L"});
        prenota({.nome = "Cancellata", .stato = "C"});
        prenota({.nome = "A pranzo", .pasto = "P"});
        prenota({.nome = "Domani", .giorno = kGiorno.addDays(1)});
        prenota({.nome = "VERDI", .coperti = 3, .zona = "F", .tavolo = QStringLiteral("")});

        QCOMPARE(riempiSegnaposto(kGiorno, QStringLiteral("C")), 3);
        const QList<QStringList> attese = {
            {"D'ANGELO", "4", "mercoledì 20 maggio, ore 20:30", "7", "(non fumatori)",
             "Bianchi", "12", "mercoledì 20 maggio, ore 20:00", "", "(fumatori)"},
            {"VERDI", "3", "mercoledì 20 maggio, ore 20:30", "", "(fumatori)",
             "<null>", "<null>", "<null>", "<null>", "<null>"},
        };
        QCOMPARE(tabella(), attese);

        const QList<RigaSegnaposto> lette = leggiSegnaposto();
        QCOMPARE(lette.size(), 2);
        QCOMPARE(lette[0].sinistro.nome, QStringLiteral("D'ANGELO"));
        QVERIFY(lette[0].destro.has_value());
        QCOMPARE(lette[0].destro->cop, QStringLiteral("12"));
        QVERIFY(!lette[1].destro.has_value());
    }

    void giornoDiUnaCifraEAltroPasto()
    {
        const QDate domenica(2026, 5, 3);
        prenota({.nome = "Cena", .giorno = domenica});
        prenota({.nome = "Pranzo", .pasto = "P", .ora = "1300", .giorno = domenica});
        QCOMPARE(riempiSegnaposto(domenica, QStringLiteral("C")), 1);
        QCOMPARE(tabella().value(0).value(0), QStringLiteral("Cena"));
        // Printing the other meal empties the table first.
        QCOMPARE(riempiSegnaposto(domenica, QStringLiteral("P")), 1);
        const QList<QStringList> attese = {
            {"Pranzo", "2", "domenica 03 maggio, ore 13:00", "", "(fumatori)",
             "<null>", "<null>", "<null>", "<null>", "<null>"},
        };
        QCOMPARE(tabella(), attese);
        QCOMPARE(riempiSegnaposto(domenica.addDays(1), QStringLiteral("P")), 0);
        QVERIFY(tabella().isEmpty());
    }

    // A4 holds four rows between its one-inch margins.
    void pagine_data()
    {
        QTest::addColumn<int>("numeroRighe");
        QTest::addColumn<int>("pagine");
        QTest::newRow("nessuna carta: pagina vuota") << 0 << 1;
        QTest::newRow("una riga") << 1 << 1;
        QTest::newRow("pagina piena") << 4 << 1;
        QTest::newRow("una riga in più") << 5 << 2;
        QTest::newRow("300 prenotazioni") << 150 << 38;
    }
    void pagine()
    {
        QFETCH(int, numeroRighe);
        QFETCH(int, pagine);
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setOutputFormat(QPrinter::PdfFormat);
        stampante.setPageSize(QPageSize(QPageSize::A4));
        const QString pdf = banco->cartella.filePath(QStringLiteral("segnaposto.pdf"));
        stampante.setOutputFileName(pdf);
        QCOMPARE(disegnaSegnaposto(stampante, righe(numeroRighe)), pagine);
        QCOMPARE(paginePdf(pdf), pagine);
        QCOMPARE(stampante.pageLayout().margins(QPageLayout::Inch), QMarginsF(1, 1, 1, 1));
    }

    void rigaDisegnata()
    {
        RigaSegnaposto sola = righe(1).at(0);
        sola.sinistro.nome = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
        sola.destro.reset();
        QImage img = disegnata(sola);
        // Left card: heading, name, covers, table all in dark blue.
        QVERIFY(pixelBlu(img, QRect(0, 28, 421, 10)) > 50);  // "Tavolo prenotato a nome di"
        QVERIFY(pixelBlu(img, QRect(0, 72, 421, 14)) > 100); // the long name, inside its card
        QVERIFY(pixelBlu(img, QRect(148, 126, 85, 14)) > 10); // covers
        QVERIFY(pixelBlu(img, QRect(169, 213, 157, 28)) > 10); // table
        // Nothing crosses into the gap between the cards above the cutting mark,
        // and no right card is drawn for a row without one.
        QCOMPARE(pixelNonBianchi(img, QRect(424, 0, 48, 300)), 0);
        QCOMPARE(pixelNonBianchi(img, QRect(476, 0, 422, 300)), 0);
        // The cutting mark.
        QVERIFY(pixelNonBianchi(img, QRect(453, 305, 3, 36)) > 30);

        img = disegnata(righe(1).at(0));
        QVERIFY(pixelBlu(img, QRect(476, 69, 421, 14)) > 100); // right name
        QVERIFY(pixelNonBianchi(img, QRect(476, 0, 422, 300)) > 1000); // with its picture
    }

    // The right card is the left one moved to its column, to the pixel:
    // the same booking drawn on both sides gives the same picture.
    void schedeUguali()
    {
        RigaSegnaposto r = righe(1).at(0);
        r.destro = r.sinistro;
        // At 15 twips to a pixel both cards start on a whole pixel: 0 and
        // 317, each 281 wide.
        QImage img(kLarghezzaReport / 15, kAltezzaRiga / 15, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.scale(1.0 / 15, 1.0 / 15);
            disegnaRigaSegnaposto(p, r);
        }
        QCOMPARE(img.copy(0, 0, 281, 200), img.copy(317, 0, 281, 200));
        // The longest date line fits its card: drawn smaller, never cut.
        r.sinistro.dataora = QStringLiteral("mercoledì 30 settembre, ore 20:30");
        const QImage lunga = disegnata(r);
        QCOMPARE(pixelBlu(lunga, QRect(0, 177, 2, 34)), 0);
        QCOMPARE(pixelBlu(lunga, QRect(419, 177, 2, 34)), 0);
        QVERIFY(pixelBlu(lunga, QRect(2, 177, 417, 34)) > 100);
    }

    // Nothing to print: the command says so and opens no preview.
    void nienteDaStampare()
    {
        prenota({.nome = QStringLiteral("In attesa"), .stato = QStringLiteral("L")});
        int aperte = 0;
        impostaAnteprima([&](QPrintPreviewDialog&) { ++aperte; });
        stampaSegnaposto(kGiorno, QStringLiteral("C"), nullptr);
        QCOMPARE(aperte, 0);
        QCOMPARE(banco->domande.testi(),
                 QStringList{"Nessuna prenotazione accettata: non ci sono segnaposto da stampare"});
    }

    // A name wider than its card is printed to its last character: two names
    // of equal width that differ only there give different cards.
    void nomeLungoIntero()
    {
        RigaSegnaposto a = righe(1).at(0);
        RigaSegnaposto b = a;
        a.sinistro.nome = QString(39, QLatin1Char('0')) + QLatin1Char('1');
        b.sinistro.nome = QString(39, QLatin1Char('0')) + QLatin1Char('7');
        QVERIFY(disegnata(a) != disegnata(b));
    }

    // The command fills the table and hands the report to the preview, whose
    // printer draws it.
    void anteprimaDelComando()
    {
        for (int i = 0; i < 9; ++i)
            prenota({.nome = QStringLiteral("Cliente %1").arg(i)});
        const QString pdf = banco->cartella.filePath(QStringLiteral("anteprima.pdf"));
        int aperte = 0;
        impostaAnteprima([&](QPrintPreviewDialog& d) {
            ++aperte;
            QVERIFY(d.printer());
            QCOMPARE(d.printer()->pageLayout().pageSize().id(), QPageSize::A4);
            d.printer()->setOutputFormat(QPrinter::PdfFormat);
            d.printer()->setOutputFileName(pdf);
            emit d.paintRequested(d.printer());
        });
        stampaSegnaposto(kGiorno, QStringLiteral("C"), nullptr);
        QCOMPARE(aperte, 1);
        QCOMPARE(tabella().size(), 5);
        QCOMPARE(paginePdf(pdf), 2);
    }
};

QTEST_MAIN(TestSegnaposto)
#include "tst_segnaposto.moc"
