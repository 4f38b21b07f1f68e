#pragma once

#include <QString>
#include <QStringList>

// The data folder of the booking manager: the database, the logs, the daily
// copies, the printed lists and the gateway's work all live there.
//
// Chosen, the first that applies:
//   1. "--dati CARTELLA" (or "--dati=CARTELLA") on the command line;
//   2. the environment variable RISTAVO_DATI, when not empty;
//   3. with "--cartella-utente" (the menu entry), the desktop's place for the
//      user's application data, "~/.local/share/Ristavo";
//   4. the folder the program was started in.
// The command line beats the environment, as usual; "--cartella-utente" only
// replaces the starting folder, so RISTAVO_DATI set in the user's session also
// holds for the menu entry. A relative folder is taken from the starting one.
struct SceltaCartellaDati {
    QString cartella; // absolute and clean; empty with `errore`
    QString errore;   // a wrong command line, in Italian
};

// "--help" or "-h" among the arguments: show usoRistavo() and end. Asked
// before the window system is reached, so that it works without a display.
bool chiedeAiuto(const QStringList& argomenti);

// `argomenti` are those after the program's name, Qt's own already removed;
// "--help" and "-h" are left to chiedeAiuto.
SceltaCartellaDati scegliCartellaDati(const QStringList& argomenti, const QString& variabileAmbiente,
                                      const QString& cartellaUtente, const QString& cartellaAvvio);

// "$XDG_DATA_HOME/Ristavo", by default "~/.local/share/Ristavo".
QString cartellaUtenteRistavo();

// Creates the folder when missing and makes it the working directory, so that
// every relative path of the program (and the gateway it starts) lands there.
// An empty text on success, otherwise the reason in Italian.
QString entraNellaCartellaDati(const QString& cartella);

// The text of "ristavo --help".
QString usoRistavo();
