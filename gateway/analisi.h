#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Readers of the terminal's replies, as cleaned by PulisciSTR (CR, LF, "*"
// and "#" are "|"). Pure text work: the window stores what they return.

// Terminal time stamp "yy/MM/dd,hh:mm:ss+zz" (zone also "-zz") as
// "dd/mm/yyyy hh:nn:ss"; empty when it is not a date and time.
QString ClearDate(const QString& giorno);

// Sender as stored: 10 digits get "+39", 12 get "+", at most 15 characters.
QString normalizzaMittente(const QString& campo);

// One entry of a message listing.
struct VoceSMS {
    enum Tipo {
        Ricevuto,     // a received SMS: store it, then delete it
        NonRicevuto,  // a readable entry that is not a received SMS: delete it
        Illeggibile   // a received SMS that cannot be read, or no index: leave it
    } tipo = Illeggibile;
    QString indice;      // for AT+CMGD; empty when unknown
    QString mittente;
    QString dataInvio;   // "dd/mm/yyyy hh:nn:ss"; empty when the stamp is unreadable
    QString testo;       // after filtraTesto
};
VoceSMS analizzaVoce(const QString& voce);

// An SMS delivered straight to the computer, cleaned: the "+CMT:" header
// ("<sender>",[<alpha>],"<stamp>"), "||", its text. Read like a listed one;
// it has no index. Illeggibile when it is no "+CMT:".
VoceSMS analizzaConsegna(const QString& consegna);

// Splits a cleaned listing into its entries, each starting with "+CMGL:".
QStringList dividiListato(const QString& listato);

// Level of a cleaned "+CSQ: 17,99" reply; nullopt when it does not read.
std::optional<int> livelloSegnale(const QString& testo);

// Manufacturer's name from a cleaned "AT+GMI" reply.
QString smapMARCA(const QString& testo);

// Credit amount of a cleaned USSD answer ("... credito e' 5.16 Euro");
// nullopt when the answer has another shape.
std::optional<double> importoWIND(const QString& testo);
