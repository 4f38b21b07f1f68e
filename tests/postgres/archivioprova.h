#pragma once

// The database a test works on. Tests that touch the database run twice
// (ristavo_add_test_ambedue in tests/CMakeLists.txt): on the SQLite file
// "Ristavo.db" of their folder, and again with RISTAVO_PROVE_SU_SERVER set,
// on a database of the throw-away PostgreSQL server. There the database is
// named to the programs by RISTAVO_DB, so that apriDatabase() in this
// process and the programs it starts (the real telvara) reach it alike.
//
// A test creates its database with creaArchivioProva() where it would call
// creaDatabase(), and opens it with apriDatabase() or apriArchivioProva().

#include "database.h"
#include "dialetto.h"
#include "impostazionedb.h"
#include "serverprova.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// True in the PostgreSQL run of a test.
inline bool provaSuServer()
{
    return qEnvironmentVariableIsSet("RISTAVO_PROVE_SU_SERVER");
}

namespace archivio_prova {

// One database on the server for the whole test process, dropped when the
// application ends. Making a database takes the server most of a second;
// emptying one takes a few milliseconds, and a test makes a new archive for
// every test function.
inline DatabaseProva*& databaseDelProcesso()
{
    static DatabaseProva* db = nullptr;
    return db;
}

inline void eliminaDatabaseDelProcesso()
{
    QSqlDatabase::removeDatabase(QStringLiteral("prova_azzera"));
    delete databaseDelProcesso();
    databaseDelProcesso() = nullptr;
}

// What the schema of the database holds: tables, indexes, columns with their
// kinds, triggers and functions. Equal to the one of the schema as made when
// no test changed it.
inline QString impronta(QSqlQuery& q)
{
    const char* testo =
        "select md5(coalesce(string_agg(voce, ',' order by voce), '')) from ("
        " select relname || ':' || relkind::text as voce from pg_class where relnamespace = 'public'::regnamespace"
        " union all select c.relname || '.' || a.attname || ':' || format_type(a.atttypid, a.atttypmod)"
        "  from pg_attribute a join pg_class c on c.oid = a.attrelid"
        "  where c.relnamespace = 'public'::regnamespace and a.attnum > 0 and not a.attisdropped"
        " union all select tgname from pg_trigger t join pg_class c on c.oid = t.tgrelid"
        "  where c.relnamespace = 'public'::regnamespace"
        " union all select proname from pg_proc where pronamespace = 'public'::regnamespace) voci";
    return q.exec(QString::fromLatin1(testo)) && q.next() ? q.value(0).toString() : QString();
}

inline QString& improntaSchema()
{
    static QString i;
    return i;
}

inline const QString kConnessioneAzzera = QStringLiteral("prova_azzera");

// The schema in the process's database, as in a new one: whatever an earlier
// test left (rows, tables changed, connections of programs it started) goes
// first. Emptying the tables is enough where the schema is as made; else it
// is made again. One connection for it all, kept open.
inline bool azzera(const ServerDatabase& server, QString* errore)
{
    QSqlDatabase db = QSqlDatabase::database(kConnessioneAzzera, false);
    if (!db.isOpen())
        db = collegaServer(server, kConnessioneAzzera, errore);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    bool ok = q.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname ="
                                    " current_database() and usename = current_user and pid <> pg_backend_pid()"));
    if (ok && !improntaSchema().isEmpty() && impronta(q) == improntaSchema()) {
        ok = q.exec(QStringLiteral("begin"));
        for (const QString& tabella : tabelleDi(db))
            ok = ok && q.exec(QStringLiteral("delete from ") + tabella);
        ok = ok && allineaChiavi(db, errore) && q.exec(QStringLiteral("commit"));
    } else if (ok) {
        ok = q.exec(QStringLiteral("drop schema if exists public cascade"))
            && q.exec(QStringLiteral("create schema public")) && creaTabelle(db);
        improntaSchema() = ok ? impronta(q) : QString();
    }
    if (!ok) {
        *errore = q.lastError().text() + QStringLiteral(" (creazione delle tabelle) ") + *errore;
        q.exec(QStringLiteral("rollback"));
    }
    return ok;
}

} // namespace archivio_prova

// Where a test would call creaDatabase(percorso): a new archive holding the
// whole schema and no row. SQLite: the file at `percorso` (false when it
// exists). Server: the process's database emptied, and RISTAVO_DB naming it.
inline bool creaArchivioProva(const QString& percorso = QString::fromLatin1(kNomeDatabase))
{
    if (!provaSuServer()) {
        // A developer's own RISTAVO_DB must not move the file tests to a server.
        qunsetenv(kVariabileDatabase);
        return creaDatabase(percorso);
    }
    DatabaseProva*& db = archivio_prova::databaseDelProcesso();
    if (!db) {
        db = new DatabaseProva;
        qAddPostRoutine(archivio_prova::eliminaDatabaseDelProcesso);
    }
    if (!db->valido()) {
        qWarning("no PostgreSQL test server: run through ctest, which starts it (tests/postgres/serverprova.sh)");
        return false;
    }
    // The programs' connection is cut by the emptying: closed first.
    chiudiDatabase();
    QString errore;
    if (!archivio_prova::azzera(db->server(), &errore)) {
        qWarning("%s", qPrintable(errore));
        return false;
    }
    qputenv(kVariabileDatabase, db->url().toUtf8());
    // The test's folder is the workstation that drives the terminal, as the
    // one computer of a file archive is; a test of other workstations writes
    // its own setting.
    QFile conf(QFileInfo(percorso).absoluteDir().filePath(QStringLiteral("Ristavo.conf")));
    if (!conf.exists() && conf.open(QIODevice::WriteOnly))
        conf.write("telefono = sì\n");
    return true;
}

// Opens the programs' connection on the test's archive: the file at
// `percorso`, or the server's database.
inline bool apriArchivioProva(const QString& percorso = QString::fromLatin1(kNomeDatabase))
{
    return provaSuServer() ? apriDatabase() : apriDatabase(percorso);
}

// A connection of its own to the test's archive, named `nome`, as another
// program or workstation would hold it. The caller removes it.
inline QSqlDatabase altraConnessioneProva(const QString& nome,
                                          const QString& percorso = QString::fromLatin1(kNomeDatabase))
{
    if (provaSuServer()) {
        // RISTAVO_DB names it, also in a process that this test started.
        QString errore;
        return collegaServer(leggiImpostazioneDatabase().server, nome, &errore);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    db.setDatabaseName(QDir::current().absoluteFilePath(percorso));
    db.open();
    return db;
}

// A fault for a test: every `evento` ("insert", "delete") on `tabella` of a
// row for which `condizione` holds (an expression over new.* or old.*)
// fails with `motivo`, as a full disk would. The statements that make it on
// the engine of `db`, and the one that takes it away again.
inline QStringList istruzioniGuasto(const QSqlDatabase& db, const QString& tabella, const QString& evento,
                                    const QString& condizione, const QString& motivo = QStringLiteral("guasto"))
{
    if (motoreDi(db) == MotoreDatabase::PostgreSQL) {
        return {QStringLiteral("create or replace function guasto_prova() returns trigger language plpgsql as"
                               " $$ begin raise exception '%1'; end $$")
                    .arg(motivo),
                QStringLiteral("create trigger guasto before %1 on %2 for each row when (%3)"
                               " execute function guasto_prova()")
                    .arg(evento, tabella, condizione)};
    }
    return {QStringLiteral("create trigger guasto before %1 on %2 when %3 begin select raise(abort, '%4'); end")
                .arg(evento, tabella, condizione, motivo)};
}
inline QString istruzioneTogliGuasto(const QSqlDatabase& db, const QString& tabella)
{
    return motoreDi(db) == MotoreDatabase::PostgreSQL ? QStringLiteral("drop trigger guasto on ") + tabella
                                                      : QStringLiteral("drop trigger guasto");
}
// The same through the runners, on the programs' connection.
inline void creaGuasto(const QString& tabella, const QString& evento, const QString& condizione,
                       const QString& motivo = QStringLiteral("guasto"))
{
    for (const QString& s : istruzioniGuasto(connessione(), tabella, evento, condizione, motivo))
        scriviSQL(s);
}
inline void togliGuasto(const QString& tabella)
{
    scriviSQL(istruzioneTogliGuasto(connessione(), tabella));
}
