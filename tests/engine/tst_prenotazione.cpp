/*
 * Checks how Ricevi decides a booking SMS: accepted ('A'), put on the waiting list ('L') or
 * refused ('C'), and which replies, alerts and customer counters follow. Each test sets options
 * with opzione and seeds rows with esistenti, inserisciMittente or scriviSQL. It then queues texts
 * with inserisciSMS, runs Ricevi, and reads bookings, smsout and stat_mittenti back through righe
 * and val. init gives every test a new Banco and the same base options, which a test overrides
 * before queuing its texts. Data-driven tests pair a _data table with the function that fetches
 * its columns.
 */
#include "banco.h"

// The booking decision, driven through Ricevi as the SMS arrive.
class TestPrenotazione : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;

    // Phone of the customer whose bookings most tests check; confirmations are expected to go back
    // to it.
    static constexpr const char* kTel = "+39333111222";

    // Accepted bookings of `coperti` smoking covers for Friday 18/12 dinner.
    static void esistenti(int coperti)
    {
        // A separate sender owns these covers, so they never count as Neri's own booking, which
        // the change tests rely on. The row goes straight into bookings with stato 'A', at hour
        // 20, zone F and meal C, matching the "ven.20.F" requests. No SMS or counter comes with
        // it.
        const qint64 altro = inserisciMittente("+39333999000", "ALTRO", "");
        scriviSQL("insert into bookings (id_mittente, nominativo, coperti, giorno, ora, zona,"
                  " pasto, stato) values (?, 'ALTRO', ?, '2026-12-18', '20', 'F', 'C', 'A')",
                  {altro, coperti});
    }
    static QStringList ultima()
    {
        // Newest booking as [stato, msg_scarto, id_smsout_rif]. value(0) gives an empty list
        // instead of failing when there are no bookings.
        return righe("select stato, msg_scarto, id_smsout_rif from bookings order by id_book desc")
            .value(0);
    }

private slots:
    void init()
    {
        // QtTest calls init before each test function and cleanup after it, so every test starts
        // from a new Banco and these defaults.
        banco = std::make_unique<Banco>();
        // Defaults: automatic acceptance on, at most 20 covers in each area, confirmation SMS on.
        opzione("OPZ_COPAUTO", "1");
        opzione("OPZ_MAXCOPF", "20");
        opzione("OPZ_MAXCOPN", "20");
        opzione("OPZ_COPSMS", "1");
    }
    void cleanup() { banco.reset(); }

    void regolaDeiCoperti();
    void sogliaAvvisaGliAmministratori();
    void massimiZeroONonNumerici();
    void automaticoSpentoEListaDiAttesa();
    void vipEBlackList();
    void duplicataEModifica();
    void cambioNonContaLaSuaPrenotazione_data();
    void cambioNonContaLaSuaPrenotazione();
    void richiesteCheNonSonoPrenotazioni_data();
    void richiesteCheNonSonoPrenotazioni();
    void pranzoECenaSeparati();
    void turnoDiChiusura();
    void chiusuraSenzaAvvisoEPastoVuoto();
};

void TestPrenotazione::regolaDeiCoperti()
{
    // 12 of the 20 smoking covers are taken, so Neri's 8 fill the area exactly (12 + 8 = 20) and
    // are still accepted.
    esistenti(12);
    inserisciSMS(kTel, "pren.Neri.8.ven.20.F");
    Ricevi();
    // '...' is the msg_scarto an accepted booking carries.
    QCOMPARE(ultima().mid(0, 2), (QStringList{"A", "..."}));
    // Exactly one SMS is queued: the confirmation to the sender, tied to the booking by
    // id_book_rif and carrying its day and meal.
    const auto sms = righe("select dest, messaggio, id_book_rif, giorno, pasto from smsout");
    QCOMPARE(sms.size(), 1);
    QCOMPARE(sms[0][0], QString(kTel));
    QCOMPARE(sms[0][1], QString("Conferma prenotazione a nome di NERI per 8 persone alle h. 20:00 di "
                                "venerdì 18 dicembre"));
    QCOMPARE(sms[0][2], val("select max(id_book) from bookings"));
    QCOMPARE(sms[0].mid(3), (QStringList{"2026-12-18", "C"}));
    // The booking points back at its confirmation, so the link runs both ways.
    QCOMPARE(ultima()[2], val("select max(id_smsout) from smsout"));

    // The smoking area is now full, so even one more cover goes to the waiting list.
    inserisciSMS("+39333111333", "pren.Verdi.1.ven.20.F");
    Ricevi();
    QCOMPARE(ultima()[0], QString("L"));
    // The non-smoking area has its own count.
    inserisciSMS("+39333111444", "pren.Gialli.20.ven.20.N");
    Ricevi();
    QCOMPARE(ultima()[0], QString("A"));
}

void TestPrenotazione::sogliaAvvisaGliAmministratori()
{
    // OPZ_ALERT with OPZ_LIMIT enables the threshold alert, which goes to each of the two rows
    // with tipo 'A'.
    opzione("OPZ_ALERT", "1");
    opzione("OPZ_LIMIT", "1");
    inserisciMittente("+39333000001", "Capo", "A");
    inserisciMittente("+39333000002", "Vice", "A");
    esistenti(12);
    inserisciSMS(kTel, "pren.Neri.8.ven.20.F");
    Ricevi();
    const auto avvisi = righe("select dest, messaggio, id_book_rif, giorno, pasto from smsout"
                              " where id_book_rif = 0 order by id_smsout");
    // Two alerts, one per administrator, after 12 + 8 fills the smoking area.
    QCOMPARE(avvisi.size(), 2);
    QCOMPARE(avvisi[0][1], QString("La soglia del numero massimo di coperti nella zona fumatori "
                                   "accettabili automaticamente per il giorno venerdì 18 dicembre "
                                   "è stato raggiunto"));
    // An alert is tied to no booking (id_book_rif 0), has pasto '-', and its giorno is not the
    // booked Friday.
    QCOMPARE(avvisi[1].mid(2), (QStringList{"0", "2026-12-15", "-"}));

    // 4 left: no alert.
    inserisciSMS("+39333111555", "pren.Blu.16.ven.20.N");
    Ricevi();
    // The count is still 2: 16 of 20 non-smoking covers leaves 4, which does not trigger the
    // alert.
    QCOMPARE(val("select count(*) from smsout where id_book_rif = 0"), QString("2"));
    // 3 left in the non-smoking area.
    inserisciSMS("+39333111556", "pren.Blu.1.ven.20.N");
    Ricevi();
    // 17 of 20 leaves 3, and a new alert naming the non-smoking area appears, so each area is
    // checked against its own maximum.
    QVERIFY(val("select messaggio from smsout where id_book_rif = 0 order by id_smsout desc")
                .contains("nella zona NON fumatori"));
}

void TestPrenotazione::massimiZeroONonNumerici()
{
    // A zero maximum and a non-numeric one both make automatic acceptance take nothing, so both
    // bookings wait with 'L'.
    opzione("OPZ_MAXCOPF", "0");
    opzione("OPZ_MAXCOPN", "venti");
    inserisciSMS(kTel, "pren.Neri.1.ven.20.F");
    inserisciSMS("+39333111333", "pren.Rossi.1.ven.20.N");
    Ricevi();
    QCOMPARE(val("select count(*) from bookings where stato = 'L'"), QString("2"));
    // Waiting bookings get no SMS while OPZ_SMSATT is unset.
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
}

void TestPrenotazione::automaticoSpentoEListaDiAttesa()
{
    // With automatic acceptance off the booking waits. OPZ_SMSATT makes Ricevi notify the
    // customer, and OPZ_DENOM signs the text.
    opzione("OPZ_COPAUTO", "0");
    opzione("OPZ_SMSATT", "1");
    opzione("OPZ_DENOM", "Da Gino");
    inserisciSMS(kTel, "pren.Neri.2.ven.20");
    Ricevi();
    QCOMPARE(ultima()[0], QString("L"));
    const auto sms = righe("select messaggio, id_book_rif from smsout");
    QCOMPARE(sms.size(), 1);
    QCOMPARE(sms[0][0], QString("La sua richiesta per ven 18 dicembre è stata inserita "
                                "nella nostra lista di attesa. - Da Gino"));
    // The notice is tied to the booking, while the booking's id_smsout_rif stays 0 as checked
    // below.
    QCOMPARE(sms[0][1], val("select max(id_book) from bookings"));
    // A waiting-list notice is no confirmation.
    QCOMPARE(ultima()[2], QString("0"));
}

void TestPrenotazione::vipEBlackList()
{
    opzione("OPZ_VIP", "1");
    opzione("OPZ_BLACK", "1");
    opzione("OPZ_COPAUTO", "0");
    inserisciMittente(kTel, "NERI", "V");
    inserisciMittente("+39333111333", "ROSSI", "B");
    // The smoking area is already full with 20 others.
    esistenti(20);
    inserisciSMS(kTel, "pren.Neri.6.ven.20.F");
    Ricevi();
    // The VIP's 6 are accepted although OPZ_COPAUTO is 0 and the area is full, and the booking
    // copies the category 'V'.
    QCOMPARE(ultima(), (QStringList{"A", "...", "0"}));
    QCOMPARE(val("select tipo from bookings order by id_book desc"), QString("V"));
    // VIPSMS off, automatic acceptance off: no confirmation.
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
    // OPZ_VIPSMS makes the next VIP booking send a confirmation, giving the first smsout row.
    opzione("OPZ_VIPSMS", "1");
    inserisciSMS(kTel, "pren.Neri.6.sab.20.F");
    Ricevi();
    QCOMPARE(val("select count(*) from smsout"), QString("1"));

    // OPZ_SMSATT is on, yet the refused black-list request gets no message: the count stays 1.
    opzione("OPZ_SMSATT", "1");
    inserisciSMS("+39333111333", "pren.Rossi.2.ven.20");
    Ricevi();
    // With OPZ_BLACK, a sender with tipo 'B' is refused outright.
    QCOMPARE(ultima(), (QStringList{"C", "...", "0"}));
    QCOMPARE(val("select count(*) from smsout"), QString("1"));
    // A rejection is no booking made: the counters stay.
    QCOMPARE(val("select tot_pren || '/' || tot_coperti from stat_mittenti s, mittenti m"
                 " where s.id_mittente = m.id_mittente and m.telefono = '+39333111333'"),
             QString("0/0"));
}

void TestPrenotazione::duplicataEModifica()
{
    inserisciSMS(kTel, "pren.Neri.4.ven.20.F");
    // The same request in other letter case still counts as a duplicate.
    inserisciSMS(kTel, "PREN.neri.4.VEN.20.f");
    Ricevi();
    auto r = righe("select stato, msg_scarto from bookings order by id_book");
    QCOMPARE(r[0], (QStringList{"A", "..."}));
    QCOMPARE(r[1], (QStringList{"C", "PRENOTAZIONE DUPLICATA"}));
    // The duplicate is no second booking.
    QCOMPARE(righe("select tot_pren, tot_coperti, tot_modi from stat_mittenti")[0],
             (QStringList{"1", "4", "0"}));
    // The duplicate gets no confirmation; the first one did.
    QCOMPARE(val("select count(*) from smsout"), QString("1"));

    // Clears the first part's rows and zeroes the booking counters so the second part starts with
    // no bookings; tot_modi was still 0.
    scriviSQL("delete from bookings");
    scriviSQL("update stat_mittenti set tot_pren = 0, tot_coperti = 0");
    inserisciSMS(kTel, "pren.Neri.4.ven.20.F");
    // Same day, meal and zone with other covers is a change, not a duplicate.
    inserisciSMS(kTel, "pren.Neri.6.ven.20.F");
    Ricevi();
    r = righe("select stato, msg_scarto, coperti from bookings order by id_book");
    // The older booking is cancelled as modified and the new one accepted. The counters then read
    // 1 booking of 6 covers and 1 change, not 2 bookings of 10.
    QCOMPARE(r[0], (QStringList{"C", "PRENOTAZIONE MODIFICATA DAL CLIENTE", "4"}));
    QCOMPARE(r[1], (QStringList{"A", "...", "6"}));
    QCOMPARE(righe("select tot_pren, tot_coperti, tot_modi from stat_mittenti")[0],
             (QStringList{"1", "6", "1"}));
}

void TestPrenotazione::cambioNonContaLaSuaPrenotazione_data()
{
    QTest::addColumn<int>("altri");     // smoking covers accepted for others, of 20
    QTest::addColumn<int>("prima");     // his accepted booking
    QTest::addColumn<int>("dopo");      // the change he asks for
    QTest::addColumn<QString>("stato"); // of the changed booking
    // 12 + 5 fit, although 12 + 4 + 5 would not: his 4 make room for his 5.
    QTest::newRow("4 to 5 on a nearly full evening") << 12 << 4 << 5 << "A";
    // 12 + 8 = 20 fills the area exactly and is still accepted.
    QTest::newRow("4 to 8: exactly full") << 12 << 4 << 8 << "A";
    // 12 + 9 = 21 exceeds 20 even with his 4 set aside, so the change waits.
    QTest::newRow("4 to 9: one too many") << 12 << 4 << 9 << "L";
    // A reduction with the area empty is accepted too.
    QTest::newRow("12 to 10 with nobody else") << 0 << 12 << 10 << "A";
}

void TestPrenotazione::cambioNonContaLaSuaPrenotazione()
{
    QFETCH(int, altri);
    QFETCH(int, prima);
    QFETCH(int, dopo);
    QFETCH(QString, stato);
    // One row has altri 0; there esistenti is skipped, so no other sender or booking exists.
    if (altri > 0)
        esistenti(altri);
    inserisciSMS(kTel, QString("pren.Neri.%1.ven.20.F").arg(prima));
    Ricevi();
    // The first booking must be accepted for the second to be treated as a change of it.
    QCOMPARE(ultima()[0], QString("A"));
    inserisciSMS(kTel, QString("pren.Neri.%1.ven.20.F").arg(dopo));
    Ricevi();
    // Filtering on NERI leaves out the row esistenti wrote under ALTRO.
    const auto r = righe("select stato, msg_scarto, coperti from bookings where nominativo = 'NERI'"
                         " order by id_book");
    QCOMPARE(r[0], (QStringList{"C", "PRENOTAZIONE MODIFICATA DAL CLIENTE", QString::number(prima)}));
    QCOMPARE(r[1], (QStringList{stato, "...", QString::number(dopo)}));
}

// A request that makes no booking (a duplicate, a rejection) counts for
// nothing and alerts nobody.
void TestPrenotazione::richiesteCheNonSonoPrenotazioni_data()
{
    QTest::addColumn<QStringList>("opzioni"); // "KEY=value"
    QTest::addColumn<QString>("tipo");        // of the customer, before the SMS
    QTest::addColumn<int>("altri");           // smoking covers accepted for others
    QTest::addColumn<QStringList>("testi");
    QTest::addColumn<QString>("contatori");   // tot_pren/tot_coperti
    // Alert options for the row that must show no alert near the threshold.
    const QStringList soglia{"OPZ_ALERT=1", "OPZ_LIMIT=1"};
    const QString richiesta = "pren.Neri.4.ven.20.F";
    // For a duplicate the counters hold the first booking only: 1 booking of 4 covers.
    QTest::newRow("duplicate") << QStringList{} << "" << 0 << QStringList{richiesta, richiesta} << "1/4";
    QTest::newRow("black list") << QStringList{"OPZ_BLACK=1"} << "B" << 0 << QStringList{richiesta} << "0/0";
    // The row expects the Friday request to be refused, so 5 must be that weekday, as 1 is Monday
    // in turnoDiChiusura. OPZ_CLOSESMS is unset, so no notice is sent.
    QTest::newRow("closing day without notice")
        << QStringList{"OPZ_CLOSEG=5", "OPZ_CLOSEP=C"} << "" << 0 << QStringList{richiesta} << "0/0";
    // 10 + 4 leaves 6: no alert; the duplicate, counted as a new request,
    // would have left 2.
    QTest::newRow("duplicate near the threshold") << soglia << "" << 10 << QStringList{richiesta, richiesta}
                                                  << "1/4";
}

void TestPrenotazione::richiesteCheNonSonoPrenotazioni()
{
    QFETCH(QStringList, opzioni);
    QFETCH(QString, tipo);
    QFETCH(int, altri);
    QFETCH(QStringList, testi);
    QFETCH(QString, contatori);
    // Each option is "KEY=value". section splits at the first '=', so a value may itself contain
    // '='.
    for (const QString& o : opzioni)
        opzione(o.section('=', 0, 0), o.section('=', 1));
    // An administrator is present in every row, so the final check that it got no SMS has meaning.
    inserisciMittente("+39333000001", "Capo", "A");
    if (!tipo.isEmpty())
        inserisciMittente(kTel, "NERI", tipo);
    if (altri > 0)
        esistenti(altri);
    // Ricevi runs after each text, so the second text meets the first one already booked.
    for (const QString& t : testi) {
        inserisciSMS(kTel, t);
        Ricevi();
    }
    QCOMPARE(val("select tot_pren || '/' || tot_coperti from stat_mittenti s, mittenti m"
                 " where s.id_mittente = m.id_mittente and m.telefono = ?",
                 {kTel}),
             contatori);
    // The administrator received nothing, so no threshold alert was sent in any row.
    QCOMPARE(val("select count(*) from smsout where dest = '+39333000001'"), QString("0"));
}

void TestPrenotazione::pranzoECenaSeparati()
{
    // Hours 13 and 20 on the same day fall into different meals, so the second is no change of the
    // first. Both stay accepted and tot_pren counts 2.
    inserisciSMS(kTel, "pren.Neri.4.ven.13");
    inserisciSMS(kTel, "pren.Neri.4.ven.20");
    Ricevi();
    QCOMPARE(val("select count(*) from bookings where stato = 'A'"), QString("2"));
    QCOMPARE(val("select tot_pren from stat_mittenti"), QString("2"));
}

void TestPrenotazione::turnoDiChiusura()
{
    // Closes Monday (1) dinner (C), with a notice to the customer and threshold alerts on.
    opzione("OPZ_CLOSEG", "1");
    opzione("OPZ_CLOSEP", "C");
    opzione("OPZ_CLOSESMS", "1");
    opzione("OPZ_DENOM", "Da Gino");
    opzione("OPZ_ALERT", "1");
    opzione("OPZ_LIMIT", "1");
    inserisciMittente("+39333000001", "Capo", "A");
    // 20 covers would reach a maximum of 20 if the booking counted.
    inserisciSMS(kTel, "pren.Neri.20.lun.20");
    Ricevi();
    QCOMPARE(ultima()[0], QString("C"));
    QCOMPARE(ultima()[1], QString("TURNO DI CHIUSURA"));
    // A refused booking adds nothing to the counters.
    QCOMPARE(righe("select tot_pren, tot_coperti from stat_mittenti")[0], (QStringList{"0", "0"}));
    const auto sms = righe("select messaggio, id_book_rif from smsout order by id_smsout");
    // No threshold alert on the closing day, whatever the meal.
    QCOMPARE(sms.size(), 1);
    QCOMPARE(sms[0][0], QString("Siamo spiacenti, ma nel giorno da lei indicato (lunedì) osserviamo "
                                "un turno di riposo. - Da Gino"));
    // The closing notice is tied to the refused booking.
    QCOMPARE(sms[0][1], val("select max(id_book) from bookings"));
    // The closing notice confirms nothing.
    QCOMPARE(ultima()[2], QString("0"));

    // Monday lunch stays open and is accepted, yet no row with id_book_rif 0 appears.
    inserisciSMS(kTel, "pren.Neri.20.lun.13");
    Ricevi();
    QCOMPARE(ultima()[0], QString("A"));
    QCOMPARE(val("select count(*) from smsout where id_book_rif = 0"), QString("0"));
}

void TestPrenotazione::chiusuraSenzaAvvisoEPastoVuoto()
{
    opzione("OPZ_CLOSEG", "1");
    // With OPZ_CLOSEP 'T' the lunch request is refused too. OPZ_CLOSESMS is unset, so no notice is
    // sent and id_smsout_rif stays 0.
    opzione("OPZ_CLOSEP", "T");
    inserisciSMS(kTel, "pren.Neri.2.lun.13");
    Ricevi();
    QCOMPARE(ultima(), (QStringList{"C", "...", "0"}));
    QCOMPARE(righe("select tot_pren, tot_coperti from stat_mittenti")[0], (QStringList{"0", "0"}));

    // An empty OPZ_CLOSEP closes no meal, so Monday dinner is accepted with OPZ_CLOSEG still 1.
    opzione("OPZ_CLOSEP", "");
    inserisciSMS(kTel, "pren.Neri.2.lun.20");
    Ricevi();
    QCOMPARE(ultima()[0], QString("A"));
}

// QTEST_MAIN supplies main and runs the private slots. The moc include is needed because the
// QObject class is declared in this .cpp.
QTEST_MAIN(TestPrenotazione)
#include "tst_prenotazione.moc"
