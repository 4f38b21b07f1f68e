#pragma once

#include "impostazionedb.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// Moving a restaurant from its SQLite file to a PostgreSQL database, for
// several workstations: every row of every table, keys as they are.

struct ConteggioTabella {
    QString tabella;
    qint64 nelFile = 0;
    qint64 sulServer = 0;
};

struct EsitoSpostamento {
    bool riuscito = false;
    // Why it did not start or stopped, in Italian, never with the password.
    QString errore;
    // After a copy: the rows of each table in the file and on the server.
    QList<ConteggioTabella> conteggi;
};

// Copies `fileSQLite` (read only; neither program may have its folder open)
// into `server`, which must be empty: no table other than Ristavo's, and
// those without rows (a database where Ristavo only made its tables counts
// as empty). The tables are made when missing. All rows go in one
// transaction, keys included; then the key sequences are moved past the
// greatest key and every table is counted on both sides.
EsitoSpostamento spostaSuServer(const QString& fileSQLite, const ServerDatabase& server);

// The counts, one table a line, and the verdict, in Italian.
QStringList rapportoSpostamento(const EsitoSpostamento& esito, const QString& nomeFile);

// The command "ristavo-sposta [--da FILE] [--su URL]": the file defaults to
// "Ristavo.db" in the working directory (the data folder), the server to the
// setting of that folder (RISTAVO_DB or "Ristavo.conf"). A URL with a
// password is refused on the command line, where every user of the machine
// could read it. Returns the exit code: 0 moved and counted, 1 failed, 2 a
// wrong command.
int comandoSposta(const QStringList& argomenti, QTextStream& uscita, QTextStream& errori);
