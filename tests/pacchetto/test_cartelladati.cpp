// The choice of the booking manager's data folder, and the menu entry's
// command on the real program.

#include "cartelladati.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kAvvio = QStringLiteral("/casa/mario/lavoro");
const QString kUtente = QStringLiteral("/casa/mario/.local/share/Ristavo");

// A value of the data folder's database, read by a connection of its own.
QString leggi(const QString& db, const QString& sql)
{
    // Returns an empty string when the file cannot be opened, the query fails or it yields no row,
    // so the QTRY loops below simply keep polling until the program has written the value.
    QString valore;
    {
        // The named connection "lettura" leaves the default one alone; it is read-only and waits
        // up to 3000 ms on a busy database, since the running program may be writing. The inner
        // scope destroys the connection and query before removeDatabase, which Qt requires for a
        // clean removal.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lettura"));
        c.setDatabaseName(db);
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000"));
        if (c.open()) {
            QSqlQuery q(c);
            if (q.exec(sql) && q.next())
                valore = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lettura"));
    return valore;
}

// Asks the listening gateway of a data folder to end, as the booking
// manager does when it closes.
void fineAscolto(const QString& db)
{
    {
        // A separate writable connection, "scrittura", adds WORK_RICHIESTA = FINE to param; a
        // failed open or insert is ignored, and the caller then notices only when its wait for
        // WORK_SMSG times out.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scrittura"));
        c.setDatabaseName(db);
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        if (c.open())
            QSqlQuery(c).exec(QStringLiteral("insert into param (chiave, valore) values ('WORK_RICHIESTA', 'FINE')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scrittura"));
}
} // namespace

// Checks the choice of the data folder from arguments and environment, the help request, the
// per-user folder, entering the folder, and a real start of the program through its menu entry.
class TestCartellaDati : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the arguments, the variable's value, the expected folder and the expected
    // error, with an empty string meaning none. The rows show the order: the last --dati wins over
    // a non-blank variable, which wins over --cartella-utente, which wins over the starting
    // folder.
    void scelta_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("variabile");
        QTest::addColumn<QString>("attesa");
        QTest::addColumn<QString>("errore");

        // One null string serves as "no variable", "no folder" and "no error" alike.
        const QString nessuno;
        QTest::newRow("niente: la cartella di avvio") << QStringList{} << nessuno << kAvvio << nessuno;
        QTest::newRow("--dati") << QStringList{"--dati", "/srv/trattoria"} << nessuno << "/srv/trattoria" << nessuno;
        // The trailing slash is dropped: "/srv/trattoria/" gives "/srv/trattoria".
        QTest::newRow("--dati=") << QStringList{"--dati=/srv/trattoria/"} << nessuno << "/srv/trattoria" << nessuno;
        // Relative paths resolve against kAvvio and are cleaned: "/casa/mario/lavoro" +
        // "../archivio/./dati" gives "/casa/mario/archivio/dati".
        QTest::newRow("--dati relativa alla cartella di avvio")
            << QStringList{"--dati", "../archivio/./dati"} << nessuno << "/casa/mario/archivio/dati" << nessuno;
        QTest::newRow("--dati con spazi") << QStringList{"--dati", "/srv/da Gino"} << nessuno << "/srv/da Gino"
                                          << nessuno;
        QTest::newRow("la variabile") << QStringList{} << "/srv/condivisa" << "/srv/condivisa" << nessuno;
        QTest::newRow("la variabile relativa") << QStringList{} << "dati" << kAvvio + "/dati" << nessuno;
        // A value of only blanks counts as no variable at all.
        QTest::newRow("la variabile vuota non conta") << QStringList{} << "  " << kAvvio << nessuno;
        QTest::newRow("entrambe: vince la riga di comando")
            << QStringList{"--dati", "/srv/comando"} << "/srv/condivisa" << "/srv/comando" << nessuno;
        QTest::newRow("--dati due volte: l'ultima")
            << QStringList{"--dati", "/srv/prima", "--dati=/srv/seconda"} << nessuno << "/srv/seconda" << nessuno;
        QTest::newRow("--cartella-utente") << QStringList{"--cartella-utente"} << nessuno << kUtente << nessuno;
        QTest::newRow("--cartella-utente con la variabile: la variabile")
            << QStringList{"--cartella-utente"} << "/srv/condivisa" << "/srv/condivisa" << nessuno;
        QTest::newRow("--cartella-utente con --dati: --dati")
            << QStringList{"--cartella-utente", "--dati", "/srv/comando"} << nessuno << "/srv/comando" << nessuno;
        // A bare --dati is an error even with the variable set: no fallback, and the folder stays
        // empty.
        QTest::newRow("--dati senza cartella")
            << QStringList{"--dati"} << "/srv/condivisa" << nessuno << "Manca il nome della cartella dopo --dati.";
        QTest::newRow("--dati= vuoto") << QStringList{"--dati="} << nessuno << nessuno
                                       << "Manca il nome della cartella dopo --dati.";
        // An unknown argument is named in the message, and no folder is chosen.
        QTest::newRow("argomento sconosciuto") << QStringList{"--dato", "/srv/x"} << nessuno << nessuno
                                               << "Argomento non riconosciuto: --dato";
    }

    void scelta()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, variabile);
        QFETCH(QString, attesa);
        QFETCH(QString, errore);
        // Arguments: the command line, the variable's value, the per-user folder and the starting
        // folder.
        const SceltaCartellaDati s = scegliCartellaDati(argomenti, variabile, kUtente, kAvvio);
        QCOMPARE(s.errore, errore);
        QCOMPARE(s.cartella, attesa);
    }

    void aiuto()
    {
        // The help option is found anywhere among the arguments, as -h or --help.
        QVERIFY(chiedeAiuto({"--help"}));
        QVERIFY(chiedeAiuto({"--dati", "/srv/x", "-h"}));
        QVERIFY(!chiedeAiuto({"--dati", "/srv/x"}));
        QVERIFY(!chiedeAiuto({}));
        // Left to chiedeAiuto, never taken for a wrong argument.
        QCOMPARE(scegliCartellaDati({"--help", "--dati", "/srv/x"}, {}, kUtente, kAvvio).cartella,
                 QStringLiteral("/srv/x"));
        // The usage text must document the --dati option.
        QVERIFY(usoRistavo().contains(QStringLiteral("--dati CARTELLA")));
    }

    void cartellaUtenteSecondoIlDesktop()
    {
        // Both variables are saved and put back at the end; XDG_DATA_HOME is restored only if it
        // was set before, otherwise it stays unset.
        const QByteArray xdg = qgetenv("XDG_DATA_HOME");
        const QByteArray casa = qgetenv("HOME");
        // With XDG_DATA_HOME set, the folder is that path plus "/Ristavo"; without it, HOME plus
        // "/.local/share/Ristavo".
        qputenv("XDG_DATA_HOME", "/tmp/dati-desktop");
        QCOMPARE(cartellaUtenteRistavo(), QStringLiteral("/tmp/dati-desktop/Ristavo"));
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", "/casa/lina");
        QCOMPARE(cartellaUtenteRistavo(), QStringLiteral("/casa/lina/.local/share/Ristavo"));
        qputenv("HOME", casa);
        if (!xdg.isNull())
            qputenv("XDG_DATA_HOME", xdg);
    }

    void entrataNellaCartella()
    {
        // The working folder is put back before the temporary folder is deleted at the end of
        // scope, so later tests do not run in a removed folder.
        const QString iniziale = QDir::currentPath();
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());

        // A folder that does not exist yet, two levels deep, is created.
        const QString nuova = tmp.filePath(QStringLiteral("ristorante/dati"));
        // An empty returned string means success, and the call also makes the folder the current
        // one.
        QCOMPARE(entraNellaCartellaDati(nuova), QString());
        QCOMPARE(QDir::currentPath(), nuova);
        // An existing one is entered as it is.
        QCOMPARE(entraNellaCartellaDati(tmp.path()), QString());
        QCOMPARE(QDir::currentPath(), tmp.path());

        // A file in the way: refused, and the working folder stays.
        QFile file(tmp.filePath(QStringLiteral("occupato")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(entraNellaCartellaDati(file.fileName()),
                 QStringLiteral("La cartella dei dati ") + file.fileName()
                     + QStringLiteral(" è un file, non una cartella."));
        // A path below a file cannot be created and gets its own message, distinct from the file
        // case.
        const QString sotto = file.fileName() + QStringLiteral("/dati");
        QCOMPARE(entraNellaCartellaDati(sotto),
                 QStringLiteral("Impossibile creare la cartella dei dati ") + sotto + QLatin1Char('.'));
        // Both refusals leave the working folder where the last success put it.
        QCOMPARE(QDir::currentPath(), tmp.path());
        QDir::setCurrent(iniziale);
    }

    // The command of the menu entry, as the package installs it, started from
    // the user's home: the window opens on ~/.local/share/Ristavo with the
    // sample bookings, and the gateway works in that folder too.
    void voceDelMenu()
    {
        // VOCE_DEL_MENU is a compile-time macro giving the path of the installed menu entry file.
        QFile voce(QStringLiteral(VOCE_DEL_MENU));
        QVERIFY(voce.open(QIODevice::ReadOnly | QIODevice::Text));
        // MultilineOption lets ^ and $ match at each line, so the Exec= line is found anywhere in
        // the file.
        const QRegularExpressionMatch exec =
            QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(voce.readAll()));
        QVERIFY(exec.hasMatch());
        // The command is split on spaces; the first word must be the program name and the rest
        // become its arguments.
        QStringList comando = exec.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(comando.value(0), QStringLiteral("ristavo"));
        comando.removeFirst();

        QTemporaryDir casa;
        QVERIFY(casa.isValid());
        const QString dati = casa.filePath(QStringLiteral(".local/share/Ristavo"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A temporary folder stands in for HOME, and every variable that could redirect the data
        // folder is removed, so only the menu command and HOME decide it.
        env.insert(QStringLiteral("HOME"), casa.path());
        for (const char* v : {"XDG_DATA_HOME", "RISTAVO_DATI", "TELVARA_LOG", "TELVARA_MESSAGGI"})
            env.remove(QString::fromLatin1(v));
        // No serial port of this machine is probed: the gateway finds none.
        env.insert(QStringLiteral("TELVARA_PORT"), casa.filePath(QStringLiteral("nessuna-porta")));
        env.insert(QStringLiteral("TELVARA_SOLO_PORTA"), QStringLiteral("1"));
        env.insert(QStringLiteral("TELVARA_SCALA_TEMPI"), QStringLiteral("10"));

        QProcess ristavo;
        ristavo.setProcessEnvironment(env);
        // Started from the fake home, so the check at the end can see whether any file was left
        // there.
        ristavo.setWorkingDirectory(casa.path());
        ristavo.setProcessChannelMode(QProcess::ForwardedChannels);
        // RISTAVO_BIN_DIR gives the folder of the built programs.
        ristavo.start(qEnvironmentVariable("RISTAVO_BIN_DIR") + QStringLiteral("/ristavo"), comando);
        QVERIFY(ristavo.waitForStarted());
        // The guard kills and reaps the program on every exit from this slot, including a failed
        // check returning early.
        const auto ferma = qScopeGuard([&ristavo] {
            ristavo.kill();
            ristavo.waitForFinished();
        });

        // Up to 30 s for primavolta.txt, the sign that the first start has set up the data folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dati + QStringLiteral("/primavolta.txt")), 30000);
        const QString db = dati + QStringLiteral("/Ristavo.db");
        // The data folder must already hold sample bookings.
        QVERIFY(leggi(db, QStringLiteral("select count(*) from bookings")).toInt() > 0);
        // Two seconds after the start the listening gateway runs in the
        // data folder (a new one listens) and reports there: no terminal.
        QTRY_COMPARE_WITH_TIMEOUT(leggi(db, QStringLiteral("select valore from param where chiave = 'WORK_ASCOLTO'")),
                                  QStringLiteral("irraggiungibile"), 30000);
        QCOMPARE(leggi(db, QStringLiteral("select valore from param where chiave = 'SEM_NOLINE'")),
                 QStringLiteral("True"));
        // Asks the gateway to end, then waits for it to write WORK_SMSG = STOP as its reply.
        fineAscolto(db);
        QTRY_COMPARE_WITH_TIMEOUT(leggi(db, QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")),
                                  QStringLiteral("STOP"), 30000);
        // The lock file and the bak folder must also be in the data folder, not in the starting
        // one.
        QVERIFY(QFile::exists(dati + QStringLiteral("/Ristavo.lock")));
        QVERIFY(QDir(dati + QStringLiteral("/bak")).exists());
        // Nothing in the folder it was started from.
        const QStringList fuori = QDir(casa.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        QVERIFY2(fuori.isEmpty(), qPrintable(fuori.join(QLatin1Char(' '))));
        // Ending the gateway leaves the program itself running; the guard stops it.
        QCOMPARE(ristavo.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestCartellaDati)
#include "test_cartelladati.moc"
