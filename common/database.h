#pragma once

#include "impostazionedb.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The shared database file "Ristavo.db" in the program folder (the working
// directory of both programs). SQLite in WAL mode with a busy time-out, so
// the booking manager and the gateway keep it open together. Or, by the
// setting of impostazionedb.h, a PostgreSQL database shared by several
// workstations.

inline constexpr const char* kNomeDatabase = "Ristavo.db";
inline constexpr const char* kConnessione = "Connection1";

// Creates a new file at `percorso` holding the whole schema. False when the
// file exists already or cannot be written.
bool creaDatabase(const QString& percorso);

// Creates the whole schema in `db`, an open database that holds none of its
// tables (a new SQLite file, an empty PostgreSQL database), all together or
// nothing. False when a statement fails.
bool creaTabelle(const QSqlDatabase& db);
// True when `db` holds the schema's tables (a database made by Ristavo).
bool schemaPresente(const QSqlDatabase& db);
// The names of the schema's tables, lower case, sorted.
QStringList tabelleDelloSchema();
// aggiornaSchema() on a connection of its own; false when a statement fails.
bool aggiornaSchema(const QSqlDatabase& db);

// Adds to the open database the tables and indexes that a database made by
// an earlier version lacks, on either engine. Both programs call it at their
// start; it runs as one transaction that the other program waits for, so the
// two never add the same thing twice.
void aggiornaSchema();

// Opens the program's connection "Connection1", replacing any open one:
// without an argument the database of the setting (the file "Ristavo.db" in
// the working directory unless RISTAVO_DB or "Ristavo.conf" name a server),
// with a path that SQLite file. Never creates the file: a missing file fails
// here and every statement then fails through the runners. False when it
// cannot be opened; a malformed setting or a server that refuses is written
// to "Ristavo.err" (never with its password).
bool apriDatabase();
bool apriDatabase(const QString& percorso);
bool apriDatabase(const ImpostazioneDatabase& impostazione);
// The setting the open connection came from.
const ImpostazioneDatabase& impostazioneAperta();

// A connection of its own, named `nome`, to a PostgreSQL database, with the
// session set up. On failure returns a closed one and sets `errore` (without
// the password). The caller removes it with QSqlDatabase::removeDatabase.
QSqlDatabase collegaServer(const ServerDatabase& server, const QString& nome, QString* errore);
// Closes the connection so that no handle holds the file.
void chiudiDatabase();
QSqlDatabase connessione();

// Milliseconds SQLite waits on a lock held by the other program before a
// statement counts as failed.
inline constexpr int kAttesaOccupatoMs = 3000;

// Writes a compact copy of the open database to `destinazione` (VACUUM INTO).
// Returns an empty text on success, else the engine's error as
// "<number>: <description>" for the error log.
QString compattaIn(const QString& destinazione, int* numeroErrore = nullptr);
