/*
 * Tests of the replies the engine queues in smsout: the standard confirmation, a staff text, the
 * waiting-list notice, the alert to administrators and the switch of automatic booking. Each test
 * gets a fresh Banco from init, builds bookings through the prenotazione helper, calls the queuing
 * function and reads the rows back with SQL. The checks cover the text, its cuts to 10 and 160
 * characters, the fields of each row, and whether the booking's id_smsout_rif points at the new
 * row.
 */
#include "banco.h"

class TestRisposte : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;

    // Inserts the sender and a booking at 20:30 in zone F with state A. It returns the new
    // booking's id as text, read as the highest id_book.
    static QString prenotazione(const QString& tel, const QString& nome, int coperti,
                                const QString& giorno, const QString& pasto = "C")
    {
        const qint64 cliente = inserisciMittente(tel, nome, "");
        scriviSQL("insert into bookings (id_mittente, nominativo, coperti, giorno, ora, zona,"
                  " pasto, stato) values (?, ?, ?, ?, '2030', 'F', ?, 'A')",
                  {cliente, nome, coperti, giorno, pasto});
        return val("select max(id_book) from bookings");
    }

private slots:
    // A new Banco for each test function and each data row, so rows from one case never reach the
    // next.
    void init() { banco = std::make_unique<Banco>(); }
    void cleanup() { banco.reset(); }

    void confermaStandard_data();
    void confermaStandard();
    void testoDatoVaDaSoloETagliatoA160();
    void tagliNonSpezzanoICaratteri_data();
    void tagliNonSpezzanoICaratteri();
    void attesa();
    void soloLaConfermaConferma_data();
    void soloLaConfermaConferma();
    void numeroCortoOMancante();
    void avvisoATuttiGliAmministratori();
    void automatico();
};

void TestRisposte::confermaStandard_data()
{
    QTest::addColumn<QString>("denominazione");
    QTest::addColumn<QString>("atteso");
    // The denomination is trimmed before use. The 16-letter name is cut to its first 10 letters,
    // ABCDEFGHIJ.
    QTest::newRow("with name") << "  Trattoria Bella Vista "
                               << "Conferma prenotazione a nome di ABCDEFGHIJ per 4 persone alle h. "
                                  "20:30 di venerdì 03 maggio - Trattoria Bella Vista";
    // A blank denomination adds no " - " signature.
    QTest::newRow("no name") << "   "
                             << "Conferma prenotazione a nome di ABCDEFGHIJ per 4 persone alle h. "
                                "20:30 di venerdì 03 maggio";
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
    // State "0" and an empty data_invio mark a row that is queued but not yet sent. giorno and
    // pasto are copied from the booking.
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
    // A text of the options that names the restaurant already.
    accodaConferma(id, "da gino: tavolo pronto");
    const auto r = righe("select messaggio, pasto from smsout order by id_smsout");
    // The text gives way to the signature, which is never cut.
    QCOMPARE(r[0][0], lungo.left(150) + " - Da Gino");
    QCOMPARE(r[0][0].size(), 160);
    QCOMPARE(r[1], (QStringList{"Tavolo pronto - Da Gino", "P"}));
    // The denomination is found regardless of case, so no second signature is appended.
    QCOMPARE(r[2], (QStringList{"da gino: tavolo pronto", "P"}));
}

// An emoji is one character in two UTF-16 units: the 10-character name and the
// 160-character text keep it whole or leave it out, never half of it.
void TestRisposte::tagliNonSpezzanoICaratteri_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString coda = QStringLiteral(" per 2 persone alle h. 20:30 di venerdì 03 maggio");
    QTest::newRow("seven-character name")
        << "A" + e + e + e + e + e + "B" << QString() << "A" + e + e + e + e + e + "B" + coda;
    // Eleven characters cut to ten keep the emoji, which is the tenth, and drop Z.
    QTest::newRow("emoji as tenth character") << "ABCDEFGHI" + e + "Z" << QString() << "ABCDEFGHI" + e + coda;
    QTest::newRow("emoji as eleventh character") << "ABCDEFGHIJ" + e << QString() << "ABCDEFGHIJ" + coda;
    // Twelve emoji are 24 UTF-16 units. The cut counts characters, so ten emoji remain.
    QTest::newRow("emoji names") << e.repeated(12) << QString() << e.repeated(10) + coda;
    QTest::newRow("text: emoji as 160th character")
        << "NERI" << QString(159, 'a') + e + "bb" << QString(159, 'a') + e;
    QTest::newRow("text: emoji as 161st character")
        << "NERI" << QString(160, 'a') + e << QString(160, 'a');
    QTest::newRow("text: all emoji") << "NERI" << e.repeated(170) << e.repeated(160);
}

void TestRisposte::tagliNonSpezzanoICaratteri()
{
    QFETCH(QString, nome);
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    const QString id = prenotazione("+39333111222", nome, 2, "2024-05-03");
    accodaConferma(id, testo);
    const QString messaggio = val("select messaggio from smsout");
    // An empty text yields the standard confirmation, whose prefix the data rows leave out.
    if (testo.isEmpty())
        QCOMPARE(messaggio, "Conferma prenotazione a nome di " + atteso);
    else
        QCOMPARE(messaggio, atteso);
}

void TestRisposte::attesa()
{
    const QString id = prenotazione("+39333111222", "NERI", 2, "2024-05-03");
    accodaAttesa(id);
    // The waiting-list notice names the day in short form, without a leading zero.
    QCOMPARE(val("select messaggio from smsout"),
             QString("La sua richiesta per ven 3 maggio è stata inserita nella nostra lista di attesa."));
}

// Only the confirmation makes a booking confirmed; every answer is listed
// with its booking all the same.
void TestRisposte::soloLaConfermaConferma_data()
{
    QTest::addColumn<int>("risposta"); // 0 confirmation, 1 staff's text, 2 waiting-list notice
    QTest::addColumn<bool>("confermata");
    QTest::newRow("confirmation") << 0 << true;
    QTest::newRow("custom text") << 1 << false;
    QTest::newRow("waiting-list notice") << 2 << false;
}

void TestRisposte::soloLaConfermaConferma()
{
    QFETCH(int, risposta);
    QFETCH(bool, confermata);
    const QString id = prenotazione("+39333111222", "NERI", 2, "2024-05-03");
    if (risposta == 2)
        accodaAttesa(id);
    else
        accodaConferma(id, risposta == 1 ? QStringLiteral("Siamo al completo, ci dispiace") : QString());
    QCOMPARE(val("select id_book_rif from smsout"), id);
    // "0" in id_smsout_rif means no reply is linked to the booking as its confirmation.
    QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {id}),
             confermata ? val("select max(id_smsout) from smsout") : QString("0"));
}

void TestRisposte::numeroCortoOMancante()
{
    // Three and eight digits are too short. Nine is the shortest number here that gets a row, as
    // the last check shows.
    const QString corto = prenotazione("761", "NERI", 2, "2024-05-03");
    const QString otto = prenotazione("12345678", "ROSSI", 2, "2024-05-03");
    const QString nove = prenotazione("123456789", "VERDI", 2, "2024-05-03");
    // A manual booking without a phone: its customer's number is the time
    // stamp of the booking, which no SMS can reach.
    const QString alBanco = prenotazione("20240503123000", "BIANCHI", 2, "2024-05-03");
    accodaConferma(corto, QString());
    accodaAttesa(otto);
    // An id that matches no booking, numeric or not, queues nothing.
    accodaConferma("999", QString());
    accodaConferma("1 or 1=1", QString());
    accodaConferma(alBanco, QString());
    accodaConferma(alBanco, QStringLiteral("Vi aspettiamo"));
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
    QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {corto}), QString("0"));
    QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {alBanco}), QString("0"));
    accodaConferma(nove, QString());
    QCOMPARE(val("select count(*) from smsout"), QString("1"));
}

void TestRisposte::avvisoATuttiGliAmministratori()
{
    // With no administrators yet, the alert queues no row.
    avvisaAmministratori("prova");
    QCOMPARE(val("select count(*) from smsout"), QString("0"));
    // Administrators are senders of type "A". The customer, with an empty type, gets no alert.
    inserisciMittente("+39333000001", "Capo", "A");
    inserisciMittente("404", "Breve", "A");
    inserisciMittente("3331234567", "Vice", "A");
    inserisciMittente("+39333000003", "Cliente", "");
    avvisaAmministratori("L'avviso");
    const auto r = righe("select dest, messaggio, stato, id_book_rif, giorno, pasto from smsout"
                         " order by id_smsout");
    // "404" is no phone: nothing is queued to it.
    QCOMPARE(r.size(), 2);
    // An alert belongs to no booking, so id_book_rif is "0" and pasto is "-".
    QCOMPARE(r[0], (QStringList{"+39333000001", "L'avviso", "0", "0", "2026-12-15", "-"}));
    QCOMPARE(r[1][0], QString("3331234567"));
}

void TestRisposte::automatico()
{
    inserisciMittente("+39333000001", "Capo", "A");
    QList<bool> stati;
    // The callback records the state passed on every call of impostaAutomatico, including a call
    // that changes nothing. That gives six entries for six calls.
    impostaNotificaAutomatico([&](bool acceso) { stati << acceso; });
    opzione("OPZ_ALERT", "1");
    opzione("OPZ_STOP", "1");

    // Tag and option are already at 1, so the next call changes no state and queues no alert. It
    // still writes OPZ_COPAUTO, as a single row.
    impostaTagAutomatico(1);
    impostaAutomatico(1);
    QCOMPARE(val("select valore from param where chiave = 'OPZ_COPAUTO'"), QString("1"));
    QCOMPARE(val("select count(*) from param where chiave = 'OPZ_COPAUTO'"), QString("1"));
    QCOMPARE(val("select count(*) from smsout"), QString("0"));

    impostaAutomatico(0);
    QCOMPARE(opzioni().OPZ_COPAUTO, QString("0"));
    QCOMPARE(tagAutomatico(), 0);
    // With OPZ_ALERT and OPZ_STOP on, switching off queues this notice to the administrator.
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
    // Three rows in all: one for the first switch-off, and one each for the off and on after
    // OPZ_START was set. This off adds none.
    QCOMPARE(val("select count(*) from smsout"), QString("3"));
    QCOMPARE(stati, (QList<bool>{true, false, true, false, true, false}));
}

QTEST_MAIN(TestRisposte)
#include "tst_risposte.moc"
