/*
 * Tests Ricevi as the dispatcher of incoming SMS. Each smsin row with stato 0 becomes a booking, a
 * cancellation, an administrator command, an operator credit notice, or a discard with a reason,
 * and is then marked 1 or 9. Tests queue rows with inserisciSMS or raw SQL and run Ricevi. They
 * then check its summary string together with smsin, bookings, mittenti, stat_mittenti, smsout and
 * the options. Hooks for the prompter, the stop handler, the retry pause and injected failures
 * (creaGuasto/togliGuasto) let two tests interrupt a run midway and check that an SMS is processed
 * whole, once. trovaORegistraCliente is also called directly to check how a phone is matched to a
 * customer row.
 */
#include "banco.h"

#include "prompter.h"
#include "tiposms.h"

#include <stdexcept>

class TestRicevi : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;

    // stato of an smsin row: 0 while waiting, 1 once acted on, 9 when discarded, as the tests
    // below read it.
    static QString stato(qint64 id)
    {
        return val("select stato from smsin where id_smsin = ?", {id});
    }
    // Reason stored for a discarded smsin row.
    static QString scarto(qint64 id)
    {
        return val("select msg_scarto from smsin where id_smsin = ?", {id});
    }

private slots:
    // Each test function gets its own Banco through QtTest's init and cleanup.
    void init() { banco = std::make_unique<Banco>(); }
    void cleanup() { banco.reset(); }

    void messaggiDiProva();
    void nessunSMS();
    void dateDelGatewayInFormaGenerale();
    void treRichiesteUnaScartata();
    void motivoTagliatoA95_data();
    void motivoTagliatoA95();
    void cancellazioneDaNumeroNuovo();
    void testoInteroDelCliente();
    void cancellaLaPiuRecenteOIlPasto();
    void comandiDegliAmministratori();
    void amministratoreInOgniForma_data();
    void amministratoreInOgniForma();
    void creditoDagliOperatori_data();
    void creditoDagliOperatori();
    void amministratoreCheprenotaDiventaCliente();
    void clienteTrovatoORegistrato_data();
    void clienteTrovatoORegistrato();
    void smsGiaElaboratoIgnorato();
    void arrestoAMetaNonLasciaMezzoSMS();
    void riceviDentroUnaPausaNonRaddoppia();
};

void TestRicevi::messaggiDiProva()
{
    // messaggiEsempio yields (phone, text) pairs; the summary below counts only the rows that
    // became bookings.
    for (const auto& c : messaggiEsempio())
        inserisciSMS(c.first, c.second);

    QCOMPARE(Ricevi(), QString("Nuove prenotazioni in arrivo: 15"));

    // No row is left at stato 0.
    QCOMPARE(val("select count(*) from smsin where stato = 0"), QString("0"));
    QCOMPARE(val("select count(*) from smsin where stato = 1"), QString("15"));
    const auto scartati = righe("select messaggio, msg_scarto from smsin where stato = 9 order by id_smsin");
    QCOMPARE(scartati.size(), 9);
    // Discards are read in arrival order, and each reason ends in '...'.
    QCOMPARE(scartati[0][1], QString("LA DATA SI RIFERISCE AD UN GIORNO PASSATO: 11/08/2004..."));
    QCOMPARE(scartati[2][1], QString("ORARIO FUORI DEI LIMITI IMPOSTATI: 22..."));
    QCOMPARE(scartati[3][1], QString("LA DATA SI RIFERISCE AD UN GIORNO PASSATO: 01/09/2004..."));

    // Automatic acceptance is off by default: every booking waits.
    QCOMPARE(val("select count(*) from bookings where stato = 'L' and msg_scarto = '...'"),
             QString("15"));
    // ALDO FERRI sent five bookings. The first is checked field by field, including dt_ricezione
    // in ISO form.
    const auto aldo = righe("select nominativo, coperti, giorno, ora, zona, pasto, nota, tipo,"
                            " dt_ricezione from bookings where nominativo = 'ALDO FERRI'"
                            " order by id_book");
    QCOMPARE(aldo.size(), 5);
    QCOMPARE(aldo[0], (QStringList{"ALDO FERRI", "4", "2026-12-17", "20", "F", "C", "", "", "2026-12-15 10:00:00"}));
    QCOMPARE(aldo[3][2], QString("2026-12-15"));
    // The note keeps a trailing space, as in testoInteroDelCliente.
    QCOMPARE(aldo[3][6], QString("Ciao e grazie "));
    QCOMPARE(aldo[4][2], QString("2026-12-18"));

    const auto clienti = righe("select m.telefono, m.nominativo, m.tipo, s.tot_pren, s.tot_coperti,"
                               " s.tot_canc, s.tot_modi, s.ultima_pren from mittenti m, stat_mittenti s"
                               " where m.id_mittente = s.id_mittente order by m.id_mittente");
    QCOMPARE(clienti.size(), 3);
    // Each sender is registered once with five bookings. ultima_pren holds the latest booked day,
    // the same one aldo[4] carries.
    QCOMPARE(clienti[0], (QStringList{"761", "ALDO FERRI", "", "5", "24", "0", "0", "2026-12-18"}));
    QCOMPARE(clienti[1], (QStringList{"822", "LINA CONTI", "", "5", "33", "0", "0", "2026-12-18"}));
    QCOMPARE(clienti[2], (QStringList{"798", "PIERO SALA", "", "5", "19", "0", "0", "2026-12-18"}));
    // Short test numbers get no answers.
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
    // The second booking of a customer carries the category as read: "0" for ''.
    QCOMPARE(val("select count(*) from bookings where tipo = '0'"), QString("12"));
}

void TestRicevi::nessunSMS()
{
    // With nothing at stato 0, Ricevi returns this text and writes no booking.
    QCOMPARE(Ricevi(), QString("Nessuna nuova prenotazione"));
    QCOMPARE(val("select count(*) from bookings"), QString("0"));
}

void TestRicevi::dateDelGatewayInFormaGenerale()
{
    // The gateway writes dates as dd/MM/yyyy with dots in the time. dt_ricezione comes from
    // data_ricez, not data_invio, and 'gio' resolves to the Thursday after the receipt day.
    scriviSQL("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) values"
              " ('+39333111222', 'pren.Neri.2.gio.20', '15/12/2026 09.58.00',"
              " '15/12/2026 09.59.30', 0)");
    QCOMPARE(Ricevi(), QString("Nuove prenotazioni in arrivo: 1"));
    QCOMPARE(val("select dt_ricezione from bookings"), QString("2026-12-15 09:59:30"));
    QCOMPARE(val("select giorno from bookings"), QString("2026-12-17"));
}

void TestRicevi::treRichiesteUnaScartata()
{
    inserisciSMS("+39333111222", "pren.Neri.2.gio.20");
    // Covers written as a word are discarded, while the other two texts still become bookings.
    const qint64 scartato = inserisciSMS("+39333111223", "pren.Rossi.due.gio.20");
    inserisciSMS("+39333111224", "pren.Bianchi.3.ven.13");
    QCOMPARE(Ricevi(), QString("Nuove prenotazioni in arrivo: 2"));
    QCOMPARE(stato(scartato), QString("9"));
    QCOMPARE(scarto(scartato), QString("NUMERO DEI COPERTI NON VALIDO: due..."));
    // The sender of a discarded text is not registered.
    QCOMPARE(val("select count(*) from mittenti"), QString("2"));
    // A second run finds nothing, because processed and discarded rows have both left stato 0.
    QCOMPARE(Ricevi(), QString("Nessuna nuova prenotazione"));
}

void TestRicevi::motivoTagliatoA95_data()
{
    // The reason starts with these 26 characters, so 69 of the text fit.
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("tenuto");
    // The cut treats e as one character: kept whole as the 95th, dropped whole as the 96th.
    const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 120 letters: 26 + 69 = 95 are kept, and the rest is dropped before '...'.
    QTest::newRow("letters") << QString(120, 'X') << QString(69, 'X');
    QTest::newRow("emoji as 95th character") << QString(68, 'X') + e + QString(30, 'Y') << QString(68, 'X') + e;
    QTest::newRow("emoji as 96th character") << QString(69, 'X') + e + e << QString(69, 'X');
    // Under the limit nothing is cut and e stays in place.
    QTest::newRow("short text with emoji") << "X" + e + "X" << "X" + e + "X";
}

void TestRicevi::motivoTagliatoA95()
{
    QFETCH(QString, testo);
    QFETCH(QString, tenuto);
    const qint64 id = inserisciSMS("+39333111222", testo);
    Ricevi();
    // An unrecognised text is discarded with a reason of at most 95 characters followed by '...'.
    QCOMPARE(scarto(id), "COMANDO NON RICONOSCIUTO: " + tenuto + "...");
}

void TestRicevi::cancellazioneDaNumeroNuovo()
{
    // Nothing to cancel, and nobody named after a date.
    const qint64 id = inserisciSMS("+39333111222", "CANC.18/12/2026");
    // The SMS counts as processed (1), not discarded, yet no mittenti or stat_mittenti row
    // appears.
    QCOMPARE(Ricevi(), QString("Nessuna nuova prenotazione"));
    QCOMPARE(stato(id), QString("1"));
    QCOMPARE(val("select count(*) from mittenti"), QString("0"));
    QCOMPARE(val("select count(*) from stat_mittenti"), QString("0"));
}

void TestRicevi::testoInteroDelCliente()
{
    // What the customer wrote reaches the booking whole: the apostrophe of
    // the name and a note far beyond one SMS, signs and emoji included.
    const QString nota = QStringLiteral("Tavolo vicino alla finestra per favore, arriviamo con dieci minuti "
                                        "di ritardo & un seggiolone (grazie!) 😀 ")
                             .repeated(3)
                             .trimmed();
    // Longer than 160, so the note cannot fit one SMS; the check guards the test data itself.
    QVERIFY(nota.size() > 160);
    inserisciSMS("+39333111222", "pren.D'Amico.4.ven.20.F." + nota);
    Ricevi();
    // The name is upper-cased with its apostrophe intact, and the note gets a trailing space.
    QCOMPARE(righe("select nominativo, nota from bookings")[0], (QStringList{"D'AMICO", nota + " "}));
    QCOMPARE(val("select nominativo from mittenti"), QString("D'AMICO"));
}

void TestRicevi::cancellaLaPiuRecenteOIlPasto()
{
    const QString tel = "+39333111222";
    inserisciSMS(tel, "pren.Neri.4.ven.13");
    inserisciSMS(tel, "pren.Neri.2.ven.20");
    Ricevi();
    // CANC with only a day cancels the most recent booking for it, the dinner, and leaves the
    // lunch waiting.
    inserisciSMS(tel, "CANC.VEN");
    Ricevi();
    auto r = righe("select pasto, stato, msg_scarto from bookings order by id_book");
    QCOMPARE(r[0], (QStringList{"P", "L", "..."}));
    QCOMPARE(r[1], (QStringList{"C", "C", "CANCELLATA DAL CLIENTE TRAMITE SMS"}));
    // Cancelling brings tot_pren and tot_coperti down to what remains (1 and 4, the lunch) and
    // raises tot_canc.
    QCOMPARE(righe("select tot_pren, tot_coperti, tot_canc, ultima_pren from stat_mittenti")[0],
             (QStringList{"1", "4", "1", "2026-12-18"}));

    // 2030 is read as 20:30 and books dinner again.
    inserisciSMS(tel, "pren.Neri.3.ven.2030");
    Ricevi();
    // Naming meal 'p' cancels the lunch instead, although the dinner is newer.
    inserisciSMS(tel, "canc.ven.p");
    Ricevi();
    r = righe("select pasto, stato from bookings order by id_book");
    QCOMPARE(r[0], (QStringList{"P", "C"}));
    QCOMPARE(r[2], (QStringList{"C", "L"}));
    // Nothing left for lunch: a further cancellation changes nothing.
    const qint64 id = inserisciSMS(tel, "canc.ven.p");
    Ricevi();
    QCOMPARE(stato(id), QString("1"));
    // tot_canc stays 2: the empty cancellation is stato 1 but adds nothing.
    QCOMPARE(val("select tot_canc from stat_mittenti"), QString("2"));
}

void TestRicevi::comandiDegliAmministratori()
{
    inserisciMittente("+39333000001", "Capo", "A");
    QList<bool> notifiche;
    // Records each switch of automatic acceptance announced by the commands, in order.
    impostaNotificaAutomatico([&](bool acceso) { notifiche << acceso; });

    // stat from the administrator is answered. stat and init from an unregistered phone are
    // discarded, and the stat discard stores no reason.
    const qint64 stat = inserisciSMS("+39333000001", "stat.gio.c");
    const qint64 estraneo = inserisciSMS("+39333999999", "stat");
    const qint64 initEstraneo = inserisciSMS("+39333999999", "init");
    Ricevi();
    QCOMPARE(stato(stat), QString("1"));
    QCOMPARE(stato(estraneo), QString("9"));
    QCOMPARE(val("select count(*) from smsin where id_smsin = ? and msg_scarto is null", {estraneo}), QString("1"));
    QCOMPARE(stato(initEstraneo), QString("9"));
    // The foreign init changed nothing.
    QCOMPARE(opzioni().OPZ_COPAUTO, QString("0"));
    const auto risposta = righe("select dest, messaggio, stato, id_book_rif, giorno, pasto from smsout");
    QCOMPARE(risposta.size(), 1);
    QCOMPARE(risposta[0][0], QString("+39333000001"));
    // The status reply goes to smsout with stato 0, id_book_rif 0, and the requested day and meal.
    QVERIFY(risposta[0][1].startsWith("CENA di gio 17 dic. IN ATTESA: 0 pren."));
    QCOMPARE(risposta[0].mid(2), (QStringList{"0", "0", "2026-12-17", "C"}));
    // The other number was never registered as a customer.
    QCOMPARE(val("select count(*) from mittenti"), QString("1"));

    // INIT turns automatic acceptance on in both the options and param, and stop.adesso turns it
    // off; the callback saw both switches in order.
    inserisciSMS("+39333000001", "INIT");
    Ricevi();
    QCOMPARE(opzioni().OPZ_COPAUTO, QString("1"));
    QCOMPARE(val("select valore from param where chiave = 'OPZ_COPAUTO'"), QString("1"));
    inserisciSMS("+39333000001", "stop.adesso");
    Ricevi();
    QCOMPARE(val("select valore from param where chiave = 'OPZ_COPAUTO'"), QString("0"));
    QCOMPARE(notifiche, (QList<bool>{true, false}));
}

// The phone of an administrator as the options stored it and as the
// terminal gives the sender need not be written alike. The check that lets
// a "STOP" through to the commands and the check that obeys the command
// must agree: they once did not, and such a "STOP" was discarded unread.
void TestRicevi::amministratoreInOgniForma_data()
{
    QTest::addColumn<QString>("registrato");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("stato");     // of the SMS
    QTest::addColumn<QString>("automatico"); // OPZ_COPAUTO after it, "1" before
    QTest::addColumn<int>("rispostaStato");  // status replies queued to the sender
    QTest::addColumn<bool>("senzaPubblicita");
    // In the first four rows the same phone is written in two forms and still matched to the
    // administrator. So STOP sets OPZ_COPAUTO to 0 and STAT queues one reply.
    QTest::newRow("STOP, national and international") << "3330000001" << "+393330000001" << "STOP" << "1" << "0" << 0
                                                      << false;
    QTest::newRow("STOP, international and national") << "+393330000001" << "3330000001" << "stop" << "1" << "0" << 0
                                                      << false;
    QTest::newRow("STAT, 0039 and +39") << "+393330000001" << "00393330000001" << "stat.gio" << "1" << "1" << 1
                                        << false;
    QTest::newRow("STOP.x, national and international") << "3330000001" << "+393330000001" << "STOP.adesso" << "1"
                                                        << "0" << 0 << false;
    // Another phone is a customer: its STOP refuses the promotions.
    QTest::newRow("STOP from another phone") << "3330000001" << "+393330000002" << "STOP" << "1" << "1" << 0 << true;
    // From an unknown phone, STAT is discarded with stato 9 and changes nothing.
    QTest::newRow("STAT from another phone") << "3330000001" << "+393330000002" << "stat" << "9" << "1" << 0 << false;
}

void TestRicevi::amministratoreInOgniForma()
{
    QFETCH(QString, registrato);
    QFETCH(QString, mittente);
    QFETCH(QString, testo);
    QFETCH(QString, stato);
    QFETCH(QString, automatico);
    QFETCH(int, rispostaStato);
    QFETCH(bool, senzaPubblicita);
    inserisciMittente(registrato, "Capo", "A");
    // Automatic acceptance starts on, so a STOP shows as the change to 0.
    impostaAutomatico(1);
    const qint64 id = inserisciSMS(mittente, testo);
    Ricevi();
    QCOMPARE(TestRicevi::stato(id), stato);
    QCOMPARE(opzioni().OPZ_COPAUTO, automatico);
    // Only status replies are counted, by tipo kTipoAvviso; a STOP queues none.
    QCOMPARE(val("select count(*) from smsout where dest = ? and tipo = ?", {mittente, kTipoAvviso}).toInt(),
             rispostaStato);
    // A customer's STOP puts one row in no_pubblicita, while an administrator's puts none.
    QCOMPARE(val("select count(*) from no_pubblicita") == "1", senzaPubblicita);
}

void TestRicevi::creditoDagliOperatori_data()
{
    QTest::addColumn<QString>("mitt");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("credito");
    // The credit is read from texts sent by these operator numbers and stored in VAL_CREDIT with a
    // decimal comma. A text without an amount gives 0,00.
    QTest::newRow("+404") << "+404" << "VODAFONE: Dispon.   4.99, Ult. ric 10.00" << "4,99";
    QTest::newRow("4916") << "4916" << "TIM: il traffico residuo 12.50 euro" << "12,50";
    QTest::newRow("+4916 other shape") << "+4916" << "Ciao da TIM" << "0,00";
}

void TestRicevi::creditoDagliOperatori()
{
    QFETCH(QString, mitt);
    QFETCH(QString, testo);
    QFETCH(QString, credito);
    const qint64 id = inserisciSMS(mitt, testo);
    // Credit notices are processed (stato 1) but make no booking.
    QCOMPARE(Ricevi(), QString("Nessuna nuova prenotazione"));
    QCOMPARE(stato(id), QString("1"));
    QCOMPARE(opzioni().VAL_CREDIT, credito);
}

void TestRicevi::amministratoreCheprenotaDiventaCliente()
{
    const qint64 admin = inserisciMittente("+39333000001", "Capo", "A");
    // A booking from an administrator's phone goes to a second mittenti row with empty tipo, and
    // the 'A' row is not used for it.
    inserisciSMS("+39333000001", "pren.Capo.2.gio.20");
    QCOMPARE(Ricevi(), QString("Nuove prenotazioni in arrivo: 1"));
    const auto m = righe("select id_mittente, tipo from mittenti where telefono = '+39333000001'"
                         " order by id_mittente");
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0][1], QString("A"));
    QCOMPARE(m[1][1], QString(""));
    QCOMPARE(val("select id_mittente from bookings"), m[1][0]);
    QVERIFY(m[1][0].toLongLong() != admin);
}

// The one rule that SMS and manual bookings share: rows already there for
// the phone as "tipo" values ("" for none), and which of them the booking
// gets (its position, -1 for a new row) with its category.
void TestRicevi::clienteTrovatoORegistrato_data()
{
    QTest::addColumn<QStringList>("tipi");
    QTest::addColumn<int>("scelto");
    QTest::addColumn<QString>("categoria");
    QTest::newRow("none: registered") << QStringList{} << -1 << "";
    QTest::newRow("ordinary") << QStringList{""} << 0 << "0";
    // A blank tipo counts like an empty one: category '0'.
    QTest::newRow("blank tipo") << QStringList{" "} << 0 << "0";
    QTest::newRow("V.I.P.") << QStringList{"V"} << 0 << "V";
    // A row with tipo 'A' alone is not taken as the customer, so a new row is added.
    QTest::newRow("administrator only: registered") << QStringList{"A"} << -1 << "";
    QTest::newRow("administrator and customer") << QStringList{"A", "B"} << 1 << "B";
    // With two customer rows, the lower id, inserted first, is chosen.
    QTest::newRow("two customer rows: the oldest") << QStringList{"V", ""} << 0 << "V";
}

void TestRicevi::clienteTrovatoORegistrato()
{
    QFETCH(QStringList, tipi);
    QFETCH(int, scelto);
    QFETCH(QString, categoria);
    const QString telefono = "+393331234567";
    QList<qint64> ids;
    for (const QString& tipo : tipi)
        ids << inserisciMittente(telefono, "Vecchio", tipo);

    const Cliente c = trovaORegistraCliente(telefono, "Nuovo Nome");
    QCOMPARE(c.categoria, categoria);
    // Found: the same id, and no row added.
    if (scelto >= 0) {
        QCOMPARE(c.id, ids.at(scelto));
        QCOMPARE(val("select count(*) from mittenti").toInt(), tipi.size());
        return;
    }
    QVERIFY(!ids.contains(c.id));
    // Registered: one new row with the given name and empty tipo, plus counters all at 0.
    QCOMPARE(righe("select telefono, nominativo, tipo from mittenti where id_mittente = ?", {c.id}),
             (QList<QStringList>{{telefono, "Nuovo Nome", ""}}));
    QCOMPARE(righe("select tot_pren, tot_coperti, tot_canc, tot_modi from stat_mittenti where id_mittente = ?", {c.id}),
             (QList<QStringList>{{"0", "0", "0", "0"}}));
    // Found the next time, not registered twice.
    QCOMPARE(trovaORegistraCliente(telefono, "Altro").id, c.id);
    // Once registered, the row reads as category '0', like an ordinary customer.
    QCOMPARE(trovaCliente(telefono)->categoria, QString("0"));
}

void TestRicevi::smsGiaElaboratoIgnorato()
{
    // Rows already acted on are left alone.
    const qint64 a = inserisciSMS("+39333111222", "pren.Neri.2.gio.20");
    // stato 1 marks the row processed, so Ricevi skips it.
    scriviSQL("update smsin set stato = 1 where id_smsin = ?", {a});
    QCOMPARE(Ricevi(), QString("Nessuna nuova prenotazione"));
    QCOMPARE(val("select count(*) from bookings"), QString("0"));
}

void TestRicevi::arrestoAMetaNonLasciaMezzoSMS()
{
    // The answer of the second SMS cannot be queued: the runner gives up and
    // the program stops in the middle of that SMS.
    opzione("OPZ_SMSATT", "1");
    // The scripted prompter takes the runner's question after the failure. The stop handler
    // throws, so the test regains control where the program would stop.
    PrompterScriptato finto;
    impostaPrompter(&finto);
    impostaArresto([] { throw std::runtime_error("arresto"); });
    const qint64 primo = inserisciSMS("+39333111222", "pren.Neri.2.gio.20");
    const qint64 secondo = inserisciSMS("+39333111223", "pren.Rossi.3.gio.20");
    // The fault fires only on the insert of the second SMS's reply, the waiting-list notice that
    // OPZ_SMSATT enables.
    creaGuasto("smsout", "insert", "new.dest = '+39333111223'");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Ricevi());
    // Hooks are restored before the checks, so a later failed statement ends the run loudly.
    impostaPrompter(nullptr);
    impostaArresto([] { qFatal("statement failed: the program would stop"); });

    // The first SMS is complete, and nothing of the second is kept: still stato 0, no booking, no
    // mittenti row.
    QCOMPARE(stato(primo), QString("1"));
    QCOMPARE(stato(secondo), QString("0"));
    QCOMPARE(val("select count(*) from bookings"), QString("1"));
    QCOMPARE(val("select count(*) from mittenti"), QString("1"));

    // After the restart the SMS is processed once, whole.
    togliGuasto("smsout");
    // The rerun processes only the second SMS. smsout then holds both notices and its sender's
    // tot_pren is 1, not 2.
    QCOMPARE(Ricevi(), QString("Nuove prenotazioni in arrivo: 1"));
    QCOMPARE(stato(secondo), QString("1"));
    QCOMPARE(val("select count(*) from bookings where id_smsin_rif = ?", {secondo}), QString("1"));
    QCOMPARE(val("select count(*) from smsout"), QString("2"));
    QCOMPARE(val("select tot_pren from stat_mittenti s, mittenti m where s.id_mittente ="
                 " m.id_mittente and m.telefono = '+39333111223'"),
             QString("1"));
}

void TestRicevi::riceviDentroUnaPausaNonRaddoppia()
{
    // Registering the new customer fails once; during the runner's pause a
    // timer starts another run, as the exchange cycle may.
    const qint64 sms = inserisciSMS("+39333111222", "pren.Neri.2.gio.20");
    // Condition true: every insert into mittenti fails until togliGuasto.
    creaGuasto("mittenti", "insert", "true");
    QString annidato;
    // The pause hook runs between retries. It clears the fault and starts a nested Ricevi, which
    // must find no SMS left to take.
    impostaPausaTentativi([&] {
        togliGuasto("mittenti");
        annidato = Ricevi();
    });
    // The outer run's retry succeeds and it reports the booking.
    QCOMPARE(Ricevi(), QString("Nuove prenotazioni in arrivo: 1"));
    // Resets the pause hook so no later retry starts a nested run.
    impostaPausaTentativi([] {});
    // One booking, one customer and tot_pren 1: the SMS was processed once.
    QCOMPARE(annidato, QString("Nessuna nuova prenotazione"));
    QCOMPARE(stato(sms), QString("1"));
    QCOMPARE(val("select count(*) from bookings"), QString("1"));
    QCOMPARE(val("select count(*) from mittenti"), QString("1"));
    QCOMPARE(val("select tot_pren from stat_mittenti"), QString("1"));
}

// QTEST_MAIN runs the private slots. The moc include is needed because the QObject class lives in
// this .cpp.
QTEST_MAIN(TestRicevi)
#include "tst_ricevi.moc"
