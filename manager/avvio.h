#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Start-up work of the booking manager that needs no window.

// Creates "img", "stat", "bak", "liste" where missing, writes the shipped
// pictures into "img", then copies every .jpg of the program folder there.
void checkDIR();

// Compacts the database into "RistavoTMP.db", keeps the daily copy
// "bak/Ristavo_yyyymmdd.db", deletes the copies of earlier months, keeps the file of
// this start as "Ristavo.bak" and puts the compacted one in its place; then
// opens the database. A failure on the way is logged in "Ristavo.err" and
// leaves "Ristavo.db" as it was. A missing "Ristavo.db" (a new restaurant) is
// created first, unless an earlier start stopped between its renames: then
// "Ristavo.bak" is taken back. False when the database cannot be opened at
// the end.
// On a PostgreSQL server (the setting of impostazionedb.h) nothing is
// compacted or renamed: the tables are made in an empty database, and the
// daily copy is "bak/Ristavo_yyyymmdd.dump" written by pg_dump, last month's
// deleted the same way; a copy that cannot be made is written to
// "Ristavo.err" and the start goes on. A malformed setting: false, with the
// reason in "Ristavo.err".
bool salvaArchivio();
// On a server: this start made the tables (a new database), so it is the
// one that sets a new archive up (options, the sample SMS); the next
// workstation that starts on it finds it made.
bool archivioServerNuovo();
// A new data folder answers every readable booking at once: automatic
// acceptance up to the covers of each zone, the confirmation and the
// waiting-list SMS, the listening gateway. Written once, when the archive is
// created; an existing folder keeps its options.
void impostaArchivioNuovo();

// Of the file names of "bak", the daily copies ("Ristavo_yyyymmdd" and the
// ending of the engine's copy, ".db" or ".dump") of a month before that of
// `oggi`. Other files (the copies made before emptying the archive) are
// never among them.
QStringList copieGiornaliereVecchie(const QStringList& nomi, const QDate& oggi,
                                    const QString& estensione = QStringLiteral(".db"));

// Deletes received and sent SMS up to midnight at the start of the day
// OPZ_GGCANCSMS days ago, when OPZ_CANCSMS is on.
void purgaSMS();

// Stores the 24 sample SMS (state 0) with the current time.
void caricaMessaggiEsempio();
// Writes a consistent copy of the open database to
// "bak/Ristavo_prima_azzeramento_yyyymmdd_hhnnss.db" (".dump" on a server;
// a suffix "_2", "_3"... when that name is taken). Returns its path, or an
// empty text when the copy failed; the failure is then in "Ristavo.err".
QString copiaPrimaDiAzzerare();
// Empties bookings, customers (administrators too), SMS and their logs, all
// together or not at all.
void azzeraDati();

// The marker of the first start.
inline constexpr const char* kPrimaVolta = "primavolta.txt";
