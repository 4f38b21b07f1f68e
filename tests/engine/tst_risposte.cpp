#include "banco.h"

class TestRisposte : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;

    static QString prenotazione(const QString& tel, const QString& nome, int coperti,
                                const QString& giorno, const QString& pasto = "C")
    {
        const qint64 cliente = inserisciMittente(tel, nome, "");
        eseguiSQL3("insert into bookings (id_mittente, nominativo, coperti, giorno, ora, zona,"
                   " pasto, stato) values (?, ?, ?, ?, '2030', 'F', ?, 'A')",
                   {cliente, nome, coperti, giorno, pasto});
        return val("select max(id_book) from bookings");
    }

private slots:
    void init() { banco = std::make_unique<Banco>(); }
    void cleanup() { banco.reset(); }

    void confermaStandard_data();
    void confermaStandard();
    void testoDatoVaDaSoloETagliatoA160();
    void attesa();
    void numeroCortoOMancante();
    void avvisoATuttiGliAmministratori();
    void automatico();
};

void TestRisposte::confermaStandard_data()
{
    QTest::addColumn<QString>("denominazione");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("with name") << "  Trattoria Bella Vista "
                               << "Trattoria Bella Vista. Conferma prenotazione a nome di "
                                  "ABCDEFGHIJ per 4 persone alle h. 2030 di venerdì 03 maggio";
    QTest::newRow("no name") << "   "
                             << "Conferma prenotazione a nome di ABCDEFGHIJ per 4 persone alle h. "
                                "2030 di venerdì 03 maggio";
}

void TestRisposte::confermaStandard()
{
    QFETCH(QString, denominazione);
    QFETCH(QString, atteso);
    opzione("OPZ_DENOM", denominazione);
    const QString id = prenotazione("+39333111222", "ABCDEFGHIJKLMNOP", 4, "2024-05-03");
    accodaConferma(id, QString());
    const auto r = righe("select dest, messaggio, stato, id_book_rif, giorno, pasto, data_invio"
                         " from smsout");
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0], (QStringList{"+39333111222", atteso, "0", id, "2024-05-03", "C", ""}));
    QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {id}),
             val("select max(id_smsout) from smsout"));
}

void TestRisposte::testoDatoVaDaSoloETagliatoA160()
{
    opzione("OPZ_DENOM", "Da Gino");
    const QString id = prenotazione("+39333111222", "NERI", 2, "2024-05-03", "P");
    const QString lungo = QString(100, 'a') + QString(100, 'b');
    accodaConferma(id, lungo);
    accodaConferma(id, "Tavolo pronto");
    const auto r = righe("select messaggio, pasto from smsout order by id_smsout");
    QCOMPARE(r[0][0], lungo.left(160));
    QCOMPARE(r[1], (QStringList{"Tavolo pronto", "P"}));
    // The booking refers to the last answer.
    QCOMPARE(val("select id_smsout_rif from bookings"), val("select max(id_smsout) from smsout"));
}

void TestRisposte::attesa()
{
    const QString id = prenotazione("+39333111222", "NERI", 2, "2024-05-03");
    accodaAttesa(id);
    QCOMPARE(val("select messaggio from smsout"),
             QString("La sua richiesta per ven 3 maggio è stata inserita nella nostra lista di attesa."));
    QCOMPARE(val("select id_smsout_rif from bookings"), val("select max(id_smsout) from smsout"));
}

void TestRisposte::numeroCortoOMancante()
{
    const QString corto = prenotazione("761", "NERI", 2, "2024-05-03");
    const QString otto = prenotazione("12345678", "ROSSI", 2, "2024-05-03");
    const QString nove = prenotazione("123456789", "VERDI", 2, "2024-05-03");
    accodaConferma(corto, QString());
    accodaAttesa(otto);
    accodaConferma("999", QString());
    accodaConferma("1 or 1=1", QString());
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
    QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {corto}), QString("0"));
    accodaConferma(nove, QString());
    QCOMPARE(val("select count(*) from smsout"), QString("1"));
}

void TestRisposte::avvisoATuttiGliAmministratori()
{
    avvisaAmministratori("prova");
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
    inserisciMittente("+39333000001", "Capo", "A");
    inserisciMittente("404", "Breve", "A");
    inserisciMittente("+39333000003", "Cliente", "");
    avvisaAmministratori("L'avviso");
    const auto r = righe("select dest, messaggio, stato, id_book_rif, giorno, pasto from smsout"
                         " order by id_smsout");
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0], (QStringList{"+39333000001", "L'avviso", "0", "0", "2026-12-15", "-"}));
    QCOMPARE(r[1][0], QString("404"));
}

void TestRisposte::automatico()
{
    inserisciMittente("+39333000001", "Capo", "A");
    QList<bool> stati;
    impostaNotificaAutomatico([&](bool acceso) { stati << acceso; });
    opzione("OPZ_ALERT", "1");
    opzione("OPZ_STOP", "1");

    impostaTagAutomatico(1);
    impostaAutomatico(1);
    QCOMPARE(val("select valore from param where chiave = 'OPZ_COPAUTO'"), QString("1"));
    QCOMPARE(val("select count(*) from param where chiave = 'OPZ_COPAUTO'"), QString("1"));
    QCOMPARE(val("select count(*) from smsout"), QString("0"));

    impostaAutomatico(0);
    QCOMPARE(opzioni().OPZ_COPAUTO, QString("0"));
    QCOMPARE(tagAutomatico(), 0);
    QCOMPARE(val("select messaggio from smsout"),
             QString("Servizio prenotazioni automatiche: DISATTIVATO"));

    // OPZ_START off: switching on changes the state but alerts nobody.
    impostaAutomatico(1);
    QCOMPARE(tagAutomatico(), 1);
    QCOMPARE(val("select count(*) from smsout"), QString("1"));
    opzione("OPZ_START", "1");
    impostaAutomatico(0);
    impostaAutomatico(1);
    QCOMPARE(val("select messaggio from smsout order by id_smsout desc"),
             QString("Servizio prenotazioni automatiche: ATTIVATO"));
    // Alerts off: nothing more.
    opzione("OPZ_ALERT", "0");
    impostaAutomatico(0);
    QCOMPARE(val("select count(*) from smsout"), QString("3"));
    QCOMPARE(stati, (QList<bool>{true, false, true, false, true, false}));
}

QTEST_MAIN(TestRisposte)
#include "tst_risposte.moc"
