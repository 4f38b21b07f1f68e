#pragma once

#include <QString>

// The error log "Ristavo.err" in the program folder: appended and closed for
// each record, CR LF lines, shared by both programs.
QString percorsoLogErrori();

// An empty line, "<time> - Errore SQL n° <n>: <description>", the statement.
void registraErroreSQL(int numero, const QString& descrizione, const QString& istruzione);
// "<time> - Comando SQL recuperato dopo <n> tentativo/i."
void registraRecupero(int tentativi);
// "<time> - Il tentativo di recupero è fallito"
void registraRecuperoFallito();

// A secret (the database's password) that no record may show: from now on
// every record writes it, as it is or percent-encoded, as "****".
void nascondiNelRegistro(const QString& segreto);
// The text as a record would write it.
QString senzaSegreti(const QString& testo);
