// The gateway's run without any window: driven in this process (a
// QCoreApplication, no widgets linked) with the real transport against the
// simulator, on a real database in a temporary folder; and the real telvara
// started without a window.
#include "banco_gateway.h"
#include "opzioni.h"
#include "runner.h"
#include "sessione.h"
#include "simcontrol.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Kept as text because it goes into the child's environment as TELVARA_SCALA_TEMPI and into this
// process's; catena also turns it into a number to scale its own quiet wait, so changing it here
// changes both together.
const char* kScala = "10"; // step intervals / 10

using Banco = BancoDatabase;

// QVERIFY2 returns from the function it is expanded in, so the macro works only inside a void test
// function; on failure the message is the simulator's own errorString, which says why it did not
// start.
#define AVVIA_SIM(sim) QVERIFY2((sim).start(), qPrintable((sim).errorString()))

// The steps a run went through, by name.
QStringList passi(const QSignalSpy& spy)
{
    QStringList r;
    // fromType works only for an enum registered with Q_ENUM; valueToKey turns each emitted Passo
    // into its enumerator name, so the result compares directly with the names listed in
    // catena_data.
    const QMetaEnum e = QMetaEnum::fromType<Sessione::Passo>();
    // Each spy entry holds the arguments of one emission, in emission order; the step is the first
    // argument.
    for (const auto& argomenti : spy)
        r.append(QString::fromLatin1(e.valueToKey(argomenti.at(0).value<Sessione::Passo>())));
    return r;
}

// Drops the eleven characters of the 'HH:mm:ss - ' prefix from each rigaLog line, e.g. '20:30:00 -
// Fine.' becomes 'Fine.', so tests compare texts without the time.
QStringList testi(const QSignalSpy& righe)
{
    QStringList r;
    for (const auto& argomenti : righe)
        r.append(argomenti.at(0).toString().mid(11));
    return r;
}

// A run of the terminal's set-up up to the message mode, in this process.
void preparaTerminale(Sessione& s)
{
    // Only the set-up runs here, without prepara or avvia, so leggiMemoria and lineaPersa can call
    // single operations on a terminal left after modoPDU; a failed call stops the helper before
    // the next one is made.
    QVERIFY(s.terminale().apriLinea());
    QVERIFY(s.terminale().impostaModo());
    QVERIFY(s.terminale().modoPDU());
}

// The real telvara in the data folder, against the simulator, with its log
// and message boxes where a user without a window would find them.
void avviaTelvara(QProcess& p, const Banco& b, const SimControl& sim, const QStringList& argomenti,
                  bool schermo = true)
{
    // Starts from this process's environment and drops both display variables so telvara cannot
    // open a window, and the two file redirections so its log reaches stdout and its message boxes
    // stderr, where senzaFinestra reads them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "TELVARA_MESSAGGI", "TELVARA_LOG"})
        env.remove(QString::fromLatin1(v));
    // With schermo false QT_QPA_PLATFORM goes too, so nothing forces a platform plugin: telvara
    // then finds no screen at all, which is how the row without --senza-finestra is run.
    if (!schermo)
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The port and the two settings after it match what initTestCase puts in this process, so the
    // child runs at the same time scale as the in-process runs.
    env.insert(QStringLiteral("TELVARA_PORT"), sim.portPath());
    env.insert(QStringLiteral("TELVARA_SOLO_PORTA"), QStringLiteral("1"));
    env.insert(QStringLiteral("TELVARA_SCALA_TEMPI"), QString::fromLatin1(kScala));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(b.dir.path());
    // An unset RISTAVO_BIN_DIR leaves the bare path '/telvara'. start does not wait: callers
    // follow it with waitForFinished or by polling the output.
    p.start(qEnvironmentVariable("RISTAVO_BIN_DIR") + QStringLiteral("/telvara"), argomenti);
}

} // namespace

class TestSessione : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void catena_data();
    void catena();
    void risposta_data();
    void risposta();
    void leggiMemoria();
    void chiusuraRichiesta();
    void lineaPersa();
    void senzaFinestra_data();
    void senzaFinestra();
    void senzaFinestraTerminato();
};

void TestSessione::initTestCase()
{
    // Set in this process before any Sessione is made, so the in-process runs see the same time
    // scale and port setting as the child started by avviaTelvara.
    qputenv("TELVARA_SCALA_TEMPI", kScala);
    qputenv("TELVARA_SOLO_PORTA", "1");
    impostaProgramma(Programma::Telvara);
    // Nothing of the window is in this process.
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

void TestSessione::init()
{
    // catena, leggiMemoria, chiusuraRichiesta and lineaPersa set TELVARA_PORT with qputenv;
    // clearing it before each test keeps the port of a finished simulator from reaching the next
    // one.
    qunsetenv("TELVARA_PORT");
}

void TestSessione::catena_data()
{
    // modo is passed as the second argument to prepara; attesi is the exact step sequence,
    // senzaLinea the text expected in SEM_NOLINE at the end, and pin goes to OPZ_PIN before the
    // options are read.
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QStringList>("simulatore"); // empty: no terminal at all
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QStringList>("attesi");
    QTest::addColumn<QString>("senzaLinea");
    // The nine steps of a reachable terminal without a PIN; the ON row adds Invio before closing,
    // the IN row closes right after Ricezione.
    const QStringList impostazione{"Collegamento", "ProvaAT", "Riconoscimento", "VerificaPIN",
                                   "ImpostazioneRicezione", "ModoMessaggi", "Segnale", "Indicazioni", "Ricezione"};
    QTest::newRow("ON") << "|ON" << QStringList{"--rssi", "20"} << ""
                        << impostazione + QStringList{"Invio", "Chiusura", "Fine"} << "False";
    QTest::newRow("IN") << "|IN" << QStringList{"--rssi", "20"} << ""
                        << impostazione + QStringList{"Chiusura", "Fine"} << "False";
    // The simulator wants PIN 4821 and the option holds it: after InserimentoPIN the run goes
    // straight to Chiusura, so none of the mode's own steps run in the same run.
    QTest::newRow("PIN da inserire") << "|OUT" << QStringList{"--pin", "4821"} << "4821"
                                     << QStringList{"Collegamento", "ProvaAT", "Riconoscimento", "VerificaPIN",
                                                    "InserimentoPIN", "Chiusura", "Fine"}
                                     << "False";
    // No simulator: only Collegamento comes before the close, and SEM_NOLINE becomes True.
    QTest::newRow("nessun terminale") << "|IN" << QStringList{} << ""
                                      << QStringList{"Collegamento", "Chiusura", "Fine"} << "True";
}

void TestSessione::catena()
{
    QFETCH(QString, modo);
    QFETCH(QStringList, simulatore);
    QFETCH(QString, pin);
    QFETCH(QStringList, attesi);
    Banco b;
    SimControl sim(simulatore);
    // Without simulator options no simulator starts and the port points at a file in the fresh
    // temporary folder that nothing creates, so the connection step finds no terminal.
    if (!simulatore.isEmpty()) {
        AVVIA_SIM(sim);
        qputenv("TELVARA_PORT", sim.portPath().toLocal8Bit());
    } else {
        qputenv("TELVARA_PORT", b.dir.filePath(QStringLiteral("nessuna")).toLocal8Bit());
    }
    // Written before leggiOpzioniGateway so the options read for this run include the PIN; rows
    // without one write an empty value.
    scriviParametro(QStringLiteral("OPZ_PIN"), pin);
    leggiOpzioniGateway();

    Sessione s;
    // The spies are connected before prepara and avvia so no step emitted early is missed.
    QSignalSpy passo(&s, &Sessione::passoEseguito);
    QSignalSpy fine(&s, &Sessione::fine);
    QSignalSpy log(&s, &Sessione::rigaLog);
    QVERIFY(s.prepara({QStringLiteral("telvara"), modo}));
    s.avvia();
    // avvia returns before the run ends, since wait only counts an emission made while it waits;
    // the event loop it spins is what drives the steps. Sixty seconds is a bound, not the expected
    // time.
    QVERIFY(fine.wait(60000));
    QCOMPARE(passi(passo), attesi);
    QVERIFY(s.conclusa());
    QVERIFY(!s.trasporto().aperto());
    QCOMPARE(testi(log).last(), QStringLiteral("Fine."));
    // Exactly one 'Fine.', and it is the last line: the end is reported once.
    QCOMPARE(testi(log).count(QStringLiteral("Fine.")), 1);
    // STOP replaces the heartbeat in WORK_SMSG whether or not a terminal was found.
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
    QTEST(b.param(QStringLiteral("SEM_NOLINE")), "senzaLinea");
    // Nothing fires once the run is over.
    QTest::qWait(3 * 1500 / QByteArray(kScala).toInt());
    // The wait before this is 3 * 1500 / 10 = 450 with the scale of ten; any timer left behind
    // would by then have added a second fine or another step, which this check and the next would
    // catch.
    QCOMPARE(fine.size(), 1);
    QCOMPARE(passi(passo), attesi);
}

void TestSessione::risposta_data()
{
    QTest::addColumn<QStringList>("simulatore");
    QTest::addColumn<QString>("comando");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("errore");
    QTest::addColumn<bool>("scaduto");
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<QString>("testo");
    // testo is every line, the echo included, each followed by '||'; righe holds the same lines
    // one by one.
    QTest::newRow("OK") << QStringList{"--rssi", "17"} << "AT+CSQ" << true << false << false
                        << QStringList{"AT+CSQ", "+CSQ: 17,99", "OK"} << "AT+CSQ||+CSQ: 17,99||OK||";
    QTest::newRow("errore") << QStringList{"--error", "AT+CMGF"} << "AT+CMGF=1" << false << true << false
                            << QStringList{"AT+CMGF=1", "ERROR"} << "AT+CMGF=1||ERROR||";
    // --silent makes the simulator echo the command and send nothing else, so only the echo is in
    // righe and the reply wait runs out.
    QTest::newRow("muto") << QStringList{"--silent", "AT+CSQ"} << "AT+CSQ" << false << false << true
                          << QStringList{"AT+CSQ"} << "AT+CSQ||";
}

void TestSessione::risposta()
{
    // The reply comes back as a value; nothing of it stays in the run.
    QFETCH(QStringList, simulatore);
    QFETCH(QString, comando);
    Banco b;
    SimControl sim(simulatore);
    AVVIA_SIM(sim);
    Sessione s;
    // Lowered to 500 so the silent row gives up quickly.
    s.trasporto().tempi.risposta = 500;
    // The transport is opened directly on the simulator's port, with none of the set-up steps, so
    // each row sees only its own command.
    QVERIFY(s.trasporto().apri(sim.portPath()));
    const RispostaComando r = s.contesto().eseguiComando(comando);
    QTEST(r.ok, "ok");
    QTEST(r.errore, "errore");
    QTEST(r.scaduto, "scaduto");
    QTEST(r.righe, "righe");
    QTEST(r.testo, "testo");
    QVERIFY(!r.prompt);
    // Every command writes the heartbeat.
    QVERIFY(QDateTime::fromString(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
}

void TestSessione::leggiMemoria()
{
    Banco b;
    // The simulator refuses the memory ME, used near the end to check that a refusal comes back as
    // no result.
    SimControl sim({QStringLiteral("--unknown-memory"), QStringLiteral("ME")});
    AVVIA_SIM(sim);
    SimIncoming quando;
    // A fixed send time, so dataInvio can be compared: it comes back as dd/MM/yyyy HH:mm:ss.
    quando.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    SimIncoming bozza;
    // A stored unsent draft, listed by the terminal and read back as NonRicevuto.
    bozza.status = QStringLiteral("STO UNSENT");
    // The ten-digit number is read back with the +39 prefix, as the check on mittente shows.
    QVERIFY(sim.inject(QStringLiteral("3331234567"), QStringLiteral("pren.Rossi.4.ven.2030"), quando));
    QVERIFY(sim.inject(QStringLiteral("+393339999999"), QStringLiteral("bozza"), bozza));
    qputenv("TELVARA_PORT", sim.portPath().toLocal8Bit());
    leggiOpzioniGateway();
    Sessione s;
    preparaTerminale(s);

    // leggiMemoria returns a value that tests false when the terminal refuses the memory,
    // otherwise the entries in listing order.
    const auto voci = s.scarico().leggiMemoria(QStringLiteral("SM"));
    QVERIFY(voci);
    QCOMPARE(voci->size(), 2);
    QCOMPARE(voci->at(0).tipo, VoceSMS::Ricevuto);
    QCOMPARE(voci->at(0).mittente, QStringLiteral("+393331234567"));
    QCOMPARE(voci->at(0).testo, QStringLiteral("pren.Rossi.4.ven.2030"));
    QCOMPARE(voci->at(0).dataInvio, QStringLiteral("03/05/2024 20:30:00"));
    QCOMPARE(voci->at(1).tipo, VoceSMS::NonRicevuto);
    // Each entry carries a non-empty index of its own.
    QVERIFY(!voci->at(0).indice.isEmpty() && voci->at(0).indice != voci->at(1).indice);
    // Reading alone neither stores nor deletes.
    QCOMPARE(b.valore(QStringLiteral("select count(*) from smsin")).toInt(), 0);
    QVERIFY(sim.commands(QStringLiteral("AT+CMGD")).isEmpty());

    // A memory the terminal refuses is no empty memory.
    QVERIFY(!s.scarico().leggiMemoria(QStringLiteral("ME")));
    // MT is accepted and lists both injected entries.
    const auto vuota = s.scarico().leggiMemoria(QStringLiteral("MT"));
    QVERIFY(vuota && vuota->size() == 2);
}

void TestSessione::chiusuraRichiesta()
{
    // Asked to close while a step waits for a slow terminal: the line stays
    // open until the step's command is over, no later step does any work,
    // and the run ends with the line closed.
    Banco b;
    // Every answer is slowed by the simulator so the close request lands while Riconoscimento
    // still waits for its reply.
    SimControl sim({QStringLiteral("--delay"), QStringLiteral("300")});
    AVVIA_SIM(sim);
    qputenv("TELVARA_PORT", sim.portPath().toLocal8Bit());
    leggiOpzioniGateway();
    Sessione s;
    QSignalSpy passo(&s, &Sessione::passoEseguito);
    QSignalSpy fine(&s, &Sessione::fine);
    QSignalSpy log(&s, &Sessione::rigaLog);
    // The request is made from the log line that opens Riconoscimento, so it arrives while that
    // step's command is still out.
    connect(&s, &Sessione::rigaLog, this, [&s](const QString& riga) {
        if (riga.endsWith(QLatin1String("Riconoscimento del terminale...")))
            s.richiediChiusura();
    });
    QVERIFY(s.prepara({QStringLiteral("telvara"), QStringLiteral("|IN")}));
    s.avvia();
    QVERIFY(fine.wait(30000));

    const QStringList visti = passi(passo);
    // Names of the steps emitted after Riconoscimento.
    const QStringList dopo = visti.mid(visti.indexOf(QStringLiteral("Riconoscimento")) + 1);
    // The first close comes while Riconoscimento still waits: refused, tried
    // again.
    QCOMPARE(dopo.count(QStringLiteral("Chiusura")) + 1, dopo.size());
    QVERIFY(dopo.size() >= 3);
    QCOMPARE(dopo.last(), QStringLiteral("Fine"));
    const QStringList righe = testi(log);
    const QStringList righeDopo = righe.mid(righe.indexOf(QStringLiteral("Riconoscimento del terminale...")) + 1);
    // Compared as a set: the close line may appear once per try, but no other step wrote anything
    // after the Riconoscimento line.
    QCOMPARE(QSet<QString>(righeDopo.begin(), righeDopo.end()),
             (QSet<QString>{"Chiusura 'invia / ricevi' ...", "Fine."}));
    QCOMPARE(righe.last(), QStringLiteral("Fine."));
    // No AT+CPIN went out, so the PIN check after Riconoscimento did no work.
    QVERIFY(sim.commands(QStringLiteral("AT+CPIN")).isEmpty());
    QVERIFY(!s.trasporto().aperto());
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
    // The terminal was reached before the close, so no missing line is reported.
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
}

void TestSessione::lineaPersa()
{
    // What the loops over entries and queued SMS rely on: once the terminal
    // is gone the run is closing, every command comes back at once marked
    // lineaPersa without being sent, and the run ends reporting no line.
    Banco b;
    // The simulator answers AT+CSQ and then goes away.
    SimControl sim({QStringLiteral("--unplug-after"), QStringLiteral("AT+CSQ")});
    AVVIA_SIM(sim);
    qputenv("TELVARA_PORT", sim.portPath().toLocal8Bit());
    leggiOpzioniGateway();
    Sessione s;
    QSignalSpy fine(&s, &Sessione::fine);
    QSignalSpy log(&s, &Sessione::rigaLog);
    preparaTerminale(s);
    QVERIFY(!s.lineaPersa() && !s.inChiusura());
    // The command that triggers the unplug still gets its answer; the loss is noticed afterwards,
    // hence the polling check.
    QVERIFY(s.contesto().eseguiComando(QStringLiteral("AT+CSQ")).ok);
    QTRY_VERIFY(s.lineaPersa());
    QVERIFY(s.inChiusura());
    // Commands the simulator has seen so far; the count must not grow during the loop, so nothing
    // was written to the gone line.
    const int inviati = sim.commands().size();
    // Both command kinds, since the texts of queued SMS go through their own type.
    for (const auto tipo : {TipoComando::Normale, TipoComando::TestoSMS}) {
        const RispostaComando r = s.contesto().eseguiComando(QStringLiteral("AT+CMGD=1"), tipo);
        QVERIFY(r.lineaPersa && !r.ok);
        // A text that never got its result must never count as sent (nor
        // as refused: it may have left).
        QVERIFY(!r.errore);
        QVERIFY(InvioCoda::esitoTesto(r) != EsitoInvio::Inviato);
    }
    QCOMPARE(sim.commands().size(), inviati);
    // The run was never started with prepara or avvia, yet it still ends by itself and emits fine
    // once after losing the line.
    QTRY_COMPARE_WITH_TIMEOUT(fine.count(), 1, 30000);
    QCOMPARE(testi(log).count(QStringLiteral("Il terminale non risponde più: collegamento interrotto.")), 1);
    QCOMPARE(testi(log).last(), QStringLiteral("Fine."));
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("True"));
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
}

void TestSessione::senzaFinestra_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<bool>("schermo"); // QT_QPA_PLATFORM left set
    QTest::addColumn<QStringList>("simulatore");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QStringList>("fineLog");
    QTest::addColumn<QString>("errori"); // a box that nobody can click
    const QStringList accensione{"Verifica della potenza del segnale...", "Chiusura 'invia / ricevi' ...", "Fine."};
    // Both rows without a PIN run |ON; the first asks for no window, the second has no display and
    // no platform plugin, and both end the same way.
    QTest::newRow("a richiesta") << QStringList{"--senza-finestra", "|ON"} << true << QStringList{} << ""
                                 << accensione << "";
    QTest::newRow("nessuno schermo") << QStringList{"|ON"} << false << QStringList{} << "" << accensione << "";
    // The simulator wants 4821, the option gives 1111; the flag comes after the mode here and
    // before it in the first row, so both orders are accepted.
    QTest::newRow("PIN sbagliato") << QStringList{"|IN", "--senza-finestra"} << true
                                   << QStringList{"--pin", "4821"} << "1111"
                                   << QStringList{"Inserimento codice PIN", "Chiusura 'invia / ricevi' ...", "Fine."}
                                   << "Attenzione!: Verificare la correttezza del codice PIN nel pannello di "
                                      "controllo!";
}

void TestSessione::senzaFinestra()
{
    QFETCH(QStringList, argomenti);
    QFETCH(bool, schermo);
    QFETCH(QStringList, simulatore);
    QFETCH(QString, pin);
    QFETCH(QStringList, fineLog);
    QFETCH(QString, errori);
    Banco b;
    // Written to the temporary database before the child starts, so the run sees it.
    scriviParametro(QStringLiteral("OPZ_PIN"), pin);
    SimControl sim(simulatore);
    AVVIA_SIM(sim);

    QProcess p;
    avviaTelvara(p, b, sim, argomenti, schermo);
    QVERIFY(p.waitForFinished(120000));
    // Read once and kept: the message boxes of a windowless run land on stderr, and it is also the
    // failure message if the exit code is wrong.
    const QString errore = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(errore));

    // The log goes to stdout, one "hh:nn:ss - text" line per event.
    QStringList log;
    // Each non-empty stdout line must be 'HH:mm:ss - text'; e.g. '20:30:00 - Fine.' passes the
    // time check on its first eight characters and the separator check on the next three, and
    // 'Fine.' is kept.
    for (const QString& r : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QVERIFY2(QTime::fromString(r.left(8), QStringLiteral("HH:mm:ss")).isValid() && r.mid(8, 3) == " - ",
                 qPrintable(r));
        log.append(r.mid(11));
    }
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.first(), QStringLiteral("Collegamento al terminale..."));
    // Compares only the last fineLog.size() lines, the last three in every row.
    QCOMPARE(log.mid(log.size() - fineLog.size()), fineLog);
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
    QCOMPARE(b.param(QStringLiteral("SEM_NOLINE")), QStringLiteral("False"));
    // The port used is stored in OPZ_COMTEL.
    QCOMPARE(b.param(QStringLiteral("OPZ_COMTEL")), sim.portPath());
    if (errori.isEmpty())
        QVERIFY2(!errore.contains(QStringLiteral("Attenzione!")), qPrintable(errore));
    else
        QVERIFY2(errore.contains(errori), qPrintable(errore));
    // A PIN is configured only in the PIN row; it must appear neither in the box text nor in the
    // log.
    if (!pin.isEmpty())
        QVERIFY(!errore.contains(pin) && !log.join(QLatin1Char('\n')).contains(pin));
}

void TestSessione::senzaFinestraTerminato()
{
    // SIGTERM is the close of a run without a window: the line is closed and
    // STOP written, the steps still to come do no work.
    Banco b;
    // Slow answers keep the run inside Riconoscimento long enough for the signal to arrive there.
    SimControl sim({QStringLiteral("--delay"), QStringLiteral("600")});
    AVVIA_SIM(sim);
    QProcess p;
    avviaTelvara(p, b, sim, {QStringLiteral("|IN"), QStringLiteral("--senza-finestra")});
    QString uscita;
    // readAllStandardOutput consumes what it returns, so each poll appends to uscita and the check
    // looks at everything read so far.
    QTRY_VERIFY_WITH_TIMEOUT((uscita += QString::fromUtf8(p.readAllStandardOutput()))
                                 .contains(QStringLiteral("Riconoscimento del terminale...")),
                             30000);
    // On Unix terminate sends SIGTERM; a normal exit with code 0 afterwards shows telvara handled
    // it instead of being killed by it.
    p.terminate();
    QVERIFY(p.waitForFinished(30000));
    uscita += QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(uscita.trimmed().endsWith(QStringLiteral(" - Fine.")), qPrintable(uscita));
    // The PIN check's line never appears: the steps after the signal did no work.
    QVERIFY(!uscita.contains(QStringLiteral("Verifica richiesta codice PIN..")));
    QCOMPARE(b.param(QStringLiteral("WORK_SMSG")), QStringLiteral("STOP"));
    // The simulator saw the port closed at least once.
    QVERIFY(sim.closures() >= 1);
}

// The guiless main creates only a QCoreApplication, which initTestCase checks.
QTEST_GUILESS_MAIN(TestSessione)
#include "test_sessione.moc"
