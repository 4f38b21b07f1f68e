// A serial port this user may not open: the check itself, the message the
// booking manager shows, and the real gateway leaving it once.

#include "avvisi.h"
#include "database.h"
#include "opzioni.h"
#include "portaseriale.h"
#include "runner.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Used as both the user id and the group id of the unprivileged child.
constexpr uid_t kNessuno = 65534; // "nobody" on Debian

// Root may open anything: the check is then made as "nobody", in a child.
bool negatoComeUtenteComune(const QString& porta)
{
    // A non-root user is checked directly; only root needs the child.
    if (::geteuid() != 0)
        return permessoNegato(porta);
    // The privileges are dropped in a fork, so the test process keeps root. Supplementary groups
    // are cleared first, and the group is set before the user, since after setuid the group could
    // no longer change.
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNessuno) != 0 || ::setuid(kNessuno) != 0)
            ::_exit(3);
        ::_exit(permessoNegato(porta) ? 1 : 0);
    }
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    // Exit 0 means allowed, 1 denied, and 3 a failed drop of privileges; anything but 0 or 1
    // aborts the whole run.
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) > 1)
        qFatal("the check as nobody did not run");
    return WEXITSTATUS(stato) == 1;
}

// Creates an empty file standing in for a port and sets its permissions after closing it; returns
// the full path.
QString fileConPermessi(const QTemporaryDir& dir, const char* nome, QFile::Permissions permessi)
{
    QFile f(dir.filePath(QString::fromLatin1(nome)));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(f.fileName()));
    f.close();
    f.setPermissions(permessi);
    return f.fileName();
}

// Read and write for owner, group and others, with no execute bit.
const QFile::Permissions kTutti = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                  | QFile::ReadOther | QFile::WriteOther;
const QFile::Permissions kLettura = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
} // namespace

// All slots share dir, which is also the working folder for the whole run.
class TestPortaSeriale : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString iniziale;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // "nobody" must reach the files inside, and the gateway write there.
        QFile::setPermissions(dir.path(), kTutti | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        iniziale = QDir::currentPath();
        // The working folder becomes dir, so the relative "Ristavo.db" in annotazione lands there.
        QDir::setCurrent(dir.path());
    }

    void cleanupTestCase() { QDir::setCurrent(iniziale); }

    void controllo_data()
    {
        QTest::addColumn<QString>("porta");
        QTest::addColumn<bool>("negato");
        // Only a file that exists and cannot be opened for reading and writing counts as refused;
        // read-only is still refused.
        QTest::newRow("nessun permesso") << fileConPermessi(dir, "porta-chiusa", {}) << true;
        QTest::newRow("solo lettura") << fileConPermessi(dir, "porta-lettura", kLettura) << true;
        QTest::newRow("lettura e scrittura per tutti") << fileConPermessi(dir, "porta-aperta", kTutti) << false;
        QTest::newRow("una porta che non c'è non è un permesso")
            << dir.filePath(QStringLiteral("porta-assente")) << false;
        // An empty name is not a refusal either.
        QTest::newRow("nessun nome") << QString() << false;
    }

    void controllo()
    {
        QFETCH(QString, porta);
        QFETCH(bool, negato);
        QCOMPARE(negatoComeUtenteComune(porta), negato);
    }

    // gruppoDellaPorta gives the group owning the file, and "dialout" when the file does not
    // exist.
    void gruppo()
    {
        const QString f = fileConPermessi(dir, "porta-gruppo", kTutti);
        const group* g = ::getgrgid(QFileInfo(f).groupId());
        QVERIFY(g);
        QCOMPARE(gruppoDellaPorta(f), QString::fromLocal8Bit(g->gr_name));
        QCOMPARE(gruppoDellaPorta(dir.filePath(QStringLiteral("porta-assente"))), QStringLiteral("dialout"));
    }

    // The texts show the singular and plural forms, NOMEUTENTE standing in for an empty user name,
    // and one adduser line per group.
    void testo_data()
    {
        QTest::addColumn<QStringList>("porte");
        QTest::addColumn<QStringList>("gruppi");
        QTest::addColumn<QString>("utente");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("una porta") << QStringList{"/dev/ttyUSB0"} << QStringList{"dialout"} << "mario"
                                   << "Nessun telefono raggiungibile: l'utente mario non ha il permesso di usare "
                                      "la porta seriale /dev/ttyUSB0.\n\nPer collegarsi al telefono l'utente deve "
                                      "far parte del gruppo \"dialout\". Un amministratore del computer lo "
                                      "aggiunge, da root, con:\n    adduser mario dialout\npoi l'utente esce "
                                      "dalla sessione e rientra.";
        QTest::newRow("due porte, due gruppi, nessun nome")
            << QStringList{"/dev/ttyUSB0", "/dev/ttyACM0"} << QStringList{"dialout", "uucp"} << ""
            << "Nessun telefono raggiungibile: l'utente NOMEUTENTE non ha il permesso di usare le porte seriali "
               "/dev/ttyUSB0, /dev/ttyACM0.\n\nPer collegarsi al telefono l'utente deve far parte dei gruppi "
               "\"dialout\" e \"uucp\". Un amministratore del computer lo aggiunge, da root, con:\n"
               "    adduser NOMEUTENTE dialout\n    adduser NOMEUTENTE uucp\npoi l'utente esce dalla sessione "
               "e rientra.";
    }

    void testo()
    {
        QFETCH(QStringList, porte);
        QFETCH(QStringList, gruppi);
        QFETCH(QString, utente);
        QFETCH(QString, atteso);
        QCOMPARE(testoPorteNegate(porte, gruppi, utente), atteso);
    }

    // Each step records what a port search found; the message is left for
    // the booking manager only when the refused ports change to new ones.
    void annotazione()
    {
        // A fresh database opened as the default connection; the guard closes it on every exit
        // from the slot.
        QFile::remove(QStringLiteral("Ristavo.db"));
        QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
        QVERIFY(apriDatabase());
        const auto chiudi = qScopeGuard([] { chiudiDatabase(); });
        const QString a = QStringLiteral("/dev/ttyUSB0");
        const QString b = QStringLiteral("/dev/ttyS0");
        // dimentica forgets the remembered refused ports first, as a new start of the program
        // does; avvisi is the number of warnings expected after that step.
        struct Passo {
            const char* cosa;
            QStringList porte;
            bool dimentica;
            int avvisi;
        };
        // Trace: {a} warns; {a} again does not; {a, b} is a new set and warns; {} warns nothing;
        // {a, b} after that warns again; after forgetting, {a, b} warns once more.
        const Passo passi[] = {
            {"la prima volta", {a}, false, 1},
            {"la stessa porta di nuovo: nessun altro avviso", {a}, false, 0},
            {"un'altra porta in più", {a, b}, false, 1},
            {"trovato un terminale", {}, false, 0},
            {"di nuovo negata dopo un terminale trovato", {a, b}, false, 1},
            {"dopo un nuovo avvio del programma", {a, b}, true, 1},
        };
        for (const Passo& p : passi) {
            if (p.dimentica)
                dimenticaPorteNegate();
            annotaPorteNegate(p.porte);
            const QList<Avviso> avvisi = prendiAvvisi();
            QVERIFY2(avvisi.size() == p.avvisi, p.cosa);
            if (!avvisi.isEmpty()) {
                QCOMPARE(avvisi[0].titolo, QStringLiteral("Attenzione!"));
                QCOMPARE(avvisi[0].icona, Prompter::Icona::Avviso);
                // The text must name every refused port and the "dialout" group, the group given
                // for a port file that does not exist.
                for (const QString& porta : p.porte)
                    QVERIFY2(avvisi[0].testo.contains(porta), p.cosa);
                QVERIFY2(avvisi[0].testo.contains(QStringLiteral("\"dialout\"")), p.cosa);
            }
        }
    }

    // The real gateway, run by a user who may not open the only port it is
    // given: the booking manager finds the message naming the group, once.
    void gatewaySenzaPermesso()
    {
        // A fresh database in dir, left closed so that the gateway is the one writing to it.
        const QString db = dir.filePath(QStringLiteral("Ristavo.db"));
        QFile::remove(db);
        QVERIFY(creaDatabase(db));
        // The gateway's user must write the database; no connection stays open
        // here, so that the files beside it are the gateway's own.
        QFile::setPermissions(db, kTutti);
        // The only port the gateway is given, with no permissions at all.
        const QString porta = fileConPermessi(dir, "porta-telefono", {});

        // Two separate runs on the same database: the first leaves one warning, and the second,
        // finding the same refused port already recorded, leaves none.
        for (int giro = 0; giro < 2; ++giro) {
            QProcess telvara;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TELVARA_PORT"), porta);
            env.insert(QStringLiteral("TELVARA_SOLO_PORTA"), QStringLiteral("1"));
            env.insert(QStringLiteral("TELVARA_SCALA_TEMPI"), QStringLiteral("10"));
            // HOME points to dir as well.
            env.insert(QStringLiteral("HOME"), dir.path());
            for (const char* v : {"TELVARA_LOG", "TELVARA_MESSAGGI", "XDG_RUNTIME_DIR"})
                env.remove(QString::fromLatin1(v));
            telvara.setProcessEnvironment(env);
            telvara.setWorkingDirectory(dir.path());
            // As root, the started process drops to "nobody" before running the gateway, as in
            // negatoComeUtenteComune; exit code 3 marks a failed drop.
            if (::geteuid() == 0) {
                telvara.setChildProcessModifier([] {
                    if (::setgroups(0, nullptr) != 0 || ::setgid(kNessuno) != 0 || ::setuid(kNessuno) != 0)
                        ::_exit(3);
                });
            }
            telvara.start(qEnvironmentVariable("RISTAVO_BIN_DIR") + QStringLiteral("/telvara"),
                          {QStringLiteral("|ON"), QStringLiteral("--senza-finestra")});
            // The gateway must end on its own within 60 s.
            QVERIFY(telvara.waitForFinished(60000));
            const QString uscita = QString::fromUtf8(telvara.readAllStandardOutput());
            // On failure the message carries both standard output and standard error.
            QVERIFY2(telvara.exitCode() == 0, qPrintable(uscita + QString::fromUtf8(telvara.readAllStandardError())));
            QVERIFY2(uscita.contains(QStringLiteral("Permesso negato sulla porta ") + porta), qPrintable(uscita));

            QVERIFY(apriDatabase(db));
            // SEM_PORTENEGATE records the refused port's path.
            QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = ?"),
                               {QStringLiteral("SEM_PORTENEGATE")}),
                     porta);
            // The warnings are read before the connection is closed.
            const QList<Avviso> avvisi = prendiAvvisi();
            chiudiDatabase();
            if (giro == 0) {
                QCOMPARE(avvisi.size(), 1);
                QVERIFY(avvisi[0].testo.contains(porta));
                // The text quotes the group that owns the port file.
                QVERIFY(avvisi[0].testo.contains(QLatin1Char('"') + gruppoDellaPorta(porta) + QLatin1Char('"')));
            } else {
                QVERIFY2(avvisi.isEmpty(), "the same refusal asks again");
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPortaSeriale)
#include "test_portaseriale.moc"
