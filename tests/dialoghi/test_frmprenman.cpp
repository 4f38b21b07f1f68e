/*
 * Tests the manual booking dialog frmPRENman in three modes, chosen by globals before
 * construction. These are a new booking (idBookSel 0), the change of a booking (idBookSel its id)
 * and the correction of a discarded SMS (modoCorreggi, with idBookSel the smsin id). Each test
 * fills the boxes through compila or by typed keys, calls registraPrenotazione or clicks a button.
 * It then reads back bookings, mittenti, stat_mittenti and smsin, and the requests the scripted
 * prompter recorded. Failed checks, changes made elsewhere and refused warnings must leave the
 * database as it was.
 */
#include "banco_dialoghi.h"
#include "frmprenman.h"
#include "italiano.h"
#include "prenotazionevista.h"
#include "tastiera.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using Icona = Prompter::Icona;

class TestFrmPRENman : public QObject {
    Q_OBJECT

    static void compila(frmPRENman& d, const QString& nome, const QString& coperti, const QString& ora,
                        const QString& tel = QString())
    {
        // A null phone leaves the phone box alone, while an empty string would clear it; change
        // tests pass none because that box is then hidden.
        d.tNominativo->setText(nome);
        d.tCoperti->setText(coperti);
        d.tOrario->setText(ora);
        if (!tel.isNull())
            d.tTelefono->setText(tel);
    }

private slots:
    void controlli()
    {
        BancoDialoghi b;
        frmPRENman d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Prenotazione manuale"));
        // The phone box allows 17 characters and the time box 5, enough for HH:MM.
        QCOMPARE(d.findChild<QLineEdit*>("tTelefono")->maxLength(), 17);
        QCOMPARE(d.findChild<QLineEdit*>("tOrario")->maxLength(), 5);
        // A booking taken by phone starts in the non-smoking zone.
        QVERIFY(d.findChild<QRadioButton*>("ckNonFumatori")->isChecked());
        QVERIFY(d.findChild<QRadioButton*>("oStato0")->isChecked());
        // The third state choice carries an icon.
        QVERIFY(!d.findChild<QRadioButton*>("oStato2")->icon().isNull());
        QVERIFY(d.findChild<QPushButton*>("cmdConferma")->isDefault());
        QCOMPARE(d.findChild<QPushButton*>("cmdAnnulla")->text(), QStringLiteral("Annulla"));
        QVERIFY(d.findChild<QCalendarWidget*>("mvGiorno"));
        // For a new booking the phone is typed in the edit box, and the label that shows a known
        // phone stays hidden.
        QVERIFY(d.lTelefono->isHidden());
        QCOMPARE(d.mvGiorno->selectedDate(), oggiProva());
        // Two formats appear: the fixed day with its weekday, and another day with a two-digit
        // year; the label follows the calendar's selection.
        QCOMPARE(d.labGiorno->text(), QStringLiteral("martedì 15 dic"));
        d.mvGiorno->setSelectedDate(QDate(2026, 12, 20));
        QCOMPARE(d.labGiorno->text(), QStringLiteral("20 dic 26"));
    }

    // Typed keys go through the key filter; pasted text obeys the same rules.
    void filtroTasti_data()
    {
        // Each row gives a box's object name, the text typed into it and the text the box must end
        // with.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("atteso");
        // The apostrophe stays: the place card prints the real name.
        QTest::newRow("nome: apostrofo") << "tNominativo" << "D'Angelo; è" << "D'Angelo; è";
        QTest::newRow("note: apostrofo") << "tNote" << "all'aperto" << "all'aperto";
        // Letters and dots are dropped from the covers, but the minus is kept, so negative values
        // reach the checks of Ok.
        QTest::newRow("coperti: solo cifre e meno") << "tCoperti" << "a1.2" << "12";
        QTest::newRow("coperti: meno") << "tCoperti" << "-3" << "-3";
        // The space is dropped and the colon kept.
        QTest::newRow("orario con i due punti") << "tOrario" << "20:3 0" << "20:30";
        QTest::newRow("orario senza lettere") << "tOrario" << "2a03b0" << "2030";
        // Plus and dash survive, while spaces and letters are removed.
        QTest::newRow("telefono: più") << "tTelefono" << "+39 333-12a" << "+39333-12";
        QTest::newRow("coperti incollati") << "tCoperti" << "4a" << "4";
    }
    void filtroTasti()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitato);
        QFETCH(QString, atteso);
        BancoDialoghi b;
        {
            // Each path gets its own dialog, so typed and pasted text never mix.
            frmPRENman d;
            auto* t = d.findChild<QLineEdit*>(campo);
            digita(t, digitato);
            QCOMPARE(t->text(), atteso);
        }
        {
            frmPRENman d;
            auto* t = d.findChild<QLineEdit*>(campo);
            // The path of a paste; a longer text is cut to the box's length first.
            if (digitato.size() <= t->maxLength()) {
                // For example "20:3 0" has 6 characters, more than the 5 of the time box, so that
                // row skips the paste path.
                t->insert(digitato);
                QCOMPARE(t->text(), atteso);
            }
        }
    }

    void orarioCompletatoInUscita()
    {
        BancoDialoghi b;
        frmPRENman d;
        // The dialog must be shown and active for the focus change to reach the time box.
        d.show();
        QApplication::setActiveWindow(&d);
        d.tOrario->setFocus();
        digita(d.tOrario, "20");
        d.tCoperti->setFocus();
        // QTRY_ lets the event loop deliver the focus change; the two digits "20" are completed to
        // 20:00.
        QTRY_COMPARE(d.tOrario->text(), QStringLiteral("20:00"));
        d.tOrario->setFocus();
        // Three digits are read as H and MM: 930 becomes 09:30.
        d.tOrario->setText("930");
        d.tNote->setFocus();
        QTRY_VERIFY(!d.tOrario->hasFocus());
        QCOMPARE(d.tOrario->text(), QStringLiteral("09:30"));
        // What is no time is left as typed, for "Ok" to refuse.
        d.tOrario->setFocus();
        d.tOrario->setText("2460");
        d.tNote->setFocus();
        QTRY_VERIFY(!d.tOrario->hasFocus());
        QCOMPARE(d.tOrario->text(), QStringLiteral("2460"));
    }

    void controlliOk_data()
    {
        QTest::addColumn<int>("giorni");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("coperti");
        QTest::addColumn<QString>("ora");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("fuoco");
        const QString pasti = QStringLiteral(
            "L'orario indicato non rientra nell'intervallo impostato per i pasti!\n"
            "Pranzo dalle 12:00 alle 14:30\nCena dalle 19:30 alle 21:30");
        const QString orario = QStringLiteral("L'orario indicato non è valido!");
        const QString coperti = QStringLiteral("Indicare il numero di coperti per la prenotazione!");
        // A past day sends the focus to the calendar.
        QTest::newRow("ieri") << -1 << "ROSSI" << "4" << "2030"
                              << "Impossibile effettuare una prenotazione per i giorni già passati!"
                              << "mvGiorno";
        // Minutes go up to 59 and hours up to 23.
        QTest::newRow("minuti 60") << 0 << "ROSSI" << "4" << "2460" << orario << "tOrario";
        QTest::newRow("ore 24") << 0 << "ROSSI" << "4" << "2400" << orario << "tOrario";
        QTest::newRow("meno nell'orario") << 0 << "ROSSI" << "4" << "13-0" << orario << "tOrario";
        // These rows use the next day. A time outside both meals gets the message listing the meal
        // ranges, and so does an empty time.
        QTest::newRow("fuori dai pasti") << 1 << "ROSSI" << "4" << "1000" << pasti << "tOrario";
        QTest::newRow("orario vuoto") << 1 << "ROSSI" << "4" << "" << pasti << "tOrario";
        // A name made only of blanks counts as empty. A blank, a lone minus, zero or a negative
        // number all get the covers message.
        QTest::newRow("nome vuoto") << 0 << "   " << "4" << "2030"
                                    << "Indicare un nominativo per la prenotazione!" << "tNominativo";
        QTest::newRow("coperti vuoti") << 0 << "ROSSI" << " " << "2030" << coperti << "tCoperti";
        QTest::newRow("coperti negativi") << 0 << "ROSSI" << "-3" << "2030" << coperti << "tCoperti";
        QTest::newRow("coperti zero") << 0 << "ROSSI" << "0" << "2030" << coperti << "tCoperti";
        QTest::newRow("coperti solo meno") << 0 << "ROSSI" << "-" << "2030" << coperti << "tCoperti";
    }
    void controlliOk()
    {
        QFETCH(int, giorni);
        QFETCH(QString, nome);
        QFETCH(QString, coperti);
        QFETCH(QString, ora);
        QFETCH(QString, messaggio);
        QFETCH(QString, fuoco);
        BancoDialoghi b;
        frmPRENman d;
        d.show();
        QApplication::setActiveWindow(&d);
        d.mvGiorno->setSelectedDate(oggiProva().addDays(giorni));
        compila(d, nome, coperti, ora);
        d.registraPrenotazione();
        // Exactly one error is shown, titled Attenzione! and with the error icon.
        QCOMPARE(b.prompter.richieste.size(), 1);
        QCOMPARE(b.prompter.richieste[0].testo, messaggio);
        QCOMPARE(b.prompter.richieste[0].titolo, QStringLiteral("Attenzione!"));
        QCOMPARE(b.prompter.richieste[0].icona, Icona::Errore);
        // Focus may land inside the named widget, as in the calendar's inner view, so a descendant
        // also counts.
        QWidget* atteso = d.findChild<QWidget*>(fuoco);
        QVERIFY(d.focusWidget());
        QVERIFY2(d.focusWidget() == atteso || atteso->isAncestorOf(d.focusWidget()),
                 qPrintable(d.focusWidget()->objectName()));
        // The dialog stays open with no result, and neither a booking nor a customer was created.
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("0"));
        QCOMPARE(val("select count(*) from mittenti"), QStringLiteral("0"));
    }

    // A new booking: the customer is registered, counters start, the choice
    // of state gives the state and the answer reference.
    void nuovaPrenotazione_data()
    {
        // Columns: the index of the state choice, smoking, the typed time, the expected state, the
        // expected id_smsout_rif and the expected meal.
        QTest::addColumn<int>("scelta");
        QTest::addColumn<bool>("fumatori");
        QTest::addColumn<QString>("ora");
        QTest::addColumn<QString>("stato");
        QTest::addColumn<QString>("rif");
        QTest::addColumn<QString>("pasto");
        QTest::newRow("attesa, pranzo") << 0 << true << "1300" << "L" << "0" << "P";
        // "20" is completed to 20:00, so the meal is dinner.
        QTest::newRow("accettata, cena, ora breve") << 1 << false << "20" << "A" << "0" << "C";
        QTest::newRow("con i due punti") << 0 << false << "20:45" << "L" << "0" << "C";
        // Choice 2 stores A with reference -1, while choices 0 and 1 give L or A with reference 0.
        QTest::newRow("confermata senza SMS") << 2 << false << "2130" << "A" << "-1" << "C";
        // 14:30 is still lunch, so the meal is P.
        QTest::newRow("limite del pranzo") << 0 << false << "1430" << "L" << "0" << "P";
    }
    void nuovaPrenotazione()
    {
        QFETCH(int, scelta);
        QFETCH(bool, fumatori);
        QFETCH(QString, ora);
        QFETCH(QString, stato);
        QFETCH(QString, rif);
        QFETCH(QString, pasto);
        BancoDialoghi b;
        frmPRENman d;
        d.mvGiorno->setSelectedDate(QDate(2026, 12, 18));
        compila(d, "Verdi", "4", ora, "+393331112222");
        d.tNote->setText("seggiolone");
        d.oStato[scelta]->setChecked(true);
        (fumatori ? d.ckFumatori : d.ckNonFumatori)->setChecked(true);
        d.registraPrenotazione();
        QCOMPARE(b.prompter.richieste.size(), 0);
        QCOMPARE(d.result(), int(QDialog::Accepted));

        // The new customer is found by the typed phone.
        const QString idCliente = val("select id_mittente from mittenti where telefono = '+393331112222'");
        QVERIFY(idCliente.toInt() > 0);
        QCOMPARE(riga("select nominativo, tipo from mittenti where id_mittente = ?", {idCliente}),
                 (QStringList{"Verdi", ""}));
        // The counters start at 1 booking and 4 covers, and ultima_pren is the booking's day.
        QCOMPARE(riga("select tot_pren, tot_coperti, tot_canc, tot_modi, ultima_pren from stat_mittenti"
                      " where id_mittente = ?",
                      {idCliente}),
                 (QStringList{"1", "4", "0", "0", "2026-12-18"}));
        // The expected time comes from orarioDaScrivere, so the check follows its handling of each
        // typed form such as "20" or "20:45".
        const QString oraAttesa = orarioDaScrivere(ora).value_or(QString());
        // dt_ricezione is the pinned clock, tipo is empty and msg_scarto is Null.
        QCOMPARE(riga("select dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, nota, zona, pasto,"
                      " stato, id_smsin_rif, id_smsout_rif, tipo, msg_scarto from bookings"),
                 (QStringList{"2026-12-15 10:00:00", idCliente, "Verdi", "4", "2026-12-18", oraAttesa,
                              "seggiolone", fumatori ? "F" : "N", pasto, stato, "0", rif, "", "<null>"}));
    }

    void nuovaSenzaTelefonoEClienteNoto()
    {
        BancoDialoghi b;
        // A VIP customer (type V) with 3 bookings and 10 covers.
        const qint64 vip = nuovoCliente("+39333777", "BIANCHI", "V", 3, 10);
        {
            frmPRENman d;
            compila(d, "Neri", "2", "2000");
            d.registraPrenotazione();
        }
        // Without a phone the customer is stored under a number made of the pinned clock's day and
        // time written as digits.
        QCOMPARE(val("select telefono from mittenti where nominativo = 'Neri'"),
                 QStringLiteral("20261215100000"));
        {
            frmPRENman d;
            compila(d, "Bianchi Mario", "5", "1300", "+39333777");
            d.registraPrenotazione();
        }
        // The same phone finds the existing customer, so there are still two rows. The booking
        // takes its id and type V, and the counters 3+1 and 10+5 become 4 and 15.
        QCOMPARE(val("select count(*) from mittenti"), QStringLiteral("2"));
        QCOMPARE(riga("select id_mittente, tipo from bookings where nominativo = 'Bianchi Mario'"),
                 (QStringList{QString::number(vip), "V"}));
        QCOMPARE(riga("select tot_pren, tot_coperti from stat_mittenti where id_mittente = ?", {vip}),
                 (QStringList{"4", "15"}));
        // A number typed with dashes is the phone it stands for.
        {
            frmPRENman d;
            compila(d, "Gialli", "2", "2000", "333-1234567");
            d.registraPrenotazione();
        }
        QCOMPARE(val("select telefono from mittenti where nominativo = 'Gialli'"), QStringLiteral("3331234567"));
    }

    // What is typed is taken whole, or refused with its reason: never cut.
    void valoriInteriONiente_data()
    {
        // An empty message column means the values must be stored exactly as typed.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("coperti");
        QTest::addColumn<QString>("nota");
        QTest::addColumn<QString>("messaggio"); // empty: stored as typed
        const QString lungo = QStringLiteral("Famiglia Rossi e amici del circolo della vela");
        QTest::newRow("250 covers") << "Rossi" << "250" << "" << "";
        QTest::newRow("9999 covers") << "Rossi" << "9999" << "" << "";
        // 9999 covers are stored whole, and 10000 is refused with its own message rather than cut.
        QTest::newRow("10000 covers") << "Rossi" << "10000" << ""
                                      << "Il numero di coperti non può superare 9999!";
        QTest::newRow("45-character name") << lungo << "4" << "" << "";
        QTest::newRow("200-character note") << "Rossi" << "4" << QString(200, QLatin1Char('n')) << "";
    }
    void valoriInteriONiente()
    {
        QFETCH(QString, nome);
        QFETCH(QString, coperti);
        QFETCH(QString, nota);
        QFETCH(QString, messaggio);
        BancoDialoghi b;
        frmPRENman d;
        d.mvGiorno->setSelectedDate(QDate(2026, 12, 18));
        // Typing key by key applies the box filters and limits just as for a user.
        digita(d.tNominativo, nome);
        digita(d.tCoperti, coperti);
        digita(d.tOrario, QStringLiteral("2030"));
        digita(d.tNote, nota);
        d.registraPrenotazione();
        if (messaggio.isEmpty()) {
            QCOMPARE(b.prompter.richieste.size(), 0);
            QCOMPARE(riga("select nominativo, coperti, nota from bookings"), (QStringList{nome, coperti, nota}));
        } else {
            QCOMPARE(b.prompter.testi(), QStringList{messaggio});
            QCOMPARE(val("select count(*) from bookings"), QStringLiteral("0"));
        }
    }

    // At 13:00 of Tuesday 15 December: today at an earlier time is refused
    // like a past day; a booking changed without touching its day and time
    // keeps them.
    void oggiAUnOraGiaPassata_data()
    {
        // "nuova" selects nothing, "cambio" selects a stored 12:30 lunch, and "correzione" selects
        // an SMS in correction mode.
        QTest::addColumn<QString>("modo"); // "nuova", "cambio", "correzione"
        QTest::addColumn<QString>("ora");
        QTest::addColumn<bool>("rifiutata");
        QTest::newRow("new at 12:30") << "nuova" << "1230" << true;
        // The current minute does not count as past.
        QTest::newRow("new this very minute") << "nuova" << "1300" << false;
        QTest::newRow("new at 14:00") << "nuova" << "1400" << false;
        // In a change, the stored 12:30 is accepted even though it has passed, but moving the
        // booking to 12:45 is refused.
        QTest::newRow("change, its 12:30 kept") << "cambio" << "1230" << false;
        QTest::newRow("change to 12:45") << "cambio" << "1245" << true;
        // A correction is checked like a new booking.
        QTest::newRow("correction at 12:30") << "correzione" << "1230" << true;
    }
    void oggiAUnOraGiaPassata()
    {
        QFETCH(QString, modo);
        QFETCH(QString, ora);
        QFETCH(bool, rifiutata);
        BancoDialoghi b;
        // The clock moves from the fixture's 10:00 to 13:00.
        impostaAdesso(QDateTime(oggiProva(), QTime(13, 0)));
        if (modo == QLatin1String("cambio")) {
            const qint64 c = nuovoCliente("+39333444555", "ROSSI", "", 1, 4);
            // The qualifier reaches the fixture's helper, because the test slot of the same name
            // hides it inside this class.
            idBookSel = int(::nuovaPrenotazione({.cliente = c, .ora = "1230", .pasto = "P", .stato = "A"}));
        } else if (modo == QLatin1String("correzione")) {
            // A discarded incoming SMS (stato 9), whose id becomes the selection.
            scriviSQL("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato)"
                      " values ('+393471234567', 'pren.Rossi.4.oggi.1230', '2026-12-15 09:00:00',"
                      " '2026-12-15 09:01:00', 9)");
            modoCorreggi = true;
            idBookSel = val("select max(id_smsin) from smsin").toInt();
        }
        frmPRENman d;
        compila(d, "Rossi", "4", ora);
        d.registraPrenotazione();
        if (rifiutata) {
            QCOMPARE(b.prompter.testi(),
                     QStringList{"Impossibile effettuare una prenotazione per un orario già passato!"});
            QCOMPARE(d.result(), 0);
        } else {
            QCOMPARE(b.prompter.richieste.size(), 0);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
    }

    void nomeConApostrofoESegni()
    {
        BancoDialoghi b;
        // The apostrophe and semicolon must come back unchanged in both the name and the note.
        const QString nome = QStringLiteral("D'Amico; drop table bookings");
        const qint64 c = nuovoCliente("+39333444555", nome);
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .nome = nome});
        idBookSel = int(id);
        {
            frmPRENman d;
            QCOMPARE(d.tNominativo->text(), nome);
            d.tNote->setText("tavolo vicino; alla finestra");
            d.registraPrenotazione();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(riga("select nominativo, nota from bookings where id_book = ?", {id}),
                 (QStringList{nome, "tavolo vicino; alla finestra"}));
        idBookSel = 0;
        {
            frmPRENman d;
            // The name goes through the key filter first and is then handed to compila together
            // with the covers and the time.
            digita(d.tNominativo, "O'Hara; x");
            compila(d, d.tNominativo->text(), "2", "2000");
            d.registraPrenotazione();
        }
        // The new booking is the only one not belonging to customer c.
        QCOMPARE(val("select nominativo from bookings where id_mittente <> ?", {c}),
                 QStringLiteral("O'Hara; x"));
    }

    void cambioPrenotazione()
    {
        BancoDialoghi b;
        const qint64 c = nuovoCliente("+39333444555", "ROSSI", "", 1, 4);
        // References 7 and 12 must survive the change.
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .coperti = 4, .ora = "1300", .zona = "F",
                                             .pasto = "P", .stato = "A", .smsinRif = 7, .smsoutRif = 12});
        idBookSel = int(id);
        frmPRENman d;
        QCOMPARE(d.tNominativo->text(), QStringLiteral("ROSSI"));
        // When a booking is changed, its phone is shown as a label and cannot be edited.
        QVERIFY(d.tTelefono->isHidden());
        QVERIFY(!d.lTelefono->isHidden());
        QCOMPARE(d.lTelefono->text(), QStringLiteral("+39333444555"));
        QCOMPARE(d.tCoperti->text(), QStringLiteral("4"));
        // A stored 1300 opens as 13:00, and state A with a nonzero reply reference opens on choice
        // 2.
        QCOMPARE(d.tOrario->text(), QStringLiteral("13:00"));
        QVERIFY(d.ckFumatori->isChecked());
        QVERIFY(d.oStato[2]->isChecked());
        d.tCoperti->setText("6");
        d.tOrario->setText("2030");
        d.mvGiorno->setSelectedDate(QDate(2026, 12, 16));
        d.registraPrenotazione();
        QCOMPARE(b.prompter.richieste.size(), 0);
        // The new time 20:30 moves the meal to C. The receipt time, the references and the
        // customer stay as they were.
        QCOMPARE(riga("select coperti, ora, pasto, giorno, stato, id_smsin_rif, id_smsout_rif,"
                      " dt_ricezione, id_mittente from bookings where id_book = ?",
                      {id}),
                 (QStringList{"6", "2030", "C", "2026-12-16", "A", "7", "12", "2026-12-14 18:00:00",
                              QString::number(c)}));
        // The booking count stays at 1. Covers are replaced, 4 becoming 6, not added, and
        // ultima_pren follows the new day.
        QCOMPARE(riga("select tot_pren, tot_coperti, ultima_pren from stat_mittenti where id_mittente = ?", {c}),
                 (QStringList{"1", "6", "2026-12-16"}));
        // The change updates the row in place.
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("1"));
    }

    // Two operators on one booking or one discarded SMS: the change of the
    // one whose dialog was open before the other's change is not kept.
    void cambiataAltrove_data()
    {
        QTest::addColumn<bool>("correggi");
        QTest::newRow("prenotazione cambiata") << false;
        QTest::newRow("SMS già corretto") << true;
    }
    void cambiataAltrove()
    {
        QFETCH(bool, correggi);
        BancoDialoghi b;
        const qint64 c = nuovoCliente("+39333444555", "ROSSI", "", 1, 4);
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .coperti = 4, .ora = "2030", .stato = "L"});
        // A discarded SMS with a reason, used by the correction row.
        scriviSQL("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato, msg_scarto)"
                  " values ('+393471234567', 'GIALLI 4', '2026-12-15 09:00:00', '2026-12-15 09:01:00', 9, 'X')");
        const qint64 sms = val("select max(id_smsin) from smsin").toLongLong();
        modoCorreggi = correggi;
        // In correction mode the selection is the SMS; otherwise it is the booking.
        idBookSel = int(correggi ? sms : id);
        frmPRENman d;
        if (correggi) {
            compila(d, "Gialli", "4", "2030");
            // The other operator acts after construction, setting the SMS to stato 1 or the
            // booking to A.
            scriviSQL(QStringLiteral("update smsin set stato = 1 where id_smsin = ?"), {sms});
        } else {
            d.tCoperti->setText("6");
            scriviSQL(QStringLiteral("update bookings set stato = 'A' where id_book = ?"), {id});
        }
        d.registraPrenotazione();
        modoCorreggi = false;
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(b.prompter.testi(), QStringList{testoPrenotazioneCambiata()});
        // The booking keeps its 4 covers, and its state is whatever the other operator left.
        QCOMPARE(riga("select coperti, stato from bookings where id_book = ?", {id}),
                 (QStringList{"4", correggi ? "L" : "A"}));
        // No booking or customer was added, and the counters did not move.
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("1"));
        QCOMPARE(val("select count(*) from mittenti"), QStringLiteral("1"));
        QCOMPARE(val("select tot_coperti from stat_mittenti where id_mittente = ?", {c}), QStringLiteral("4"));
    }

    // A booking from SMS may be larger than the boxes allow typing: changing
    // only its time keeps the rest as it was.
    void cambioNonTagliaIValoriDaSMS()
    {
        // The stored name, the 120 covers and the 130-character note go beyond what typing allows.
        BancoDialoghi b;
        const QString nome = QStringLiteral("FAMIGLIA ROSSI E AMICI DEL CIRCOLO VELA");
        const QString nota = QString(130, QLatin1Char('n'));
        const qint64 c = nuovoCliente("+39333444555", "ROSSI", "", 1, 120);
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .nome = nome, .coperti = 120, .ora = "2030"});
        scriviSQL(QStringLiteral("update bookings set nota = ? where id_book = ?"), {nota, id});
        idBookSel = int(id);
        frmPRENman d;
        d.tOrario->setText("2100");
        // Only the time changes, and the covers counter stays at 120.
        d.registraPrenotazione();
        QCOMPARE(b.prompter.richieste.size(), 0);
        QCOMPARE(riga("select nominativo, coperti, nota, ora from bookings where id_book = ?", {id}),
                 (QStringList{nome, "120", nota, "2100"}));
        QCOMPARE(val("select tot_coperti from stat_mittenti where id_mittente = ?", {c}), QStringLiteral("120"));
    }

    // State choices when changing a booking, and what reopening shows.
    void cambioStato_data()
    {
        // Columns: the stored state and reply reference, the choice expected on opening, the
        // choice made, and the state and reference expected afterwards.
        QTest::addColumn<QString>("statoPrima");
        QTest::addColumn<int>("rifPrima");
        QTest::addColumn<int>("sceltaAperta");
        QTest::addColumn<int>("scelta");
        QTest::addColumn<QString>("stato");
        QTest::addColumn<QString>("rif");
        QTest::newRow("cancellata in attesa") << "C" << 0 << 0 << 0 << "L" << "0";
        // Accepted by the staff: the customer gets the confirmation (row 1).
        QTest::newRow("cancellata accettata") << "C" << 0 << 0 << 1 << "A" << "1";
        QTest::newRow("attesa confermata") << "L" << 0 << 0 << 2 << "A" << "-1";
        QTest::newRow("accettata resta") << "A" << 0 << 1 << 1 << "A" << "0";
        // Choice 2 keeps an existing nonzero reference (9), while from waiting it sets -1.
        QTest::newRow("confermata tiene il suo SMS") << "A" << 9 << 2 << 2 << "A" << "9";
        // Going back to waiting keeps reference 9.
        QTest::newRow("confermata in attesa tiene il rif") << "A" << 9 << 2 << 0 << "L" << "9";
    }
    void cambioStato()
    {
        QFETCH(QString, statoPrima);
        QFETCH(int, rifPrima);
        QFETCH(int, sceltaAperta);
        QFETCH(int, scelta);
        QFETCH(QString, stato);
        QFETCH(QString, rif);
        BancoDialoghi b;
        const qint64 c = nuovoCliente("+39333444555", "ROSSI", "", 1, 4);
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .stato = statoPrima, .smsoutRif = rifPrima});
        idBookSel = int(id);
        {
            frmPRENman d;
            // A cancelled booking (C) opens on choice 0, as a waiting one does.
            QVERIFY(d.oStato[sceltaAperta]->isChecked());
            d.oStato[scelta]->setChecked(true);
            d.registraPrenotazione();
        }
        QCOMPARE(riga("select stato, id_smsout_rif from bookings where id_book = ?", {id}),
                 (QStringList{stato, rif}));
        frmPRENman riaperto;
        // On reopening, L maps to choice 0, A with reference 0 to choice 1, and any other A to
        // choice 2.
        QVERIFY(riaperto.oStato[stato == "L" ? 0 : (rif == "0" ? 1 : 2)]->isChecked());
    }

    void correzioneSMS_data()
    {
        QTest::addColumn<bool>("clienteNoto");
        QTest::addColumn<QString>("numero");
        QTest::newRow("mittente sconosciuto") << false << "+393471234567";
        QTest::newRow("mittente registrato") << true << "+393471234567";
        // An 18-character sender is longer than the phone box allows, yet it is shown and stored
        // whole.
        QTest::newRow("numero lungo") << false << "+39347123456789012";
    }
    void correzioneSMS()
    {
        QFETCH(bool, clienteNoto);
        QFETCH(QString, numero);
        BancoDialoghi b;
        const qint64 c = clienteNoto ? nuovoCliente(numero, "GIALLI", "", 2, 6) : 0;
        const QString testo = QStringLiteral("GIALLI 4 DOMANI VENTI E TRENTA ") + QString(130, 'x');
        scriviSQL("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato, msg_scarto)"
                  " values (?, ?, '2026-12-15 09:00:00', '2026-12-15 09:01:00', 9, 'ORARIO NON VALIDO')",
                  {numero, testo});
        const qint64 sms = val("select max(id_smsin) from smsin").toLongLong();
        modoCorreggi = true;
        idBookSel = int(sms);
        frmPRENman d;
        QVERIFY(d.tTelefono->isHidden());
        // The sender's number is shown as a label.
        QCOMPARE(d.lTelefono->text(), numero);
        // The whole text, to read and rewrite: nothing of it is lost.
        QCOMPARE(d.tNote->text(), testo);
        // The name is prefilled only when the sender is a known customer.
        QCOMPARE(d.tNominativo->text(), clienteNoto ? QStringLiteral("GIALLI") : QString());
        QVERIFY(d.oStato[0]->isChecked());
        compila(d, "Gialli", "4", "2030");
        d.registraPrenotazione();
        QCOMPARE(b.prompter.richieste.size(), 0);
        // Saving marks the SMS with stato 1.
        QCOMPARE(val("select stato from smsin where id_smsin = ?", {sms}), QStringLiteral("1"));
        const QString idCliente = val("select id_mittente from mittenti where telefono = ?", {numero});
        QCOMPARE(val("select count(*) from mittenti"), QStringLiteral("1"));
        if (clienteNoto)
            QCOMPARE(idCliente.toLongLong(), c);
        // The booking points to the SMS through id_smsin_rif, takes state L from choice 0 and
        // keeps the whole SMS text as its note.
        QCOMPARE(riga("select id_mittente, nominativo, id_smsin_rif, stato, pasto, nota from bookings"),
                 (QStringList{idCliente, "Gialli", QString::number(sms), "L", "C", testo}));
        // A known customer's 2 and 6 become 3 and 10, while a new customer starts at 1 and 4.
        QCOMPARE(riga("select tot_pren, tot_coperti from stat_mittenti where id_mittente = ?", {idCliente}),
                 (clienteNoto ? QStringList{"3", "10"} : QStringList{"1", "4"}));
    }

    // Accepting a black-listed customer's booking, or one over the zone's
    // covers, asks first (No by default); No stores nothing.
    void avvertenze_data()
    {
        // Answers are given in the order of the questions, and the first No stops saving.
        QTest::addColumn<QList<bool>>("risposte");
        QTest::addColumn<bool>("salvata");
        QTest::newRow("no alla lista nera") << QList<bool>{false} << false;
        QTest::newRow("no ai coperti") << QList<bool>{true, false} << false;
        QTest::newRow("si") << QList<bool>{true, true} << true;
    }
    void avvertenze()
    {
        QFETCH(QList<bool>, risposte);
        QFETCH(bool, salvata);
        BancoDialoghi b;
        // Five non-smoking covers are allowed, so a booking of 6 gives "6 coperti su 5".
        scriviParametro(QStringLiteral("OPZ_DISPCOPN"), QStringLiteral("5"));
        leggiOpzioni();
        // A type B customer with the phone the dialog will type.
        nuovoCliente("+393331112222", "NERI", "B");
        frmPRENman d;
        d.mvGiorno->setSelectedDate(QDate(2026, 12, 18));
        compila(d, "Neri", "6", "20:30", "+393331112222");
        // Choice 1 accepts the booking, and accepting is what triggers the questions.
        d.oStato[1]->setChecked(true);
        b.prompter.risposteDomanda = risposte;
        d.registraPrenotazione();
        const QStringList attese{
            "Il cliente NERI (+393331112222) è nella lista nera.\nVuoi accettare comunque?",
            "Accettando si superano i coperti disponibili:\n"
            "- zona non fumatori, cena di venerdì 18 dicembre: 6 coperti su 5\nVuoi accettare comunque?"};
        QCOMPARE(b.prompter.testi(), attese.mid(0, risposte.size()));
        QCOMPARE(d.result(), int(salvata ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(val("select count(*) from bookings"), salvata ? QStringLiteral("1") : QStringLiteral("0"));
        // In the waiting list nothing is asked.
        if (!salvata) {
            // svuota clears the recorded requests, so the next check sees only new ones.
            b.prompter.svuota();
            d.oStato[0]->setChecked(true);
            // The same dialog, still open after the refusal, saves in the waiting state; the time
            // typed with a colon is stored as 2030.
            d.registraPrenotazione();
            QVERIFY(b.prompter.richieste.isEmpty());
            QCOMPARE(val("select ora from bookings"), QStringLiteral("2030"));
        }
    }

    void annulla()
    {
        BancoDialoghi b;
        frmPRENman d;
        compila(d, "Verdi", "4", "2030");
        // Annulla throws away the filled boxes.
        d.cmdAnnulla->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("0"));
        QCOMPARE(val("select count(*) from mittenti"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestFrmPRENman)
#include "test_frmprenman.moc"
