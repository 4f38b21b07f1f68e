#include "banco.h"

// The booking decision, driven through Ricevi as the SMS arrive.
class TestPrenotazione : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;

    static constexpr const char* kTel = "+39333111222";

    // Accepted bookings of `coperti` smoking covers for Friday 18/12 dinner.
    static void esistenti(int coperti)
    {
        const qint64 altro = inserisciMittente("+39333999000", "ALTRO", "");
        eseguiSQL3("insert into bookings (id_mittente, nominativo, coperti, giorno, ora, zona,"
                   " pasto, stato) values (?, 'ALTRO', ?, '2026-12-18', '20', 'F', 'C', 'A')",
                   {altro, coperti});
    }
    static QStringList ultima()
    {
        return righe("select stato, msg_scarto, id_smsout_rif from bookings order by id_book desc")
            .value(0);
    }

private slots:
    void init()
    {
        banco = std::make_unique<Banco>();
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
    void modificaContaLaPrenotazionePrecedente();
    void pranzoECenaSeparati();
    void turnoDiChiusura();
    void chiusuraSenzaAvvisoEPastoVuoto();
};

void TestPrenotazione::regolaDeiCoperti()
{
    esistenti(12);
    inserisciSMS(kTel, "pren.Neri.8.ven.20.F");
    Ricevi();
    QCOMPARE(ultima().mid(0, 2), (QStringList{"A", "..."}));
    const auto sms = righe("select dest, messaggio, id_book_rif, giorno, pasto from smsout");
    QCOMPARE(sms.size(), 1);
    QCOMPARE(sms[0][0], QString(kTel));
    QCOMPARE(sms[0][1], QString("Conferma prenotazione a nome di NERI per 8 persone alle h. 20 di "
                                "venerdì 18 dicembre"));
    QCOMPARE(sms[0][2], val("select max(id_book) from bookings"));
    QCOMPARE(sms[0].mid(3), (QStringList{"2026-12-18", "C"}));
    QCOMPARE(ultima()[2], val("select max(id_smsout) from smsout"));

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
    opzione("OPZ_ALERT", "1");
    opzione("OPZ_LIMIT", "1");
    inserisciMittente("+39333000001", "Capo", "A");
    inserisciMittente("+39333000002", "Vice", "A");
    esistenti(12);
    inserisciSMS(kTel, "pren.Neri.8.ven.20.F");
    Ricevi();
    const auto avvisi = righe("select dest, messaggio, id_book_rif, giorno, pasto from smsout"
                              " where id_book_rif = 0 order by id_smsout");
    QCOMPARE(avvisi.size(), 2);
    QCOMPARE(avvisi[0][1], QString("La soglia del numero massimo di coperti nella zona fumatori "
                                   "accettabili automaticamente per il giorno venerdì 18 dicembre "
                                   "è stato raggiunto"));
    QCOMPARE(avvisi[1].mid(2), (QStringList{"0", "2026-12-15", "-"}));

    // 4 left: no alert.
    inserisciSMS("+39333111555", "pren.Blu.16.ven.20.N");
    Ricevi();
    QCOMPARE(val("select count(*) from smsout where id_book_rif = 0"), QString("2"));
    // 3 left in the non-smoking area.
    inserisciSMS("+39333111556", "pren.Blu.1.ven.20.N");
    Ricevi();
    QVERIFY(val("select messaggio from smsout where id_book_rif = 0 order by id_smsout desc")
                .contains("nella zona NON fumatori"));
}

void TestPrenotazione::massimiZeroONonNumerici()
{
    opzione("OPZ_MAXCOPF", "0");
    opzione("OPZ_MAXCOPN", "venti");
    inserisciSMS(kTel, "pren.Neri.1.ven.20.F");
    inserisciSMS("+39333111333", "pren.Rossi.1.ven.20.N");
    Ricevi();
    QCOMPARE(val("select count(*) from bookings where stato = 'L'"), QString("2"));
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
}

void TestPrenotazione::automaticoSpentoEListaDiAttesa()
{
    opzione("OPZ_COPAUTO", "0");
    opzione("OPZ_SMSATT", "1");
    opzione("OPZ_DENOM", "Da Gino");
    inserisciSMS(kTel, "pren.Neri.2.ven.20");
    Ricevi();
    QCOMPARE(ultima()[0], QString("L"));
    const auto sms = righe("select messaggio, id_book_rif from smsout");
    QCOMPARE(sms.size(), 1);
    QCOMPARE(sms[0][0], QString("Da Gino. La sua richiesta per ven 18 dicembre è stata inserita "
                                "nella nostra lista di attesa."));
    QCOMPARE(ultima()[2], val("select max(id_smsout) from smsout"));
}

void TestPrenotazione::vipEBlackList()
{
    opzione("OPZ_VIP", "1");
    opzione("OPZ_BLACK", "1");
    opzione("OPZ_COPAUTO", "0");
    inserisciMittente(kTel, "NERI", "V");
    inserisciMittente("+39333111333", "ROSSI", "B");
    esistenti(20);
    inserisciSMS(kTel, "pren.Neri.6.ven.20.F");
    Ricevi();
    QCOMPARE(ultima(), (QStringList{"A", "...", "0"}));
    QCOMPARE(val("select tipo from bookings order by id_book desc"), QString("V"));
    // VIPSMS off, automatic acceptance off: no confirmation.
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
    opzione("OPZ_VIPSMS", "1");
    inserisciSMS(kTel, "pren.Neri.6.sab.20.F");
    Ricevi();
    QCOMPARE(val("select count(*) from smsout"), QString("1"));

    opzione("OPZ_SMSATT", "1");
    inserisciSMS("+39333111333", "pren.Rossi.2.ven.20");
    Ricevi();
    QCOMPARE(ultima(), (QStringList{"C", "...", "0"}));
    QCOMPARE(val("select count(*) from smsout"), QString("1"));
    // A rejection still counts for the customer.
    QCOMPARE(val("select tot_pren || '/' || tot_coperti from stat_mittenti s, mittenti m"
                 " where s.id_mittente = m.id_mittente and m.telefono = '+39333111333'"),
             QString("1/2"));
}

void TestPrenotazione::duplicataEModifica()
{
    inserisciSMS(kTel, "pren.Neri.4.ven.20.F");
    inserisciSMS(kTel, "PREN.neri.4.VEN.20.f");
    Ricevi();
    auto r = righe("select stato, msg_scarto from bookings order by id_book");
    QCOMPARE(r[0], (QStringList{"A", "..."}));
    QCOMPARE(r[1], (QStringList{"C", "PRENOTAZIONE DUPLICATA"}));
    // The duplicate still counts.
    QCOMPARE(righe("select tot_pren, tot_coperti, tot_modi from stat_mittenti")[0],
             (QStringList{"2", "8", "0"}));
    // The duplicate gets no confirmation; the first one did.
    QCOMPARE(val("select count(*) from smsout"), QString("1"));

    eseguiSQL3("delete from bookings");
    eseguiSQL3("update stat_mittenti set tot_pren = 0, tot_coperti = 0");
    inserisciSMS(kTel, "pren.Neri.4.ven.20.F");
    inserisciSMS(kTel, "pren.Neri.6.ven.20.F");
    Ricevi();
    r = righe("select stato, msg_scarto, coperti from bookings order by id_book");
    QCOMPARE(r[0], (QStringList{"C", "PRENOTAZIONE MODIFICATA DAL CLIENTE", "4"}));
    QCOMPARE(r[1], (QStringList{"A", "...", "6"}));
    QCOMPARE(righe("select tot_pren, tot_coperti, tot_modi from stat_mittenti")[0],
             (QStringList{"1", "6", "1"}));
}

void TestPrenotazione::modificaContaLaPrenotazionePrecedente()
{
    // The covers rule still sees the customer's own earlier booking.
    inserisciSMS(kTel, "pren.Neri.12.ven.20.F");
    inserisciSMS(kTel, "pren.Neri.10.ven.20.F");
    Ricevi();
    auto r = righe("select stato, msg_scarto from bookings order by id_book");
    QCOMPARE(r[0], (QStringList{"C", "PRENOTAZIONE MODIFICATA DAL CLIENTE"}));
    QCOMPARE(r[1], (QStringList{"L", "..."}));
}

void TestPrenotazione::pranzoECenaSeparati()
{
    inserisciSMS(kTel, "pren.Neri.4.ven.13");
    inserisciSMS(kTel, "pren.Neri.4.ven.20");
    Ricevi();
    QCOMPARE(val("select count(*) from bookings where stato = 'A'"), QString("2"));
    QCOMPARE(val("select tot_pren from stat_mittenti"), QString("2"));
}

void TestPrenotazione::turnoDiChiusura()
{
    opzione("OPZ_CLOSEG", "1");
    opzione("OPZ_CLOSEP", "C");
    opzione("OPZ_CLOSESMS", "1");
    opzione("OPZ_DENOM", "Da Gino");
    opzione("OPZ_ALERT", "1");
    opzione("OPZ_LIMIT", "1");
    inserisciMittente("+39333000001", "Capo", "A");
    inserisciSMS(kTel, "pren.Neri.20.lun.20");
    Ricevi();
    QCOMPARE(ultima()[0], QString("C"));
    QCOMPARE(ultima()[1], QString("TURNO DI CHIUSURA"));
    QCOMPARE(righe("select tot_pren, tot_coperti from stat_mittenti")[0], (QStringList{"0", "0"}));
    const auto sms = righe("select messaggio, id_book_rif from smsout order by id_smsout");
    // No threshold alert on the closing day, whatever the meal.
    QCOMPARE(sms.size(), 1);
    QCOMPARE(sms[0][0], QString("Siamo spiacenti, ma nel giorno da lei indicato (lunedì) osserviamo "
                                "un turno di riposo."));
    QCOMPARE(ultima()[2], val("select max(id_smsout) from smsout"));

    inserisciSMS(kTel, "pren.Neri.20.lun.13");
    Ricevi();
    QCOMPARE(ultima()[0], QString("A"));
    QCOMPARE(val("select count(*) from smsout where id_book_rif = 0"), QString("0"));
}

void TestPrenotazione::chiusuraSenzaAvvisoEPastoVuoto()
{
    opzione("OPZ_CLOSEG", "1");
    opzione("OPZ_CLOSEP", "T");
    inserisciSMS(kTel, "pren.Neri.2.lun.13");
    Ricevi();
    QCOMPARE(ultima(), (QStringList{"C", "...", "0"}));
    QCOMPARE(righe("select tot_pren, tot_coperti from stat_mittenti")[0], (QStringList{"1", "2"}));

    opzione("OPZ_CLOSEP", "");
    inserisciSMS(kTel, "pren.Neri.2.lun.20");
    Ricevi();
    QCOMPARE(ultima()[0], QString("A"));
}

QTEST_MAIN(TestPrenotazione)
#include "tst_prenotazione.moc"
