#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Readers of the terminal's replies (the short replies as cleaned by
// PulisciSTR, CR, LF, "*" and "#" as "|"; SMS texts as the line gave them),
// and the writing of texts and numbers in the terminal's character set. Pure
// text work: the run stores what they return.

// Terminal time stamp "yy/MM/dd,hh:mm:ss+zz" (zone also "-zz") as
// "dd/mm/yyyy hh:nn:ss"; empty when it is not a date and time.
QString dataOraTerminale(const QString& giorno);

// Sender as stored: 10 digits get "+39", 12 get "+", at most 15 characters.
QString normalizzaMittente(const QString& campo);

// The character set of the text mode (AT+CSCS): how SMS texts and numbers
// travel on the line. Ignoto: none could be chosen, the terminal keeps its
// own. The wire is read and written one character per octet (Latin-1); these
// say what the octets mean.
enum class InsiemeCaratteri { Ignoto, Ucs2, Gsm, Latino1, Ira, Utf8 };
// The name AT+CSCS takes ("UCS2", "GSM", "8859-1", "IRA", "UTF-8"); empty
// for Ignoto. insiemeDiNome reads it back (any case); Ignoto when unknown.
QString nomeInsieme(InsiemeCaratteri insieme);
InsiemeCaratteri insiemeDiNome(const QString& nome);

// A text-mode SMS text as the terminal wrote it, one character per octet,
// in the set chosen. Hexadecimal UCS2 (the whole text in the UCS2 set, or an
// SMS that came in UCS2, which a terminal lists so in any set) is decoded,
// and so are UTF-8 octets from a terminal that writes them whatever the set.
QString testoDalTerminale(const QString& ottetti, InsiemeCaratteri insieme);
// A number field of a text-mode header (the sender), read in the set.
QString numeroDalTerminale(const QString& campo, InsiemeCaratteri insieme);
// A number for AT+CMGS in text mode, written in the set.
QString numeroAlTerminale(const QString& numero, InsiemeCaratteri insieme);
// The text of a text-mode submission typed in the set, one character per
// octet, to go out in the GSM alphabet; nullopt when the text is not all in
// the alphabet or the set cannot write it (or writing it would put Ctrl-Z or
// ESC, which end a typed text, on the line). Such a text goes in UCS2 as
// esadecimaleUcs2, which needs no set.
std::optional<QString> testoAlTerminale(const QString& testo, InsiemeCaratteri insieme);
// Four hexadecimal digits per UTF-16 unit, upper case.
QString esadecimaleUcs2(const QString& testo);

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
    QString testo;       // every character as the customer wrote it
    std::optional<ParteSMS> parte; // a part of a long SMS: testo is its own only
    QString motivo;      // why it is Illeggibile (for the log of the program)
};
// A text-mode entry: its header line ("+CMGL: ..." or "+CMGR: ..." as
// received) and its text as the terminal wrote it (nullopt: no text line
// came at all), in the set chosen.
VoceSMS analizzaVoce(const QString& intestazione, const std::optional<QString>& testo,
                     InsiemeCaratteri insieme = InsiemeCaratteri::Ignoto);

// A PDU-mode entry: index, <stat> and <length> of its header, and the PDU.
VoceSMS analizzaPDU(const QString& indice, int stato, const QString& esadecimale, int lunghezza);

// The entries of a listing, from the lines of the reply as the transport
// gives them (echo first, final result last; an announced text is one line).
QList<VoceSMS> analizzaListatoPDU(const QStringList& righe);
// Without announced lengths the lines of a text are joined with LF, the
// line break of SMS texts.
QList<VoceSMS> analizzaListatoTesto(const QStringList& righe,
                                    InsiemeCaratteri insieme = InsiemeCaratteri::Ignoto);

// An SMS delivered straight to the computer, as the transport hands it over
// (its lines with CR LF after each): in text form the "+CMT:" header
// ("<sender>",[<alpha>],"<stamp>") and its text, read like a listed entry;
// in PDU form "+CMT: [<alpha>],<length>" and the PDU. It has no index.
// Illeggibile when it is no "+CMT:".
VoceSMS analizzaConsegnaGrezza(const QString& blocco, InsiemeCaratteri insieme = InsiemeCaratteri::Ignoto);

// A destination as it goes to the terminal: blanks removed, "+" and digits
// or digits only; nullopt for anything else.
std::optional<QString> numeroDestinatario(const QString& dest);

// The message reference in the reply to a submitted SMS text ("+CMGS:
// <mr>", in PDU mode perhaps with ",<ackpdu>" after it), from the reply's
// lines; nullopt when there is none.
std::optional<int> riferimentoInvio(const QStringList& righe);

// Level of a cleaned "+CSQ: 17,99" reply; nullopt when it does not read.
std::optional<int> livelloSegnale(const QString& testo);

// Manufacturer's name from a cleaned "AT+GMI" reply.
QString marcaTerminale(const QString& testo);

// Credit amount of a cleaned USSD answer ("... credito e' 5.16 Euro", also
// written in hexadecimal UCS2 by a terminal set so); nullopt when the answer
// has another shape.
std::optional<double> importoWIND(const QString& testo);
