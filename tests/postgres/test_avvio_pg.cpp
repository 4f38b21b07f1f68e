// The booking manager's start on a PostgreSQL server: the tables made in an
// empty database, no compaction, the daily pg_dump in "bak" with last
// month's copies deleted, the password reaching pg_dump only through a
// temporary file, and a copy that cannot be made written to the log without
// stopping the start.

#include "avvio.h"
#include "database.h"
#include "dialetto.h"
#include "errorlog.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "serverprova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString leggi(const QString& percorso)
{
    return leggiFile(percorso);
}

void scrivi(const QString& percorso, const QString& testo, bool eseguibile = false)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo.toUtf8());
    f.close();
    if (eseguibile)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// pg_restore's reading of a copy: its table of contents, or the rows of
// one table.
QString pgRestore(const QStringList& argomenti)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pg_restore")), argomenti);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("pg_restore fallito: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestAvvioPg : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cartella;
    CartellaDiProva qui;
    std::unique_ptr<DatabaseProva> server;
    const QString copiaDiOggi = QStringLiteral("bak/Ristavo_20260301.dump");

private slots:
    void init()
    {
        qui.entra(cartella);
        impostaAdesso(QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        server = std::make_unique<DatabaseProva>();
        QVERIFY2(server->valido(), "no PostgreSQL test server: run through ctest");
        qputenv(kVariabileDatabase, server->url().toUtf8());
    }

    void cleanup()
    {
        server.reset();
        qunsetenv("PGPASSWORD");
        impostaProgrammaPgDump({});
        ripristinaOrologio();
        qui.esci();
    }

    void primoAvvioSuUnDatabaseVuoto()
    {
        for (const char* f : {"bak/Ristavo_20260201.dump", "bak/Ristavo_20260228.dump", "bak/Ristavo_20260131.dump",
                              "bak/Ristavo_20260210.db", "bak/appunti.txt"})
            scrivi(QString::fromLatin1(f), QStringLiteral("vecchia"));

        QVERIFY(salvaArchivio());
        QCOMPARE(leggi(percorsoLogErrori()), QString());
        QCOMPARE(motoreAperto(), MotoreDatabase::PostgreSQL);
        QVERIFY(schemaPresente(connessione()));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("0"));

        QVERIFY(QFileInfo(copiaDiOggi).size() > 0);
        const QString indice = pgRestore({QStringLiteral("--list"), copiaDiOggi});
        QVERIFY2(indice.contains(QLatin1String("TABLE public bookings")), qPrintable(indice));
        // The server's copies of earlier months go, January's as well as
        // February's; the SQLite copies and other files stay.
        QCOMPARE(QDir(QStringLiteral("bak")).entryList(QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("Ristavo_20260210.db"),
                              QStringLiteral("Ristavo_20260301.dump"), QStringLiteral("appunti.txt")}));
        // Nothing of the file's maintenance happened in the data folder.
        for (const char* f : {"Ristavo.db", "Ristavo.bak", "RistavoTMP.db"})
            QVERIFY2(!QFileInfo::exists(QString::fromLatin1(f)), f);
    }

    // A second start the same day keeps the tables and their rows, and
    // replaces the day's copy with one that holds them.
    void secondoAvvioDelGiorno()
    {
        QVERIFY(salvaArchivio());
        scriviParametro(QStringLiteral("OPZ_DENOM"), QStringLiteral("Trattoria dell'Oca"));
        chiudiDatabase();

        QVERIFY(salvaArchivio());
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = ?"), {QStringLiteral("OPZ_DENOM")}),
                 QStringLiteral("Trattoria dell'Oca"));
        const QString righe = pgRestore({QStringLiteral("--data-only"), QStringLiteral("--table=param"),
                                         QStringLiteral("--file=-"), copiaDiOggi});
        QVERIFY2(righe.contains(QLatin1String("Trattoria dell'Oca")), qPrintable(righe));
        QCOMPARE(leggi(percorsoLogErrori()), QString());
    }

    // pg_dump gets the password from a file only its user can read, deleted
    // after the copy; never from its command line or PGPASSWORD (a stale
    // one in the environment would even be wrong).
    void passwordSoloNelFileTemporaneo()
    {
        const QString reale = programmaPgDump();
        QVERIFY(!reale.isEmpty());
        const QString traccia = QDir::current().absoluteFilePath(QStringLiteral("traccia"));
        QDir().mkpath(traccia);
        scrivi(QStringLiteral("pg_dump_osservato"),
               QStringLiteral("#!/bin/sh\n"
                              "t='%1'\n"
                              "printf '%s\\n' \"$@\" > \"$t/argomenti\"\n"
                              "printf '%s' \"${PGPASSWORD-assente}\" > \"$t/pgpassword\"\n"
                              "printf '%s' \"$PGPASSFILE\" > \"$t/pgpassfile\"\n"
                              "stat -c %a \"$PGPASSFILE\" > \"$t/permessi\"\n"
                              "cat \"$PGPASSFILE\" > \"$t/contenuto\"\n"
                              "exec '%2' \"$@\"\n")
                   .arg(traccia, reale),
               true);
        impostaProgrammaPgDump(QDir::current().absoluteFilePath(QStringLiteral("pg_dump_osservato")));
        qputenv("PGPASSWORD", "sbagliata");

        QVERIFY(salvaArchivio());
        QCOMPARE(leggi(percorsoLogErrori()), QString());
        QVERIFY(QFileInfo(copiaDiOggi).size() > 0);

        const QString password = server->server().password;
        const QString argomenti = leggi(traccia + QStringLiteral("/argomenti"));
        QVERIFY2(argomenti.contains(QLatin1String("--dbname=")), qPrintable(argomenti));
        QVERIFY(!argomenti.contains(password));
        QVERIFY(!argomenti.contains(QString::fromLatin1(QUrl::toPercentEncoding(password))));
        QCOMPARE(leggi(traccia + QStringLiteral("/pgpassword")), QStringLiteral("assente"));
        QCOMPARE(leggi(traccia + QStringLiteral("/permessi")).trimmed(), QStringLiteral("600"));
        QString campo = password;
        campo.replace('\\', QStringLiteral("\\\\")).replace(':', QStringLiteral("\\:"));
        QCOMPARE(leggi(traccia + QStringLiteral("/contenuto")), QStringLiteral("*:*:*:*:") + campo + '\n');
        const QString passFile = leggi(traccia + QStringLiteral("/pgpassfile"));
        QVERIFY(!passFile.isEmpty());
        QVERIFY2(!QFileInfo::exists(passFile), qPrintable(passFile));
    }

    void copiaNonRiuscita_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("pg_dump mancante") << "" << "Copia non eseguita: manca il programma pg_dump";
        QTest::newRow("pg_dump che fallisce")
            << "#!/bin/sh\nfor a; do case $a in --file=*) : > \"${a#--file=}\";; esac; done\n"
               "echo 'pg_dump: error: server non raggiungibile' >&2\nexit 1\n"
            << "Copia non eseguita: pg_dump è finito con errore 1: pg_dump: error: server non raggiungibile";
    }

    // The start goes on without the copy; an earlier copy of the day stays
    // as it was and nothing half-written is left.
    void copiaNonRiuscita()
    {
        QFETCH(QString, programma);
        QFETCH(QString, motivo);
        const QString percorso = QDir::current().absoluteFilePath(QStringLiteral("pg_dump_prova"));
        if (!programma.isEmpty())
            scrivi(percorso, programma, true);
        impostaProgrammaPgDump(percorso);
        scrivi(copiaDiOggi, QStringLiteral("copia delle 8"));

        QVERIFY(salvaArchivio());
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("0"));
        const QString log = leggi(percorsoLogErrori());
        QVERIFY2(log.contains(QStringLiteral(" - Errore SQL n° 0: ") + motivo), qPrintable(log));
        QCOMPARE(leggi(copiaDiOggi), QStringLiteral("copia delle 8"));
        QCOMPARE(QDir(QStringLiteral("bak")).entryList(QDir::Files), QStringList(QStringLiteral("Ristavo_20260301.dump")));
    }

    void impostazioneMalformata()
    {
        qputenv(kVariabileDatabase, "postgresql://ristavo:segreta@server:54x/ristavo");
        QVERIFY(!salvaArchivio());
        const QString log = leggi(percorsoLogErrori());
        QVERIFY2(log.contains(QLatin1String("Impostazione del database non valida (RISTAVO_DB): porta non valida")),
                 qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("segreta")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("Ristavo.db")));
    }

    void copiaPrimaDiAzzerareSulServer()
    {
        QVERIFY(salvaArchivio());
        scriviParametro(QStringLiteral("OPZ_DENOM"), QStringLiteral("Da Mario"));
        const QString copia = copiaPrimaDiAzzerare();
        QVERIFY2(copia.startsWith(QLatin1String("bak/Ristavo_prima_azzeramento_20260301_0930"))
                     && copia.endsWith(QLatin1String(".dump")),
                 qPrintable(copia));
        const QString righe = pgRestore({QStringLiteral("--data-only"), QStringLiteral("--table=param"),
                                         QStringLiteral("--file=-"), copia});
        QVERIFY2(righe.contains(QLatin1String("Da Mario")), qPrintable(righe));
    }
};

QTEST_GUILESS_MAIN(TestAvvioPg)
#include "test_avvio_pg.moc"
