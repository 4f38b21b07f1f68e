#pragma once

#include <QSqlDatabase>
#include <QString>

// The shared database file "Ristavo.db" in the program folder (the working
// directory of both programs). SQLite in WAL mode with a busy time-out, so
// the booking manager and the gateway keep it open together.

inline constexpr const char* kNomeDatabase = "Ristavo.db";
inline constexpr const char* kConnessione = "Connection1";

// Creates a new file at `percorso` holding the whole schema. False when the
// file exists already or cannot be written.
bool creaDatabase(const QString& percorso);

// Adds to the open database the tables and indexes that a file made by an
// earlier version lacks. Both programs call it at their start; it runs as
// one transaction, so the two never add the same thing twice.
void aggiornaSchema();

// Opens `percorso` as the program's connection "Connection1", replacing any
// open one. Never creates the file: a missing file fails here and every
// statement then fails through the runners. False when it cannot be opened.
bool apriDatabase(const QString& percorso = QString::fromLatin1(kNomeDatabase));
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
