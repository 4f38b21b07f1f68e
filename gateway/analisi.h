#pragma once

#include "pdu.h"

#include <QDateTime>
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
// The same stamp as an instant: its wall clock with the zone it gives, in
// quarters of an hour (Qt::OffsetFromUTC); a stamp without a zone is read as
// local time. Invalid when it is not a date and time.
QDateTime orarioTerminale(const QString& giorno);
// An instant with its zone as the restaurant's local time, written
// "dd/mm/yyyy hh:nn:ss" like dataInvio; empty when it is invalid.
QString dataOraLocale(const QDateTime& orario);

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

// A status report (SMS-STATUS-REPORT) on an SMS this terminal submitted.
struct RapportoConsegna {
    int riferimento = -1;     // TP-MR: the <mr> that +CMGS gave for the SMS
    QString destinatario;     // the recipient, normalised like a sender
    QDateTime accettato;      // when the centre took the SMS, with its zone
    QDateTime esito;          // when it was delivered or given up, with its zone
    int stato = -1;           // TP-ST as given
    pdu::EsitoConsegna consegna = pdu::EsitoConsegna::Fallito;
};

// One entry of a message listing.
struct VoceSMS {
    enum Tipo {
        Ricevuto,     // a received SMS: store it, then delete it
        NonRicevuto,  // a stored outgoing entry: delete it
        Illeggibile,  // anything that cannot be read for sure: keep grezzo
        Rapporto,     // a status report (rapporto): never a customer's SMS
        Vuota         // a place holding no message (00 or FF filler)
    } tipo = Illeggibile;
    QString indice;      // for AT+CMGD; empty when unknown
    QString mittente;
    QString dataInvio;   // "dd/mm/yyyy hh:nn:ss", the stamp's own wall clock; empty when unreadable
    QDateTime orario;    // the same stamp with its zone (see dataOraLocale); invalid when unreadable
    QString testo;       // every character as the customer wrote it
    std::optional<ParteSMS> parte; // a part of a long SMS: testo is its own only
    std::optional<RapportoConsegna> rapporto; // Rapporto
    QString motivo;      // why it is Illeggibile (for the log of the program)
    // The entry exactly as the terminal listed it: the PDU line in PDU
    // mode; the header, a line break and the text in text mode.
    QString grezzo;
    // PDU mode: how the listed <length> compared with the PDU's own fields,
    // and what else was tolerated (English, for the log; empty: nothing).
    pdu::Discordanza discordanza = pdu::Discordanza::Nessuna;
    QString nota;
    // Text mode without <dcs>: the text came as hexadecimal digits that may
    // be 8-bit or UCS2 data; AT+CMGR of the entry tells by its <dcs>.
    bool codificaIncerta = false;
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
// In PDU mode a PDU is read by its own structure; blank and unsolicited
// lines between a header and its PDU are skipped.
QList<VoceSMS> analizzaListatoPDU(const QStringList& righe);
// Without announced lengths the lines of a text are joined with LF, the
// line break of SMS texts. Such a listing cannot tell a text's line shaped
// like a header from a real one: read the entries one by one instead
// (indiciElencati, analizzaLettura).
QList<VoceSMS> analizzaListatoTesto(const QStringList& righe,
                                    InsiemeCaratteri insieme = InsiemeCaratteri::Ignoto);
// The indexes of a "+CMGL" listing, each once, in order. A text's line
// shaped like a header adds an index that AT+CMGR then finds empty or
// reads as the real entry it is: it can neither invent nor hide an SMS.
QList<int> indiciElencati(const QStringList& righe);
// The reply to AT+CMGR=<indice> (its lines as the transport gives them), in
// PDU or text form, as one entry of a listing with that index. A reply
// without a "+CMGR:" line, or one listing an empty place, is Vuota. With
// AT+CSDH=1 the text form gives <dcs>: 8-bit data is read as its octets.
VoceSMS analizzaLettura(const QString& indice, const QStringList& righe,
                        InsiemeCaratteri insieme = InsiemeCaratteri::Ignoto);

// An SMS delivered straight to the computer, as the transport hands it over
// (its lines with CR LF after each): in text form the "+CMT:" header
// ("<sender>",[<alpha>],"<stamp>") and its text, read like a listed entry;
// in PDU form "+CMT: [<alpha>],<length>" and the PDU. It has no index.
// Illeggibile when it is no "+CMT:".
VoceSMS analizzaConsegnaGrezza(const QString& blocco, InsiemeCaratteri insieme = InsiemeCaratteri::Ignoto);

// A status report routed to the computer (AT+CNMI=...,<ds> 1): "+CDS:
// <length>" and the PDU line after it, or in text form "+CDS: <fo>,<mr>,
// [<ra>],[<tora>],<scts>,<dt>,<st>" alone. Rapporto, or Illeggibile (with
// grezzo) when it is no status report.
VoceSMS analizzaCDS(const QString& intestazione, const QString& pdu = {},
                    InsiemeCaratteri insieme = InsiemeCaratteri::Ignoto);

// "+CMTI: <mem>,<index>" (an SMS stored) or "+CDSI: <mem>,<index>" (a status
// report stored).
struct Annuncio {
    enum Tipo { Sms, Rapporto } tipo = Sms;
    QString memoria;
    int indice = -1;
};
std::optional<Annuncio> annuncioMemoria(const QString& riga);

// Whether a report is the one on the SMS submitted with that <mr> to that
// number (written in any of its forms: "+39...", "0039...", national).
bool rapportoDi(const RapportoConsegna& rapporto, int mr, const QString& destinatario);

// The memories of the reply to AT+CPMS? ("+CPMS: "SM",18,20,"ME",0,100,
// "SM",18,20": <mem1>,<used>,<total>, then mem2, mem3) or to AT+CPMS=<mem>
// ("+CPMS: 18,20,0,100,18,20", names empty); empty when there is none.
struct MemoriaSMS {
    QString nome;
    int usati = 0;
    int totale = 0;
};
QList<MemoriaSMS> statoMemorie(const QStringList& righe);
// The memories the reply to AT+CPMS=? offers for reading (its first list),
// e.g. {"SM", "ME", "MT"}.
QStringList memorieLeggibili(const QStringList& righe);

// The text-mode AT+CSMP that sets the coding of the next submissions (<dcs>
// 0 GSM, 8 UCS2) and, when asked, a status report (TP-SRR) for each.
QString comandoParametriTesto(int dcs, bool richiestaStato);

// A line a terminal sends on its own, as it sends it ("RING", "^RSSI:5",
// "+CREG: 1", "+CMTI: "SM",3" ...), shaped strictly enough that a text's
// line rarely is one.
bool rigaIndicazione(const QString& riga);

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
