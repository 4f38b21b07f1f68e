#include "../dialoghi/banco_dialoghi.h"
#include "../dialoghi/tastiera.h"
#include "casellasms.h"
#include "frmspot.h"
#include "promozioni.h"
#include "scambio.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

using Icona = Prompter::Icona;

namespace {

// Rows of smsout, one text per row: "dest|messaggio|stato|id_book_rif|giorno|pasto".
QStringList coda()
{
    QStringList out;
    for (const Riga& r : righeSQL(QStringLiteral("select dest, messaggio, stato, id_book_rif, giorno, pasto from smsout"
                                                 " order by id_smsout"))) {
        QStringList campi;
        for (int i = 0; i < 6; ++i)
            campi << r.testoCampo(i);
        out << campi.join(QLatin1Char('|'));
    }
    return out;
}

void ultimaPrenotazione(qint64 cliente, const QString& giorno)
{
    scriviSQL(QStringLiteral("update stat_mittenti set ultima_pren = ? where id_mittente = ?"), {giorno, cliente});
}

qint64 senzaContatori(const QString& tel, const QString& nome, const QString& tipo)
{
    return inserisciConChiave(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"),
                              {tel, nome, tipo}, QStringLiteral("id_mittente"));
}

// Customers of every kind, with last bookings around 1 March 2027.
void clientiDiProva()
{
    ultimaPrenotazione(nuovoCliente("+393330000111", "VIP", "V"), "2027-03-10");
    ultimaPrenotazione(nuovoCliente("+393330000222", "NERO", "B"), "2027-02-01");
    ultimaPrenotazione(nuovoCliente("+393330000333", "PRIMO MARZO"), "2027-03-01");
    ultimaPrenotazione(nuovoCliente("+393330000444", "DUE MARZO", "0"), "2027-03-02");
    senzaContatori("+393330000555", "Admin", "A");
    // The administrator's phone is also a customer's.
    ultimaPrenotazione(nuovoCliente("+393330000555", "ADMIN CLIENTE"), "2027-01-05");
    senzaContatori("+393330000666", "SENZA CONTATORI", "");
    nuovoCliente("+393330000777", "MAI PRENOTATO");
    // A manual booking without a phone.
    ultimaPrenotazione(nuovoCliente("20270301120000", "AL BANCO"), "2027-03-01");
    // The same phones again: typed by hand in its national form, and the
    // black-listed one in an ordinary row.
    ultimaPrenotazione(nuovoCliente("3330000333", "PRIMO MARZO AL TELEFONO"), "2027-02-20");
    ultimaPrenotazione(nuovoCliente("+393330000222", "NERO DI NUOVO"), "2027-01-01");
}

} // namespace

class TestFrmSpot : public QObject {
    Q_OBJECT

private slots:
    void controlli()
    {
        BancoDialoghi b;
        frmSpot d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Pubblicità / Avvisi"));
        QVERIFY(d.width() >= 4440 / 15 && d.height() >= 4740 / 15);
        // The opt-out hint that ends every promotion takes its room of the 135.
        QCOMPARE(d.findChild<QLabel*>("infoCar")->text(),
                 QStringLiteral("Messaggio (%1 caratteri dispon.)").arg(135 - chiusuraPromozione().size()));
        QCOMPARE(d.findChild<QLabel*>("labChiusura")->text(),
                 QStringLiteral("In fondo a ogni SMS: «Per non ricevere più offerte: STOP»"));
        QVERIFY(d.infoCar->font().bold());
        QCOMPARE(d.findChild<QLabel*>("labCaratteri")->text(), QStringLiteral("Alfabeto GSM: 1 SMS per destinatario"));
        // Promotions never go to the black list: the choice is there, not to be made.
        QVERIFY(!d.optNeraLista->isEnabled());
        QVERIFY(!d.optNeraLista->toolTip().isEmpty());
        QStringList testi;
        for (const char* nome : {"labDestinatari", "optVip", "optNeraLista", "optAssenti", "optTutti",
                                 "cmdPreparaSMS", "cmdAnnulla"}) {
            QWidget* w = d.findChild<QWidget*>(nome);
            QVERIFY2(w, nome);
            testi << w->property("text").toString();
        }
        QCOMPARE(testi, (QStringList{"Destinatari", "Clienti V.I.P.", "Clienti in lista nera",
                                     "Clienti assenti da più di", "Tutti i clienti", "Prepara SMS", "Annulla"}));
        // Top to bottom in the design's order.
        QList<int> alto;
        for (QWidget* w : std::initializer_list<QWidget*>{d.infoCar, d.testoSMS, d.labCaratteri, d.labDestinatari,
                                                           d.optVip, d.optNeraLista, d.optAssenti, d.optTutti,
                                                           d.cmdPreparaSMS})
            alto << w->mapTo(&d, QPoint(0, 0)).y();
        QVERIFY2(std::is_sorted(alto.begin(), alto.end()), qPrintable(QString::number(alto.size())));
        QVERIFY(d.optVip->isChecked());

        QStringList voci, visibili;
        for (int i = 0; i < d.listAssenti->count(); ++i) {
            voci << d.listAssenti->itemData(i).toString();
            visibili << d.listAssenti->itemText(i);
        }
        QCOMPARE(visibili, (QStringList{"1 settimana", "2 settimane", "3 settimane", "1 mese", "2 mesi", "3 mesi",
                                        "4 mesi", "5 mesi", "6 mesi"}));
        QCOMPARE(voci.at(0), QStringLiteral("1 settimana") + QString(30, ' ') + "7");
        QCOMPARE(voci.at(8), QStringLiteral("6 mesi") + QString(30, ' ') + "180");
        QList<int> giorni;
        for (const QString& v : voci)
            giorni << giorniAssenza(v);
        QCOMPARE(giorni, (QList<int>{7, 14, 21, 30, 60, 90, 120, 150, 180}));
        QCOMPARE(d.listAssenti->currentText(), QStringLiteral("1 mese"));

        // Choosing a period chooses its option.
        emit d.listAssenti->activated(5);
        QVERIFY(d.optAssenti->isChecked());

        // "Annulla" queues nothing.
        d.testoSMS->setPlainText("Ciao");
        d.show();
        QTest::mouseClick(d.cmdAnnulla, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.isHidden());
        QVERIFY(b.prompter.richieste.isEmpty());
        QCOMPARE(val("select count(*) from smsout"), QStringLiteral("0"));
    }

    // Every character typed or pasted goes in, as staff wrote it; line
    // breaks never go in; the count follows and stops at 135, the hint
    // at the end included.
    void digitazione()
    {
        BancoDialoghi b;
        frmSpot d;
        const int spazio = 135 - int(chiusuraPromozione().size());
        digita(d.testoSMS, QStringLiteral("Cena all'aperto è (ok)?"));
        QTest::keyClick(d.testoSMS, Qt::Key_Return);
        QTest::keyClicks(d.testoSMS, QStringLiteral("A+B 50% ; - / ! :."));
        const QString atteso = QStringLiteral("Cena all'aperto è (ok)?A+B 50% ; - / ! :.");
        QCOMPARE(d.testoSMS->toPlainText(), atteso);
        QCOMPARE(d.infoCar->text(), QStringLiteral("Messaggio (%1 caratteri dispon.)").arg(spazio - atteso.size()));
        QTest::keyClick(d.testoSMS, Qt::Key_Backspace);
        QCOMPARE(d.testoSMS->toPlainText(), atteso.chopped(1));

        d.testoSMS->clear();
        QCOMPARE(d.infoCar->text(), QStringLiteral("Messaggio (%1 caratteri dispon.)").arg(spazio));
        QTest::keyClicks(d.testoSMS, QString(spazio, 'a'));
        QCOMPARE(d.infoCar->text(), QStringLiteral("Messaggio (0 caratteri dispon.)"));
        QTest::keyClicks(d.testoSMS, QStringLiteral("b"));
        QCOMPARE(d.testoSMS->toPlainText(), QString(spazio, 'a'));
        QCOMPARE(d.infoCar->text(), QStringLiteral("Messaggio (0 caratteri dispon.)"));

        // Pasted: without line breaks, then cut to the room left.
        d.testoSMS->setPlainText(QString(spazio - 7, 'a'));
        d.testoSMS->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("b'c\r\nd\u00e8f(g)hijk"));
        d.testoSMS->paste();
        QCOMPARE(d.testoSMS->toPlainText(), QString(spazio - 7, 'a') + QStringLiteral("b'cd\u00e8f("));
        QCOMPARE(d.infoCar->text(), QStringLiteral("Messaggio (0 caratteri dispon.)"));
        // In a full box a selection is replaced: its room counts.
        QTextCursor c = d.testoSMS->textCursor();
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        d.testoSMS->setTextCursor(c);
        QApplication::clipboard()->setText(QStringLiteral("Ciao! Ciao!"));
        d.testoSMS->paste();
        QCOMPARE(d.testoSMS->toPlainText(), QStringLiteral("Ciao!") + QString(spazio - 12, 'a') + QStringLiteral("b'cd\u00e8f("));
    }

    // One queued SMS per phone of the chosen group, exactly as typed; never
    // to a phone of an administrator or of the black list, nor to a value
    // that is no phone; the count says how many go.
    void destinatari_data()
    {
        QTest::addColumn<QString>("opzione");
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<QStringList>("telefoni");
        QTest::addColumn<QString>("esclusi");
        const QString fuori = QStringLiteral("Esclusi: 1 amministratore, 1 cliente in black list, 1 cliente senza numero di cellulare.");
        QTest::newRow("V.I.P.") << "optVip" << "" << QStringList{"+393330000111"} << "";
        // 15 March less two weeks: last booked on or before 1 March; no
        // counters, no booking: not selected.
        QTest::newRow("assenti da 2 settimane") << "optAssenti" << "2 settimane" << QStringList{"+393330000333"} << fuori;
        QTest::newRow("assenti da 1 settimana")
            << "optAssenti" << "1 settimana" << QStringList{"+393330000333", "+393330000444"} << fuori;
        QTest::newRow("tutti") << "optTutti" << ""
                               << QStringList{"+393330000111", "+393330000333", "+393330000444", "+393330000666",
                                              "+393330000777"}
                               << fuori;
    }
    void destinatari()
    {
        QFETCH(QString, opzione);
        QFETCH(QString, periodo);
        QFETCH(QStringList, telefoni);
        QFETCH(QString, esclusi);
        BancoDialoghi b;
        impostaAdesso(QDateTime(QDate(2027, 3, 15), QTime(18, 30)));
        clientiDiProva();
        frmSpot d;
        digita(d.testoSMS, QStringLiteral("  Sabato all'Osteria: menù di pesce & vino (25€, -20%)!  "));
        d.findChild<QRadioButton*>(opzione)->setChecked(true);
        if (!periodo.isEmpty())
            d.listAssenti->setCurrentIndex(d.listAssenti->findText(periodo));
        b.prompter.risposteDomanda = {true, false};
        QTest::mouseClick(d.cmdPreparaSMS, Qt::LeftButton);

        const QString n = QString::number(telefoni.size());
        QCOMPARE(b.prompter.testi(), (QStringList{"Verranno inviati " + n + " SMS."
                                                      + (esclusi.isEmpty() ? " " : "\n" + esclusi + "\n")
                                                      + "Vuoi continuare?",
                                                  n + " SMS preparati per il prossimo invio.\n\nVuoi inviarli adesso?"}));
        QCOMPARE(b.prompter.richieste[0].titolo, QStringLiteral("Attenzione!"));
        QCOMPARE(b.prompter.richieste[0].icona, Icona::Domanda);
        QCOMPARE(b.prompter.richieste[1].titolo, QStringLiteral("Pubblicità"));
        QCOMPARE(b.prompter.richieste[1].icona, Icona::Informazione);
        QStringList attese;
        for (const QString& t : telefoni)
            attese << t + "|Sabato all'Osteria: menù di pesce & vino (25€, -20%)! Per non ricevere più offerte: STOP|0|0|"
                          "2027-03-15|-";
        QCOMPARE(coda(), attese);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Each ends the action without writing; the window stays open.
    void nienteInCoda_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("opzione");
        QTest::addColumn<QStringList>("richieste"); // "title|text"
        QTest::addColumn<int>("icona");
        QTest::newRow("testo di soli spazi") << "     " << "optTutti"
                                             << QStringList{"Attenzione!|Indicare un testo da inviare!"}
                                             << int(Icona::Errore);
        QTest::newRow("nessun V.I.P.") << "Ciao" << "optVip" << QStringList{"Ristavo|Nessun cliente individuato"}
                                       << int(Icona::Informazione);
        QTest::newRow("no al conteggio") << "Ciao" << "optTutti"
                                         << QStringList{"Attenzione!|Verranno inviati 1 SMS.\nEsclusi: 1 cliente in black "
                                                        "list.\nVuoi continuare?"}
                                         << int(Icona::Domanda);
        QTest::newRow("black list") << "Ciao" << "optNeraLista"
                                    << QStringList{"Ristavo|Nessun cliente individuato\nEsclusi: 1 cliente in black list."}
                                    << int(Icona::Informazione);
        QTest::newRow("carattere che nessun SMS porta")
            << QStringLiteral("Ci") + QChar(0x85) + QStringLiteral("ao") << "optTutti"
            << QStringList{"Attenzione!|Il testo contiene caratteri che non possono essere inviati via SMS (U+0085). "
                           "Toglierli e riprovare."}
            << int(Icona::Errore);
    }
    void nienteInCoda()
    {
        QFETCH(QString, testo);
        QFETCH(QString, opzione);
        QFETCH(QStringList, richieste);
        QFETCH(int, icona);
        BancoDialoghi b;
        nuovoCliente("+393330000111", "UNO");
        nuovoCliente("+393330000222", "DUE", "B");
        frmSpot d;
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Set as a paste would: a control character never comes from a key.
        d.casella->impostaTesto(testo);
        d.findChild<QRadioButton*>(opzione)->setChecked(true);
        d.cmdPreparaSMS->setFocus();
        b.prompter.risposteDomanda = {false};
        QTest::mouseClick(d.cmdPreparaSMS, Qt::LeftButton);
        QStringList viste;
        for (const auto& r : b.prompter.richieste)
            viste << r.titolo + "|" + r.testo;
        QCOMPARE(viste, richieste);
        QCOMPARE(int(b.prompter.richieste.last().icona), icona);
        QCOMPARE(val("select count(*) from smsout"), QStringLiteral("0"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
        if (int(b.prompter.richieste.last().icona) == int(Icona::Errore))
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.testoSMS));
    }

    // "Vuoi inviarli adesso?": Yes starts the gateway in OUT, No leaves the
    // SMS to the next exchange; the window closes either way.
    void inviaAdesso_data()
    {
        QTest::addColumn<bool>("si");
        QTest::newRow("sì") << true;
        QTest::newRow("no") << false;
    }
    void inviaAdesso()
    {
        QFETCH(bool, si);
        BancoDialoghi b;
        QFile telvara(QStringLiteral("telvara"));
        QVERIFY(telvara.open(QIODevice::WriteOnly));
        telvara.close();
        impostaPercorsoTelvara(QFileInfo(telvara).absoluteFilePath());
        impostaAttesaScambio(10, 300);
        QStringList lanci;
        int inCodaAlLancio = -1;
        impostaLanciatore([&](const QString&, const QStringList& argomenti, const QString&) {
            lanci << argomenti;
            inCodaAlLancio = val("select count(*) from smsout where stato = 0").toInt();
            scriviSQL(QStringLiteral("delete from param where chiave = 'WORK_SMSG'"));
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', 'STOP')"));
            return true;
        });
        nuovoCliente("+393330000111", "UNO", "V");
        frmSpot d;
        QTest::keyClicks(d.testoSMS, QStringLiteral("Stasera musica dal vivo"));
        b.prompter.risposteDomanda = {true, si};
        QTest::mouseClick(d.cmdPreparaSMS, Qt::LeftButton);
        impostaLanciatore({});
        impostaPercorsoTelvara({});
        QCOMPARE(lanci, si ? QStringList{"|OUT"} : QStringList{});
        if (si)
            QCOMPARE(inCodaAlLancio, 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(coda().size(), 1);
    }

    // The inserts go together: a failure half-way leaves nothing queued, so
    // the second try sends nobody the text twice.
    void erroreAMetaNonAccodaNulla()
    {
        BancoDialoghi b;
        impostaArresto([] { throw std::runtime_error("stop"); });
        creaGuasto(QStringLiteral("smsout"), QStringLiteral("insert"), QStringLiteral("new.dest = '+39333'"),
                   QStringLiteral("disco pieno"));
        const QStringList telefoni{"+39111", "+39222", "+39333", "+39444"};
        int fatti = 0;
        bool fermato = false;
        try {
            accodaPromozione(QStringLiteral("Chiusi per ferie"), telefoni, oggiProva(), [&](int n) { fatti = n; });
        } catch (const std::runtime_error&) {
            fermato = true;
        }
        QVERIFY(fermato);
        QCOMPARE(fatti, 2);
        QCOMPARE(val("select count(*) from smsout"), QStringLiteral("0"));

        togliGuasto(QStringLiteral("smsout"));
        accodaPromozione(QStringLiteral("Chiusi per ferie"), telefoni, oggiProva(), [&](int n) { fatti = n; });
        QCOMPARE(fatti, 4);
        QCOMPARE(elenco("select dest from smsout order by id_smsout"), telefoni.join(','));
    }
};

QTEST_MAIN(TestFrmSpot)
#include "test_frmspot.moc"
