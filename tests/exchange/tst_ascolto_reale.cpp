#include "ascolto.h"
#include "ciclo.h"
#include "conversazione.h"
#include "database.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"
#include "simcontrol.h"
#include "statosms.h"
#include "telvara_simulato.h"

#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The listening with the real programs: the real telvara in mode ASC against
// modemsim, started by the booking manager's own listening, which processes
// what it stores with the real engine.
class TestAscoltoReale : public QObject {
    Q_OBJECT

    CartellaDati dati;
    PrompterScriptato& domande = dati.domande;

    static QString valore(const QString& sql, const QVariantList& v = {}) { return valoreSQL(sql, v); }
    static int numero(const QString& sql, const QVariantList& v = {}) { return valoreSQL(sql, v).toInt(); }

    static QString prenotazione(const QString& nome, int coperti)
    {
        const QDate giorno = QDate::currentDate().addDays(2);
        return QStringLiteral("pren.%1.%2.%3.2030").arg(nome).arg(coperti).arg(giorno.toString(QStringLiteral("dd-MM-yyyy")));
    }

    // A manager that listens: watch, process, start the gateway.
    static void preparaAscolto(AscoltoTerminale& a)
    {
        a.impostaIntervalli(100, 500, 300);
        a.avvia();
    }

    static bool inAscolto(int ms = 30000)
    {
        QDeadlineTimer limite(ms);
        while (!limite.hasExpired()) {
            if (leggiStatoTerminale().stato == StatoTerminale::Ascolto)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // Asks the listening gateway to end and waits for its STOP.
    static bool terminaAscolto(AscoltoTerminale& a, int ms = 30000)
    {
        a.termina();
        QDeadlineTimer limite(ms);
        while (!limite.hasExpired()) {
            if (valore(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")) == QLatin1String("STOP"))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    static qint64 pidGateway()
    {
        QLockFile blocco(QDir::current().absoluteFilePath(QStringLiteral("Telvara.lock")));
        qint64 pid = 0;
        QString host, app;
        return blocco.getLockInfo(&pid, &host, &app) ? pid : 0;
    }

private slots:
    void init()
    {
        dati.prepara();
        if (QTest::currentTestFailed())
            return;
        for (const auto& [k, v] : {std::pair{"OPZ_ASCOLTO", "1"}, {"OPZ_COPAUTO", "1"}, {"OPZ_MAXCOPF", "10"},
                                   {"OPZ_MAXCOPN", "10"}, {"OPZ_COPSMS", "1"}, {"OPZ_SMSATT", "1"},
                                   {"OPZ_DENOM", "Trattoria Prova"}})
            scriviParametro(QString::fromLatin1(k), QString::fromLatin1(v));
        leggiOpzioni();
    }
    void cleanup() { dati.chiudi(); }

    void terminaleSenzaIndicazioni_data()
    {
        QTest::addColumn<QStringList>("opzioni");
        QTest::newRow("con indicazioni") << QStringList{};
        QTest::newRow("senza indicazioni") << QStringList{QStringLiteral("--no-indications")};
    }
    // An SMS that reaches the terminal while it is listened to is stored,
    // processed and answered without anything pressed; a terminal that
    // announces nothing is listed every few seconds instead.
    void terminaleSenzaIndicazioni()
    {
        QFETCH(QStringList, opzioni);
        SimControl sim(opzioni);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        AscoltoTerminale a;
        int viste = 0;
        a.CreaVista = [&] { ++viste; };
        preparaAscolto(a);
        QVERIFY(inAscolto());
        // No single exchange starts while a gateway listens (and a second
        // gateway would end at once: the folder's lock).
        QVERIFY(!inviaRicevi(QStringLiteral("IN")));

        QVERIFY(sim.inject(QStringLiteral("+393331234567"), prenotazione(QStringLiteral("Rossi"), 4)));
        QTRY_COMPARE_WITH_TIMEOUT(sim.sent().size(), 1, 15000);
        QVERIFY(sim.sent().first().ok);
        QVERIFY(sim.sent().first().to.endsWith(QStringLiteral("3331234567")));
        QCOMPARE(numero(QStringLiteral("select count(*) from bookings where stato = 'A' and coperti = 4")), 1);
        QTRY_COMPARE(numero(QStringLiteral("select count(*) from smsout where stato = ?"), {kSmsInviato}), 1);
        QVERIFY(viste >= 1);
        const StatoTerminale s = leggiStatoTerminale();
        QCOMPARE(s.stato, StatoTerminale::Ascolto);
        QCOMPARE(s.segnale, 20);
        QVERIFY(s.ultimoRicevuto.isValid() && s.ultimoInviato.isValid());
        QCOMPARE(sim.commands(QStringLiteral("AT+CNMI=2,1")).size(), 1);
        QVERIFY(terminaAscolto(a));
        QVERIFY(domande.richieste.isEmpty());
    }

    // The line cut in the middle of a listing and in the middle of a send,
    // the terminal back under another name: every SMS stored once, every
    // answer sent once.
    void scollegatoERicollegato_data()
    {
        QTest::addColumn<QStringList>("guasto");
        // The first listing is read whole, then the line goes before a
        // single entry is deleted.
        QTest::newRow("durante l'elenco") << QStringList{QStringLiteral("--unplug-after"), QStringLiteral("AT+CMGL|1")};
        QTest::newRow("durante l'invio") << QStringList{QStringLiteral("--unplug-on-submit"), QStringLiteral("2")};
    }
    void scollegatoERicollegato()
    {
        QFETCH(QStringList, guasto);
        const QString link = dati.percorso(QStringLiteral("modem"));
        SimControl sim(guasto + QStringList{QStringLiteral("--link"), link, QStringLiteral("--replug"),
                                            QStringLiteral("500")});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        qputenv("TELVARA_PORT", (link + QStringLiteral("*")).toLocal8Bit());
        const QStringList nomi{QStringLiteral("Rossi"), QStringLiteral("Bianchi"), QStringLiteral("Verdi")};
        for (int i = 0; i < nomi.size(); ++i)
            QVERIFY(sim.inject(QStringLiteral("+39333123456%1").arg(i), prenotazione(nomi[i], 2)));
        AscoltoTerminale a;
        preparaAscolto(a);
        QTRY_VERIFY_WITH_TIMEOUT(sim.replugs() == 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(numero(QStringLiteral("select count(*) from bookings")), 3, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(numero(QStringLiteral("select count(*) from smsout where stato in (?, ?)"),
                                         {kSmsInviato, kSmsEsitoIgnoto}),
                                  3, 30000);
        QVERIFY(inAscolto());
        QCOMPARE(numero(QStringLiteral("select count(*) from smsin")), 3);
        QCOMPARE(numero(QStringLiteral("select count(distinct mitt) from smsin")), 3);
        // Each answer reached the terminal once; one whose result the cut
        // took is of unknown outcome, not sent again.
        QMap<QString, int> perDestinatario;
        for (const auto& s : sim.sent())
            ++perDestinatario[s.to];
        for (auto it = perDestinatario.cbegin(); it != perDestinatario.cend(); ++it)
            QCOMPARE(it.value(), 1);
        QCOMPARE(perDestinatario.size(), 3);
        QCOMPARE(numero(QStringLiteral("select count(*) from smsout where stato = ?"), {kSmsEsitoIgnoto}),
                 guasto.first() == QLatin1String("--unplug-on-submit") ? 1 : 0);
        QCOMPARE(valore(QStringLiteral("select valore from param where chiave = 'OPZ_COMTEL'")), link + QStringLiteral("-1"));
        QVERIFY(terminaAscolto(a));
    }

    // The booking manager down while the gateway stores: the SMS waits in
    // the database and is processed once when the manager is back.
    void gestoreRiavviato()
    {
        SimControl sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        {
            AscoltoTerminale a;
            preparaAscolto(a);
            QVERIFY(inAscolto());
            // The manager "dies": nothing watches, the gateway listens on.
        }
        QVERIFY(sim.inject(QStringLiteral("+393331234567"), prenotazione(QStringLiteral("Rossi"), 4)));
        QTRY_COMPARE_WITH_TIMEOUT(numero(QStringLiteral("select count(*) from smsin where stato = 0")), 1, 15000);
        QCOMPARE(numero(QStringLiteral("select count(*) from bookings")), 0);

        AscoltoTerminale riavviato;
        preparaAscolto(riavviato);
        QTRY_COMPARE_WITH_TIMEOUT(sim.sent().size(), 1, 15000);
        QCOMPARE(numero(QStringLiteral("select count(*) from bookings")), 1);
        QCOMPARE(numero(QStringLiteral("select count(*) from smsin where stato = 1")), 1);
        // The gateway that was listening is the one still listening.
        QCOMPARE(sim.commands(QStringLiteral("AT+CNMI=2,1")).size(), 1);
        QVERIFY(terminaAscolto(riavviato));
    }

    // The gateway killed while a text waits for its result: at the next
    // start that SMS is of unknown outcome and never sent again by itself;
    // the rest of the queue goes.
    void gatewayUccisoDopoInvio()
    {
        SimControl sim({QStringLiteral("--send-delay"), QStringLiteral("5000")});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        AscoltoTerminale a;
        a.impostaIntervalli(100, 300, 300);
        a.avvia();
        QVERIFY(inAscolto());
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif) values (?, ?, 0, 1)"),
                  {QStringLiteral("+393331111111"), QStringLiteral("primo")});
        QTRY_COMPARE_WITH_TIMEOUT(sim.sent().size(), 1, 15000);
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif) values (?, ?, 0, 2)"),
                  {QStringLiteral("+393332222222"), QStringLiteral("secondo")});
        const qint64 pid = pidGateway();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QCOMPARE(numero(QStringLiteral("select stato from smsout where dest = '+393331111111'")), kSmsInInvio);

        // The manager finds the gateway dead and starts another.
        impostaAdessoAvanti(); // the dead one's heartbeat is old by now
        QTRY_COMPARE_WITH_TIMEOUT(numero(QStringLiteral("select stato from smsout where dest = '+393332222222'")),
                                  kSmsInviato, 30000);
        QCOMPARE(numero(QStringLiteral("select stato from smsout where dest = '+393331111111'")), kSmsEsitoIgnoto);
        QCOMPARE(sim.sent().size(), 2);
        ripristinaOrologio();
        QVERIFY(terminaAscolto(a));
    }

    // A row cancelled by the staff while the gateway sends a long queue is
    // not sent: each row is claimed just before it goes.
    void annullatoDuranteInvio()
    {
        SimControl sim({QStringLiteral("--send-delay"), QStringLiteral("300")});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        AscoltoTerminale a;
        preparaAscolto(a);
        QVERIFY(inAscolto());
        {
            Transazione t;
            for (int i = 1; i <= 5; ++i)
                scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif) values (?, ?, 0, ?)"),
                          {QStringLiteral("+39333000000%1").arg(i), QStringLiteral("n %1").arg(i), i});
            t.conferma();
        }
        QTRY_VERIFY_WITH_TIMEOUT(sim.sent().size() >= 1, 15000);
        scriviSQL(QStringLiteral("update smsout set stato = ? where id_book_rif = 5 and stato in (?, ?, ?)"),
                  {kSmsAnnullato, kSmsDaInviare, kSmsEsitoIgnoto, kSmsNonInviato});
        QTRY_COMPARE_WITH_TIMEOUT(numero(QStringLiteral("select count(*) from smsout where stato = ?"), {kSmsInviato}),
                                  4, 15000);
        QTest::qWait(500);
        QCOMPARE(sim.sent().size(), 4);
        QCOMPARE(numero(QStringLiteral("select stato from smsout where id_book_rif = 5")), kSmsAnnullato);
        QVERIFY(terminaAscolto(a));
    }

    // The option switched while the program runs: off ends the listening
    // and the periodic exchange works again; on starts it again.
    void opzioneCambiata()
    {
        SimControl sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        CicloScambio ciclo;
        ciclo.impostaIntervalli(10, 60000);
        ciclo.ascolto->impostaIntervalli(100, 500, 300);
        ciclo.avvia();
        QVERIFY(inAscolto());

        scriviParametro(QStringLiteral("OPZ_ASCOLTO"), QStringLiteral("0"));
        leggiOpzioni();
        ciclo.ascolto->opzioneCambiata();
        QTRY_COMPARE_WITH_TIMEOUT(valore(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")),
                                  QStringLiteral("STOP"), 15000);
        QVERIFY(!AscoltoTerminale::gatewayInAscolto());
        QVERIFY(sim.inject(QStringLiteral("+393331234567"), prenotazione(QStringLiteral("Rossi"), 4)));
        ciclo.scambioAutomatico();
        QCOMPARE(numero(QStringLiteral("select count(*) from bookings")), 1);
        QCOMPARE(sim.sent().size(), 1);
        QVERIFY(!AscoltoTerminale::gatewayInAscolto());

        scriviParametro(QStringLiteral("OPZ_ASCOLTO"), QStringLiteral("1"));
        leggiOpzioni();
        ciclo.ascolto->opzioneCambiata();
        QVERIFY(inAscolto());
        QVERIFY(terminaAscolto(*ciclo.ascolto));
    }

    // The reminder of the day before goes out through the real gateway, the
    // customer's SI comes back through the terminal and the booking shows
    // confirmed; the thanks go out too.
    void promemoriaERispostaSI()
    {
        // The real clock on both sides: the reminder's queuing time and the
        // reply's reception are compared.
        ripristinaOrologio();
        SimControl sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        const QString telefono = QStringLiteral("+393331234567");
        scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, 'ROSSI', '')"),
                  {telefono});
        const qint64 cliente = numero(QStringLiteral("select max(id_mittente) from mittenti"));
        scriviSQL(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren, tot_coperti, tot_canc, tot_modi)"
                                 " values (?, 1, 4, 0, 0)"),
                  {cliente});
        const QDate domani = QDate::currentDate().addDays(1);
        scriviSQL(QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora,"
                                 " zona, pasto, nota, stato, id_smsin_rif, id_smsout_rif, tipo)"
                                 " values (?, ?, 'ROSSI', 4, ?, '2030', 'N', 'C', '', 'A', 0, 0, '')"),
                  {dataOraISO(QDateTime::currentDateTime().addDays(-1)), cliente, dataISO(domani)});
        const qint64 idBook = numero(QStringLiteral("select max(id_book) from bookings"));
        scriviParametro(QStringLiteral("OPZ_PROMEMORIA"), QStringLiteral("1"));
        scriviParametro(QStringLiteral("OPZ_ORAPROMEMORIA"), QStringLiteral("0:00"));
        leggiOpzioni();

        AscoltoTerminale a;
        preparaAscolto(a);
        QVERIFY(inAscolto());
        QCOMPARE(accodaPromemoria(QDateTime::currentDateTime()), 1);
        QTRY_COMPARE_WITH_TIMEOUT(sim.sent().size(), 1, 15000);
        QVERIFY(sim.sent().first().to.endsWith(QStringLiteral("3331234567")));
        QVERIFY2(sim.sent().first().text.endsWith(QStringLiteral("Rispondi SI per confermare o NO per disdire.")),
                 qPrintable(sim.sent().first().text));

        QVERIFY(sim.inject(telefono, QStringLiteral("Si.")));
        QTRY_COMPARE_WITH_TIMEOUT(numero(QStringLiteral("select promemoria from bookings where id_book = ?"), {idBook}),
                                  2, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(sim.sent().size(), 2, 15000);
        QVERIFY2(sim.sent().at(1).text.contains(QStringLiteral("confermata")), qPrintable(sim.sent().at(1).text));
        QCOMPARE(numero(QStringLiteral("select count(*) from smsin where stato = 1")), 1);
        QCOMPARE(statoPromemoria(2, domani, QStringLiteral("2030"), QDateTime::currentDateTime()),
                 StatoPromemoria::Confermata);
        QVERIFY(terminaAscolto(a));
        QVERIFY(domande.richieste.isEmpty());
    }

private:
    static void impostaAdessoAvanti() { impostaAdesso(QDateTime::currentDateTime().addSecs(600)); }
};

QTEST_MAIN(TestAscoltoReale)
#include "tst_ascolto_reale.moc"
