#pragma once

// SMS in PDU form: what a terminal lists in PDU mode (AT+CMGF=0, AT+CMGL=4,
// AT+CMGR) and what AT+CMGS=<length> takes. Pure data work, no I/O: it turns
// the hexadecimal line of a listing into a message and a message into the
// hexadecimal line to submit. Written from 3GPP TS 23.040 (TPDU layout, user
// data header) and TS 23.038 (data coding scheme, GSM 7-bit default alphabet
// with its extension table). Used by the gateway and by the simulator.
//
// Reading a listing in PDU mode, one entry:
//
//   +CMGL: 3,1,,27              <- index, stat, alpha, TPDU length
//   0791...                     <- the hexadecimal PDU
//
//   const pdu::SmsPdu m = pdu::decodificaEsadecimale(riga, 27);
//   if (m.tipo != pdu::Tipo::Deliver) { /* status report, stored outgoing
//        entry: never a received SMS (m.tipo is set even when !m.valido) */ }
//   else if (!m.valido) { /* log m.errore, leave the entry in the terminal */ }
//   else { store m.indirizzo, m.orario, m.testo; m.parte for long SMS }
//
// Sending:
//
//   pdu::Submit s;
//   s.destinatario = "+393331234567";
//   s.testo = "Confermato";
//   const pdu::Codificato c = pdu::codificaSubmit(s);
//   // c.ok: send "AT+CMGS=" + c.lunghezzaTpdu, wait for "> ", send c.esadecimale + Ctrl-Z
//
// Nothing here crashes, hangs or reads past its input on any bytes: a PDU
// that cannot be decoded comes back with valido false and a reason.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pdu {

// TP-MTI of the first octet. A listing holds DELIVER (received), SUBMIT
// (stored outgoing entries, stat 2 and 3) and STATUS-REPORT entries; an
// outgoing SMS-COMMAND has the same code as a status report and is reported
// as one. The reserved code 3 is read as a DELIVER, as 23.040 asks.
enum class Tipo { Sconosciuto, Deliver, Submit, RapportoStato };

// Alphabet of the user data (from the data coding scheme).
enum class Codifica { Gsm7, Bit8, Ucs2 };

// Concatenated SMS (user data header element 0 with an 8-bit reference,
// element 8 with a 16-bit one). Parts are numbered from 1 to totale; the
// parts of one message share the sender, the reference and totale.
struct Concatenazione {
    int riferimento = 0;       // 0-255, or 0-65535 with riferimento16
    int totale = 1;
    int numero = 1;
    bool riferimento16 = false;
    bool operator==(const Concatenazione&) const = default;
};

// A decoded PDU. Which fields are filled depends on tipo:
//   Deliver:       centro, indirizzo (sender), orario, pid, dcs, user data
//   Submit:        centro, mr, indirizzo (recipient), validitaMinuti, pid, dcs, user data
//   RapportoStato: centro, mr, indirizzo (recipient), orario (when the centre
//                  took the SMS), consegna (discharge time), stato
struct SmsPdu {
    bool valido = false;
    QString errore;            // why it could not be decoded (English, for the log)
    Tipo tipo = Tipo::Sconosciuto;

    QString centro;            // service centre, "+39..." or empty when absent
    int primoOttetto = 0;
    int lunghezzaTpdu = 0;     // octets after the service centre address

    // The other party: "+" and digits for an international number (type
    // 0x91), digits for national or unknown ones, the decoded text for an
    // alphanumeric sender (type 0xD0, e.g. "TIM").
    QString indirizzo;
    int tipoIndirizzo = 0;     // type-of-address octet, e.g. 0x91, 0x81, 0xA1, 0xD0
    int mr = 0;                // message reference (Submit, RapportoStato)

    int pid = 0;
    int dcs = 0;
    int classe = -1;           // message class 0-3 from the DCS; -1 none
    Codifica codifica = Codifica::Gsm7;

    // Deliver, RapportoStato: the centre's time stamp, local time of the
    // centre with its offset from UTC (Qt::OffsetFromUTC). Invalid when the
    // stamp holds no real date; the rest of the message is still read.
    QDateTime orario;
    int quartiOra = 0;         // the stamp's zone, quarters of an hour, signed
    QDateTime consegna;        // RapportoStato only
    int stato = -1;            // RapportoStato: TP-ST (0 delivered, 0x20.. pending, 0x40.. failed)

    int validitaMinuti = -1;   // Submit with relative validity; -1 none or other format

    // User data. testo is the text without the header; for 8-bit data it is
    // the octets read as Latin-1 (dati holds them as they are). In one part
    // of a UCS2 message split between two parts, a surrogate pair may be cut:
    // testo then ends (or starts) with half of it, and the joined text of
    // unisciParti() is whole again.
    QString testo;
    QByteArray dati;
    QByteArray datiUtente;     // TP-UD as it came, header included (for a hexadecimal view)
    int lunghezzaDatiUtente = 0; // TP-UDL as it came: septets in GSM 7-bit, else octets
    std::optional<Concatenazione> parte;
    bool altriMessaggi = false; // Deliver: the centre has more messages waiting
    bool richiestaStato = false; // status report requested (SRI / SRR)
};

// Decodes a PDU given as octets: the service centre address (its length
// octet may be 0) followed by the TPDU. lunghezzaTpdu is the <length> of the
// listing when known: a PDU of exactly that many octets is read as having no
// service centre address (some terminals leave it out), and a PDU whose TPDU
// has another length is refused.
SmsPdu decodifica(QByteArrayView ottetti, int lunghezzaTpdu = -1);
// The same from the hexadecimal text of a listing; blanks around it are
// ignored, anything else that is not a pair of hexadecimal digits is refused.
SmsPdu decodificaEsadecimale(QByteArrayView esadecimale, int lunghezzaTpdu = -1);

// How the <length> of a listing compares with what the PDU's own fields say.
enum class Discordanza {
    Nessuna,       // it is the TPDU's length, or none was given
    ContaCentro,   // it counts the service centre address too
    ContaSettetti, // it counts the user data in septets, not octets
    Errata         // it matches nothing the PDU says
};

// One place of a listing in PDU mode, read by the PDU's own structure. The
// listed length is only a hint: it picks between a PDU with and without
// the service centre address when the structure alone cannot tell.
struct Elencato {
    SmsPdu sms;                // valido false: unreadable (sms.errore says why)
    bool vuoto = false;        // the place holds no message: only 00, or FF filler
    Discordanza discordanza = Discordanza::Nessuna;
    int lunghezzaDichiarata = -1;
    int lunghezzaTpdu = 0;     // octets of the TPDU by its own fields
    // The message alone, service centre address first (00 when the listing
    // had none), without what came after it; upper-case hexadecimal. With
    // lunghezzaTpdu it reads again with decodificaEsadecimale.
    QByteArray esadecimale;
    // What was tolerated, in English for the log: "trailing \",0\"", "FF
    // padding", "extra octets", "lower-case", "no service centre".
    QStringList tollerato;
};
// riga: the PDU line as listed (blanks around it, lower-case digits and a
// trailing ",<number>" are allowed); lunghezza: the listed <length>, -1 none.
Elencato leggiElencato(QByteArrayView riga, int lunghezza = -1);

// The alphabet a data coding scheme gives; nullopt for compressed text.
std::optional<Codifica> codificaDcs(int dcs);

// What a status report's TP-ST says of the SMS it reports on.
enum class EsitoConsegna {
    Consegnato, // the recipient has it (or the centre says so)
    InCorso,    // a temporary error: the centre still tries
    Fallito     // the centre gave up: the recipient will not get it
};
EsitoConsegna esitoConsegna(int stato);

// The texts of the parts of one concatenated message joined in part order;
// nullopt unless the list holds every part 1..totale exactly once, all with
// the same reference and total. A single message without parte is its own text.
std::optional<QString> unisciParti(const QList<SmsPdu>& parti);

// Result of an encoding.
struct Codificato {
    bool ok = false;
    QString errore;
    QByteArray ottetti;        // service centre address + TPDU
    QByteArray esadecimale;    // the same in upper-case hexadecimal digits
    int lunghezzaTpdu = 0;     // for AT+CMGS=<length>
    Codifica codifica = Codifica::Gsm7;
};

// An SMS to submit. Without codifica the text goes in GSM 7-bit when every
// character is in the default alphabet or its extension table, else in UCS2.
// The text must fit one SMS (160 GSM septets, an escaped character counting
// two, or 70 UCS2 units; less with parte); longer texts are refused.
struct Submit {
    QString destinatario;      // "+..." international, digits: unknown type (0x81)
    QString testo;
    QByteArray dati;           // user data for Codifica::Bit8
    std::optional<Codifica> codifica;
    std::optional<Concatenazione> parte;
    QString centro;            // empty: the terminal's own (length octet 0)
    int mr = 0;                // 0: the terminal assigns it
    int pid = 0;
    std::optional<int> validitaMinuti; // relative validity, rounded up to what the field can say
    bool richiestaStato = false;
};
Codificato codificaSubmit(const Submit& sms);

// A received SMS to encode, for simulators and tests. indirizzo: "+..."
// international (0x91), digits (0x81), anything else alphanumeric (0xD0, at
// most 11 GSM characters); tipoIndirizzo overrides the type of a number.
struct Deliver {
    QString centro = QStringLiteral("+390000000000");
    QString mittente;
    int tipoIndirizzo = 0;
    QDateTime orario;          // its date and time fields are written as they are
    int quartiOra = 0;
    QString testo;
    QByteArray dati;
    std::optional<Codifica> codifica;
    std::optional<Concatenazione> parte;
    int pid = 0;
    int classe = -1;
    bool altriMessaggi = false;
};
Codificato codificaDeliver(const Deliver& sms);

// A status report to encode, for simulators and tests.
struct RapportoStato {
    QString centro = QStringLiteral("+390000000000");
    int mr = 0;
    QString destinatario;
    QDateTime orario;
    QDateTime consegna;
    int quartiOra = 0;
    int stato = 0;
};
Codificato codificaRapportoStato(const RapportoStato& rapporto);

// User data as a text-mode listing shows it for an SMS with a header (a part
// of a long SMS): its octets, header included, without the coding scheme or
// the length in septets, read in `codifica`. Filled like a decoded PDU
// (testo, parte, datiUtente); valido false when the octets hold no whole
// header. In GSM 7-bit a last septet made only of fill bits reads as "@" and
// cannot be told from a real one: it is left out.
SmsPdu leggiDatiUtenteGrezzi(QByteArrayView datiUtente, Codifica codifica);

// Splits a text into the texts of its parts: one part when it fits a single
// SMS, else parts of at most 153 GSM septets (152 with 16-bit references) or
// 67 UCS2 units (66), never cutting an escaped character or a surrogate pair.
// The alphabet is the one given, or chosen as codificaSubmit does.
struct Divisione {
    Codifica codifica = Codifica::Gsm7;
    QStringList parti;
};
Divisione dividiTesto(const QString& testo, std::optional<Codifica> codifica = std::nullopt,
                      bool riferimento16 = false);
// The same for a terminal that sends no concatenated SMS: parts that are
// whole SMS of their own, without a header (160 GSM septets or 70 UCS2 units
// each), each ending after the last blank that fits so that words stay
// whole; joined, the parts give the text back. 8-bit is not offered: the
// text then goes in UCS2.
Divisione dividiInSMSSingoli(const QString& testo, std::optional<Codifica> codifica = std::nullopt);
// The same for 8-bit data: 140 octets in one SMS, 134 (133) per part.
QList<QByteArray> dividiDati(const QByteArray& dati, bool riferimento16 = false);

// True when every character is in the GSM 7-bit default alphabet or its
// extension table.
bool inAlfabetoGsm(const QString& testo);
// Septets the text takes in GSM 7-bit (escaped characters count two); -1
// when a character is not in the alphabet.
int septettiGsm(const QString& testo);
// The GSM character set of a terminal's text mode (AT+CSCS="GSM"): one
// octet per septet, 0x1B before a character of the extension table; a
// character outside the alphabet becomes "?".
QByteArray inSeptetti(const QString& testo);
QString daSeptetti(QByteArrayView septetti);
// The UCS2 character set of a terminal's text mode (AT+CSCS="UCS2"), also
// how it shows the text of an SMS in UCS2 in any set: four hexadecimal digits
// per UTF-16 unit, upper case. daUcs2Esadecimale: nullopt when the digits are
// not that (an empty text is).
QByteArray inUcs2Esadecimale(const QString& testo);
std::optional<QString> daUcs2Esadecimale(QByteArrayView esadecimale);

} // namespace pdu
