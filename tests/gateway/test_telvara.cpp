// The real telvara against the real simulator on a pseudo-terminal, on a real
// database in a temporary folder.
#include "analisi.h"
#include "avvisi.h"
#include "banco_gateway.h"
#include "frminviaricevi.h"
#include "opzioni.h"
#include "prompter.h"
#include "runner.h"
#include "simcontrol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSerialPort>
#include <QtTest>

namespace {

const char* kScala = "10"; // step intervals / 10: a run takes a few seconds

// What one telvara run left behind, filled by attendi; finito false means it did not end within
// the limit and was killed.
struct Esito {
    int codice = -1;
    bool finito = false;
    QStringList log;             // texts of listLog, without the time
    QList<QJsonObject> messaggi; // message boxes
    QString errori;              // stderr
};

// The temporary database of BancoDatabase plus the launching of telvara with its log and message
// boxes sent to files in the same folder, so attendi can read them back after the process ends.
class Banco : public BancoDatabase {
public:
    // scala: divisor of the step intervals and of the watchdog.
    QProcess* avvia(const QString& argomento, const QString& porta, const char* scala = kScala)
    {
        // Files of an earlier run in the same test are removed first, so attendi reads only this
        // run's lines; ricezione, smsLungo and others start several runs on one database.
        QFile::remove(dir.filePath(QStringLiteral("log.txt")));
        QFile::remove(dir.filePath(QStringLiteral("messaggi.jsonl")));
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // offscreen lets the window of a run be created with no display present.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TELVARA_PORT"), porta);
        env.insert(QStringLiteral("TELVARA_SOLO_PORTA"), QStringLiteral("1"));
        env.insert(QStringLiteral("TELVARA_SCALA_TEMPI"), QString::fromLatin1(scala));
        // The log and the message boxes go to files; attendi reads log.txt as text lines and
        // messaggi.jsonl as one JSON object per line.
        env.insert(QStringLiteral("TELVARA_LOG"), dir.filePath(QStringLiteral("log.txt")));
        env.insert(QStringLiteral("TELVARA_MESSAGGI"), dir.filePath(QStringLiteral("messaggi.jsonl")));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(dir.path());
        // The mode is the only argument. The process is returned unwaited and owned by the caller,
        // normally handed to attendi.
        p->start(qEnvironmentVariable("RISTAVO_BIN_DIR") + QStringLiteral("/telvara"), {argomento});
        return p;
    }

    // Starts a run and waits for it; tests that must act while telvara runs call avvia and attendi
    // separately.
    Esito esegui(const QString& argomento, const QString& porta, int limiteMs = 120000, const char* scala = kScala)
    {
        return attendi(avvia(argomento, porta, scala), limiteMs);
    }

    // Waits for a run started with avvia (and takes it over).
    Esito attendi(QProcess* processo, int limiteMs = 120000)
    {
        // attendi owns the process from here and deletes it on return, so the caller's pointer
        // must not be used afterwards.
        std::unique_ptr<QProcess> p(processo);
        Esito e;
        // A run that outlives limiteMs is killed and reported with finito false, which
        // verificaFineRegolare turns into its failure message.
        e.finito = p->waitForFinished(limiteMs);
        if (!e.finito)
            p->kill();
        e.codice = p->exitCode();
        e.errori = QString::fromUtf8(p->readAllStandardError());
        QFile l(dir.filePath(QStringLiteral("log.txt")));
        // A missing log file leaves log empty, as for a run that ended before logging. Each line
        // loses its eleven-character time prefix, e.g. '20:30:00 - Fine.' becomes 'Fine.'.
        if (l.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QString& r : QString::fromUtf8(l.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                e.log.append(r.mid(11));
        }
        QFile m(dir.filePath(QStringLiteral("messaggi.jsonl")));
        if (m.open(QIODevice::ReadOnly)) {
            // Blank lines are skipped; a line that is not valid JSON adds an empty object.
            for (const QByteArray& r : m.readAll().split('\n')) {
                if (!r.isEmpty())
                    e.messaggi.append(QJsonDocument::fromJson(r).object());
            }
        }
        return e;
    }

    // Queues a message with stato 0 and returns its id_smsout. Rows with rif above zero go out
    // first, the others after them in queue order, as ordineInvio checks.
    qint64 accoda(const QString& dest, const QString& testo, int rif)
    {
        return inserisciConChiave(
            QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif) values (?, ?, 0, ?)"),
            {dest, testo, rif}, QStringLiteral("id_smsout"));
    }
};

// Same as in the session tests: usable only inside a void test function, failing with the
// simulator's errorString.
#define AVVIA_SIM(sim)                                                                                          \
    QVERIFY2((sim).start(), qPrintable((sim).errorString()))

// The end every run must reach: it closed by itself within the limit, exited with 0, wrote STOP
// and logged 'Fine.' once, as its last line.
void verificaFineRegolare(Banco& b, const Esito& e)
{
    QVERIFY2(e.finito, "telvara non si è chiuso da solo");
    QCOMPARE(e.codice, 0);
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
    QVERIFY(!e.log.isEmpty());
    QCOMPARE(e.log.last(), QStringLiteral("Fine."));
    QCOMPARE(e.log.count(QStringLiteral("Fine.")), 1);
}

// The two ways to the terminal: PDU mode, and text mode on a terminal that
// has no PDU mode. A test whose data are these runs in both.
void modi()
{
    // The testo column: false runs the simulator in PDU mode, true adds --no-pdu through conModo.
    QTest::addColumn<bool>("testo");
    QTest::newRow("PDU") << false;
    QTest::newRow("modo testo") << true;
}
// Puts --no-pdu in front of the other options when testo is set, e.g. conModo(true,
// {"--fail-send-at", "2"}) gives --no-pdu, --fail-send-at, 2.
QStringList conModo(bool testo, QStringList opzioni = {})
{
    if (testo)
        opzioni.prepend(QStringLiteral("--no-pdu"));
    return opzioni;
}

} // namespace

class TestTelvara : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rigaComando_data();
    void rigaComando();
    void nessunTerminale();
    void accensione_data();
    void accensione();
    void ricezione_data();
    void ricezione();
    void ricezioneMemorieRifiutate();
    void invio_data();
    void invio();
    void invioIntero_data();
    void invioIntero();
    void invioInParte_data();
    void invioInParte();
    void insiemiCaratteri_data();
    void insiemiCaratteri();
    void schemaPrecedente();
    void invioAmministrativo();
    void erroreATPrimaDelTerzo();
    void pin_data();
    void pin();
    void testoRifiutatoCinqueVolte();
    void credito_data();
    void credito();
    void smsConsegnatoDuranteUSSD_data();
    void smsConsegnatoDuranteUSSD();
    void terminaleMuto_data();
    void terminaleMuto();
    void elencoLento();
    void terminaleScomparso_data();
    void terminaleScomparso();
    void invioTerminaliDiversi_data();
    void invioTerminaliDiversi();
    void creditoConsegnaRipristinata_data();
    void creditoConsegnaRipristinata();
    void terminaleOccupato();
    void secondaIstanza();
    void segnaleFinestra_data();
    void segnaleFinestra();
    void chiusuraUtente();
    void alfabeti_data();
    void alfabeti();
    void smsLungo_data();
    void smsLungo();
    void smsLungoIncompleto();
    void ordineInvio();
    void vociNonMemorizzabili_data();
    void vociNonMemorizzabili();
    void testiForgiati_data();
    void testiForgiati();
    void nonRichiesteNelListato_data();
    void nonRichiesteNelListato();
    void testiVuotiERigheIntruse_data();
    void testiVuotiERigheIntruse();
    void cancellazioniRifiutate_data();
    void cancellazioniRifiutate();
    void destinatarioNonValido_data();
    void destinatarioNonValido();
};

void TestTelvara::initTestCase()
{
    // Set in this process too: chiusuraUtente runs a session here rather than in a child, and
    // secondaIstanza's second run inherits them.
    qputenv("TELVARA_SCALA_TEMPI", kScala);
    qputenv("TELVARA_SOLO_PORTA", "1");
    // Every test starts the binary, so its absence fails once here rather than as a timeout in
    // each test.
    QVERIFY(QFile::exists(qEnvironmentVariable("RISTAVO_BIN_DIR") + QStringLiteral("/telvara")));
}

void TestTelvara::rigaComando_data()
{
    // Malformed first arguments: without the leading bar, an empty mode, an unknown one and a
    // lower-case one.
    QTest::addColumn<QString>("argomento");
    QTest::newRow("senza barra") << "IN";
    QTest::newRow("barra finale") << "|";
    QTest::newRow("modo sconosciuto") << "|XYZ";
    QTest::newRow("minuscolo") << "|in";
}

void TestTelvara::rigaComando()
{
    QFETCH(QString, argomento);
    Banco b;
    // A port that does not exist: with a bad argument telvara stops before ever touching it, well
    // within the 20-second bound.
    const Esito e = b.esegui(argomento, QStringLiteral("/nessuna/porta"), 20000);
    QVERIFY(e.finito);
    QCOMPARE(e.codice, 0);
    // No log at all: the run ended before its first step.
    QVERIFY(e.log.isEmpty());
    // The heartbeat of the start stays; no STOP.
    QVERIFY(QDateTime::fromString(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    // Neither True nor False: no connection was tried.
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("<nessuna>"));
}

void TestTelvara::nessunTerminale()
{
    Banco b;
    // A stale port left in OPZ_COMTEL; after the run it is replaced by '<nessuna>', since nothing
    // was found.
    scriviParametro(QStringLiteral("OPZ_COMTEL"), b.dir.filePath(QStringLiteral("vecchia")));
    // TELVARA_PORT points at a file that does not exist in the temporary folder.
    const Esito e = b.esegui(QStringLiteral("|IN"), b.dir.filePath(QStringLiteral("nessuna")));
    verificaFineRegolare(b, e);
    // The whole log, in order: the search, the failure and the regular close.
    QCOMPARE(e.log, (QStringList{"Collegamento al terminale...", "Ricerca del terminale in corso, attendere...",
                                 "Nessun terminale trovato", "Chiusura 'invia / ricevi' ...", "Fine."}));
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("True"));
    QCOMPARE(b.param(QStringLiteral("OPZ_COMTEL")), QStringLiteral("<nessuna>"));
}

void TestTelvara::accensione_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("rssi");
    QTest::addColumn<bool>("debole");
    // 12 gets the weak-signal line, 13 does not, and 99, the row for an unknown signal, gets none;
    // |OFF goes through the same steps as |ON.
    QTest::newRow("ON, 12 debole") << "|ON" << "12" << true;
    QTest::newRow("OFF, 13") << "|OFF" << "13" << false;
    QTest::newRow("ON, 99 sconosciuto") << "|ON" << "99" << false;
}

void TestTelvara::accensione()
{
    QFETCH(QString, modo);
    QFETCH(QString, rssi);
    QFETCH(bool, debole);
    Banco b;
    SimControl sim({QStringLiteral("--rssi"), rssi});
    AVVIA_SIM(sim);
    const Esito e = b.esegui(modo, sim.portPath());
    verificaFineRegolare(b, e);
    // The warning line is inserted only for the weak row, right before the close.
    QCOMPARE(e.log, (QStringList{
                        "Collegamento al terminale...", "Ricerca del terminale in corso, attendere...",
                        "Riconoscimento del terminale...", "Verifica richiesta codice PIN..",
                        "Impostazione ricezione SMS...", "Verifica della potenza del segnale..."}
                     + (debole ? QStringList{"Segnale molto debole. Verificare la copertura!"} : QStringList{})
                     + QStringList{"Chiusura 'invia / ricevi' ...", "Fine."}));
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
    QCOMPARE(b.param(QStringLiteral("OPZ_COMTEL")), sim.portPath());
    const QStringList c = sim.commands();
    // AT+CNMI=0,0 and AT+CMGF=0 were sent; AT+CMGF=1 never was, since PDU mode was accepted.
    QVERIFY(c.contains(QStringLiteral("AT+CNMI=0,0")));
    QVERIFY(c.contains(QStringLiteral("AT+CMGF=0")));
    QVERIFY(!c.contains(QStringLiteral("AT+CMGF=1")));
    // No PIN is configured and the simulator asks for none, so no AT+CPIN= went out.
    QVERIFY(!sim.commands(QStringLiteral("AT+CPIN=")).size());
}

void TestTelvara::ricezione_data()
{
    modi();
}

void TestTelvara::ricezione()
{
    // The same rows whichever way the characters travel.
    QFETCH(bool, testo);
    Banco b;
    SimControl sim(conModo(testo));
    AVVIA_SIM(sim);
    // sm fixes the send time; me copies it, sits in ME and is already read; menoZona copies it
    // with a negative zone; bozza is an unsent draft.
    SimIncoming sm;
    sm.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    SimIncoming me = sm;
    me.memory = QStringLiteral("ME");
    me.status = QStringLiteral("REC READ");
    SimIncoming menoZona = sm;
    menoZona.zone = QStringLiteral("-08");
    SimIncoming bozza;
    bozza.status = QStringLiteral("STO UNSENT");
    // Six entries, five rows: the draft is counted and deleted but not stored. The first two share
    // a number written with ten and twelve digits.
    QVERIFY(sim.inject(QStringLiteral("3331234567"), QStringLiteral("pren.Rossi.4.ven.2030"), sm));
    QVERIFY(sim.inject(QStringLiteral("393331234567"), QStringLiteral("Mario\nRossi"), me));
    QVERIFY(sim.inject(QStringLiteral("4916"), QString::fromUtf8("Nome*123 l'altro è é"), menoZona));
    QVERIFY(sim.inject(QStringLiteral("+393330000000"), QStringLiteral("PRENOTO OK\nOK"), sm));
    QVERIFY(sim.inject(QStringLiteral("+393331112223"), QStringLiteral("Tavolo (4) 50%"), sm));
    QVERIFY(sim.inject(QStringLiteral("+393339999999"), QStringLiteral("bozza"), bozza));

    // One second of slack, since data_ricez holds whole seconds.
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QVERIFY(e.log.contains(QStringLiteral("Verifica presenza di SMS in entrata...")));
    QVERIFY2(e.log.contains(QStringLiteral("Recuperati 6 SMS")), qPrintable(e.log.join('\n')));

    // Ordered and keyed by sender; the two rows from the same number collapse into one map entry,
    // which the checks below use only for other senders.
    const auto r = b.righe(QStringLiteral("select mitt, messaggio, data_invio, stato, data_ricez from smsin order by mitt"));
    QCOMPARE(r.size(), 5);
    QMap<QString, QVariantList> perMitt;
    for (const auto& x : r)
        perMitt.insert(x[0].toString(), x);
    // The ten-digit form gains the +39 prefix.
    QCOMPARE(b.valore("select count(*) from smsin where mitt = '+393331234567' and messaggio = 'pren.Rossi.4.ven.2030'")
                 .toInt(),
             1);
    // Two rows from the same number: the ten-digit and the twelve-digit form.
    QCOMPARE(b.valore("select count(*) from smsin where mitt = '+393331234567'").toInt(), 2);
    // Every character as the customer wrote it.
    QCOMPARE(b.valore("select count(*) from smsin where messaggio = ?", {QStringLiteral("Mario\nRossi")}).toInt(), 1);
    // The short number 4916 is stored as it came, without a prefix.
    QCOMPARE(perMitt.value("4916").value(1).toString(), QString::fromUtf8("Nome*123 l'altro è é"));
    QCOMPARE(perMitt.value("+393330000000").value(1).toString(), QStringLiteral("PRENOTO OK\nOK"));
    QCOMPARE(perMitt.value("+393331112223").value(1).toString(), QStringLiteral("Tavolo (4) 50%"));
    for (const auto& x : r) {
        // Every row keeps the send time as written, even the one with zone -08: the zone is not
        // applied.
        QCOMPARE(x[2].toString(), QStringLiteral("2024-05-03 20:30:00"));
        // New rows start with stato 0.
        QCOMPARE(x[3].toInt(), 0);
        const QDateTime ricez = QDateTime::fromString(x[4].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // data_ricez lies between the run's start, less a second more, and now.
        QVERIFY(ricez >= prima.addSecs(-1) && ricez <= QDateTime::currentDateTime());
    }
    // Six deletions, one per entry, the draft included.
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGD=")).size(), 6);
    // The listing command follows the mode: the quoted ALL in text mode, the numeric form in PDU
    // mode.
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGL")).value(0),
             testo ? QStringLiteral("AT+CMGL=\"ALL\"") : QStringLiteral("AT+CMGL=4"));
    // AT+CSDH=1 is sent only on the text-mode terminal.
    QCOMPARE(sim.commands(QStringLiteral("AT+CSDH=1")).size(), testo ? 1 : 0);

    // Everything was deleted: the next run finds an empty terminal.
    e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QVERIFY(e.log.contains(QStringLiteral("Recuperati 0 SMS")));
    // The second run added no row.
    QCOMPARE(b.valore("select count(*) from smsin").toInt(), 5);
}

void TestTelvara::ricezioneMemorieRifiutate()
{
    Banco b;
    // The simulator refuses the memory MT; the entry in ME and the one injected without a memory
    // must both still be stored.
    SimControl sim({QStringLiteral("--unknown-memory"), QStringLiteral("MT")});
    AVVIA_SIM(sim);
    SimIncoming me;
    me.memory = QStringLiteral("ME");
    QVERIFY(sim.inject(QStringLiteral("3331234567"), QStringLiteral("uno"), me));
    QVERIFY(sim.inject(QStringLiteral("3331234568"), QStringLiteral("due")));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QVERIFY(e.log.contains(QStringLiteral("Recuperati 2 SMS")));
    QCOMPARE(b.valore("select count(*) from smsin").toInt(), 2);
    // Two listings were sent, MT's refusal not ending the reception.
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGL")).size(), 2);
}

void TestTelvara::invio_data()
{
    modi();
}

void TestTelvara::invio()
{
    QFETCH(bool, testo);
    Banco b;
    // --fail-send-at 2,3 makes the second and third sends fail.
    SimControl sim(conModo(testo, {QStringLiteral("--fail-send-at"), QStringLiteral("2,3")}));
    AVVIA_SIM(sim);
    const QString conferma = QString::fromUtf8("Conferma per venerdì (tavolo) 100% all'ingresso");
    // Spaces in the destination are dropped: the first send goes to +393331234567.
    const qint64 a = b.accoda(QStringLiteral(" +39 333 1234567 "), conferma, 7);
    const qint64 p = b.accoda(QStringLiteral("+393331234568"), QStringLiteral("Promo"), 0);
    const qint64 f = b.accoda(QStringLiteral("+393331234569"), QStringLiteral("Rifiutato"), 8);
    // Its echo reads like a result; the refusal after it is the one that counts.
    const qint64 o = b.accoda(QStringLiteral("+393331234560"), QStringLiteral("OK"), 9);
    // With booking answers first, the sends are a (rif 7), f (8), o (9), then the promo p (0); so
    // the failing second and third sends are f and o, and p goes fourth.
    const Esito e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);

    // The answers about bookings go first.
    const auto inviati = sim.sent();
    QCOMPARE(inviati.size(), 4);
    QCOMPARE(inviati[0].to, QStringLiteral("+393331234567"));
    // Every character of the answers reaches the phone as it is.
    QCOMPARE(inviati[0].text, conferma);
    // The accented and percent characters fit the GSM alphabet, so no UCS2 is needed.
    QCOMPARE(inviati[0].encoding, QStringLiteral("gsm7"));
    QVERIFY(!inviati[1].ok);
    QVERIFY(!inviati[2].ok);
    QCOMPARE(inviati[3].text, QStringLiteral("Promo"));
    // In text mode the number is written in the character set, UCS2 here.
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGS=")).value(0),
             testo ? QStringLiteral("at+cmgs=\"%1\"").arg(esadecimaleUcs2(QStringLiteral("+393331234567")))
                   : QStringLiteral("AT+CMGS=%1").arg(inviati[0].pdu.size() / 2 - 1));
    QCOMPARE(b.valore("select messaggio from smsout where id_smsout = ?", {a}).toString(), conferma);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {a}).toInt(), 1);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {p}).toInt(), 1);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {f}).toInt(), 9);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {o}).toInt(), 9);
    // Every row, sent or refused, gets a data_invio in yyyy-MM-dd HH:mm:ss form.
    QCOMPARE(b.valore("select count(*) from smsout where data_invio like '____-__-__ __:__:__'").toInt(), 4);
    QVERIFY(e.log.contains(QStringLiteral("Verifica presenza di SMS in uscita...")));
    QVERIFY(e.log.contains(QStringLiteral("SMS n° %1 inviato").arg(a)));
    // The promo went out but, having rif 0, gets no per-SMS line.
    QVERIFY(!e.log.contains(QStringLiteral("SMS n° %1 inviato").arg(p)));
    QVERIFY(e.log.contains(QStringLiteral("Errore nell'invio dell'SMS n° %1").arg(f)));
    // The staff read in the log how many went.
    QVERIFY2(e.log.contains(QStringLiteral("SMS inviati: 2, non inviati: 2")), qPrintable(e.log.join('\n')));
}

// A text of `n` characters made of words, with `segno` somewhere in it.
static QString frase(int n, const QString& segno = QString())
{
    // 'Gentile cliente' plus segno, then ' parola0', ' parola1' and on until at least n
    // characters, cut to n: frase(20) is 'Gentile cliente paro'. Lengths count UTF-16 units, so an
    // emoji in segno takes two.
    QString t = QStringLiteral("Gentile cliente") + segno;
    for (int i = 0; t.size() < n; ++i)
        t += QStringLiteral(" parola%1").arg(i);
    return t.left(n);
}

void TestTelvara::invioIntero_data()
{
    modi();
}

void TestTelvara::invioIntero()
{
    // Every text goes whole: one SMS while it fits, beyond it a
    // concatenated SMS (PDU mode) or SMS of their own split between words
    // (text mode, which has no concatenation).
    QFETCH(bool, testo);
    Banco b;
    SimControl sim(conModo(testo));
    AVVIA_SIM(sim);
    struct Caso {
        QString testo;
        int parti;
        QString codifica;
    };
    // Lengths around the limits: 146 gsm7 fits one SMS; euro and braces are still gsm7; one emoji
    // makes the whole text ucs2; 300 gsm7 needs two concatenated parts of at most 153; 150 units
    // of ucs2 need three parts of at most 67, and also three of at most 70 in text mode.
    const QList<Caso> casi{
        // The threshold alert is composed up to 146 characters.
        {frase(146), 1, "gsm7"},
        {QString::fromUtf8("20% di sconto all'ingresso! D'Amico & figli (sabato) {menù} €"), 1, "gsm7"},
        {QString::fromUtf8("Buon compleanno 🎂"), 1, "ucs2"},
        {frase(300), 2, "gsm7"},
        {frase(150, QString::fromUtf8(" 🎂")), 3, "ucs2"},
    };
    QList<qint64> id;
    for (int i = 0; i < casi.size(); ++i)
        id.append(b.accoda(QStringLiteral("+39333100000%1").arg(i), casi[i].testo, i + 1));
    const Esito e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);
    const QList<SimSent> inviati = sim.sent();
    for (int i = 0; i < casi.size(); ++i) {
        const QString numero = QStringLiteral("+39333100000%1").arg(i);
        QStringList testi;
        QSet<QString> riferimenti;
        for (const SimSent& s : inviati) {
            if (s.to != numero)
                continue;
            // Every part of every case was accepted.
            QVERIFY(s.ok);
            QCOMPARE(s.encoding, casi[i].codifica);
            // The length limit of one SMS: 160 characters in gsm7, 70 in ucs2.
            QVERIFY2(s.text.size() <= (s.encoding == QLatin1String("gsm7") ? 160 : 70), qPrintable(s.text));
            testi.append(s.text);
            if (casi[i].parti > 1 && !testo) {
                // part reads reference/total/sequence; for the 300 text the parts read r/2/1 then
                // r/2/2, the sequence being the count of parts seen so far.
                QCOMPARE(s.part.section('/', 1, 2), QStringLiteral("%1/%2").arg(casi[i].parti).arg(testi.size()));
                riferimenti.insert(s.part.section('/', 0, 0));
            } else {
                QVERIFY(s.part.isEmpty());
            }
        }
        QCOMPARE(testi.size(), casi[i].parti);
        // Joined in order the parts give back the text exactly: no character added, lost or moved
        // at the splits.
        QCOMPARE(testi.join(QString()), casi[i].testo);
        // All parts of one text share one reference.
        QVERIFY(riferimenti.size() <= 1);
        QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {id[i]}).toInt(), 1);
    }
    // Text mode: a long text is split between words.
    if (testo) {
        for (const SimSent& s : inviati) {
            // Each piece shorter than the whole either ends in a space, so the cut fell between
            // words, or is the tail of the text.
            if (s.to == QLatin1String("+393331000003") && s.text.size() < frase(300).size())
                QVERIFY2(s.text.endsWith(QLatin1Char(' ')) || frase(300).endsWith(s.text), qPrintable(s.text));
        }
    }
}

void TestTelvara::invioInParte_data()
{
    modi();
}

void TestTelvara::invioInParte()
{
    // The second part refused after the first went: the text reached the
    // phone cut short. Not sent, never sent again by itself, and said.
    QFETCH(bool, testo);
    Banco b;
    // Only the second send fails: the second part of the 300-character text, after its first went.
    SimControl sim(conModo(testo, {QStringLiteral("--fail-send-at"), QStringLiteral("2")}));
    AVVIA_SIM(sim);
    const qint64 lungo = b.accoda(QStringLiteral("+393331000001"), frase(300), 1);
    const qint64 dopo = b.accoda(QStringLiteral("+393331000002"), QStringLiteral("Confermato"), 2);
    const Esito e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {lungo}).toInt(), 9);
    // The next queued message still goes.
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {dopo}).toInt(), 1);
    QVERIFY2(e.log.contains(QStringLiteral("SMS inviato solo in parte: 1 di 2")), qPrintable(e.log.join('\n')));
    QVERIFY(e.log.contains(QStringLiteral("Errore nell'invio dell'SMS n° %1").arg(lungo)));
    // Three sends: two parts of the long text, the second refused, and the confirmation; the long
    // text is not tried again.
    QCOMPARE(sim.sent().size(), 3);
}

void TestTelvara::insiemiCaratteri_data()
{
    // Terminals without PDU mode, with another character set at power-on or
    // only some sets: what the customer wrote is stored, what staff wrote
    // reaches the phone, both ways every character.
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<QStringList>("tentati"); // AT+CSCS, in order, up to the one that took
    const QStringList tutti{"UCS2", "GSM", "8859-1", "IRA"};
    // Rows in which the character set is reached after one, two and three tries; the UTF-8 rows
    // try all four, and the texts must still come through both ways.
    QTest::newRow("GSM all'accensione") << QStringList{"--charset", "GSM"} << tutti.mid(0, 1);
    QTest::newRow("solo GSM") << QStringList{"--charset", "GSM", "--charsets", "GSM"} << tutti.mid(0, 2);
    QTest::newRow("solo 8859-1") << QStringList{"--charsets", "8859-1"} << tutti.mid(0, 3);
    QTest::newRow("UTF-8, nessun altro") << QStringList{"--charset", "UTF-8", "--charsets", "UTF-8"} << tutti;
    // The same with AT+CSDH refused as well.
    QTest::newRow("UTF-8, senza lunghezze")
        << QStringList{"--charset", "UTF-8", "--charsets", "UTF-8", "--error", "AT+CSDH"} << tutti;
}

void TestTelvara::insiemiCaratteri()
{
    QFETCH(QStringList, opzioni);
    QFETCH(QStringList, tentati);
    Banco b;
    SimControl sim(QStringList{"--no-pdu"} + opzioni);
    AVVIA_SIM(sim);
    // Customer texts with accents, a typographic apostrophe, an emoji and a bare number, injected
    // with senders in list order so ordering by sender gives the list back.
    const QStringList ricevuti{QString::fromUtf8("pren.Rossi.4.venerdì.2030 è"),
                               QString::fromUtf8("pren.D'Amico.2.sab.2000.20% @ ingresso_B"),
                               QString::fromUtf8("pren.D’Amico.3.dom.1300.compleanno 🎂"), QStringLiteral("2030")};
    for (int i = 0; i < ricevuti.size(); ++i)
        QVERIFY(sim.inject(QStringLiteral("+39333200000%1").arg(i), ricevuti[i]));
    const QStringList spediti{QString::fromUtf8("Confermato venerdì è alle 20:30, all'ingresso 20%"),
                              QString::fromUtf8("Buon compleanno 🎂 D’Amico"), QString::fromUtf8("Menù a 25 €")};
    for (int i = 0; i < spediti.size(); ++i)
        b.accoda(QStringLiteral("+39333300000%1").arg(i), spediti[i], i + 1);

    Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QStringList memorizzati;
    for (const auto& r : b.righe(QStringLiteral("select messaggio from smsin order by mitt")))
        memorizzati.append(r[0].toString());
    QCOMPARE(memorizzati, ricevuti);
    QStringList scelte;
    // The value between the first pair of quotes: AT+CSCS="GSM" gives GSM.
    for (const QString& c : sim.commands(QStringLiteral("AT+CSCS=")))
        scelte.append(c.section('"', 1, 1));
    QCOMPARE(scelte, tentati);

    // A second run sends the queued texts; they leave in queue order, since all rif are above
    // zero.
    e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);
    QStringList arrivati;
    for (const SimSent& s : sim.sent()) {
        QVERIFY(s.ok);
        arrivati.append(s.text);
    }
    QCOMPARE(arrivati, spediti);
    QCOMPARE(b.valore("select count(*) from smsout where stato = 1").toInt(), spediti.size());
}

void TestTelvara::schemaPrecedente()
{
    // A data file made by an earlier booking manager, without the table of
    // SMS parts: the gateway brings it up to date and stores a long SMS.
    Banco b;
    // Removes what a data file of the earlier schema lacks, before the run opens it.
    scriviSQL(QStringLiteral("drop table smsin_parti"));
    scriviSQL(QStringLiteral("drop index ix_smsin_doppi"));
    QVERIFY(!tabelleDi(connessione()).contains(QStringLiteral("smsin_parti")));
    QVERIFY(!indiciDi(connessione()).contains(QStringLiteral("ix_smsin_doppi")));
    SimControl sim;
    AVVIA_SIM(sim);
    // 400 gsm7 characters need three concatenated parts of at most 153 (306 < 400 <= 459), hence
    // three deletions.
    const QString testo = frase(400);
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), testo));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select messaggio from smsin").toString(), testo);
    QVERIFY(tabelleDi(connessione()).contains(QStringLiteral("smsin_parti")));
    QVERIFY(indiciDi(connessione()).contains(QStringLiteral("ix_smsin_doppi")));
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGD=")).size(), 3);
}

void TestTelvara::invioAmministrativo()
{
    Banco b;
    SimControl sim;
    AVVIA_SIM(sim);
    const qint64 conferma = b.accoda(QStringLiteral("+393331234567"), QStringLiteral("Confermato"), 4);
    const qint64 promo = b.accoda(QStringLiteral("+393331234568"), QStringLiteral("Promo"), 0);
    // |ADM sends only the rif-0 promo; the booking answer stays queued with stato 0.
    Esito e = b.esegui(QStringLiteral("|ADM"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {conferma}).toInt(), 0);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {promo}).toInt(), 1);
    QCOMPARE(sim.sent().size(), 1);
    // System SMS leave no line in the log.
    QVERIFY(!e.log.join('\n').contains(QStringLiteral("SMS n°")));

    // A second |ADM run finds nothing to send and still leaves the booking answer alone: one
    // AT+CMGS in all.
    e = b.esegui(QStringLiteral("|ADM"), sim.portPath());
    verificaFineRegolare(b, e);
    QVERIFY(e.log.contains(QStringLiteral("Nessun SMS inviato")));
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGS")).size(), 1);
}

void TestTelvara::erroreATPrimaDelTerzo()
{
    Banco b;
    // The port probe and the set-up send "AT" twice; the fifth is the one
    // before the third SMS.
    SimControl sim({QStringLiteral("--error"), QStringLiteral("AT|5")});
    AVVIA_SIM(sim);
    QList<qint64> id;
    // Five booking answers with rif 1 to 5, sent in that order.
    for (int i = 1; i <= 5; ++i)
        id.append(b.accoda(QStringLiteral("+39333000000%1").arg(i), QStringLiteral("n %1").arg(i), i));
    const Esito e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);
    // The refused AT ends the sending: the first two went, the other three stay queued with stato
    // 0.
    QCOMPARE(sim.sent().size(), 2);
    const int attesi[] = {1, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {id[i]}).toInt(), attesi[i]);
}

void TestTelvara::pin_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QStringList>("titoli");
    QTest::addColumn<bool>("accettato");
    // titoli lists the box titles in order, accettato whether the network wait followed; with the
    // PUK lock two boxes appear.
    QTest::newRow("PIN giusto") << QStringList{"--pin", "4821"} << "4821" << QStringList{} << true;
    QTest::newRow("PIN sbagliato") << QStringList{"--pin", "4821"} << "1111" << QStringList{"Attenzione!"} << false;
    QTest::newRow("PUK") << QStringList{"--pin", "4821", "--puk-locked"} << "4821"
                         << QStringList{"SIM bloccata!", "Attenzione!"} << false;
}

void TestTelvara::pin()
{
    QFETCH(QStringList, opzioni);
    QFETCH(QString, pin);
    QFETCH(QStringList, titoli);
    QFETCH(bool, accettato);
    Banco b;
    // The configured PIN goes into the database before the child starts.
    scriviParametro(QStringLiteral("OPZ_PIN"), pin);
    SimControl sim(opzioni);
    AVVIA_SIM(sim);
    // Started before the run, so the elapsed time covers all of it.
    QElapsedTimer t;
    t.start();
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QVERIFY(e.log.contains(QStringLiteral("Inserimento codice PIN")));
    // With the scale of ten the network wait checked next must reach 20000 / 10 = 2000 on
    // QElapsedTimer.
    QCOMPARE(e.log.contains(QStringLiteral("Accesso alla rete, attendere...")), accettato);
    // The terminal had its whole time to reach the network (never less:
    // the wait is a precise timer).
    if (accettato)
        QVERIFY2(t.elapsed() >= 20000 / QByteArray(kScala).toInt(), qPrintable(QString::number(t.elapsed())));
    // The work of the mode waits for a later run.
    QVERIFY(!e.log.contains(QStringLiteral("Impostazione ricezione SMS...")));
    QVERIFY(!e.log.contains(QStringLiteral("Verifica presenza di SMS in entrata...")));
    // Exactly one try with the configured PIN, even a wrong one.
    QCOMPARE(sim.commands(QStringLiteral("AT+CPIN=")), QStringList{QStringLiteral("AT+CPIN=\"%1\"").arg(pin)});
    QVERIFY(!e.log.join('\n').contains(pin));
    QVERIFY(!e.errori.contains(pin));

    QStringList visti;
    for (const auto& m : e.messaggi)
        visti.append(m.value("titolo").toString());
    QCOMPARE(visti, titoli);
    // The same messages wait for the booking manager, which shows them when
    // the exchange is over.
    QStringList mostrati, inAttesa;
    for (const auto& m : e.messaggi)
        mostrati.append(m.value("titolo").toString() + '|' + m.value("testo").toString());
    // Each box telvara left for later must match a box of the run, title and text, in the same
    // order and with the error icon.
    for (const Avviso& a : prendiAvvisi()) {
        inAttesa.append(a.titolo + '|' + a.testo);
        QCOMPARE(a.icona, Prompter::Icona::Errore);
    }
    QCOMPARE(inAttesa, mostrati);
    for (const auto& m : e.messaggi) {
        QCOMPARE(m.value("icona").toInt(), int(Prompter::Icona::Errore));
        // The PUK box has its own text; every other box asks to check the PIN in the control
        // panel.
        if (m.value("titolo").toString() == QLatin1String("SIM bloccata!"))
            QCOMPARE(m.value("testo").toString(),
                     QStringLiteral("SIM bloccata! E' necessario inserirla in un normale telefono cellulare e alla "
                                    "richiesta del codice PUK inserire quello fornito nella confezione.\nPer "
                                    "ulteriori chiarimenti contattare il gestore telefonico della scheda SIM."));
        else
            QCOMPARE(m.value("testo").toString(),
                     QStringLiteral("Verificare la correttezza del codice PIN nel pannello di controllo!"));
    }
}

void TestTelvara::testoRifiutatoCinqueVolte()
{
    // PDU mode refused, then text mode refused five times.
    Banco b;
    // Every AT+CMGF is answered ERROR: PDU mode is tried once, text mode five times, and the run
    // then closes without the signal step.
    SimControl sim({QStringLiteral("--error"), QStringLiteral("AT+CMGF")});
    AVVIA_SIM(sim);
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGF=0")).size(), 1);
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGF=1")).size(), 5);
    QVERIFY(!e.log.contains(QStringLiteral("Verifica della potenza del segnale...")));
    // The terminal was reached.
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
}

void TestTelvara::credito_data()
{
    QTest::addColumn<QString>("gestore");
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("credito");
    QTest::addColumn<int>("richiesteTIM");
    const QString v = QStringLiteral("Verifica del credito residuo...");
    const QString no = QStringLiteral("Impossibile verificare il credito residuo.");
    // For this operator the request goes as a queued SMS: the log says it was forwarded, the
    // credit stays 1,00 and one row waits in smsout.
    QTest::newRow("TIM") << "TIM" << QStringList{} << QStringList{v, "Gestore TIM", "Richiesta inoltrata."} << "1,00"
                         << 1;
    // The USSD answer the simulator gives without options is read into VAL_CREDIT as 5,16.
    QTest::newRow("WIND") << "WIND" << QStringList{} << QStringList{v, "Gestore WIND"} << "5,16" << 0;
    // A refused dial logs the failure line and leaves the credit as it was.
    QTest::newRow("WIND rifiutato") << "WIND" << QStringList{"--error", "ATD*"} << QStringList{v, "Gestore WIND", no}
                                    << "1,00" << 0;
    // An answer in another form is not read, yet no failure is logged.
    QTest::newRow("WIND altra forma") << "WIND" << QStringList{"--ussd", "Saldo: 3.00 EUR"}
                                      << QStringList{v, "Gestore WIND"} << "1,00" << 0;
    // NO CARRIER counts as forwarded.
    QTest::newRow("VODAFONE NO CARRIER") << "VODAFONE" << QStringList{"--nocarrier"}
                                         << QStringList{v, "Gestore VODAFONE", "Richiesta inoltrata."} << "1,00" << 0;
    QTest::newRow("VODAFONE errore") << "VODAFONE" << QStringList{"--error", "ATD*"}
                                     << QStringList{v, "Gestore VODAFONE", no} << "1,00" << 0;
    // The operator name is matched with its case: a differently cased name gets only the opening
    // line.
    QTest::newRow("Tim") << "Tim" << QStringList{} << QStringList{v} << "1,00" << 0;
    // No operator configured: no credit lines at all.
    QTest::newRow("nessuno") << "" << QStringList{} << QStringList{} << "1,00" << 0;
}

void TestTelvara::credito()
{
    QFETCH(QString, gestore);
    QFETCH(QStringList, opzioni);
    QFETCH(QStringList, log);
    QFETCH(int, richiesteTIM);
    Banco b;
    // The operator and a known old credit, so a run that reads nothing leaves 1,00.
    scriviParametro(QStringLiteral("OPZ_OPER"), gestore);
    scriviParametro(QStringLiteral("VAL_CREDIT"), QStringLiteral("1,00"));
    SimControl sim(opzioni);
    AVVIA_SIM(sim);
    const Esito e = b.esegui(QStringLiteral("|CRE"), sim.portPath());
    verificaFineRegolare(b, e);
    // The credit lines come between the PIN check and the message settings.
    const int da = e.log.indexOf(QStringLiteral("Verifica richiesta codice PIN.."));
    const int a = e.log.indexOf(QStringLiteral("Impostazione ricezione SMS..."));
    QVERIFY(da >= 0 && a > da);
    QCOMPARE(e.log.mid(da + 1, a - da - 1), log);
    QTEST(b.param(QStringLiteral("VAL_CREDIT")), "credito");
    // The queued request: to 4916, stato 0, rif 0, today's date in giorno and an empty pasto.
    QCOMPARE(b.valore("select count(*) from smsout where dest = '4916' and messaggio = 'PRE CRE SIN' and stato = 0 "
                      "and id_book_rif = 0 and giorno = ? and pasto = ''",
                      {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})
                 .toInt(),
             richiesteTIM);
    // Nothing is actually sent during a |CRE run.
    QVERIFY(sim.sent().isEmpty());
}

void TestTelvara::smsConsegnatoDuranteUSSD_data()
{
    // The message mode is not set yet: a terminal hands the SMS over in the
    // text form, or already in PDU form.
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<bool>("ricezionePrima"); // a reception run first
    QTest::newRow("forma testo") << QStringList{} << false;
    // The row name's PDU form, chosen by --strict-cmt.
    QTest::newRow("forma PDU") << QStringList{QStringLiteral("--strict-cmt")} << false;
    // A terminal without PDU mode keeps the texts' lengths that the last
    // reception asked for: the text comes announced, outside any listing.
    QTest::newRow("forma testo con le lunghezze") << QStringList{QStringLiteral("--no-pdu")} << true;
}

void TestTelvara::smsConsegnatoDuranteUSSD()
{
    // While the USSD answer is awaited the terminal hands new SMS straight
    // over (AT+CNMI=2,2) and keeps no copy.
    QFETCH(QStringList, opzioni);
    QFETCH(bool, ricezionePrima);
    Banco b;
    scriviParametro(QStringLiteral("OPZ_OPER"), QStringLiteral("WIND"));
    // The USSD answer is delayed so an SMS can be injected while it is awaited.
    SimControl sim(QStringList{QStringLiteral("--ussd-delay"), QStringLiteral("2000")} + opzioni);
    AVVIA_SIM(sim);
    // A reception run first leaves the no-PDU terminal with AT+CSDH=1 sent once.
    if (ricezionePrima) {
        verificaFineRegolare(b, b.esegui(QStringLiteral("|IN"), sim.portPath()));
        QCOMPARE(sim.commands(QStringLiteral("AT+CSDH=1")).size(), 1);
    }
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    QProcess* p = b.avvia(QStringLiteral("|CRE"), sim.portPath());
    // Waits until the dial command is seen: only then is the run inside the USSD wait.
    QTRY_VERIFY_WITH_TIMEOUT(!sim.commands(QStringLiteral("ATD*123#")).isEmpty(), 30000);
    SimIncoming quando;
    quando.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    QVERIFY(sim.inject(QStringLiteral("3331234567"), QString::fromUtf8("Mario\nRossi*4 l'altro è é"), quando));
    const Esito e = b.attendi(p);
    verificaFineRegolare(b, e);

    const auto r = b.righe(QStringLiteral("select mitt, messaggio, data_invio, stato, data_ricez from smsin"));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0][0].toString(), QStringLiteral("+393331234567"));
    QCOMPARE(r[0][1].toString(), QString::fromUtf8("Mario\nRossi*4 l'altro è é"));
    QCOMPARE(r[0][2].toString(), QStringLiteral("2024-05-03 20:30:00"));
    QCOMPARE(r[0][3].toInt(), 0);
    const QDateTime ricez = QDateTime::fromString(r[0][4].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Received during this run, not before prima.
    QVERIFY(ricez >= prima && ricez <= QDateTime::currentDateTime());
    // The USSD answer that came after it is still read.
    QCOMPARE(b.param(QStringLiteral("VAL_CREDIT")), QStringLiteral("5,16"));
    const int wind = e.log.indexOf(QStringLiteral("Gestore WIND"));
    const int ricevuto = e.log.indexOf(QStringLiteral("SMS ricevuto durante la sessione"));
    // The delivery line comes after the operator line, and only once.
    QVERIFY2(wind >= 0 && ricevuto > wind, qPrintable(e.log.join('\n')));
    QCOMPARE(e.log.count(QStringLiteral("SMS ricevuto durante la sessione")), 1);
    // The customer's text does not reach stderr.
    QVERIFY(!e.errori.contains(QStringLiteral("Mario")));
}

void TestTelvara::terminaleMuto_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("muto");
    QTest::addColumn<int>("volte");       // how often the unanswered command is sent
    QTest::addColumn<QString>("nonFatto"); // a log line that the run never reaches
    QTest::addColumn<QByteArray>("scala");
    // At the real intervals: the five tries fit in the watchdog's bound.
    QTest::newRow("segnale, cinque tentativi") << "|IN" << "AT+CSQ" << 5 << "Verifica presenza di SMS in entrata..."
                                               << QByteArray("1");
    // An unanswered AT+CMGS is sent once: the queued message stays at stato 0.
    QTest::newRow("invio di un SMS") << "|OUT" << "AT+CMGS" << 1 << "SMS n° 1 inviato" << QByteArray(kScala);
}

void TestTelvara::terminaleMuto()
{
    QFETCH(QString, modo);
    QFETCH(QString, muto);
    QFETCH(int, volte);
    QFETCH(QString, nonFatto);
    QFETCH(QByteArray, scala);
    Banco b;
    // A queued message in both rows; under |IN it is never reached.
    const qint64 id = b.accoda(QStringLiteral("+393331234567"), QStringLiteral("Confermato"), 1);
    SimControl sim({QStringLiteral("--silent"), muto});
    AVVIA_SIM(sim);
    // Each command waits at most its reply time, whatever the terminal does;
    // it echoes, so it is still there.
    const Esito e = b.esegui(modo, sim.portPath(), 120000, scala.constData());
    verificaFineRegolare(b, e);
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
    // The silent command went out volte times: five for the signal, one for the send.
    QCOMPARE(sim.commands(muto).size(), volte);
    QVERIFY(!e.log.contains(nonFatto));
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {id}).toInt(), 0);
    QVERIFY(sim.sent().isEmpty());
    // The port was closed at least once.
    QVERIFY(sim.closures() >= 1);
}

void TestTelvara::elencoLento()
{
    // A listing that takes longer than any reply time on a 9600-baud line is
    // read to its end: each wait is bounded by the terminal's silence.
    Banco b;
    // A slowed line makes the listing of 25 long texts take longer than a reply time.
    SimControl sim({QStringLiteral("--line-speed"), QStringLiteral("960")});
    AVVIA_SIM(sim);
    // Senders +393331000000 to +393331000024 and texts of 150 copies of a different letter, 'a' to
    // 'y', so each stored text is distinct.
    for (int i = 0; i < 25; ++i)
        QVERIFY(sim.inject(QStringLiteral("+39333100%1").arg(i, 4, 10, QLatin1Char('0')),
                           QString(150, QLatin1Char('a' + i))));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    // All 25 stored and deleted, and the line still counts as present.
    QVERIFY2(e.log.contains(QStringLiteral("Recuperati 25 SMS")), qPrintable(e.log.join('\n')));
    QCOMPARE(b.valore("select count(distinct messaggio) from smsin").toInt(), 25);
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGD=")).size(), 25);
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
}

void TestTelvara::terminaleScomparso_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<QByteArray>("scala");
    // persa is the log reason for a lost line, prova the scale of ten; the silent row expects the
    // watchdog's reason instead.
    const QString persa = QStringLiteral("Il terminale non risponde più: collegamento interrotto.");
    const QByteArray prova(kScala);
    QTest::newRow("staccato dopo l'elenco") << "|IN" << QStringList{"--unplug-after", "AT+CMGL"} << persa << prova;
    // The first delete gets its echo only, the second not a byte. At the
    // real intervals, which leave the watchdog the time it has in use.
    QTest::newRow("bloccato alla prima cancellazione") << "|IN" << QStringList{"--hang", "AT+CMGD"} << persa
                                                       << QByteArray("1");
    // It echoes every command and answers none: the watchdog's bound.
    QTest::newRow("cancellazioni senza risposta")
        << "|IN" << QStringList{"--silent", "AT+CMGD"}
        << QStringLiteral("Nessuna risposta dal terminale: sessione interrotta.") << prova;
    // The simulator goes away at the second AT+CMGS, after the first message went.
    QTest::newRow("staccato durante l'invio") << "|OUT" << QStringList{"--unplug", "AT+CMGS|2"} << persa << prova;
}

void TestTelvara::terminaleScomparso()
{
    // A terminal that goes away or stops answering in the middle of the work
    // ends the run at once: no waiting out the rest of the entries, nothing
    // sent or deleted afterwards, the missing line reported.
    QFETCH(QString, modo);
    QFETCH(QStringList, opzioni);
    QFETCH(QString, motivo);
    QFETCH(QByteArray, scala);
    Banco b;
    SimControl sim(opzioni);
    AVVIA_SIM(sim);
    QList<qint64> coda;
    // Twenty entries, injected under |IN or queued with rif 1 to 20 under |OUT; the numbers end in
    // 0000 to 0019.
    for (int i = 0; i < 20; ++i) {
        const QString numero = QStringLiteral("+39333200%1").arg(i, 4, 10, QLatin1Char('0'));
        if (modo == QLatin1String("|IN"))
            QVERIFY(sim.inject(numero, QStringLiteral("messaggio %1").arg(i)));
        else
            coda.append(b.accoda(numero, QStringLiteral("conferma %1").arg(i), i + 1));
    }
    // Twenty entries each waiting out a reply time would take minutes.
    const Esito e = b.esegui(modo, sim.portPath(), 60000, scala.constData());
    verificaFineRegolare(b, e);
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("True"));
    // The reason is logged exactly once.
    QCOMPARE(e.log.count(motivo), 1);
    // Nothing more is done after it, save the counts of what was received
    // and sent.
    QSet<QString> dopo;
    // Lines after the reason, without the final counts; as a set they must be the close and Fine
    // lines only.
    for (const QString& r : e.log.mid(e.log.indexOf(motivo) + 1)) {
        if (!r.startsWith(QLatin1String("Recuperati ")) && !r.startsWith(QLatin1String("SMS inviati: ")))
            dopo.insert(r);
    }
    QCOMPARE(dopo, (QSet<QString>{"Chiusura 'invia / ricevi' ...", "Fine."}));
    // At most two deletions in all.
    QVERIFY(sim.commands(QStringLiteral("AT+CMGD=")).size() <= 2);
    if (!coda.isEmpty()) {
        // Only the first message left; it is marked sent and the other nineteen stay queued.
        QCOMPARE(sim.sent().size(), 1);
        QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {coda.first()}).toInt(), 1);
        QCOMPARE(b.valore("select count(*) from smsout where stato = 0").toInt(), coda.size() - 1);
    }
}

void TestTelvara::invioTerminaliDiversi_data()
{
    QTest::addColumn<QStringList>("opzioni");
    // With the echo off the reply starts with the text itself; the prompt row changes the prompt's
    // shape.
    QTest::newRow("eco spenta") << QStringList{"--echo-off"};
    QTest::newRow("prompt senza spazio") << QStringList{"--prompt-no-space"};
    QTest::newRow("entrambi") << QStringList{"--echo-off", "--prompt-no-space"};
}

void TestTelvara::invioTerminaliDiversi()
{
    // Texts that read like results are sent and marked sent, whether or not
    // the terminal echoes and whatever its prompt looks like.
    QFETCH(QStringList, opzioni);
    Banco b;
    SimControl sim(opzioni);
    AVVIA_SIM(sim);
    // Two texts identical to result words, and one ordinary.
    const QStringList testi{"OK", "ERROR", "Confermato per 4"};
    for (int i = 0; i < testi.size(); ++i)
        b.accoda(QStringLiteral("+39333123456%1").arg(i), testi[i], i + 1);
    const Esito e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);
    const auto inviati = sim.sent();
    QCOMPARE(inviati.size(), testi.size());
    for (int i = 0; i < testi.size(); ++i) {
        // Same order as queued, since rif 1 to 3 go out in queue order.
        QCOMPARE(inviati[i].text, testi[i]);
        QVERIFY(inviati[i].ok);
    }
    QCOMPARE(b.valore("select count(*) from smsout where stato = 1").toInt(), testi.size());
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
}

void TestTelvara::creditoConsegnaRipristinata_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<bool>("chiusura"); // the run is asked to close while the answer is awaited
    // The first five AT+CNMI=0 commands are refused, so the restoring command has to be sent again
    // until it is accepted.
    QTest::newRow("disattivazione rifiutata cinque volte") << QStringList{"--error", "AT+CNMI=0*|1-5"} << false;
    // A delayed USSD answer, with the run terminated while it is awaited.
    QTest::newRow("chiusura durante l'attesa del credito") << QStringList{"--ussd-delay", "2000"} << true;
}

void TestTelvara::creditoConsegnaRipristinata()
{
    // The credit request turns on direct delivery of new SMS to the
    // computer; the run never leaves the terminal so, or the next SMS would
    // be handed to a closed line and lost.
    QFETCH(QStringList, opzioni);
    QFETCH(bool, chiusura);
    Banco b;
    scriviParametro(QStringLiteral("OPZ_OPER"), QStringLiteral("WIND"));
    SimControl sim(opzioni);
    AVVIA_SIM(sim);
    QProcess* p = b.avvia(QStringLiteral("|CRE"), sim.portPath());
    // The termination comes once the dial is seen, inside the wait for the answer.
    if (chiusura) {
        QTRY_VERIFY_WITH_TIMEOUT(!sim.commands(QStringLiteral("ATD*123#")).isEmpty(), 30000);
        p->terminate();
    }
    Esito e = b.attendi(p);
    verificaFineRegolare(b, e);
    // The last delivery setting sent is AT+CNMI=0,0, in both rows.
    QCOMPARE(sim.commands(QStringLiteral("AT+CNMI=")).last(), QStringLiteral("AT+CNMI=0,0"));

    // An SMS arriving after the run stays in the terminal, and the next reception stores it once.
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), QStringLiteral("pren.Rossi.4.ven.2030")));
    e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select count(*) from smsin where messaggio = 'pren.Rossi.4.ven.2030'").toInt(), 1);
}

void TestTelvara::terminaleOccupato()
{
    // The port is there but another program holds it.
    Banco b;
    SimControl sim;
    AVVIA_SIM(sim);
    // The test holds the pseudo-terminal open through QSerialPort before telvara starts.
    QSerialPort altro(sim.portPath());
    QVERIFY(altro.open(QIODevice::ReadWrite));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    // Only the busy line between the search and the close.
    QCOMPARE(e.log, (QStringList{"Collegamento al terminale...", "Ricerca del terminale in corso, attendere...",
                                 "Terminale occupato, riprovare...", "Chiusura 'invia / ricevi' ...", "Fine."}));
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("True"));
    // The busy port is not remembered.
    QCOMPARE(b.param(QStringLiteral("OPZ_COMTEL")), QStringLiteral("<nessuna>"));
    // Nothing reached the simulator.
    QVERIFY(sim.commands().isEmpty());
}

void TestTelvara::secondaIstanza()
{
    Banco b;
    // Slow answers: the first run is still at work when the second starts.
    SimControl sim({QStringLiteral("--delay"), QStringLiteral("300")});
    AVVIA_SIM(sim);
    // log.txt appearing shows the first run is under way, since avvia removed any earlier one.
    std::unique_ptr<QProcess> primo(b.avvia(QStringLiteral("|ON"), sim.portPath()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(b.dir.filePath(QStringLiteral("log.txt"))), 20000);
    // Started without the environment of avvia: it inherits this process's, with
    // TELVARA_SCALA_TEMPI and TELVARA_SOLO_PORTA but no port, log or message files.
    QProcess secondo;
    secondo.setWorkingDirectory(b.dir.path());
    secondo.start(qEnvironmentVariable("RISTAVO_BIN_DIR") + QStringLiteral("/telvara"), {QStringLiteral("|IN")});
    // It must end within ten seconds, with code 0, while the first still runs.
    QVERIFY(secondo.waitForFinished(10000));
    QCOMPARE(secondo.exitCode(), 0);
    QCOMPARE(primo->state(), QProcess::Running);
    QVERIFY(primo->waitForFinished(60000));
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
    // No AT+CMGL was sent by either run.
    QVERIFY(sim.commands(QStringLiteral("AT+CMGL")).isEmpty());
}

void TestTelvara::segnaleFinestra_data()
{
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<bool>("avviso");
    QTest::addColumn<int>("barra");
    // Replies as leggiSegnale receives them, lines ended by '||', with or without the echo and a
    // blank line. 12 and 9 show the warning, 13 does not; 99 and an unreadable reply set the bar
    // to 0 with no warning.
    QTest::newRow("12") << "AT+CSQ||+CSQ: 12,99||||OK||" << true << 12;
    QTest::newRow("13") << "AT+CSQ||+CSQ: 13,99||||OK||" << false << 13;
    QTest::newRow("9") << "+CSQ: 9,99||OK||" << true << 9;
    QTest::newRow("99") << "+CSQ: 99,99||OK||" << false << 0;
    QTest::newRow("illeggibile") << "ERROR||" << false << 0;
}

void TestTelvara::segnaleFinestra()
{
    QFETCH(QString, risposta);
    // The window is built in this process and fed a reply directly, with no terminal.
    frmInviaRicevi f;
    f.leggiSegnale(risposta);
    auto* avviso = f.findChild<QLabel*>(QStringLiteral("avvisoSegnale"));
    auto* segnale = f.findChild<QProgressBar*>(QStringLiteral("barraSegnale"));
    QVERIFY(avviso && segnale);
    QTEST(!avviso->isHidden(), "avviso");
    QTEST(segnale->value(), "barra");
    // The warning is also the only log line.
    QCOMPARE(f.findChild<QListWidget*>(QStringLiteral("listLog"))->count(), avviso->isHidden() ? 0 : 1);
}

void TestTelvara::chiusuraUtente()
{
    // In this process: the user's close is refused while the chain runs.
    Banco b;
    SimControl sim;
    AVVIA_SIM(sim);
    // Options read here as telvara would, with the simulator's port.
    impostaProgramma(Programma::Telvara);
    qputenv("TELVARA_PORT", sim.portPath().toLocal8Bit());
    leggiOpzioniGateway();
    frmInviaRicevi f;
    // avviaSessione starts the chain and returns; the title names the mode.
    QVERIFY(f.avviaSessione({QStringLiteral("telvara"), QStringLiteral("|ON")}));
    QCOMPARE(f.windowTitle(), QStringLiteral("Telvara - Accensione del terminale"));
    auto* log = f.findChild<QListWidget*>(QStringLiteral("listLog"));
    // Waits until the chain is some steps in before trying to close.
    QTRY_VERIFY_WITH_TIMEOUT(log->count() >= 3, 20000);
    // close() returns false: the window refuses and stays up.
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    // The window hides itself once the chain ends.
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 30000);
    QVERIFY(log->item(log->count() - 1)->text().endsWith(QStringLiteral(" - Fine.")));
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
    QVERIFY(!f.trasporto.aperto());
}

void TestTelvara::alfabeti_data()
{
    modi();
}

void TestTelvara::alfabeti()
{
    // A phone writes UCS2 as soon as one character is outside the GSM
    // alphabet: each is stored as the customer wrote it.
    QFETCH(bool, testo);
    Banco b;
    SimControl sim(conModo(testo));
    AVVIA_SIM(sim);
    const QStringList scritti{QString::fromUtf8("pren.D’Amico.4.ven.2030"),
                              QString::fromUtf8("pren.Rossi.2.sab.2000.compleanno 🎂"),
                              QString::fromUtf8("pren.Niccolò Bianchi.3.dom.1300 ó"),
                              QString::fromUtf8("pren.D'Amico.4.ven.2030 20% @ è")};
    // Senders end in 0 to 3 in list order, so ordering by sender gives the list back.
    for (int i = 0; i < scritti.size(); ++i)
        QVERIFY(sim.inject(QStringLiteral("+39333123456%1").arg(i), scritti[i]));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QStringList memorizzati;
    for (const auto& r : b.righe(QStringLiteral("select messaggio from smsin order by mitt")))
        memorizzati.append(r[0].toString());
    QCOMPARE(memorizzati, scritti);
}

void TestTelvara::smsLungo_data()
{
    modi();
}

void TestTelvara::smsLungo()
{
    // Three parts, delivered out of order and across two runs: one row when
    // the last comes, whole, each part deleted from the terminal once it is
    // kept. Text mode lists each part's user data in hexadecimal.
    QFETCH(bool, testo);
    Banco b;
    SimControl sim(conModo(testo));
    AVVIA_SIM(sim);
    // 30 + 120 + 150 + 100 = 400 gsm7 characters: three concatenated parts.
    const QString lungo = QStringLiteral("pren.Bianchi.6.ven.2030.note: ") + QString(120, QLatin1Char('a'))
        + QString(150, QLatin1Char('b')) + QString(100, QLatin1Char('c'));
    SimIncoming parti;
    parti.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    parti.ref = 42;
    // parts picks which parts of the set are injected, in that order: 3 then 1 now, 2 in the
    // second run.
    parti.parts = {3, 1};
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), lungo, parti));
    Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    // Two parts taken, no row yet: both wait in smsin_parti with stato 0, already deleted from the
    // terminal as AT+CMGD=1 and =2.
    QVERIFY(e.log.contains(QStringLiteral("Recuperati 2 SMS")));
    QCOMPARE(b.valore("select count(*) from smsin").toInt(), 0);
    QCOMPARE(b.valore("select count(*) from smsin_parti where stato = 0").toInt(), 2);
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGD=")), (QStringList{"AT+CMGD=1", "AT+CMGD=2"}));

    parti.parts = {2};
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), lungo, parti));
    // A long one in UCS2 too, whole in one run.
    const QString emoji = QString::fromUtf8("Compleanno di Nicolò 🎂, torta: ") + QString(120, QLatin1Char('t'));
    // 32 + 120 = 152 UTF-16 units of ucs2, three parts of at most 67; with the missing part and
    // the first two deletions that makes six.
    QVERIFY(sim.inject(QStringLiteral("+393331234568"), emoji, SimIncoming{}));
    e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    const auto r = b.righe(QStringLiteral("select mitt, messaggio, data_invio, stato from smsin order by mitt"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0][0].toString(), QStringLiteral("+393331234567"));
    QCOMPARE(r[0][1].toString(), lungo);
    QCOMPARE(r[0][2].toString(), QStringLiteral("2024-05-03 20:30:00"));
    QCOMPARE(r[0][3].toInt(), 0);
    QCOMPARE(r[1][1].toString(), emoji);
    QCOMPARE(b.valore("select count(*) from smsin_parti where stato = 0").toInt(), 0);
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGD=")).size(), 6);
    // A third run lists nothing.
    e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    QVERIFY(e.log.contains(QStringLiteral("Recuperati 0 SMS")));
}

void TestTelvara::smsLungoIncompleto()
{
    // A set whose middle part never comes is stored a day after its first
    // part, with what it has.
    Banco b;
    SimControl sim;
    AVVIA_SIM(sim);
    // 153 + 153 + 100 characters: three gsm7 parts, one per letter.
    const QString testo = QString(153, QLatin1Char('a')) + QString(153, QLatin1Char('b')) + QString(100, QLatin1Char('c'));
    SimIncoming parti;
    parti.ref = 7;
    // Parts 3 and 1 only; the b part never comes.
    parti.parts = {3, 1};
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), testo, parti));
    Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select count(*) from smsin").toInt(), 0);

    // Another message of the same sender is no part of the set.
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), QStringLiteral("ciao")));
    const QString ieri = QDateTime::currentDateTime().addSecs(-25 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Backdates every kept part by 25 hours, past a day, so the next run stores the set.
    QVERIFY(scriviSQL(QStringLiteral("update smsin_parti set data_ricez = ?"), {ieri}) > 0);
    e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QVERIFY2(e.log.contains(QStringLiteral("SMS in più parti memorizzati senza le parti mancanti: 1")),
             qPrintable(e.log.join('\n')));
    const auto r = b.righe(QStringLiteral("select messaggio from smsin order by id_smsin"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0][0].toString(), QStringLiteral("ciao"));
    // The set is stored with what it has, a and c joined without the missing b, after the ordinary
    // message.
    QCOMPARE(r[1][0].toString(), QString(153, QLatin1Char('a')) + QString(100, QLatin1Char('c')));
}

void TestTelvara::ordineInvio()
{
    // A long promotional queue does not hold the answers about bookings back.
    Banco b;
    SimControl sim;
    AVVIA_SIM(sim);
    // rif 0 and -1 are promos, 5 and 6 booking answers; answers go first in queue order, then
    // promos in queue order.
    b.accoda(QStringLiteral("+393330000001"), QStringLiteral("promo 1"), 0);
    b.accoda(QStringLiteral("+393330000002"), QStringLiteral("promo 2"), 0);
    b.accoda(QStringLiteral("+393330000003"), QStringLiteral("conferma 5"), 5);
    b.accoda(QStringLiteral("+393330000004"), QStringLiteral("promo 3"), -1);
    b.accoda(QStringLiteral("+393330000005"), QStringLiteral("conferma 6"), 6);
    const Esito e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);
    QStringList testi;
    for (const SimSent& s : sim.sent())
        testi.append(s.text);
    QCOMPARE(testi, (QStringList{"conferma 5", "conferma 6", "promo 1", "promo 2", "promo 3"}));
}

void TestTelvara::vociNonMemorizzabili_data()
{
    QTest::addColumn<bool>("testo");
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<QString>("guasto");     // the second entry: "report", "pdu", or a text to inject
    QTest::addColumn<bool>("memorizzato");   // the second entry becomes a row
    QTest::addColumn<bool>("cancellato");    // the second entry is deleted
    // A plain customer text, the damaged second entry in the garble rows.
    const QString sms = QStringLiteral("pren.Verdi.2.sab.2000");
    // The terminal damages every listed entry from the second on.
    QTest::newRow("stato minuscolo") << true << QStringList{"--garble-status", "lower|2-"} << sms << true << true;
    // A status with a byte lost is neither stored nor deleted.
    QTest::newRow("stato con un byte perso") << true << QStringList{"--garble-status", "drop|2-"} << sms << false
                                             << false;
    // A PDU that cannot be read stays in the terminal.
    QTest::newRow("PDU illeggibile") << false << QStringList{} << "pdu" << false << false;
    // A delivery report is deleted but never stored, in both modes.
    QTest::newRow("rapporto di consegna, PDU") << false << QStringList{} << "report" << false << true;
    QTest::newRow("rapporto di consegna, testo") << true << QStringList{} << "report" << false << true;
}

void TestTelvara::vociNonMemorizzabili()
{
    // Deleted unstored only what is surely no customer's SMS; anything else
    // that cannot be read waits in the terminal.
    QFETCH(bool, testo);
    QFETCH(QStringList, opzioni);
    QFETCH(QString, guasto);
    QFETCH(bool, memorizzato);
    QFETCH(bool, cancellato);
    Banco b;
    SimControl sim(conModo(testo, opzioni));
    AVVIA_SIM(sim);
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), QStringLiteral("pren.Rossi.4.ven.2030")));
    // The first entry is an ordinary SMS; the second is the one under test.
    if (guasto == QLatin1String("report"))
        QVERIFY(sim.injectReport(QStringLiteral("+393339998888"), 5));
    else if (guasto == QLatin1String("pdu"))
        QVERIFY(sim.injectPdu(QStringLiteral("07919333851805F3040B91"), {}, 30));
    else
        QVERIFY(sim.inject(QStringLiteral("+393339998888"), guasto));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select count(*) from smsin where mitt = '+393331234567'").toInt(), 1);
    QCOMPARE(b.valore("select count(*) from smsin").toInt(), memorizzato ? 2 : 1);
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGD=2")).isEmpty(), !cancellato);
    // The 'left in the terminal' line appears only when the second entry was neither stored nor
    // deleted.
    QCOMPARE(e.log.contains(QStringLiteral("SMS illeggibile lasciato nel terminale (n° 2)")), !memorizzato && !cancellato);
    // What stays in the terminal was not taken from it.
    QVERIFY2(e.log.contains(QStringLiteral("Recuperati %1 SMS").arg(memorizzato || cancellato ? 2 : 1)),
             qPrintable(e.log.join('\n')));
}

void TestTelvara::testiForgiati_data()
{
    modi();
}

void TestTelvara::testiForgiati()
{
    // Nothing inside a text ends it, its entry or the listing: not a forged
    // header (which would delete the real SMS at its index), not an empty
    // line and a result.
    QFETCH(bool, testo);
    Banco b;
    SimControl sim(conModo(testo));
    AVVIA_SIM(sim);
    // Texts carrying a forged listing header, empty lines followed by result words and
    // unsolicited-looking lines, and a final OK; the fifth is ordinary, so the forged header
    // naming index 5 would hit it.
    const QStringList testi{
        QStringLiteral("pren.Rossi.4.ven.2030\n+CMGL: 5,\"REC READ\",\"+393470000000\",,\"24/05/03,20:30:00+04\"\nSTOP"),
        QStringLiteral("pren.Bianchi.2.ven.2030\n\nOK\ndopo"),
        QStringLiteral("pren.Verdi.3.ven.2030\n\nERROR\ndopo"),
        QStringLiteral("pren.Neri.5.ven.2030\n\nRING\n\n+CMS ERROR: 500\n\nNO CARRIER\ndopo"),
        QStringLiteral("il vero quinto"),
        QStringLiteral("ultimo\n\nOK"),
    };
    for (int i = 0; i < testi.size(); ++i)
        QVERIFY(sim.inject(QStringLiteral("+39333000000%1").arg(i), testi[i]));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QStringList memorizzati;
    for (const auto& r : b.righe(QStringLiteral("select messaggio from smsin order by mitt")))
        memorizzati.append(r[0].toString());
    QCOMPARE(memorizzati, testi);
    // No row for the number inside the forged header.
    QCOMPARE(b.valore("select count(*) from smsin where mitt = '+393470000000'").toInt(), 0);
    QStringList cancellati = sim.commands(QStringLiteral("AT+CMGD="));
    // Sorted, since only which indexes were deleted matters: each of 1 to 6 once.
    cancellati.sort();
    QCOMPARE(cancellati, (QStringList{"AT+CMGD=1", "AT+CMGD=2", "AT+CMGD=3", "AT+CMGD=4", "AT+CMGD=5", "AT+CMGD=6"}));
    QVERIFY(e.log.contains(QStringLiteral("Recuperati %1 SMS").arg(testi.size())));
}

void TestTelvara::nonRichiesteNelListato_data()
{
    modi();
}

void TestTelvara::nonRichiesteNelListato()
{
    // Lines the terminal slips into a listing never join a stored text; an
    // SMS it delivers there is stored on its own.
    QFETCH(bool, testo);
    Banco b;
    // Unsolicited lines the simulator slips into the listing, plus one SMS delivered in the middle
    // of it.
    SimControl sim(conModo(testo, {"--listing-urc", "RING", "--listing-urc", "+CMTI: \"SM\",3", "--listing-urc",
                                   "+CREG: 1", "--listing-urc", "^RSSI: 12", "--listing-cmt",
                                   "+393339998888,pren.Gialli.2.sab.2000"}));
    AVVIA_SIM(sim);
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), QStringLiteral("pren.Rossi.4.ven.2030")));
    QVERIFY(sim.inject(QStringLiteral("+393331234568"), QStringLiteral("pren.Bianchi.2.ven.2030")));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select messaggio from smsin where mitt = '+393331234567'").toString(),
             QStringLiteral("pren.Rossi.4.ven.2030"));
    QCOMPARE(b.valore("select messaggio from smsin where mitt = '+393331234568'").toString(),
             QStringLiteral("pren.Bianchi.2.ven.2030"));
    QCOMPARE(b.valore("select count(*) from smsin where mitt = '+393339998888' and messaggio = "
                      "'pren.Gialli.2.sab.2000'")
                 .toInt(),
             1);
    // Two listed texts plus the delivered one.
    QCOMPARE(b.valore("select count(*) from smsin").toInt(), 3);
    QVERIFY(e.log.contains(QStringLiteral("SMS ricevuto durante la sessione")));
}

void TestTelvara::testiVuotiERigheIntruse_data()
{
    QTest::addColumn<QStringList>("opzioni");
    // Text mode with AT+CSDH refused.
    const QStringList senzaLunghezze{"--no-pdu", "--error", "AT+CSDH"};
    QTest::newRow("testo vuoto, senza lunghezze") << senzaLunghezze;
    QTest::newRow("testo vuoto, con lunghezze") << QStringList{"--no-pdu"};
    QTest::newRow("RING prima del testo, con lunghezze") << QStringList{"--no-pdu", "--entry-urc", "RING"};
    QTest::newRow("^RSSI prima del testo, con lunghezze") << QStringList{"--no-pdu", "--entry-urc", "^RSSI:5"};
    QTest::newRow("RING prima del testo, senza lunghezze") << senzaLunghezze + QStringList{"--entry-urc", "RING"};
    QTest::newRow("RING prima del PDU") << QStringList{"--entry-urc", "RING"};
}

void TestTelvara::testiVuotiERigheIntruse()
{
    // An empty text is stored empty and the entry after it is read in the
    // same listing; a line the terminal slips between a header and its text
    // is no part of the text.
    QFETCH(QStringList, opzioni);
    Banco b;
    SimControl sim(opzioni);
    AVVIA_SIM(sim);
    // Two empty texts, one followed by a normal entry and one ending the listing.
    QVERIFY(sim.inject(QStringLiteral("+393331234561"), QStringLiteral("pren.Rossi.4.ven.2030")));
    QVERIFY(sim.inject(QStringLiteral("+393331234562"), QString()));
    QVERIFY(sim.inject(QStringLiteral("+393331234563"), QStringLiteral("pren.Bianchi.2.sab.2000")));
    QVERIFY(sim.inject(QStringLiteral("+393331234564"), QString()));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QStringList memorizzati;
    for (const auto& r : b.righe(QStringLiteral("select mitt, messaggio from smsin order by mitt")))
        memorizzati.append(r[0].toString() + '|' + r[1].toString());
    QCOMPARE(memorizzati, (QStringList{"+393331234561|pren.Rossi.4.ven.2030", "+393331234562|",
                                       "+393331234563|pren.Bianchi.2.sab.2000", "+393331234564|"}));
    // Four deletions: every entry, empty ones too, was taken.
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGD=")).size(), 4);
    QVERIFY2(e.log.contains(QStringLiteral("Recuperati 4 SMS")), qPrintable(e.log.join('\n')));
}

void TestTelvara::cancellazioniRifiutate_data()
{
    modi();
}

void TestTelvara::cancellazioniRifiutate()
{
    // A terminal that deletes nothing lists the same SMS in every memory and
    // at every run: each is stored once.
    QFETCH(bool, testo);
    Banco b;
    // Every delete is refused, so the same entries are listed again in each run.
    SimControl sim(conModo(testo, {QStringLiteral("--error"), QStringLiteral("AT+CMGD")}));
    AVVIA_SIM(sim);
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), QStringLiteral("pren.Rossi.4.ven.2030")));
    QVERIFY(sim.inject(QStringLiteral("4916"), QStringLiteral("credito 5 euro")));
    SimIncoming lungo;
    lungo.ref = 9;
    // A 200-character text with a reference set.
    QVERIFY(sim.inject(QStringLiteral("+393331234568"), QString(200, QLatin1Char('x')), lungo));
    const int attese = 3;
    // Two runs, three rows both times: no sender and text stored twice.
    for (int run = 1; run <= 2; ++run) {
        const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
        verificaFineRegolare(b, e);
        QCOMPARE(b.valore("select count(*) from smsin").toInt(), attese);
        QCOMPARE(b.valore("select count(distinct mitt || messaggio) from smsin").toInt(), attese);
    }
    // The same text again later is a new SMS.
    SimIncoming dopo;
    // Same sender and text, sent 120 seconds later: a second row.
    dopo.time = QDateTime::currentDateTime().addSecs(120);
    QVERIFY(sim.inject(QStringLiteral("4916"), QStringLiteral("credito 5 euro"), dopo));
    const Esito e = b.esegui(QStringLiteral("|IN"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select count(*) from smsin where mitt = '4916'").toInt(), 2);
}

void TestTelvara::destinatarioNonValido_data()
{
    modi();
}

void TestTelvara::destinatarioNonValido()
{
    // A destination that would change the command is refused, not sent.
    QFETCH(bool, testo);
    Banco b;
    SimControl sim(conModo(testo));
    AVVIA_SIM(sim);
    // A destination with a quote and a comma, which inside a quoted number would end it and add an
    // argument.
    const qint64 cattivo = b.accoda(QStringLiteral("+39347000\",\"145"), QStringLiteral("Confermato"), 3);
    const qint64 buono = b.accoda(QStringLiteral("+393470000000"), QStringLiteral("Confermato"), 4);
    const Esito e = b.esegui(QStringLiteral("|OUT"), sim.portPath());
    verificaFineRegolare(b, e);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {cattivo}).toInt(), 9);
    // 19 characters, the length of yyyy-MM-dd HH:mm:ss: the refused row gets its date too.
    QVERIFY(b.valore("select data_invio from smsout where id_smsout = ?", {cattivo}).toString().size() == 19);
    QCOMPARE(b.valore("select stato from smsout where id_smsout = ?", {buono}).toInt(), 1);
    QVERIFY(e.log.contains(QStringLiteral("Numero di destinazione non valido per l'SMS n° %1").arg(cattivo)));
    // One AT+CMGS in all: the refused destination never reached the terminal.
    QCOMPARE(sim.commands(QStringLiteral("AT+CMGS")).size(), 1);
    QCOMPARE(sim.sent().size(), 1);
    QCOMPARE(sim.sent()[0].to, QStringLiteral("+393470000000"));
}

// QTEST_MAIN makes a QApplication, which the widgets of frmInviaRicevi need in segnaleFinestra and
// chiusuraUtente.
QTEST_MAIN(TestTelvara)
#include "test_telvara.moc"
