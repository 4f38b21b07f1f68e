/*
 * Tests the table-assignment dialog against a real test database. Each test sets idBookSel to a
 * booking, builds frmAssTavolo, which reads that booking when constructed, then edits the table
 * box and the smoking choice. It saves through assegnaTavolo, Conferma or Esci. The checks cover
 * the heading, the stored table, zone and state, a second booking left untouched, a booking
 * changed elsewhere while the dialog was open, and the questions asked through the scripted
 * prompter before saving.
 */
#include "banco_dialoghi.h"
#include "frmasstavolo.h"
#include "prenotazionevista.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class TestFrmAssTavolo : public QObject {
    Q_OBJECT
private slots:
    // Columns: the state and zone the booking starts with, whether the smoking choice is checked
    // on opening, the table typed, whether smoking is chosen, and the zone expected in the
    // database.
    void caricaESalva_data()
    {
        QTest::addColumn<QString>("statoPrima");
        QTest::addColumn<QString>("zonaPrima");
        QTest::addColumn<bool>("fumatoriAperto");
        QTest::addColumn<QString>("tavolo");
        QTest::addColumn<bool>("sceltaFumatori");
        QTest::addColumn<QString>("zona");
        QTest::newRow("attesa diventa accettata") << "L" << "N" << false << "12" << false << "N";
        // The apostrophe and semicolon must be stored exactly as typed.
        QTest::newRow("apostrofo nel tavolo") << "A" << "F" << true << "7'bis; x" << true << "F";
        // An empty table is stored as empty text, not Null, and the booking is still accepted.
        QTest::newRow("tavolo vuoto") << "A" << "F" << true << "" << false << "N";
        // An unknown zone X opens on the non-smoking choice.
        QTest::newRow("zona sconosciuta") << "L" << "X" << false << "3" << false << "N";
    }
    void caricaESalva()
    {
        QFETCH(QString, statoPrima);
        QFETCH(QString, zonaPrima);
        QFETCH(bool, fumatoriAperto);
        QFETCH(QString, tavolo);
        QFETCH(bool, sceltaFumatori);
        QFETCH(QString, zona);
        BancoDialoghi b;
        const qint64 c = nuovoCliente("+39333444555", "ROSSI");
        // A second booking of the same customer shows that the save touches only the selected id.
        const qint64 altra = nuovaPrenotazione({.cliente = c, .nome = "ALTRA"});
        const qint64 id = nuovaPrenotazione({.cliente = c, .nome = "MARIO ROSSI", .coperti = 4,
                                             .giorno = QDate(2026, 12, 18), .ora = "2030",
                                             .zona = zonaPrima, .stato = statoPrima});
        // The dialog reads the selection when it is constructed, so idBookSel must be set before
        // frmAssTavolo is built.
        idBookSel = int(id);
        frmAssTavolo d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Assegnazione del tavolo"));
        QCOMPARE(d.lEtichetta->text(),
                 QStringLiteral("MARIO ROSSI per 4 persone\n alle ore 20:30 di venerdì 18 dicembre 2026"));
        QCOMPARE(d.tTavolo->text(), QString());
        QCOMPARE(d.ckFumatori->isChecked(), fumatoriAperto);
        QCOMPARE(d.ckNonFumatori->isChecked(), !fumatoriAperto);
        d.tTavolo->setText(tavolo);
        (sceltaFumatori ? d.ckFumatori : d.ckNonFumatori)->setChecked(true);
        // Every row ends in state A, whether the booking started waiting (L) or already accepted.
        d.assegnaTavolo();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(riga("select tavolo, zona, stato from bookings where id_book = ?", {id}),
                 (QStringList{tavolo, zona, "A"}));
        QCOMPARE(riga("select tavolo, stato from bookings where id_book = ?", {altra}),
                 (QStringList{"<null>", "L"}));

        // A second dialog on the same id must load the stored table and zone back into its boxes.
        idBookSel = int(id);
        frmAssTavolo riaperto;
        QCOMPARE(riaperto.tTavolo->text(), tavolo);
        QCOMPARE(riaperto.ckFumatori->isChecked(), sceltaFumatori);
    }

    void senzaPrenotazione()
    {
        BancoDialoghi b;
        // Id 0 means that no booking is selected, and the dialog refuses to run.
        idBookSel = 0;
        frmAssTavolo vuoto;
        QCOMPARE(vuoto.exec(), int(QDialog::Rejected));

        // An id with no row keeps the placeholder heading and the non-smoking default. Saving then
        // writes nothing, and the bookings table stays empty.
        idBookSel = 99;
        frmAssTavolo d;
        QCOMPARE(d.lEtichetta->text(), QStringLiteral("<<nominativo>> per <<num>> persone"));
        QCOMPARE(d.tTavolo->text(), QString());
        QVERIFY(d.ckNonFumatori->isChecked());
        d.tTavolo->setText("5");
        d.assegnaTavolo();
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("0"));
    }

    // Another operator gave the booking a table while this dialog was open:
    // this one's table is not written over it, and the operator is told.
    void cambiataAltrove()
    {
        BancoDialoghi b;
        const qint64 id = nuovaPrenotazione({.cliente = nuovoCliente("+39333", "X")});
        idBookSel = int(id);
        frmAssTavolo d;
        // The other operator's change lands after construction, so the dialog still holds the
        // values from before it.
        scriviSQL(QStringLiteral("update bookings set tavolo = '3', stato = 'A' where id_book = ?"), {id});
        d.tTavolo->setText("9");
        d.cmdConferma->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // Exactly one message is shown, the shared text for a changed booking.
        QCOMPARE(b.prompter.testi(), QStringList{testoPrenotazioneCambiata()});
        QCOMPARE(riga("select tavolo, stato from bookings where id_book = ?", {id}), (QStringList{"3", "A"}));
    }

    void esci()
    {
        BancoDialoghi b;
        const qint64 id = nuovaPrenotazione({.cliente = nuovoCliente("+39333", "X")});
        idBookSel = int(id);
        frmAssTavolo d;
        d.tTavolo->setText("9");
        // Esci throws away the typed table: the booking stays without a table and waiting.
        d.cmdEsci->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(riga("select tavolo, stato from bookings where id_book = ?", {id}),
                 (QStringList{"<null>", "L"}));
    }

    // Saving accepts the booking: a table another booking of the meal has,
    // a black-listed customer, a zone over its covers are each asked about
    // with No as the default; No stores nothing, Yes to all stores.
    void avvertenze_data()
    {
        QTest::addColumn<QList<bool>>("risposte");
        QTest::addColumn<bool>("salvata");
        QTest::newRow("no al tavolo") << QList<bool>{false} << false;
        QTest::newRow("no alla lista nera") << QList<bool>{true, false} << false;
        QTest::newRow("no ai coperti") << QList<bool>{true, true, false} << false;
        QTest::newRow("si a tutto") << QList<bool>{true, true, true} << true;
    }
    void avvertenze()
    {
        QFETCH(QList<bool>, risposte);
        QFETCH(bool, salvata);
        BancoDialoghi b;
        // Ten covers are allowed in the smoking zone. The existing 8 plus this booking's 4 give
        // the "12 coperti su 10" of the third question.
        scriviParametro(QStringLiteral("OPZ_DISPCOPF"), QStringLiteral("10"));
        leggiOpzioni();
        const qint64 bianchi = nuovoCliente("+393330000001", "BIANCHI");
        // An accepted smoking dinner at 20:00 on the same day provides the clash of the first
        // question.
        nuovaPrenotazione({.cliente = bianchi, .nome = "BIANCHI", .coperti = 8, .ora = "2000", .zona = "F",
                           .stato = "A"});
        // Only BIANCHI's booking exists at this point, so table 5 goes to that booking alone.
        scriviSQL(QStringLiteral("update bookings set tavolo = '5'"));
        // Type B puts NERI on the black list for the second question.
        const qint64 neri = nuovoCliente("+393330000002", "NERI", "B");
        const qint64 id = nuovaPrenotazione({.cliente = neri, .nome = "NERI", .coperti = 4, .zona = "N"});
        idBookSel = int(id);
        frmAssTavolo d;
        d.tTavolo->setText("5");
        d.ckFumatori->setChecked(true);
        // Answers are used in order, and the first No stops the sequence, so exactly as many
        // questions appear as answers given.
        b.prompter.risposteDomanda = risposte;
        d.cmdConferma->click();
        const QStringList attese{
            "Il tavolo 5 è già assegnato alla prenotazione di BIANCHI delle 20:00 per la stessa cena.\n"
            "Vuoi assegnarlo comunque?",
            "Il cliente NERI è nella lista nera.\nVuoi accettare comunque?",
            "Accettando si superano i coperti disponibili:\n"
            "- zona fumatori, cena di martedì 15 dicembre: 12 coperti su 10\nVuoi accettare comunque?"};
        QCOMPARE(b.prompter.testi(), attese.mid(0, risposte.size()));
        for (const auto& r : b.prompter.richieste)
            QVERIFY(r.predefinitaNo);
        QCOMPARE(d.result(), int(salvata ? QDialog::Accepted : QDialog::Rejected));
        // After a refusal the booking keeps zone N and state L, so nothing of the new choice was
        // written.
        const QStringList attesa = salvata ? QStringList{"5", "F", "A"} : QStringList{"<null>", "N", "L"};
        QCOMPARE(riga("select tavolo, zona, stato from bookings where id_book = ?", {id}), attesa);
    }
};

QTEST_MAIN(TestFrmAssTavolo)
#include "test_frmasstavolo.moc"
