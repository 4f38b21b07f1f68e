// The set-up of a new restaurant without its window: what a new data folder
// is, the defaults, the checks, and what saving writes.

#include "avvio.h"
#include "banco.h"
#include "impostazioneiniziale.h"

#include <QFile>
#include <QtTest>

class TestImpostazioneIniziale : public QObject {
    Q_OBJECT
private slots:
    void predefinita()
    {
        Banco banco;
        // Every field of a new restaurant, before anything is saved.
        const ImpostazioneRistorante i = impostazionePredefinita();
        QCOMPARE(i.nome, QString());
        QCOMPARE(i.copertiFumatori, 0);
        QCOMPARE(i.copertiNonFumatori, 0);
        QCOMPARE(i.pranzoDalle, QStringLiteral("12:00"));
        QCOMPARE(i.pranzoAlle, QStringLiteral("14:30"));
        QCOMPARE(i.cenaDalle, QStringLiteral("19:30"));
        QCOMPARE(i.cenaAlle, QStringLiteral("21:30"));
        QCOMPARE(i.giornoChiusura, 0);
        QCOMPARE(i.pastoChiusura, QString());
        // Every default is one of the choices offered.
        QVERIFY(controllaImpostazione(i).isEmpty());
    }

    void controlli_data()
    {
        // campo picks which field gets valore, and errore is the message expected, empty when the
        // check passes.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("errore");
        // Twenty characters is the limit: 21 fails and 20 passes.
        QTest::newRow("nome lungo") << "nome" << QString(21, 'x')
                                    << "Il nome del ristorante può avere al massimo 20 caratteri!";
        QTest::newRow("nome di 20") << "nome" << QString(20, 'x') << "";
        QTest::newRow("coperti negativi") << "coperti" << "-1" << "I coperti disponibili non possono essere negativi!";
        // 10:00 is not among the lunch times offered.
        QTest::newRow("orario fuori lista") << "pranzo" << "10:00" << "Indicare gli orari del pranzo e della cena!";
        QTest::newRow("chiusura senza pasto") << "pasto" << ""
                                              << "Per la chiusura settimanale è necessario indicare anche pranzo e/o cena!";
        QTest::newRow("chiusura con pasto ignoto") << "pasto" << "X"
                                                   << "Per la chiusura settimanale è necessario indicare anche pranzo e/o cena!";
        QTest::newRow("chiusura a cena") << "pasto" << "C" << "";
    }
    void controlli()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valore);
        QFETCH(QString, errore);
        Banco banco;
        ImpostazioneRistorante i = impostazionePredefinita();
        // A closing meal is tested with closing day 1, because the meal is checked only when a
        // closing day is set. Empty or unknown meals are rejected and "C" is accepted.
        if (campo == QLatin1String("nome"))
            i.nome = valore;
        else if (campo == QLatin1String("coperti"))
            i.copertiNonFumatori = valore.toLongLong();
        else if (campo == QLatin1String("pranzo"))
            i.pranzoDalle = valore;
        else {
            i.giornoChiusura = 1;
            i.pastoChiusura = valore;
        }
        QCOMPARE(controllaImpostazione(i), errore);
    }

    void salvataggio()
    {
        Banco banco;
        // Marks the restaurant as still to be set; saving clears the mark.
        richiediImpostazione();
        QVERIFY(ristoranteDaImpostare());
        ImpostazioneRistorante i = impostazionePredefinita();
        // The blanks around the name are trimmed on save.
        i.nome = QStringLiteral(" Da Mario ");
        i.copertiFumatori = 20;
        i.copertiNonFumatori = 60;
        i.pranzoDalle = QStringLiteral("12:30");
        i.cenaAlle = QStringLiteral("23:00");
        i.giornoChiusura = 1;
        i.pastoChiusura = QStringLiteral("T");
        salvaImpostazione(i);
        QVERIFY(!ristoranteDaImpostare());
        // In memory at once, and read back the same from param.
        QCOMPARE(opzioni().OPZ_DENOM, QStringLiteral("Da Mario"));
        QCOMPARE(opzioni().OPZ_DISPCOPN, QStringLiteral("60"));
        leggiOpzioni();
        const ImpostazioneRistorante letta = impostazioneAttuale();
        QCOMPARE(letta.nome, QStringLiteral("Da Mario"));
        QCOMPARE(letta.copertiFumatori, 20);
        QCOMPARE(letta.copertiNonFumatori, 60);
        QCOMPARE(letta.pranzoDalle, QStringLiteral("12:30"));
        QCOMPARE(letta.cenaAlle, QStringLiteral("23:00"));
        QCOMPARE(letta.giornoChiusura, 1);
        QCOMPARE(letta.pastoChiusura, QStringLiteral("T"));
        // No closing day writes no closing meal.
        i.giornoChiusura = 0;
        salvaImpostazione(i);
        leggiOpzioni();
        QCOMPARE(opzioni().OPZ_CLOSEP.toString(), QString());
        // Saving twice keeps a single OPZ_DENOM row in param.
        QCOMPARE(val(QStringLiteral("select count(*) from param where chiave = 'OPZ_DENOM'")), QStringLiteral("1"));
    }

    void cartellaNuova()
    {
        Banco banco;
        // The marker file kPrimaVolta is absent in Banco's folder, so the folder counts as new.
        QVERIFY(!QFile::exists(QString::fromLatin1(kPrimaVolta)));
        QVERIFY(cartellaDatiNuova());
        segnaPrimoAvvio();
        QVERIFY(QFile::exists(QString::fromLatin1(kPrimaVolta)));
        // Still new for the rest of this run, once the marker is there.
        QVERIFY(cartellaDatiNuova());
        // Another folder, with its marker already: not new.
        QTemporaryDir altra;
        const QString qui = QDir::currentPath();
        // In another folder whose marker exists before the first check, the folder is not new. The
        // old working folder is restored afterwards.
        QVERIFY(QDir::setCurrent(altra.path()));
        QFile segno(QString::fromLatin1(kPrimaVolta));
        QVERIFY(segno.open(QIODevice::WriteOnly));
        segno.close();
        QVERIFY(!cartellaDatiNuova());
        QVERIFY(QDir::setCurrent(qui));
    }
};

QTEST_GUILESS_MAIN(TestImpostazioneIniziale)
#include "test_impostazioneiniziale.moc"
