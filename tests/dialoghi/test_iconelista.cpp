#include "iconelista.h"

#include <QApplication>
#include <QImage>
#include <QTest>

// The list icons are drawn once and kept in a table: each index the lists
// ask for must come back as its own picture, whatever was asked before.
class TestIconeLista : public QObject {
    Q_OBJECT

    static QImage immagine(const QIcon& icona, int lato)
    {
        return icona.pixmap(lato, lato).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    static QImage disegno(int indice, int lato)
    {
        return immagineLista(indice, lato).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

private slots:
    // Asked from the highest index down and then again, so that a table too
    // short for the last ones shows as a wrong or missing picture.
    void ogniIndiceLaSuaImmagine()
    {
        QList<QImage> viste;
        for (int giro = 0; giro < 2; ++giro) {
            for (int i = kUltimaIconaLista; i >= 1; --i) {
                const QIcon icona = iconaLista(i);
                QVERIFY2(!icona.isNull(), qPrintable(QStringLiteral("icon %1").arg(i)));
                for (int lato : {16, 32})
                    QVERIFY2(immagine(icona, lato) == disegno(i, lato),
                             qPrintable(QStringLiteral("icon %1 at %2 px").arg(i).arg(lato)));
                if (giro == 0)
                    viste << immagine(icona, 16);
            }
        }
        // Nine different pictures, none of them empty.
        const QImage vuota = disegno(0, 16);
        for (int a = 0; a < viste.size(); ++a) {
            QVERIFY(viste[a] != vuota);
            for (int b = a + 1; b < viste.size(); ++b)
                QVERIFY(viste[a] != viste[b]);
        }
    }

    void fuoriTabellaNessunaIcona_data()
    {
        QTest::addColumn<int>("indice");
        QTest::newRow("zero: no icon") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the last") << kUltimaIconaLista + 1;
        QTest::newRow("far past the last") << 1000;
    }
    void fuoriTabellaNessunaIcona()
    {
        QFETCH(int, indice);
        QVERIFY(iconaLista(indice).isNull());
        QVERIFY(disegno(indice, 16) == disegno(0, 16));
    }
};

QTEST_MAIN(TestIconeLista)
#include "test_iconelista.moc"
