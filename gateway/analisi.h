#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Readers of the terminal's replies, as cleaned by PulisciSTR (CR, LF, "*"
// and "#" are "|"). Pure text work: the window stores what they return.

// Terminal time stamp "yy/MM/dd,hh:mm:ss+zz" (zone also "-zz") as
// "dd/mm/yyyy hh:nn:ss"; empty when it is not a date and time.
QString dataOraTerminale(const QString& giorno);

// Sender as stored: 10 digits get "+39", 12 get "+", at most 15 characters.
QString normalizzaMittente(const QString& campo);

// A received text as stored: line breaks, "*" and "#" gone without a trace,
// then filtraTesto (the apostrophe becomes a blank).
QString testoRicevuto(const QString& grezzo);

// One part of a long (concatenated) SMS, kept as its PDU until its set is
// complete.
struct ParteSMS {
    int riferimento = 0;
    bool riferimento16 = false;
    int totale = 0;
    int numero = 0;
    QString pdu;         // hexadecimal, as listed
    int lunghezza = -1;  // the listed <length>
};

// One entry of a message listing.
struct VoceSMS {
    enum Tipo {
        Ricevuto,     // a received SMS: store it, then delete it
        NonRicevuto,  // a stored outgoing entry or a status report: delete it
        Illeggibile   // anything that cannot be read for sure: leave it
    } tipo = Illeggibile;
    QString indice;      // for AT+CMGD; empty when unknown
    QString mittente;
    QString dataInvio;   // "dd/mm/yyyy hh:nn:ss"; empty when the stamp is unreadable
    QString testo;       // after testoRicevuto
    std::optional<ParteSMS> parte; // a part of a long SMS: testo is its own only
    QString motivo;      // why it is Illeggibile (for the log of the program)
};
// A text-mode entry, cleaned by PulisciSTR: header, "||", text.
VoceSMS analizzaVoce(const QString& voce);

// A PDU-mode entry: index, <stat> and <length> of its header, and the PDU.
VoceSMS analizzaPDU(const QString& indice, int stato, const QString& esadecimale, int lunghezza);

// The entries of a listing, from the lines of the reply as the transport
// gives them (echo first, final result last; an announced text is one line).
QList<VoceSMS> analizzaListatoPDU(const QStringList& righe);
QList<VoceSMS> analizzaListatoTesto(const QStringList& righe);

// An SMS delivered straight to the computer, cleaned: the "+CMT:" header
// ("<sender>",[<alpha>],"<stamp>"), "||", its text. Read like a listed one;
// it has no index. Illeggibile when it is no "+CMT:".
VoceSMS analizzaConsegna(const QString& consegna);
// The same as the transport hands it over (lines with CR LF, not cleaned),
// in text form or in PDU form ("+CMT: [<alpha>],<length>" and the PDU).
VoceSMS analizzaConsegnaGrezza(const QString& blocco);

// A destination as it goes to the terminal: blanks removed, "+" and digits
// or digits only; nullopt for anything else.
std::optional<QString> numeroDestinatario(const QString& dest);

// Level of a cleaned "+CSQ: 17,99" reply; nullopt when it does not read.
std::optional<int> livelloSegnale(const QString& testo);

// Manufacturer's name from a cleaned "AT+GMI" reply.
QString marcaTerminale(const QString& testo);

// Credit amount of a cleaned USSD answer ("... credito e' 5.16 Euro");
// nullopt when the answer has another shape.
std::optional<double> importoWIND(const QString& testo);
