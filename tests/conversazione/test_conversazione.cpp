/*
 * Drives the customer's side of the conversation end to end: incoming SMS are written straight
 * into smsin, Ricevi processes them, and the tests read back the smsin states, the booking columns
 * and the rows queued in smsout. impostaAdesso fixes the clock before each step, so reminders,
 * help and answers are judged against a known time. Options are written with opzione, which
 * reloads them so the engine sees the new value at once. The helpers turn queued SMS into
 * "dest|tipo" strings, so whole conversations can be compared as lists.
 */
#include "../dialoghi/banco_dialoghi.h"
#include "codasms.h"
#include "conversazione.h"
#include "decisioni.h"
#include "motore.h"
#include "promozioni.h"
#include "statosms.h"
#include "tiposms.h"

// The customer's side through the real engine on a real database: the words
// STOP, ATTIVA, SI and NO as Ricevi meets them, the help for an SMS that
// cannot be read, the reminders of the day before and the staff's decisions
// told to the customer.

namespace {

// Phones in the full international form; the tests also feed other written forms of the same
// numbers.
const QString kRossi = QStringLiteral("+393331111111");
const QString kAmministratore = QStringLiteral("+393339999999");
const QString kAltro = QStringLiteral("+393337777777");
const QString kNero = QStringLiteral("+393338888888");

// All test dates fall in December 2026; only the day and time change.
QDateTime il(int giorno, int ore, int minuti = 0)
{
    return QDateTime(QDate(2026, 12, giorno), QTime(ore, minuti));
}

void opzione(const QString& chiave, const QString& valore)
{
    // Writing the parameter alone is not enough: leggiOpzioni reloads the options so the next call
    // uses the new value.
    scriviParametro(chiave, valore);
    leggiOpzioni();
}

qint64 ricevuto(const QString& mitt, const QString& testo)
{
    // Sending and receiving times are both the clock set by impostaAdesso.
    const QString ora = dataOraISO(adesso());
    scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) values (?, ?, ?, ?, 0)"),
              {mitt, testo, ora, ora});
    // The new row's id is taken as the largest, which holds because each test starts from its own
    // database.
    return val(QStringLiteral("select max(id_smsin) from smsin")).toLongLong();
}

// The queued SMS after `dopo`: "dest|tipo" each, and the texts.
QStringList uscite(qint64 dopo, QStringList* testi = nullptr)
{
    // Only rows after dopo are listed, so the caller can ignore SMS queued during setup, such as a
    // reminder.
    QStringList out;
    for (const Riga& r :
         righeSQL(QStringLiteral("select dest, tipo, messaggio from smsout where id_smsout > ? order by id_smsout"), {dopo})) {
        out << r.testoCampo(0) + QLatin1Char('|') + r.testoCampo(1);
        if (testi)
            *testi << r.testoCampo(2);
    }
    return out;
}

qint64 ultimoSMS()
{
    // coalesce gives 0 on an empty table, so a later uscite(prima) still lists every row.
    return val(QStringLiteral("select coalesce(max(id_smsout), 0) from smsout")).toLongLong();
}

QString stati(const QList<qint64>& ids)
{
    QStringList s;
    // One query per id, in the order given, so the joined string lines up with the order the SMS
    // were received in.
    for (qint64 id : ids)
        s << val(QStringLiteral("select stato from smsin where id_smsin = ?"), {id});
    return s.join(QLatin1Char(','));
}

QString rossi(int tipo)
{
    return kRossi + QLatin1Char('|') + QString::number(tipo);
}

} // namespace

class TestConversazione : public QObject {
    Q_OBJECT

private slots:
    void paroleDelCliente_data();
    void paroleDelCliente();
    void stopDellAmministratore();
    void aiutoPerSMSIlleggibili_data();
    void aiutoPerSMSIlleggibili();
    void promemoriaDelGiornoPrima();
    void decisioniDelloStaff_data();
    void decisioniDelloStaff();
    void modificaAMano();
    void nonPresentato();
    void promozioneEsclusi();
};

// ---- STOP, ATTIVA, SI, NO ---------------------------------------------------------

void TestConversazione::paroleDelCliente_data()
{
    QTest::addColumn<bool>("promemoria");   // the reminder of Wednesday's dinner went on Tuesday at 17:00
    QTest::addColumn<QDateTime>("quando");  // when the SMS come in
    QTest::addColumn<QStringList>("sms");   // "phone|text", in order
    QTest::addColumn<QString>("statiSMS");
    QTest::addColumn<QString>("prenotazione"); // "stato|promemoria" of the booking
    QTest::addColumn<bool>("senzaPubblicita");
    QTest::addColumn<QStringList>("risposte");  // "dest|tipo" queued by Ricevi
    QTest::addColumn<QString>("ultimaDice");    // a word of the last one

    // Tuesday 15 at 18:00, after the reminder and before Wednesday's dinner.
    const QDateTime sera = il(15, 18);
    const QString r = kRossi + QLatin1Char('|');
    const QStringList nessuna;
    const QString aiuto = QStringLiteral("PREN.");

    // A lone STOP is handled ("1"), turns promotions off and gets one answer that tells how to
    // turn them back on with ATTIVA.
    QTest::newRow("STOP") << false << sera << QStringList{r + "STOP"} << "1" << "A|0" << true
                          << QStringList{rossi(kTipoRisposta)} << "ATTIVA";
    QTest::newRow("stop con punti e spazi") << false << sera << QStringList{r + " .stop. "} << "1" << "A|0" << true
                                            << QStringList{rossi(kTipoRisposta)} << "ATTIVA";
    QTest::newRow("STOP PUBBLICITA") << false << sera << QStringList{r + "STOP PUBBLICITA"} << "1" << "A|0" << true
                                     << QStringList{rossi(kTipoRisposta)} << "ATTIVA";
    QTest::newRow("Stop pubblicità.") << false << sera << QStringList{r + "Stop pubblicità."} << "1" << "A|0" << true
                                      << QStringList{rossi(kTipoRisposta)} << "ATTIVA";
    // A second STOP (or an automatic responder sending it back) is not
    // answered again.
    QTest::newRow("STOP due volte") << false << sera << QStringList{r + "STOP", r + "stop"} << "1,1" << "A|0" << true
                                    << QStringList{rossi(kTipoRisposta)} << "ATTIVA";
    // ATTIVA after STOP turns promotions back on; its answer mentions STOP as the way to turn them
    // off again.
    QTest::newRow("ATTIVA dopo STOP") << false << sera << QStringList{r + "STOP", r + "attiva."} << "1,1" << "A|0"
                                      << false << QStringList{rossi(kTipoRisposta), rossi(kTipoRisposta)} << "STOP";
    // ATTIVA from a customer who never stopped is handled but gets no answer.
    QTest::newRow("ATTIVA senza STOP") << false << sera << QStringList{r + "Attiva"} << "1" << "A|0" << false
                                       << nessuna << "";
    // Not the customer's word: the booking language reads it, and rejects it.
    QTest::newRow("STOP in una frase") << false << sera << QStringList{r + "stop alle offerte per favore"} << "9"
                                       << "A|0" << false << QStringList{rossi(kTipoAiuto)} << aiuto;

    // The reminder sets the booking's reminder column to 1; SI moves it to 2 and the answer says
    // the booking is confirmed.
    QTest::newRow("SI") << true << sera << QStringList{r + "SI"} << "1" << "A|2" << false
                        << QStringList{rossi(kTipoRisposta)} << "confermata";
    QTest::newRow("si. minuscolo") << true << sera << QStringList{r + "si."} << "1" << "A|2" << false
                                   << QStringList{rossi(kTipoRisposta)} << "confermata";
    QTest::newRow("Sì accentato") << true << sera << QStringList{r + " Sì "} << "1" << "A|2" << false
                                  << QStringList{rossi(kTipoRisposta)} << "confermata";
    // The second SI is handled but not answered again.
    QTest::newRow("SI due volte") << true << sera << QStringList{r + "SI", r + "Si"} << "1,1" << "A|2" << false
                                  << QStringList{rossi(kTipoRisposta)} << "confermata";
    // NO cancels as a cancellation SMS would, and the staff are told.
    QTest::newRow("NO") << true << sera << QStringList{r + "No."} << "1" << "C|3" << false
                        << QStringList{rossi(kTipoRisposta), kAmministratore + "|" + QString::number(kTipoAvviso)}
                        << "ROSSI";
    // NO after SI still cancels: one answer to each word, then the notice to the administrator.
    QTest::newRow("NO dopo SI") << true << sera << QStringList{r + "SI", r + "NO"} << "1,1" << "C|3" << false
                                << QStringList{rossi(kTipoRisposta), rossi(kTipoRisposta),
                                               kAmministratore + "|" + QString::number(kTipoAvviso)}
                                << "ROSSI";
    // Not answers to a reminder: discarded, and told how to book.
    QTest::newRow("SI da un altro telefono")
        << true << sera << QStringList{kAltro + "|SI"} << "9" << "A|1" << false
        << QStringList{kAltro + "|" + QString::number(kTipoAiuto)} << aiuto;
    // Without a reminder sent, SI is not an answer; it is discarded with state "9" and help is
    // queued.
    QTest::newRow("SI senza promemoria") << false << sera << QStringList{r + "SI"} << "9" << "A|0" << false
                                         << QStringList{rossi(kTipoAiuto)} << aiuto;
    // On the day of the booking at 21:00, NO no longer counts as an answer to the reminder; the
    // booking stays accepted.
    QTest::newRow("NO dopo l'ora della cena") << true << il(16, 21) << QStringList{r + "NO"} << "9" << "A|1" << false
                                              << QStringList{rossi(kTipoAiuto)} << aiuto;
}

void TestConversazione::paroleDelCliente()
{
    QFETCH(bool, promemoria);
    QFETCH(QDateTime, quando);
    QFETCH(QStringList, sms);
    QFETCH(QString, statiSMS);
    QFETCH(QString, prenotazione);
    QFETCH(bool, senzaPubblicita);
    QFETCH(QStringList, risposte);
    QFETCH(QString, ultimaDice);

    // BancoDialoghi gives each row a fresh database, so rows cannot affect one another.
    BancoDialoghi b;
    opzione(QStringLiteral("OPZ_PROMEMORIA"), QStringLiteral("1"));
    // The administrator is a second customer; a NO must reach that phone.
    const qint64 cliente = nuovoCliente(kRossi, QStringLiteral("ROSSI"), QString(), 1, 4);
    nuovoCliente(kAmministratore, QStringLiteral("Titolare"), QStringLiteral("A"));
    Pren p;
    p.cliente = cliente;
    p.giorno = QDate(2026, 12, 16);
    p.stato = QStringLiteral("A");
    const qint64 idBook = nuovaPrenotazione(p);
    // The reminder goes out Tuesday at 17:00 before the clock moves to the row's time.
    if (promemoria) {
        impostaAdesso(il(15, 17));
        QCOMPARE(accodaPromemoria(adesso()), 1);
    }

    impostaAdesso(quando);
    // Every SMS queued from here on was queued by Ricevi, not by the setup.
    const qint64 prima = ultimoSMS();
    QList<qint64> ids;
    for (const QString& s : sms)
        ids << ricevuto(s.section(QLatin1Char('|'), 0, 0), s.section(QLatin1Char('|'), 1));
    // A single call handles all the received SMS in order, which is how a repeated STOP or SI
    // meets the first one.
    Ricevi();

    QCOMPARE(stati(ids), statiSMS);
    QCOMPARE(val(QStringLiteral("select stato || '|' || promemoria from bookings where id_book = ?"), {idBook}),
             prenotazione);
    // The local variable of the same name hides the function, so the global scope is named
    // explicitly.
    QCOMPARE(::senzaPubblicita(kRossi), senzaPubblicita);
    QStringList testi;
    QCOMPARE(uscite(prima, &testi), risposte);
    if (!testi.isEmpty()) {
        QVERIFY2(testi.last().contains(ultimaDice), qPrintable(testi.last()));
        // Every answer must fit in one SMS of 160 characters.
        for (const QString& t : testi)
            QVERIFY2(t.size() <= 160, qPrintable(t));
    }
    // Only the rows where NO cancelled the booking also check the reason and the sender's totals.
    if (prenotazione.startsWith(QLatin1Char('C'))) {
        // The covers are free again, as after a cancellation SMS.
        QCOMPARE(val(QStringLiteral("select msg_scarto from bookings where id_book = ?"), {idBook}),
                 QStringLiteral("DISDETTA DAL CLIENTE CON NO AL PROMEMORIA"));
        // The booking no longer counts in the sender's totals, while the cancellation count rises
        // to 1.
        QCOMPARE(val(QStringLiteral("select tot_pren || '|' || tot_coperti || '|' || tot_canc from stat_mittenti"
                                    " where id_mittente = ?"),
                     {cliente}),
                 QStringLiteral("0|0|1"));
    }
}

void TestConversazione::stopDellAmministratore()
{
    BancoDialoghi b;
    nuovoCliente(kAmministratore, QStringLiteral("Titolare"), QStringLiteral("A"));
    // Automatic acceptance is on before the STOP, so the test can see it turned off.
    opzione(QStringLiteral("OPZ_COPAUTO"), QStringLiteral("1"));
    impostaTagAutomatico(1);
    const qint64 id = ricevuto(kAmministratore, QStringLiteral("STOP"));
    Ricevi();
    // The administrator's STOP switches automatic acceptance off, as ever.
    QCOMPARE(stati({id}), QStringLiteral("1"));
    // The option is read back from param, so the change was stored, not only applied in memory.
    QCOMPARE(val(QStringLiteral("select valore from param where chiave = 'OPZ_COPAUTO'")), QStringLiteral("0"));
    // The administrator's STOP does not opt that phone out of promotions, and no answer is queued.
    QVERIFY(!senzaPubblicita(kAmministratore));
    QCOMPARE(val(QStringLiteral("select count(*) from smsout where tipo = ?"), {kTipoRisposta}), QStringLiteral("0"));
}

// ---- Help ------------------------------------------------------------------------

void TestConversazione::aiutoPerSMSIlleggibili_data()
{
    QTest::addColumn<QStringList>("sms");      // "day|phone|text"
    QTest::addColumn<QString>("aiuto");        // OPZ_AIUTO
    QTest::addColumn<QStringList>("aiutati");  // phones helped, in order

    const QStringList nessuno;
    // A readable phone that writes an unknown text gets help once.
    QTest::newRow("una volta") << QStringList{"15|+393335555555|Ciao, un tavolo?"} << "1"
                               << QStringList{"+393335555555"};
    // The same phone in another written form is the same phone.
    QTest::newRow("due volte lo stesso giorno")
        << QStringList{"15|+393335555555|Ciao", "15|00393335555555|ciao??"} << "1" << QStringList{"+393335555555"};
    // Help is limited per day: the next day the same phone is helped again.
    QTest::newRow("il giorno dopo di nuovo") << QStringList{"15|+393335555555|Ciao", "16|+393335555555|Ciao"} << "1"
                                             << QStringList{"+393335555555", "+393335555555"};
    // Alphanumeric senders, short numbers, the administrator and black-listed phones get no help.
    QTest::newRow("mittente alfanumerico") << QStringList{"15|TIM|Offerta per te"} << "1" << nessuno;
    QTest::newRow("numero breve") << QStringList{"15|40916|Messaggio"} << "1" << nessuno;
    QTest::newRow("amministratore") << QStringList{"15|" + kAmministratore + "|Ciao"} << "1" << nessuno;
    QTest::newRow("lista nera") << QStringList{"15|" + kNero + "|Ciao"} << "1" << nessuno;
    QTest::newRow("opzione spenta") << QStringList{"15|+393335555555|Ciao"} << "0" << nessuno;
    // An automatic reply, such as an out-of-office message, gets no help.
    QTest::newRow("risposta automatica") << QStringList{"15|+393335555555|Risposta automatica: sono in ferie"} << "1"
                                         << nessuno;
}

void TestConversazione::aiutoPerSMSIlleggibili()
{
    QFETCH(QStringList, sms);
    QFETCH(QString, aiuto);
    QFETCH(QStringList, aiutati);

    BancoDialoghi b;
    // OPZ_AIUTO turns the help on or off for the row.
    opzione(QStringLiteral("OPZ_AIUTO"), aiuto);
    nuovoCliente(kAmministratore, QStringLiteral("Titolare"), QStringLiteral("A"));
    nuovoCliente(kNero, QStringLiteral("NERO"), QStringLiteral("B"));
    for (const QString& s : sms) {
        // Each SMS is received at 11:00 of its own day and handled before the next, so the per-day
        // limit is checked against the real order.
        impostaAdesso(il(s.section(QLatin1Char('|'), 0, 0).toInt(), 11));
        const qint64 id = ricevuto(s.section(QLatin1Char('|'), 1, 1), s.section(QLatin1Char('|'), 2));
        Ricevi();
        // Every one of these SMS is discarded as unreadable, whether help is queued or not.
        QCOMPARE(stati({id}), QStringLiteral("9"));
    }
    QStringList testi;
    const QStringList fatte = uscite(0, &testi);
    QStringList attese;
    // Help always goes to the phone in international form, however the sender wrote it.
    for (const QString& t : aiutati)
        attese << t + QLatin1Char('|') + QString::number(kTipoAiuto);
    QCOMPARE(fatte, attese);
    for (const QString& t : testi) {
        QVERIFY2(t.contains(QLatin1String("PREN.")) && t.size() <= 160, qPrintable(t));
    }
}

// ---- Reminders ---------------------------------------------------------------------

void TestConversazione::promemoriaDelGiornoPrima()
{
    BancoDialoghi b;
    // The restaurant's name opens every reminder text.
    opzione(QStringLiteral("OPZ_DENOM"), QStringLiteral("Da Mario"));
    opzione(QStringLiteral("OPZ_ORAPROMEMORIA"), QStringLiteral("17:00"));
    const QDate mercoledi(2026, 12, 16);
    auto prenota = [&](const QString& tel, const QString& nome, const QString& ora, const QString& pasto,
                       const QString& stato, const QDate& giorno) {
        Pren p;
        p.cliente = nuovoCliente(tel, nome);
        p.nome = nome;
        p.ora = ora;
        p.pasto = pasto;
        p.stato = stato;
        p.giorno = giorno;
        p.coperti = 3;
        return nuovaPrenotazione(p);
    };
    // Of the seven bookings, only this lunch and the dinner below are expected to get a reminder.
    const qint64 pranzo = prenota("+393331000001", "BIANCHI", "1300", "P", "A", mercoledi);
    const qint64 cena = prenota("+393331000002", "VERDI", "2030", "C", "A", mercoledi);
    prenota("+393331000003", "CANCELLATA", "2000", "C", "C", mercoledi);
    prenota("+393331000004", "IN ATTESA", "2000", "C", "L", mercoledi);
    // Made by hand without a phone: the time stamp stands in for it.
    prenota("20261214180000", "AL BANCO", "2000", "C", "A", mercoledi);
    // A booking for the next day gets no reminder on Tuesday.
    prenota("+393331000005", "GIOVEDI", "2000", "C", "A", mercoledi.addDays(1));
    // Made after the hour of the reminders: its confirmation is fresh.
    const qint64 tardi = prenota("+393331000006", "TARDI", "2100", "C", "A", mercoledi);
    // Received after 17:00, so its confirmation is recent and it gets no reminder.
    scriviSQL(QStringLiteral("update bookings set dt_ricezione = '2026-12-15 17:30:00' where id_book = ?"), {tardi});

    // Off: nothing, whatever the hour.
    QCOMPARE(accodaPromemoria(il(15, 18)), 0);
    // With the option on, nothing goes before 17:00, both go at 18:00, and a later call finds
    // nothing left.
    opzione(QStringLiteral("OPZ_PROMEMORIA"), QStringLiteral("1"));
    QCOMPARE(accodaPromemoria(il(15, 16, 59)), 0);
    QCOMPARE(accodaPromemoria(il(15, 18)), 2);
    // Once per booking.
    QCOMPARE(accodaPromemoria(il(15, 18, 1)), 0);

    // Each queued SMS is joined to its booking through id_book_rif, so booking and SMS are checked
    // together.
    const Righe accodati =
        righeSQL(QStringLiteral("select o.dest, o.tipo, o.id_book_rif, o.giorno, o.pasto, o.messaggio, b.promemoria,"
                                " b.id_smsout_promemoria = o.id_smsout from smsout o, bookings b"
                                " where b.id_book = o.id_book_rif order by o.id_smsout"));
    QStringList visti;
    for (const Riga& s : accodati) {
        // Fields 0 to 4 and 6 to 7, in that order; field 5, the text, is checked apart.
        visti << s.testoCampo(0) + QLatin1Char('|') + s.testoCampo(1) + QLatin1Char('|') + s.testoCampo(2)
                + QLatin1Char('|') + s.testoCampo(3) + QLatin1Char('|') + s.testoCampo(4) + QLatin1Char('|')
                + s.testoCampo(6) + QLatin1Char('|') + s.testoCampo(7);
        const QString testo = s.testoCampo(5);
        QVERIFY2(testo.endsWith(QLatin1String("Rispondi SI per confermare o NO per disdire.")), qPrintable(testo));
        QVERIFY2(testo.startsWith(QLatin1String("Da Mario")) && testo.contains(QStringLiteral("mercoledì 16 dicembre"))
                     && testo.contains(QLatin1String(" 3 ")) && testo.size() <= 160,
                 qPrintable(testo));
        // Each text carries its own meal's time.
        QVERIFY(testo.contains(QLatin1String("13:00")) || testo.contains(QLatin1String("20:30")));
    }
    const QString t = QString::number(kTipoPromemoria);
    // Both bookings have reminder state 1 and point back to their reminder SMS through
    // id_smsout_promemoria.
    QCOMPARE(visti, (QStringList{"+393331000001|" + t + "|" + QString::number(pranzo) + "|2026-12-16|P|1|1",
                                 "+393331000002|" + t + "|" + QString::number(cena) + "|2026-12-16|C|1|1"}));

    // A reminder cancelled in the queue is not queued again.
    const qint64 idSMS = val(QStringLiteral("select id_smsout_promemoria from bookings where id_book = ?"), {cena})
                             .toLongLong();
    // Cancelling the reminder in the queue also marks the booking, so the next call does not queue
    // it again.
    QCOMPARE(annullaSMS({idSMS}), 1);
    QCOMPARE(accodaPromemoria(il(15, 19)), 0);
    // The booking's reminder column goes from 1 to 4 once its reminder is cancelled in the queue.
    QCOMPARE(val(QStringLiteral("select promemoria from bookings where id_book = ?"), {cena}), QStringLiteral("4"));

    // Not answered by the meal's time: shown so.
    QCOMPARE(statoPromemoria(1, mercoledi, QStringLiteral("1300"), il(16, 12, 59)), StatoPromemoria::InAttesa);
    // At the meal's time, a reminder still in state 1 counts as unanswered.
    QCOMPARE(statoPromemoria(1, mercoledi, QStringLiteral("1300"), il(16, 13)), StatoPromemoria::SenzaRisposta);
    // State 2 is confirmed whatever the hour.
    QCOMPARE(statoPromemoria(2, mercoledi, QStringLiteral("1300"), il(16, 14)), StatoPromemoria::Confermata);
}

// ---- The staff's decisions ------------------------------------------------------------

void TestConversazione::decisioniDelloStaff_data()
{
    QTest::addColumn<int>("decisione");
    QTest::addColumn<QString>("prima");     // the booking's state before
    QTest::addColumn<QString>("telefono");
    QTest::addColumn<QString>("interruttore"); // its option, "0" or "1"
    QTest::addColumn<QString>("dopo");
    QTest::addColumn<QString>("detto");     // a word of the SMS; empty: none queued

    // The decision's integer value picks its option key below, so Accetta, Rifiuta and Cancella
    // must stay 0, 1 and 2 in that order.
    const int accetta = int(Decisione::Accetta), rifiuta = int(Decisione::Rifiuta), cancella = int(Decisione::Cancella);
    const QString tel = kRossi, banco = QStringLiteral("20261214180000");
    QTest::newRow("accettata") << accetta << "L" << tel << "1" << "A" << "Conferma prenotazione";
    QTest::newRow("accettata, interruttore spento") << accetta << "L" << tel << "0" << "A" << "";
    // A phone that is only a time stamp gets no SMS, even with the option on.
    QTest::newRow("accettata, senza telefono") << accetta << "L" << banco << "1" << "A" << "";
    QTest::newRow("rifiutata") << rifiuta << "L" << tel << "1" << "C" << "non possiamo accettare";
    QTest::newRow("rifiutata, interruttore spento") << rifiuta << "L" << tel << "0" << "C" << "";
    QTest::newRow("cancellata") << cancella << "A" << tel << "1" << "C" << "cancellata";
    QTest::newRow("cancellata in attesa") << cancella << "L" << tel << "1" << "C" << "cancellata";
    QTest::newRow("cancellata, senza telefono") << cancella << "A" << banco << "1" << "C" << "";
    // Cancelling a booking already cancelled sends nothing again.
    QTest::newRow("cancellata di nuovo") << cancella << "C" << tel << "1" << "C" << "";
}

void TestConversazione::decisioniDelloStaff()
{
    QFETCH(int, decisione);
    QFETCH(QString, prima);
    QFETCH(QString, telefono);
    QFETCH(QString, interruttore);
    QFETCH(QString, dopo);
    QFETCH(QString, detto);

    BancoDialoghi b;
    // Indexed by the decision's value; the order must match the enum.
    const char* const chiavi[] = {"OPZ_DICIACCETTA", "OPZ_DICIRIFIUTA", "OPZ_DICICANCELLA"};
    // Only the option of the decision under test is set; the other two keep their defaults.
    opzione(QString::fromLatin1(chiavi[decisione]), interruttore);
    Pren p;
    p.cliente = nuovoCliente(telefono, QStringLiteral("ROSSI"));
    p.stato = prima;
    p.giorno = QDate(2026, 12, 18);
    const qint64 id = nuovaPrenotazione(p);
    // The decision takes a list of booking ids as int, so a single booking is wrapped in a list.
    applicaDecisione(Decisione(decisione), {int(id)});

    QCOMPARE(val(QStringLiteral("select stato from bookings where id_book = ?"), {id}), dopo);
    QStringList testi;
    const QStringList fatte = uscite(0, &testi);
    // An empty expected word means no SMS at all.
    if (detto.isEmpty()) {
        QCOMPARE(fatte, QStringList());
        return;
    }
    QCOMPARE(fatte, QStringList{telefono + QLatin1Char('|') + QString::number(kTipoDecisione)});
    QVERIFY2(testi.first().contains(detto) && testi.first().contains(QLatin1String("18 dicembre")),
             qPrintable(testi.first()));
    // No where clause is needed: exactly one SMS was queued, and it points back to the booking.
    QCOMPARE(val(QStringLiteral("select id_book_rif from smsout")).toLongLong(), id);
}

void TestConversazione::modificaAMano()
{
    BancoDialoghi b;
    opzione(QStringLiteral("OPZ_PROMEMORIA"), QStringLiteral("1"));
    Pren p;
    p.cliente = nuovoCliente(kRossi, QStringLiteral("ROSSI"));
    p.stato = QStringLiteral("A");
    p.giorno = QDate(2026, 12, 16);
    const qint64 id = nuovaPrenotazione(p);
    QCOMPARE(accodaPromemoria(il(15, 17)), 1);
    const qint64 prima = ultimoSMS();

    // The notes alone: nothing to tell.
    const PrenotazionePrima comEra{p.giorno, p.ora, p.coperti, p.stato};
    // Changing only the notes must not count as a change worth telling the customer.
    scriviSQL(QStringLiteral("update bookings set nota = 'finestra' where id_book = ?"), {id});
    // comunicaModifica compares the stored booking with the snapshot taken before the edit.
    comunicaModifica(id, comEra);
    QCOMPARE(uscite(prima), QStringList());

    // Another time: told, and the reminder of the old time no longer counts.
    scriviSQL(QStringLiteral("update bookings set ora = '2100', coperti = 6 where id_book = ?"), {id});
    comunicaModifica(id, comEra);
    QStringList testi;
    QCOMPARE(uscite(prima, &testi), QStringList{rossi(kTipoDecisione)});
    QVERIFY2(testi.first().contains(QLatin1String("21:00")) && testi.first().contains(QLatin1String("6 persone")),
             qPrintable(testi.first()));
    // The reminder state goes back to 0, so a new reminder can be sent for the new time.
    QCOMPARE(val(QStringLiteral("select promemoria from bookings where id_book = ?"), {id}), QStringLiteral("0"));
    // The old reminder's SI now answers nothing.
    QCOMPARE(promemoriaInAttesa(kRossi, il(15, 18)), 0);
}

void TestConversazione::nonPresentato()
{
    BancoDialoghi b;
    Pren p;
    p.cliente = nuovoCliente(kRossi, QStringLiteral("ROSSI"));
    p.stato = QStringLiteral("A");
    const qint64 uno = nuovaPrenotazione(p);
    const qint64 due = nuovaPrenotazione(p);
    // Two bookings of one customer, each counted once.
    segnaNonPresentato({int(uno), int(due)}, true);
    // Twice on one booking counts once.
    segnaNonPresentato({int(uno)}, true);
    QCOMPARE(val(QStringLiteral("select tot_assenze from stat_mittenti where id_mittente = ?"), {p.cliente}),
             QStringLiteral("2"));
    // Clearing the mark on one booking lowers the count and clears its flag.
    segnaNonPresentato({int(due)}, false);
    QCOMPARE(val(QStringLiteral("select tot_assenze from stat_mittenti where id_mittente = ?"), {p.cliente}),
             QStringLiteral("1"));
    QCOMPARE(val(QStringLiteral("select non_presentato from bookings where id_book = ?"), {due}), QStringLiteral("0"));
}

// ---- Promotions ---------------------------------------------------------------------

void TestConversazione::promozioneEsclusi()
{
    BancoDialoghi b;
    // UNO and DUE are the only customers expected to get the promotion.
    nuovoCliente(QStringLiteral("+393330000001"), QStringLiteral("UNO"));
    nuovoCliente(QStringLiteral("+393330000002"), QStringLiteral("DUE"));
    nuovoCliente(QStringLiteral("+393330000003"), QStringLiteral("NO GRAZIE"));
    nuovoCliente(kNero, QStringLiteral("NERO"), QStringLiteral("B"));
    nuovoCliente(kAmministratore, QStringLiteral("Titolare"), QStringLiteral("A"));
    // The administrator's phone as a customer, typed in another form.
    nuovoCliente(QStringLiteral("3339999999"), QStringLiteral("TITOLARE CLIENTE"));
    // A time-stamp phone counts as a customer without a mobile number.
    nuovoCliente(QStringLiteral("20261214180000"), QStringLiteral("AL BANCO"));
    // Opted out through Ricevi, as the customer would.
    ricevuto(QStringLiteral("+393330000003"), QStringLiteral("stop"));
    Ricevi();

    EsclusiPromozione esclusi;
    // The exclusions are counted into esclusi while the list is built.
    const QStringList telefoni = destinatariPromozione(Destinatari::Tutti, 0, oggiProva(), &esclusi);
    QCOMPARE(telefoni, (QStringList{"+393330000001", "+393330000002"}));
    // The administrator's phone in either written form stays off the list, and the exclusions
    // count one administrator.
    QCOMPARE(esclusi.amministratori, 1);
    QCOMPARE(esclusi.neraLista, 1);
    QCOMPARE(esclusi.senzaPubblicita, 1);
    QCOMPARE(esclusi.senzaTelefono, 1);
    QCOMPARE(testoEsclusi(esclusi),
             QStringLiteral("Esclusi: 1 amministratore, 1 cliente in black list, 1 cliente che ha chiesto di non "
                            "ricevere pubblicità (STOP), 1 cliente senza numero di cellulare."));

    // Every promotional SMS ends with the hint, and the staff's 135
    // characters leave room for it.
    const QString typed(135 - chiusuraPromozione().size(), QLatin1Char('x'));
    // The typed text plus the closing hint is exactly 135 characters: if the hint is N characters,
    // the text is 135 − N.
    const qint64 campagna = accodaPromozione(typed, telefoni, oggiProva(), {}, QStringLiteral("Tutti"));
    QVERIFY(campagna > 0);
    const Righe promozioni =
        righeSQL(QStringLiteral("select messaggio, tipo, id_campagna from smsout where id_campagna > 0 order by id_smsout"));
    // One SMS for each of the two phones, all with the same campaign id.
    int n = 0;
    for (const Riga& s : promozioni) {
        ++n;
        QVERIFY(s.testoCampo(0).endsWith(QStringLiteral("Per non ricevere più offerte: STOP")));
        // The hint is added with no extra characters, so the total stays within 135.
        QVERIFY(s.testoCampo(0).size() <= 135);
        QCOMPARE(s.campo(1).toInt(), kTipoPromozione);
        QCOMPARE(s.campo(2).toLongLong(), campagna);
    }
    QCOMPARE(n, 2);
}

QTEST_MAIN(TestConversazione)
#include "test_conversazione.moc"
