// Two booking managers on one server database: the real program with the
// GSM terminal (its listening gateway against modemsim) in a process of its
// own, and a window without the terminal in this process. Every booking that
// comes by SMS shows in the second window within moments of being stored,
// through the server's announcements alone.

#include "archivioprova.h"
#include "ascolto.h"
#include "ciclo.h"
#include "frmprenotazioni.h"
#include "opzioni.h"
#include "prompter.h"
#include "runner.h"
#include "simcontrol.h"
#include "statosms.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <memory>

namespace {
// The longest delay allowed, in milliseconds, between a booking being stored and it showing in
// this window, and between the cancellation and the row leaving the list.
constexpr int kRitardoMassimoMs = 2000;
}

class TestDuePostazioni : public QObject {
    Q_OBJECT

    QTemporaryDir radice;
    // Installed as the program's prompter in initTestCase, so any question the window asks during
    // the test gets a scripted answer.
    PrompterScriptato domande;

    // The row of `nome`'s booking read through a connection of its own, as
    // the other workstation's commit makes it visible: its id, 0 while none.
    static int prenotazioneDi(QSqlDatabase& db, const QString& nome, int* quante)
    {
        QSqlQuery q(db);
        // The name is lowered on both sides, so the match holds whatever case the program stores
        // it in. With no row, min is null and converts to 0, and the count is 0.
        q.prepare(QStringLiteral("select min(id_book), count(*) from bookings where lower(nominativo) = lower(?)"));
        q.addBindValue(nome);
        // On a failed query the count pointer is left untouched and 0 is returned, so the caller
        // keeps polling.
        if (!q.exec() || !q.next())
            return 0;
        *quante = q.value(1).toInt();
        return q.value(0).toInt();
    }

    // Looks for a top-level row whose column-0 user data is "id" plus the booking id; for example,
    // id 17 gives "id17". A null list counts as not shown.
    static bool mostrata(const QTreeWidget* lista, int idBook)
    {
        if (!lista)
            return false;
        const QString chiave = QStringLiteral("id%1").arg(idBook);
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            if (lista->topLevelItem(i)->data(0, Qt::UserRole).toString() == chiave)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        // The variable, program choice and prompter are set once, before any test opens the
        // database.
        QVERIFY(radice.isValid());
        // Only a server lets two workstations share the bookings.
        qputenv("RISTAVO_PROVE_SU_SERVER", "1");
        impostaProgramma(Programma::Ristavo);
        impostaPrompter(&domande);
    }

    void prenotazioniViste()
    {
        const QString cartellaA = radice.filePath(QStringLiteral("telefono"));
        const QString cartellaB = radice.filePath(QStringLiteral("sala"));
        // Each workstation gets its own folder and its own Ristavo.conf. B's says it has no phone,
        // and A's names the server database and says it has one.
        QVERIFY(QDir().mkpath(cartellaA) && QDir().mkpath(cartellaB));
        {
            // This workstation does not drive the terminal.
            QFile conf(QDir(cartellaB).filePath(QStringLiteral("Ristavo.conf")));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("telefono = no\n");
        }
        // The current folder decides which Ristavo.conf is read, so B's folder must be current
        // before the archive is made and opened.
        QVERIFY(QDir::setCurrent(cartellaB));
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
        QVERIFY(impostazioneAperta().suServer());
        QVERIFY(!impostazioneAperta().telefono);
        // These options are written as parameters to the server database, which A also opens, and
        // then re-read by this process.
        for (const auto& [k, v] : {std::pair{"OPZ_ASCOLTO", "1"}, {"OPZ_COPAUTO", "1"}, {"OPZ_MAXCOPF", "40"},
                                   {"OPZ_MAXCOPN", "40"}, {"OPZ_COPSMS", "1"}, {"OPZ_SMSATT", "1"},
                                   {"OPZ_DENOM", "Trattoria Prova"}})
            scriviParametro(QString::fromLatin1(k), QString::fromLatin1(v));
        leggiOpzioni();
        const QString url = qEnvironmentVariable(kVariabileDatabase);
        {
            QFile conf(QDir(cartellaA).filePath(QStringLiteral("Ristavo.conf")));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write(QStringLiteral("database = %1\ntelefono = sì\n").arg(url).toUtf8());
        }

        SimControl sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));

        // Workstation A: the real program, with the terminal.
        const QString bin = qEnvironmentVariable("RISTAVO_BIN_DIR");
        QVERIFY(!bin.isEmpty());
        QProcess postazioneA;
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The database variable is removed from A's environment, so A finds the server only
        // through the database line in its own conf.
        amb.remove(QString::fromLatin1(kVariabileDatabase));
        amb.insert(QStringLiteral("TELVARA_PORT"), sim.portPath());
        amb.insert(QStringLiteral("TELVARA_SOLO_PORTA"), QStringLiteral("1"));
        amb.insert(QStringLiteral("TELVARA_SCALA_TEMPI"), QStringLiteral("10"));
        postazioneA.setProcessEnvironment(amb);
        // A's output is forwarded so it appears alongside the test's log.
        postazioneA.setProcessChannelMode(QProcess::ForwardedChannels);
        postazioneA.start(QDir(bin).filePath(QStringLiteral("ristavo")), {QStringLiteral("--dati"), cartellaA});
        QVERIFY(postazioneA.waitForStarted(10000));
        qint64 pidGateway = 0;
        // A failed check leaves neither program running.
        auto chiudiA = qScopeGuard([&] {
            // Signal 0 only checks that the process still exists. The gateway is signalled only
            // after its pid was read and while it still runs.
            if (pidGateway > 0 && ::kill(pid_t(pidGateway), 0) == 0)
                ::kill(pid_t(pidGateway), SIGTERM);
            if (postazioneA.state() != QProcess::NotRunning) {
                postazioneA.kill();
                postazioneA.waitForFinished(5000);
            }
        });
        // The terminal reaches the listening state only after A's gateway is up. Only then does
        // the lock file below hold the gateway's pid.
        QTRY_COMPARE_WITH_TIMEOUT(int(leggiStatoTerminale().stato), int(StatoTerminale::Ascolto), 30000);
        {
            // getLockInfo reads the pid of the process holding the lock without taking the lock.
            QLockFile blocco(QDir(cartellaA).filePath(QStringLiteral("Telvara.lock")));
            QString host, app;
            QVERIFY(blocco.getLockInfo(&pidGateway, &host, &app));
            QVERIFY(pidGateway > 0);
        }

        // Workstation B: the window in this process, watching the server.
        frmPrenotazioni::impostaUscita([] {});
        auto finestra = std::make_unique<frmPrenotazioni>();
        frmPrenotazioni* w = finestra.get();
        QVERIFY(w->avviaProgramma());
        // The startup must finish before the next check. That check shows B, with telefono = no,
        // runs no listening of its own.
        QTRY_VERIFY_WITH_TIMEOUT(w->ciclo()->accensioneFatta, 10000);
        QVERIFY(!w->ciclo()->ascolto->attivo());
        const QDate giorno = QDate::currentDate().addDays(2);
        // The day chosen on the calendar, as the staff would click it.
        auto* calendario = w->findChild<QCalendarWidget*>();
        QVERIFY(calendario);
        calendario->setSelectedDate(giorno);
        QCOMPARE(w->giornoSelezionato(), giorno);
        w->scegliArea(1);

        // A separate connection sees A's commits without going through the window's own
        // connection.
        QSqlDatabase lettura = altraConnessioneProva(QStringLiteral("lettura_prova"));
        QVERIFY(lettura.isOpen());
        const QStringList nomi{QStringLiteral("Rossi"), QStringLiteral("Bianchi"), QStringLiteral("Verdi")};
        for (int i = 0; i < nomi.size(); ++i) {
            // The last digit is the loop index, e.g. +393331234562 for i = 2, so each SMS has its
            // own sender.
            const QString numero = QStringLiteral("+39333123456%1").arg(i);
            QElapsedTimer tempo;
            tempo.start();
            // For i = 0 the message is pren.Rossi.2.<day>.2030: the name, 2 + i covers, the chosen
            // day as dd-MM-yyyy, and a time.
            QVERIFY(sim.inject(numero, QStringLiteral("pren.%1.%2.%3.2030")
                                           .arg(nomi[i])
                                           .arg(2 + i)
                                           .arg(giorno.toString(QStringLiteral("dd-MM-yyyy")))));
            // riga is the time from the SMS until the row is visible on the server, and vista the
            // time until the window shows it. Once the row is found, it is not looked up again.
            // For example, stored at 900 ms and shown at 1400 ms gives a 500 ms delay, within the
            // limit.
            qint64 riga = -1, vista = -1;
            int id = 0, quante = 0;
            QDeadlineTimer limite(30000);
            while (vista < 0 && !limite.hasExpired()) {
                if (riga < 0 && (id = prenotazioneDi(lettura, nomi[i], &quante)) > 0)
                    riga = tempo.elapsed();
                if (riga >= 0 && mostrata(w->listaCorrente(), id))
                    vista = tempo.elapsed();
                else
                    QTest::qWait(20);
            }
            QVERIFY2(riga >= 0, qPrintable(nomi[i] + QStringLiteral(": booking never stored")));
            QVERIFY2(vista >= 0, qPrintable(nomi[i] + QStringLiteral(": booking never shown on the other workstation")));
            qInfo("%s: stored %lld ms after the SMS, shown %lld ms after it was stored", qPrintable(nomi[i]), riga,
                  vista - riga);
            QVERIFY2(vista - riga <= kRitardoMassimoMs, qPrintable(QString::number(vista - riga)));
            QCOMPARE(quante, 1);
            // Waits for a successful send to this sender. Only the last ten digits of the
            // recipient are compared, so any prefix on either side is ignored.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const auto& s : sim.sent())
                        if (s.ok && numero.endsWith(s.to.right(10)))
                            return true;
                    return false;
                }(),
                15000);
        }
        // One reply per SMS, all of them bookings in state A, and one received row each.
        QCOMPARE(sim.sent().size(), nomi.size());
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings where stato = 'A'")).toInt(), nomi.size());
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin")).toInt(), nomi.size());

        // An operator of another workstation cancels a booking: only the
        // server's announcement can tell this window.
        int quante = 0;
        // The booking must be on screen first; otherwise its absence below would prove nothing
        // about the announcement.
        const int annullata = prenotazioneDi(lettura, nomi[1], &quante);
        QVERIFY(mostrata(w->listaCorrente(), annullata));
        QElapsedTimer tempo;
        {
            QSqlQuery q(lettura);
            q.prepare(QStringLiteral("update bookings set stato = 'C' where id_book = ?"));
            q.addBindValue(annullata);
            QVERIFY(q.exec());
            // The timer starts once the update has run and, outside a transaction, been committed.
            tempo.start();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!mostrata(w->listaCorrente(), annullata), 10000);
        qInfo("a change of another workstation shown after %lld ms", tempo.elapsed());
        QVERIFY2(tempo.elapsed() <= kRitardoMassimoMs, qPrintable(QString::number(tempo.elapsed())));
        // The handle is dropped before removeDatabase; Qt warns when a connection is removed while
        // still in use.
        lettura = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lettura_prova"));

        // A closes: its gateway is asked to end in order first, as the
        // program does on its way out, then the program itself.
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_RICHIESTA', 'FINE')"));
        // The FINE request makes the gateway stop. STOP in WORK_SMSG and then the gateway's
        // process gone confirm it ended before A itself is terminated.
        QTRY_COMPARE_WITH_TIMEOUT(valoreSQL(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")),
                                  QStringLiteral("STOP"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pidGateway), 0) != 0, 15000);
        postazioneA.terminate();
        QVERIFY(postazioneA.waitForFinished(15000));
        // B's listener is ended and its window destroyed before the database is closed under them.
        finestra->ciclo()->ascolto->termina();
        finestra.reset();
        chiudiDatabase();
        // The current folder leaves the temporary tree, which is removed when the test object is
        // destroyed.
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_MAIN(TestDuePostazioni)
#include "test_due_postazioni_pg.moc"
