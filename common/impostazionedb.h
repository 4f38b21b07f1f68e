#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Which database both programs use. The default is the SQLite file
// "Ristavo.db" in the data folder. A PostgreSQL database, for several
// workstations, is named by a URL
//
//     postgresql://utente:password@host:porta/database?sslmode=require
//
// in the environment variable RISTAVO_DB, or else in the line
// "database = ..." of the file "Ristavo.conf" in the data folder. The value
// "sqlite" (in either place) asks for the file explicitly.
//
// The password is a secret: every text meant for a person or a log shows it
// as "****" (urlMascherato, mascheraURL).

inline constexpr const char* kFileImpostazioni = "Ristavo.conf";
inline constexpr const char* kVariabileDatabase = "RISTAVO_DB";
inline constexpr int kPortaPredefinita = 5432;
// Seconds a connection attempt may take when the URL does not say.
inline constexpr int kAttesaCollegamentoSecondi = 10;

enum class MotoreDatabase { SQLite, PostgreSQL };

// A PostgreSQL database as its URL names it, percent-decoding done.
struct ServerDatabase {
    QString host;     // empty: the local socket
    int porta = kPortaPredefinita;
    QString utente;   // empty: the name of the system user
    QString password; // empty: libpq's own sources (~/.pgpass, PGPASSWORD)
    QString database;
    // Connection options from the URL's query, in their order: sslmode,
    // connect_timeout, application_name, sslrootcert, sslcert, sslkey.
    QList<QPair<QString, QString>> opzioni;

    QString opzione(const QString& nome) const;
};

struct ImpostazioneDatabase {
    MotoreDatabase motore = MotoreDatabase::SQLite;
    QString fileSQLite; // absolute path of "Ristavo.db" in the data folder
    ServerDatabase server;
    // Where the choice comes from: "RISTAVO_DB", "Ristavo.conf" or empty for
    // the default.
    QString origine;
    // Set when the setting is malformed: what is wrong, in Italian, without
    // the password. The program must not open any database then.
    QString errore;

    // This workstation drives the GSM terminal ("telefono = sì" in
    // Ristavo.conf). Always on SQLite: one computer has the terminal.
    bool telefono = true;

    bool valida() const { return errore.isEmpty(); }
    bool suServer() const { return motore == MotoreDatabase::PostgreSQL; }
    // For people and logs: the file's path or the URL with the password
    // masked.
    QString descrizione() const;
};

// The setting of this workstation: RISTAVO_DB when set and not empty, else
// "Ristavo.conf" in `cartellaDati` when it has a "database" line, else the
// file "Ristavo.db" there. "Ristavo.conf" also says, with "telefono = sì",
// which workstation of a server drives the terminal (none unless one says).
ImpostazioneDatabase leggiImpostazioneDatabase(const QString& cartellaDati);
// The same for the working directory, which is the data folder of both
// programs.
ImpostazioneDatabase leggiImpostazioneDatabase();

// Reads a postgresql:// (or postgres://) URL. On a malformed one returns
// false and sets `errore` to an Italian reason that never quotes the
// password.
bool leggiURL(const QString& url, ServerDatabase* server, QString* errore);

// The URL again, with the password as "****" (and no ":****" without one).
QString urlMascherato(const ServerDatabase& server);
// Any text that may hold a URL as typed (even a malformed one): the part
// between the user's ":" and the last "@" becomes "****".
QString mascheraURL(const QString& testo);

// The options for Qt's PostgreSQL driver (setConnectOptions): those of the
// URL, a connection time-out and the program's name when the URL gives none.
QString opzioniDriver(const ServerDatabase& server, const QString& nomeProgramma);
// A libpq connection string for the command-line tools, WITHOUT the password
// (it goes to them through a password file).
QString stringaConnessione(const ServerDatabase& server, const QString& nomeProgramma);

// The message shown when the program cannot start on its database, with the
// reason of the setting when that is malformed.
QString messaggioArchivioNonAperto(const ImpostazioneDatabase& impostazione);
