/*
 * Exercises the exchange launcher inviaRicevi and the CicloScambio and AscoltoTerminale timers
 * against a database created afresh for each test in a temporary folder. In place of the gateway,
 * init installs a recording launcher that notes each argument list and working folder and, unless
 * told not to, writes STOP into the WORK_SMSG param row at once. The clock, the prompter, the
 * send/receive button and the progress text are all routed to members through setter functions, so
 * every test reads back what happened instead of seeing dialogs. WORK_SMSG is the state that every
 * part shares: STOP or no row lets a new exchange start, a recent timestamp is a running gateway's
 * heartbeat, and tests steer the wait by writing it from inside the launcher or from single-shot
 * timers. cleanup clears every installed callback before it closes the database and deletes the
 * folder.
 */
#include "ascolto.h"
#include "avvisi.h"
#include "ciclo.h"
#include "database.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The launcher and the exchange cycle against a real database; the gateway
// is replaced by a recorder that plays its part of the WORK_SMSG handshake.
class TestScambio : public QObject {
    Q_OBJECT

    QTemporaryDir* cartella = nullptr;
    // Collects every question the code under test asks the operator; tests read it back through
    // richieste and testi(), and a test that must show no dialog checks that it stayed empty.
    PrompterScriptato domande;
    QStringList lanci;        // "|MODE" of every start
    // The working folder given to each start, which decisioni compares with the current directory
    // set in init.
    QStringList cartelleLancio;
    QList<bool> pulsante;     // every change of the send/receive button
    QStringList avanzamento;  // every progress text for the status bar
    bool rispondeStop = true; // the fake gateway writes STOP at once
    // What the recording launcher returns; false makes the start fail, which
    // lancioFallito_nonAspetta uses.
    bool lancioRiesce = true;

    // Delete then insert, so exactly one WORK_SMSG row exists whatever the previous state was; it
    // serves both as the gateway's final reply and as the state a test begins from.
    static void scriviWork(const QString& v)
    {
        scriviSQL(QStringLiteral("delete from param where chiave = 'WORK_SMSG'"));
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', ?)"), {v});
    }
    // Read back after an exchange, to check that the run ended with STOP in the row.
    static QString work()
    {
        return valoreSQL(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'"));
    }
    // Queues one outgoing SMS with stato 0; in decisioni an id_book_rif of 7 lets OUT start but
    // not ADM, while 0 lets ADM start.
    static void accoda(int idBookRif)
    {
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif) values ('3331234567', 'x', 0, ?)"),
                  {idBookRif});
    }

private slots:
    // The order matters: the current directory moves into the temporary folder before
    // creaDatabase, so the relative "Ristavo.db" is created there and the launch folder checked in
    // decisioni is that same folder.
    void init()
    {
        cartella = new QTemporaryDir;
        QDir::setCurrent(cartella->path());
        QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
        QVERIFY(apriDatabase());
        impostaProgramma(Programma::Ristavo);
        impostaPrompter(&domande);
        // domande is a member that outlives each test, so requests and scripted answers left by
        // the previous test are dropped here.
        domande.svuota();
        domande.risposteDomanda.clear();
        // A fixed clock at 12:00, so the heartbeats written by the tests have known ages: 11:58 is
        // two minutes old and 11:50 is ten.
        impostaAdesso(QDateTime(QDate(2026, 5, 20), QTime(12, 0)));
        // Options are read only after the database is open and the program is set, because they
        // come from the param table.
        leggiOpzioni();
        lanci.clear();
        cartelleLancio.clear();
        pulsante.clear();
        rispondeStop = true;
        lancioRiesce = true;
        // The file only has to exist at the gateway path: the launcher installed below never runs
        // it, and programmaMancante points the path elsewhere to get the error.
        QFile f(cartella->filePath(QStringLiteral("telvara")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        impostaPercorsoTelvara(f.fileName());
        // The second value is the silence limit that gatewayMuto_abbandonato lowers to 1.
        impostaAttesaScambio(10, 300);
        impostaAbilitazioneScambio([this](bool si) { pulsante << si; });
        avanzamento.clear();
        impostaAvanzamentoScambio([this](const QString& t) { avanzamento << t; });
        // Records the arguments joined by spaces, so a start in mode IN shows up as "|IN".
        impostaLanciatore([this](const QString&, const QStringList& arg, const QString& dir) {
            lanci << arg.join(QLatin1Char(' '));
            cartelleLancio << dir;
            // Writing STOP before returning means the wait already finds the gateway finished at
            // its first check.
            if (rispondeStop)
                scriviWork(QStringLiteral("STOP"));
            return lancioRiesce;
        });
    }
    // The callbacks capture this and the members, so they are reset to empty before the next test
    // builds new ones; the current directory leaves the folder before the folder is deleted.
    void cleanup()
    {
        impostaLanciatore({});
        impostaAbilitazioneScambio({});
        impostaAvanzamentoScambio({});
        impostaPercorsoTelvara({});
        impostaPrompter(nullptr);
        chiudiDatabase();
        ripristinaOrologio();
        QDir::setCurrent(QDir::tempPath());
        delete cartella;
    }

    // Fresh means strictly under five minutes, counted across midnight: 23:58 to 00:01 is three
    // minutes and fresh, 23:58 to 00:03 is five and not, and the same hour a day earlier is not
    // fresh.
    void freschezza_data()
    {
        QTest::addColumn<QDateTime>("battito");
        QTest::addColumn<QDateTime>("ora");
        QTest::addColumn<bool>("fresco");
        const QDate g(2026, 5, 20);
        QTest::newRow("due minuti fa") << QDateTime(g, QTime(11, 58)) << QDateTime(g, QTime(12, 0)) << true;
        QTest::newRow("dieci minuti fa") << QDateTime(g, QTime(11, 50)) << QDateTime(g, QTime(12, 0)) << false;
        QTest::newRow("cinque minuti esatti") << QDateTime(g, QTime(11, 55)) << QDateTime(g, QTime(12, 0)) << false;
        QTest::newRow("giorno prima, stessa ora") << QDateTime(g.addDays(-1), QTime(12, 0)) << QDateTime(g, QTime(12, 0)) << false;
        QTest::newRow("poco prima di mezzanotte") << QDateTime(g.addDays(-1), QTime(23, 58)) << QDateTime(g, QTime(10, 0)) << false;
        QTest::newRow("mezzanotte appena passata") << QDateTime(g.addDays(-1), QTime(23, 58)) << QDateTime(g, QTime(0, 1)) << true;
        QTest::newRow("mezzanotte, cinque minuti") << QDateTime(g.addDays(-1), QTime(23, 58)) << QDateTime(g, QTime(0, 3)) << false;
    }
    // battitoFresco depends only on its two arguments, so no database or clock is involved here.
    void freschezza()
    {
        QFETCH(QDateTime, battito);
        QFETCH(QDateTime, ora);
        QFETCH(bool, fresco);
        QCOMPARE(battitoFresco(battito, ora), fresco);
    }

    // A new gateway starts when the row is STOP, missing, or holds a heartbeat that is not fresh;
    // a fresh heartbeat or an unreadable value blocks the start. OUT also needs a queued SMS, ADM
    // needs a queued row with id_book_rif 0, and CRE always starts.
    void decisioni_data()
    {
        QTest::addColumn<QString>("valore"); // "" = no WORK_SMSG row
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("inCoda");     // -1 none; else id_book_rif of one queued SMS
        QTest::addColumn<bool>("avviato");
        QTest::newRow("STOP") << "STOP" << "IN" << -1 << true;
        QTest::newRow("nessuna riga") << "" << "ON" << -1 << true;
        QTest::newRow("battito fresco") << "2026-05-20 11:58:00" << "IN" << -1 << false;
        QTest::newRow("battito vecchio") << "2026-05-20 11:50:00" << "IN" << -1 << true;
        QTest::newRow("battito di ieri") << "2026-05-19 11:59:00" << "IN" << -1 << true;
        QTest::newRow("valore illeggibile") << "boh" << "IN" << -1 << false;
        QTest::newRow("OUT senza coda") << "STOP" << "OUT" << -1 << false;
        QTest::newRow("OUT con coda") << "STOP" << "OUT" << 7 << true;
        QTest::newRow("ADM con sole conferme") << "STOP" << "ADM" << 7 << false;
        QTest::newRow("ADM con un avviso") << "STOP" << "ADM" << 0 << true;
        QTest::newRow("CRE") << "STOP" << "CRE" << -1 << true;
    }
    // A started exchange must leave one launch, the progress text shown and then cleared, the
    // button turned off and back on, and STOP in the row; a refused one must touch none of these.
    void decisioni()
    {
        QFETCH(QString, valore);
        QFETCH(QString, modo);
        QFETCH(int, inCoda);
        QFETCH(bool, avviato);
        // An empty valore stands for the row being absent, so nothing is written.
        if (!valore.isEmpty())
            scriviWork(valore);
        if (inCoda >= 0)
            accoda(inCoda);
        inviaRicevi(modo);
        if (avviato) {
            QCOMPARE(lanci, QStringList{QStringLiteral("|") + modo});
            QCOMPARE(avanzamento, (QStringList{testoAvanzamento(modo), QString()}));
            QCOMPARE(cartelleLancio, QStringList{QDir::currentPath()});
            QCOMPARE(pulsante, (QList<bool>{false, true}));
            QCOMPARE(work(), QStringLiteral("STOP"));
        } else {
            QVERIFY(lanci.isEmpty());
            QVERIFY(pulsante.isEmpty()); // the button is not touched
            QVERIFY(avanzamento.isEmpty());
        }
        // No decision, whether a start or a refusal, asks the operator anything.
        QVERIFY(domande.richieste.isEmpty());
    }

    // With a transaction open, inviaRicevi starts nothing and leaves the button alone; once the
    // transaction is committed and closed, the same call starts at once.
    void dentroUnaTransazione_nonParte()
    {
        {
            Transazione t;
            inviaRicevi(QStringLiteral("IN"));
            t.conferma();
        }
        QVERIFY(lanci.isEmpty());
        QVERIFY(pulsante.isEmpty());
        inviaRicevi(QStringLiteral("IN"));
        QCOMPARE(lanci, QStringList{QStringLiteral("|IN")});
    }

    // The gateway path points into a folder that does not exist, so the launcher is never called;
    // the operator gets the error with its title and icon, and the button is still turned off and
    // on again.
    void programmaMancante()
    {
        impostaPercorsoTelvara(cartella->filePath(QStringLiteral("manca/telvara")));
        inviaRicevi(QStringLiteral("IN"));
        QVERIFY(lanci.isEmpty());
        QCOMPARE(domande.testi(), QStringList{QStringLiteral("Errore di sistema! Il programma telvara.exe non esiste!")});
        QCOMPARE(domande.richieste.first().titolo, QStringLiteral("Attenzione!"));
        QCOMPARE(domande.richieste.first().icona, Prompter::Icona::Errore);
        QCOMPARE(pulsante, (QList<bool>{false, true}));
    }

    // The launcher reports failure and writes nothing into WORK_SMSG: inviaRicevi must return at
    // once rather than wait out the 300 silence limit, and no exchange may be left marked as
    // running.
    void lancioFallito_nonAspetta()
    {
        lancioRiesce = false;
        rispondeStop = false;
        inviaRicevi(QStringLiteral("IN"));
        QCOMPARE(lanci.size(), 1);
        QCOMPARE(pulsante, (QList<bool>{false, true}));
        QVERIFY(!scambioInCorso());
    }

    void gatewayMuto_abbandonato()
    {
        // A gateway that never writes a heartbeat is given up after the
        // silence limit instead of hanging the window.
        rispondeStop = false;
        // With a limit of 1 the call has to come back well within the 10 000 ms bound checked
        // below, since the launcher never writes STOP.
        impostaAttesaScambio(10, 1);
        QElapsedTimer t;
        t.start();
        inviaRicevi(QStringLiteral("IN"));
        QVERIFY(t.elapsed() < 10000);
        QCOMPARE(pulsante, (QList<bool>{false, true}));
    }

    // The single heartbeat is an hour old against the 12:00 clock, so the wait gives the gateway
    // up; the button still comes back on.
    void battitoInvecchiato_abbandonato()
    {
        // The gateway wrote one heartbeat and then died.
        rispondeStop = false;
        impostaLanciatore([this](const QString&, const QStringList& arg, const QString&) {
            lanci << arg.join(QLatin1Char(' '));
            scriviWork(QStringLiteral("2026-05-20 11:00:00"));
            return true;
        });
        inviaRicevi(QStringLiteral("IN"));
        QCOMPARE(lanci.size(), 1);
        QCOMPARE(pulsante, (QList<bool>{false, true}));
    }

    // The first row is 11:55 against 12:00, exactly five minutes; the second is 23:59:50 against
    // 00:00:30, forty seconds across midnight.
    void battitoNonScaduto_siAspetta_data()
    {
        QTest::addColumn<QDateTime>("ora");
        QTest::addColumn<QString>("battito");
        // By the minute, a heartbeat exactly five minutes old is not yet
        // "more than five minutes".
        QTest::newRow("cinque minuti esatti") << QDateTime(QDate(2026, 5, 20), QTime(12, 0)) << "2026-05-20 11:55:00";
        // A gateway at work when midnight strikes: giving it up would let the
        // next exchange start a second one on the same port.
        QTest::newRow("a cavallo della mezzanotte")
            << QDateTime(QDate(2026, 5, 20), QTime(0, 0, 30)) << "2026-05-19 23:59:50";
    }
    // STOP arrives from a 100 ms single-shot timer, so this passes only if inviaRicevi keeps the
    // event loop running while it waits; the window-to-front callback must run exactly once during
    // that wait.
    void battitoNonScaduto_siAspetta()
    {
        // The wait goes on until STOP.
        QFETCH(QDateTime, ora);
        QFETCH(QString, battito);
        // Replaces the 12:00 clock set in init with the row's moment, so the heartbeat's age is
        // the one the row describes.
        impostaAdesso(ora);
        rispondeStop = false;
        int primoPiano = 0;
        impostaPortaInPrimoPiano([&primoPiano] { ++primoPiano; });
        impostaLanciatore([this, battito](const QString&, const QStringList& arg, const QString&) {
            lanci << arg.join(QLatin1Char(' '));
            scriviWork(battito);
            QTimer::singleShot(100, [] { scriviWork(QStringLiteral("STOP")); });
            return true;
        });
        inviaRicevi(QStringLiteral("IN"));
        impostaPortaInPrimoPiano({});
        QCOMPARE(primoPiano, 1);
        QCOMPARE(work(), QStringLiteral("STOP"));
        QCOMPARE(pulsante, (QList<bool>{false, true}));
    }

    void avvisiDelGateway_data()
    {
        QTest::addColumn<QString>("fine"); // what the gateway writes last into WORK_SMSG
        QTest::newRow("fine regolare") << "STOP";
        QTest::newRow("gateway abbandonato") << "2026-05-20 11:00:00";
    }
    // Both rows end with the warnings shown after the wait, whether the gateway wrote STOP or was
    // given up on its stale heartbeat; the timer captures domande while the wait is still going to
    // prove that nothing was shown earlier.
    void avvisiDelGateway()
    {
        // The gateway's messages are shown when the wait is over, in their
        // order, once: the row is gone afterwards.
        QFETCH(QString, fine);
        // Two warnings with their own titles and icons, the first with a line break in its text,
        // which has to survive the round trip through the database.
        const QList<Avviso> avvisi{{QStringLiteral("SIM bloccata! E' necessario...\nPer ulteriori..."),
                                    QStringLiteral("SIM bloccata!"), Prompter::Icona::Errore},
                                   {QStringLiteral("Verificare la correttezza del codice PIN nel pannello di controllo!"),
                                    QStringLiteral("Attenzione!"), Prompter::Icona::Errore}};
        QStringList durante; // messages already shown while the gateway runs
        impostaLanciatore([&](const QString&, const QStringList& arg, const QString&) {
            lanci << arg.join(QLatin1Char(' '));
            for (const Avviso& a : avvisi)
                accodaAvviso(a);
            QTimer::singleShot(50, [&] {
                durante = domande.testi();
                scriviWork(fine);
            });
            return true;
        });
        inviaRicevi(QStringLiteral("ON"));
        QVERIFY(durante.isEmpty());
        QCOMPARE(domande.richieste.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(domande.richieste[i].testo, avvisi[i].testo);
            QCOMPARE(domande.richieste[i].titolo, avvisi[i].titolo);
            QCOMPARE(domande.richieste[i].icona, avvisi[i].icona);
        }
        // The warnings are held in WORK_AVVISI param rows, and showing them deletes those rows, so
        // a later mostraAvvisiGateway has nothing left to show.
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param where chiave = 'WORK_AVVISI'")),
                 QStringLiteral("0"));
        domande.svuota();
        mostraAvvisiGateway();
        QVERIFY(domande.richieste.isEmpty());
    }

    // Both extra requests fire at 30 ms, before any heartbeat, while WORK_SMSG still reads STOP
    // from init; accoda(1) means OUT would otherwise qualify, so only the guard against a run
    // already in progress can keep the launch count at one.
    void richiestaDuranteAttesa_ignorata()
    {
        // A second exchange asked for while the first waits (even before the
        // gateway's first heartbeat) starts no second gateway.
        rispondeStop = false;
        impostaLanciatore([this](const QString&, const QStringList& arg, const QString&) {
            lanci << arg.join(QLatin1Char(' '));
            QTimer::singleShot(30, [] { inviaRicevi(QStringLiteral("OUT")); });
            QTimer::singleShot(30, [] { inviaRicevi(QStringLiteral("IN")); });
            QTimer::singleShot(120, [] { scriviWork(QStringLiteral("STOP")); });
            return true;
        });
        accoda(1);
        inviaRicevi(QStringLiteral("IN"));
        QCOMPARE(lanci, QStringList{QStringLiteral("|IN")});
    }

    // inout is the interval written to OPZ_INOUT and minuti is the counter before one tick. With
    // interval 20, a counter of 0 becomes 1 and 19 minutes remain, while 19 becomes 20, so the
    // exchange runs and the counter goes back to 0. With interval 5, a counter of 12 is brought
    // down to 4 instead of exchanging at once, and the next tick from 4 exchanges.
    void contoRovescia_data()
    {
        QTest::addColumn<QString>("inout");
        QTest::addColumn<int>("minuti");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("minutiDopo");
        QTest::addColumn<bool>("scambio");
        QTest::newRow("primo minuto") << "20" << 0 << "19 minuti" << 1 << false;
        QTest::newRow("penultimo minuto") << "20" << 18 << "1 minuto" << 19 << false;
        QTest::newRow("ultimo minuto") << "20" << 19 << "0 minuti" << 0 << true;
        QTest::newRow("intervallo ridotto") << "5" << 12 << "1 minuto" << 4 << false;
        QTest::newRow("dopo la riduzione") << "5" << 4 << "0 minuti" << 0 << true;
    }
    // The tick slot is called directly, so the timer is started by hand first, and it must still
    // be active after the tick whether or not an exchange ran.
    void contoRovescia()
    {
        QFETCH(QString, inout);
        QFETCH(int, minuti);
        QFETCH(QString, testo);
        QFETCH(int, minutiDopo);
        QFETCH(bool, scambio);
        scriviParametro(QStringLiteral("OPZ_INOUT"), inout);
        // With SEM_NOLINE set to 0 an automatic exchange is the single IN start; without the row,
        // scambioAutomatico_nonInLinea gets ON, IN and OUT.
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        leggiOpzioni();
        CicloScambio c;
        QStringList pannello;
        int viste = 0;
        c.scriviPannello1 = [&](const QString& t) { pannello << t; };
        c.CreaVista = [&] { ++viste; };
        c.minutiTrascorsi = minuti;
        c.TimerInviaRicevi->start();
        c.TimerInviaRicevi_Timer();
        QCOMPARE(pannello.first(), QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra ") + testo);
        QCOMPARE(c.minutiTrascorsi, minutiDopo);
        QCOMPARE(lanci, scambio ? QStringList{QStringLiteral("|IN")} : QStringList{});
        // The view is rebuilt twice when the exchange runs and not at all on a tick that only
        // counts down.
        QCOMPARE(viste, scambio ? 2 : 0);
        QVERIFY(c.TimerInviaRicevi->isActive());
    }

    // sospendi and riprendi keep a count: two holds need two resumes before the one deferred
    // refresh, and a resume with no hold open does nothing.
    void sospensioneTrattieneSoloLaVista()
    {
        // A dialog, a menu or a command holds the refresh of the window,
        // never the exchange: it runs at its minute, and the window is
        // refreshed once when the last hold ends.
        scriviParametro(QStringLiteral("OPZ_INOUT"), QStringLiteral("1"));
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        leggiOpzioni();
        CicloScambio c;
        int viste = 0;
        QStringList pannello;
        c.CreaVista = [&] { ++viste; };
        c.scriviPannello1 = [&](const QString& t) { pannello << t; };
        // A resume with no hold open starts the timer without refreshing the view, since viste is
        // still 0 at the check after the tick.
        c.riprendi();
        QVERIFY(c.TimerInviaRicevi->isActive());

        c.sospendi(); // "Clienti" open
        c.sospendi(); // and a question in it
        QVERIFY(c.TimerInviaRicevi->isActive());
        c.TimerInviaRicevi_Timer();
        QCOMPARE(lanci, QStringList{QStringLiteral("|IN")});
        QCOMPARE(viste, 0);
        QVERIFY(c.TimerInviaRicevi->isActive());
        c.riprendi();
        QCOMPARE(viste, 0);
        c.riprendi();
        QCOMPARE(viste, 1);
        // An unmatched resume owes nothing.
        c.riprendi();
        QCOMPARE(viste, 1);
        QVERIFY(c.TimerInviaRicevi->isActive());
        for (const QString& t : std::as_const(pannello))
            QVERIFY2(!t.contains(QStringLiteral("sospeso")), qPrintable(t));
    }

    // A missing SEM_NOLINE row makes one tick run ON, IN and OUT in that order. The unread smsin
    // row is processed in the same tick, and the second panel reports the result.
    void scambioAutomatico_nonInLinea()
    {
        // The row SEM_NOLINE is missing: the terminal counts as unreachable.
        scriviParametro(QStringLiteral("OPZ_INOUT"), QStringLiteral("1"));
        leggiOpzioni();
        accoda(3);
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                                 "values ('3331112222', 'ciao', '2026-05-20 11:00:00', '2026-05-20 11:00:00', 0)"));
        CicloScambio c;
        QString esito;
        c.scriviPannello2 = [&](const QString& t) { esito = t; };
        c.TimerInviaRicevi_Timer();
        QCOMPARE(lanci, (QStringList{QStringLiteral("|ON"), QStringLiteral("|IN"), QStringLiteral("|OUT")}));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin where stato = 0")), QStringLiteral("0"));
        QVERIFY(!esito.isEmpty());
    }

    // avvia arms the first-time timer; its ticks switch the terminal on and then ask for credit,
    // after which it stops itself, hands over to the regular timer and enables the toolbar once
    // per step. QTRY_COMPARE spins the event loop until both launches have happened.
    void primiTick_accensioneECredito()
    {
        CicloScambio c;
        int toolbar = 0;
        c.abilitaToolbar = [&] { ++toolbar; };
        c.impostaIntervalli(5, 40);
        c.avvia();
        QTRY_COMPARE(lanci.size(), 2);
        QCOMPARE(lanci, (QStringList{QStringLiteral("|ON"), QStringLiteral("|CRE")}));
        QVERIFY(c.accensioneFatta);
        QVERIFY(c.creditoChiesto);
        QVERIFY(!c.TimerFirstTime->isActive());
        QVERIFY(c.TimerInviaRicevi->isActive());
        QCOMPARE(toolbar, 2);
    }

    void creditoRinviatoAlProssimoTick()
    {
        // The start-up credit request meets statements grouped (the first
        // exchange could not start): it is made at the next tick.
        CicloScambio c;
        c.impostaIntervalli(5, 40);
        // The first tick only switches on; the timer is stopped by hand so that the tick inside
        // the transaction is seen to re-arm it.
        c.TimerFirstTime_Timer();
        c.TimerFirstTime->stop();
        lanci.clear();
        {
            Transazione t;
            c.TimerFirstTime_Timer();
            QVERIFY(lanci.isEmpty());
            QVERIFY(!c.creditoChiesto);
            QVERIFY(c.TimerFirstTime->isActive());
            t.conferma();
        }
        QTRY_COMPARE(lanci, QStringList{QStringLiteral("|CRE")});
        QVERIFY(c.creditoChiesto);
        QVERIFY(!c.TimerFirstTime->isActive());
    }

    // With momentoMs 0 the batch of three SMS outlasts the moment, so the busy pointer goes on and
    // then off; with 60000 it never appears.
    void clessidraSoloPerUnLotto_data()
    {
        QTest::addColumn<int>("momentoMs");
        QTest::addColumn<QList<bool>>("attesi");
        QTest::newRow("il lotto dura più di un momento") << 0 << QList<bool>{true, false};
        QTest::newRow("un SMS alla volta") << 60000 << QList<bool>{};
    }
    // The busy pointer comes only once a batch takes longer than a moment,
    // so that one SMS at a time never makes it flicker; it always goes.
    void clessidraSoloPerUnLotto()
    {
        QFETCH(int, momentoMs);
        QFETCH(QList<bool>, attesi);
        // Three unread SMS from three distinct senders, none of them a booking, so the result text
        // says there is no new booking.
        for (int i = 0; i < 3; ++i)
            scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                                     "values (?, 'ciao', '2026-05-20 11:00:00', '2026-05-20 11:00:00', 0)"),
                      {QStringLiteral("+3933311100%1").arg(i)});
        AscoltoTerminale a;
        a.impostaIntervalli(100, 60000, momentoMs);
        QList<bool> clessidra;
        int viste = 0;
        QString esito;
        a.clessidra = [&](bool si) { clessidra << si; };
        a.CreaVista = [&] { ++viste; };
        a.scriviRicevuti = [&](const QString& t) { esito = t; };
        QVERIFY(a.elabora());
        QCOMPARE(clessidra, attesi);
        QCOMPARE(viste, 1);
        QCOMPARE(esito, QStringLiteral("Nessuna nuova prenotazione"));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin where stato = 0")), QStringLiteral("0"));
        // Nothing waiting: nothing done, nothing refreshed.
        QVERIFY(!a.elabora());
        QCOMPARE(viste, 1);
    }
};

QTEST_MAIN(TestScambio)
#include "tst_scambio.moc"
