/*
 * Decodes and encodes SMS PDUs in the layout of 3GPP 23.040 (SMS-DELIVER, SMS-SUBMIT and
 * SMS-STATUS-REPORT) and splits a text into the parts one SMS can carry. Decoding runs through a
 * bounds-checked reader: leggiStruttura takes the optional service centre address, then the first
 * octet, addresses, coding scheme, time stamps and user data, and fills an SmsPdu whose errore
 * gives the reason when valido stays false. leggiElencato reads one listed hex line both with and
 * without a centre address, keeps the reading that scores better, and records what it tolerated
 * and how the declared length disagrees. Encoding builds the TPDU octet by octet, puts the centre
 * address in front and returns the octets, upper-case hex and the TPDU length that AT+CMGS wants.
 * One lazily built inverse alphabet table serves packing, counting and splitting alike.
 */
#include "pdu.h"

#include <QHash>

#include <cstring>

#include <algorithm>
#include <array>

namespace pdu {

namespace {

constexpr int kEsc = 0x1B;
// One SMS carries at most 160 septets in GSM 7-bit or 140 octets in 8-bit and UCS2; every reader
// and writer below checks these limits, and the splitters derive part sizes from them.
constexpr int kMaxSeptetti = 160;
constexpr int kMaxOttetti = 140;

// GSM 7-bit default alphabet, code -> UTF-16. 0x1B is the escape to the
// extension table; alone it shows as a space.
constexpr std::array<char16_t, 128> kGsm = {
    u'@', u'\u00A3', u'$', u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'\n', u'\u00D8', u'\u00F8', u'\r', u'\u00C5', u'\u00E5',
    u'\u0394', u'_', u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', u' ', u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
    u' ', u'!', u'"', u'#', u'\u00A4', u'%', u'&', u'\'',
    u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
    u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'\u00A1', u'A', u'B', u'C', u'D', u'E', u'F', u'G',
    u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W',
    u'X', u'Y', u'Z', u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
    u'\u00BF', u'a', u'b', u'c', u'd', u'e', u'f', u'g',
    u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w',
    u'x', u'y', u'z', u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

// One entry of the extension table: the septet that follows the escape, and the character it
// stands for.
struct Estensione {
    int codice;
    char16_t carattere;
};
// The extension table, reached through 0x1B.
constexpr std::array<Estensione, 10> kEstensione = {{
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['}, {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'\u20AC'},
}};

// Character -> septets: the code, or 0x1B00 | code for the extension table.
const QHash<char16_t, int>& tabellaInversa()
{
    // Built on first use only (a function-local static). The escape code itself is never a target,
    // and extension characters map to 0x1B00 | code, so a value above 0x7F tells callers the
    // character costs two septets: the euro sign maps to 0x1B65.
    static const QHash<char16_t, int> t = [] {
        QHash<char16_t, int> h;
        for (int c = 0; c < 128; ++c) {
            if (c != kEsc)
                h.insert(kGsm[size_t(c)], c);
        }
        for (const Estensione& e : kEstensione)
            h.insert(e.carattere, (kEsc << 8) | e.codice);
        return h;
    }();
    return t;
}

// Bounds-checked reader over the octets.
class Lettore {
public:
    // Holds a view, not a copy: the viewed octets must outlive the reader. Copying a Lettore
    // copies its position, which lets a caller try an optional field on a copy.
    explicit Lettore(QByteArrayView b) : b_(b) {}
    qsizetype resto() const { return b_.size() - pos_; }
    qsizetype posizione() const { return pos_; }
    // Gives the next octet as 0 to 255; at the end it returns false and leaves the position where
    // it was.
    bool ottetto(int* v)
    {
        if (pos_ >= b_.size())
            return false;
        *v = quint8(b_[pos_++]);
        return true;
    }
    // A negative or too long count fails without moving, so a failed read leaves the reader usable
    // for reporting the reason.
    bool blocco(qsizetype n, QByteArrayView* out)
    {
        if (n < 0 || n > resto())
            return false;
        *out = b_.sliced(pos_, n);
        pos_ += n;
        return true;
    }

private:
    QByteArrayView b_;
    qsizetype pos_ = 0;
};

// Septet i of the packed octets, counting from a bit offset.
int septetto(QByteArrayView b, qsizetype bit)
{
    // Counts bits from the low end of each octet. With a shift of 0 or 1 all seven bits lie in one
    // octet; above that the high bits come from the next one, read as 0 past the end. Example: bit
    // 10 gives octet 1, shift 2, five bits from octet 1 and two from octet 2.
    const qsizetype i = bit / 8;
    const int spost = int(bit % 8);
    int v = quint8(b[i]) >> spost;
    if (spost > 1 && i + 1 < b.size())
        v |= quint8(b[i + 1]) << (8 - spost);
    return v & 0x7F;
}

// Codes must be 0 to 127, as septetto and daSeptetti guarantee by masking. An escape pairs with
// the next code, which is consumed by ++i.
QString testoDaCodici(const QList<int>& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int c = s[i];
        if (c != kEsc) {
            out += QChar(kGsm[size_t(c)]);
            continue;
        }
        if (i + 1 >= s.size()) {
            out += QLatin1Char(' '); // a lone escape at the end
            break;
        }
        const int e = s[++i];
        if (e == kEsc) {
            out += QLatin1Char(' '); // escape to a further table: not defined, a space
            continue;
        }
        const auto it = std::find_if(kEstensione.begin(), kEstensione.end(),
                                     [e](const Estensione& x) { return x.codice == e; });
        // A code missing from the extension table shows its default character.
        out += QChar(it != kEstensione.end() ? it->carattere : kGsm[size_t(e)]);
    }
    return out;
}

// Septet i starts at bit primoBit + 7 * i; the codes are gathered first so testoDaCodici can pair
// escapes with what follows.
QString testoGsm(QByteArrayView ottetti, qsizetype primoBit, int quanti)
{
    QList<int> s;
    s.reserve(quanti);
    for (int i = 0; i < quanti; ++i)
        s.append(septetto(ottetti, primoBit + qsizetype(i) * 7));
    return testoDaCodici(s);
}

// Septets of a text; false when a character is not in the alphabet.
bool aSeptetti(const QString& testo, QList<int>* out)
{
    // Characters from the extension table go out as two septets, the escape then the code; on a
    // character outside the alphabet the function stops, leaving in out the septets gathered so
    // far.
    const QHash<char16_t, int>& t = tabellaInversa();
    for (const QChar c : testo) {
        const auto it = t.constFind(c.unicode());
        if (it == t.cend())
            return false;
        if (*it > 0x7F)
            out->append(kEsc);
        out->append(*it & 0x7F);
    }
    return true;
}

// Grows ottetti with zeros to hold every bit up to the last septet and ORs each septet in place,
// so octets already there (a user data header) keep their content and unused fill bits stay zero.
// Example: two septets from bit 0 take 14 bits, two octets; the second starts at bit 7, its low
// bit going into octet 0 and the rest into octet 1.
void impacca(const QList<int>& septetti, qsizetype primoBit, QByteArray* ottetti)
{
    const qsizetype bitFinali = primoBit + qsizetype(septetti.size()) * 7;
    ottetti->resize((bitFinali + 7) / 8, '\0');
    for (qsizetype i = 0; i < septetti.size(); ++i) {
        const qsizetype bit = primoBit + i * 7;
        const int v = septetti[i] << (bit % 8);
        (*ottetti)[bit / 8] = char(quint8((*ottetti)[bit / 8]) | (v & 0xFF));
        if ((v >> 8) != 0)
            (*ottetti)[bit / 8 + 1] = char(quint8((*ottetti)[bit / 8 + 1]) | (v >> 8));
    }
}

// Semi-octet values 0 to 14 as digits, '*', '#' and a to c; 0xF is the filler and has no
// character.
const char kCifre[] = "0123456789*#abc";

// The low nibble of each octet comes first: octet 0x21 reads "12". Reading stops at the first
// filler nibble, so an odd-length number ends cleanly; the caller must provide (semiOttetti + 1) /
// 2 octets.
QString cifreBcd(QByteArrayView b, int semiOttetti)
{
    QString out;
    for (int i = 0; i < semiOttetti; ++i) {
        const int n = (quint8(b[i / 2]) >> ((i % 2) * 4)) & 0x0F;
        if (n == 0x0F)
            break; // filler
        out += QLatin1Char(kCifre[n]);
    }
    return out;
}

bool aBcd(const QString& cifre, QByteArray* out)
{
    // Every octet starts as 0xFF so an odd number of digits leaves the filler in the last high
    // nibble: "123" becomes 0x21, 0xF3.
    QByteArray b((cifre.size() + 1) / 2, char(0xFF));
    for (qsizetype i = 0; i < cifre.size(); ++i) {
        const char* p = cifre[i].unicode() < 128 ? std::strchr(kCifre, cifre[i].toLatin1()) : nullptr;
        // strchr also finds the terminating NUL, so the second test refuses a NUL character;
        // anything else outside kCifre, upper-case letters and '+' included, makes the whole
        // number fail.
        if (p == nullptr || *p == '\0')
            return false;
        const int n = int(p - kCifre);
        quint8 o = quint8(b[i / 2]);
        o = i % 2 ? quint8((o & 0x0F) | (n << 4)) : quint8((o & 0xF0) | n);
        b[i / 2] = char(o);
    }
    out->append(b);
    return true;
}

// Type-of-number values within bits 4 to 6 of the address type, the bits masked with 0x70 below.
constexpr int kTonAlfanumerico = 0x50;
constexpr int kTonInternazionale = 0x10;

QString numeroDaTipo(const QString& cifre, int tipo)
{
    // Only an international number with digits gets the '+'; an empty one stays empty.
    return (tipo & 0x70) == kTonInternazionale && !cifre.isEmpty() ? QLatin1Char('+') + cifre : cifre;
}

// TP-OA, TP-DA, TP-RA: length in semi-octets, type, value.
bool leggiIndirizzo(Lettore& r, QString* numero, int* tipo, QString* errore)
{
    // The length octet counts semi-octets, not octets, so the value takes (semi + 1) / 2 octets.
    // For an alphanumeric address it counts the semi-octets of packed septets: a length of 20
    // covers 10 octets and yields 20 * 4 / 7 = 11 characters.
    int semi = 0;
    QByteArrayView valore;
    if (!r.ottetto(&semi) || !r.ottetto(tipo)) {
        *errore = QStringLiteral("address cut short");
        return false;
    }
    if (semi > 20) {
        *errore = QStringLiteral("address longer than 20 digits");
        return false;
    }
    if (!r.blocco((semi + 1) / 2, &valore)) {
        *errore = QStringLiteral("address cut short");
        return false;
    }
    if ((*tipo & 0x70) == kTonAlfanumerico)
        *numero = testoGsm(valore, 0, semi * 4 / 7);
    else
        *numero = numeroDaTipo(cifreBcd(valore, semi), *tipo);
    return true;
}

// Service centre address: length in octets (type included), 0 for none.
bool leggiCentro(Lettore& r, QString* centro, QString* errore)
{
    // Unlike TP-OA and TP-DA, this length counts octets and includes the type octet: a length of 7
    // means one type octet and six value octets, up to 12 digits before any filler.
    int lunghezza = 0;
    int tipo = 0;
    QByteArrayView valore;
    if (!r.ottetto(&lunghezza)) {
        *errore = QStringLiteral("empty PDU");
        return false;
    }
    if (lunghezza == 0)
        return true;
    if (lunghezza > 11) {
        *errore = QStringLiteral("service centre address longer than 11 octets");
        return false;
    }
    if (!r.ottetto(&tipo) || !r.blocco(lunghezza - 1, &valore)) {
        *errore = QStringLiteral("service centre address cut short");
        return false;
    }
    *centro = numeroDaTipo(cifreBcd(valore, (lunghezza - 1) * 2), tipo);
    return true;
}

int bcd(int o)
{
    // Semi-octets are swapped: the low nibble holds the tens. Octet 0x52 gives 25, and a nibble
    // above 9 gives -1, which leggiOrario takes as no valid date.
    const int decine = o & 0x0F;
    const int unita = o >> 4;
    return decine > 9 || unita > 9 ? -1 : decine * 10 + unita;
}

// TP-SCTS / TP-DT: seven swapped semi-octet pairs, the last the zone in
// quarters of an hour with its sign in bit 3.
bool leggiOrario(Lettore& r, QDateTime* orario, int* quarti, QString* errore)
{
    // Six swapped date fields then the zone, whose tens digit sits in bits 0 to 2 and units in the
    // high nibble: 0x40 is +4 quarters (+1 h), 0x48 is -4. A year below 80 is taken as 20xx. Bad
    // digits or a zone beyond 56 quarters leave orario invalid but still return true so the rest
    // is read.
    QByteArrayView b;
    if (!r.blocco(7, &b)) {
        *errore = QStringLiteral("time stamp cut short");
        return false;
    }
    int v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = bcd(quint8(b[i]));
    const int z = quint8(b[6]);
    const int unita = z >> 4;
    *quarti = unita > 9 ? 0 : ((z & 0x07) * 10 + unita) * (z & 0x08 ? -1 : 1);
    *orario = QDateTime();
    if (std::any_of(v, v + 6, [](int x) { return x < 0; }) || unita > 9 || qAbs(*quarti) > 56)
        return true; // no real date: the message is still read
    const QDate d(v[0] < 80 ? 2000 + v[0] : 1900 + v[0], v[1], v[2]);
    const QTime t(v[3], v[4], v[5]);
    if (d.isValid() && t.isValid())
        *orario = QDateTime(d, t, Qt::OffsetFromUTC, *quarti * 15 * 60);
    return true;
}

// Writes the same swapped layout: the lambda puts the units in the high nibble. The zone's tens
// digit has only three bits, hence the limit of 79 quarters; -4 quarters is written 0x48.
bool scriviOrario(const QDateTime& orario, int quarti, QByteArray* out, QString* errore)
{
    if (!orario.isValid() || qAbs(quarti) > 79) {
        *errore = QStringLiteral("no time stamp");
        return false;
    }
    const QDate d = orario.date();
    const QTime t = orario.time();
    auto semi = [](int n) { return char(((n % 10) << 4) | (n / 10 % 10)); };
    for (int n : {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()})
        out->append(semi(n));
    const int a = qAbs(quarti);
    out->append(char(((a % 10) << 4) | (a / 10) | (quarti < 0 ? 0x08 : 0)));
    return true;
}

// Data coding scheme: alphabet and class; false for compressed text.
bool leggiDcs(int dcs, Codifica* codifica, int* classe, QString* errore)
{
    *classe = -1;
    *codifica = Codifica::Gsm7;
    // Groups 0 to 7 are general coding: bit 5 marks compression, refused; bits 2 and 3 pick the
    // alphabet (1 8-bit, 2 UCS2, 0 and 3 GSM); bit 4 says whether bits 0 and 1 carry the class.
    // Group 0xF always carries a class; class -1 means none.
    const int gruppo = dcs >> 4;
    if (gruppo < 8) { // general data coding, also "marked for automatic deletion"
        if (dcs & 0x20) {
            *errore = QStringLiteral("compressed text");
            return false;
        }
        const int alfabeto = (dcs >> 2) & 3;
        *codifica = alfabeto == 1 ? Codifica::Bit8 : alfabeto == 2 ? Codifica::Ucs2 : Codifica::Gsm7;
        if (dcs & 0x10)
            *classe = dcs & 3;
    } else if (gruppo == 0x0E) { // message waiting, UCS2
        *codifica = Codifica::Ucs2;
    } else if (gruppo == 0x0F) {
        *codifica = dcs & 0x04 ? Codifica::Bit8 : Codifica::Gsm7;
        *classe = dcs & 3;
    }
    // Reserved groups and message waiting groups read as the default alphabet.
    return true;
}

// The inverse for general coding only: UCS2 without class gives 0x08, GSM class 0 gives 0x10, and
// a class outside 0 to 3 is left out.
int scriviDcs(Codifica c, int classe)
{
    const int alfabeto = c == Codifica::Bit8 ? 0x04 : c == Codifica::Ucs2 ? 0x08 : 0x00;
    return classe >= 0 && classe <= 3 ? alfabeto | 0x10 | classe : alfabeto;
}

// Walks the information elements (identifier, length, data). Any element that would run past the
// header marks the whole header malformed. Only the first usable concatenation element is kept: 00
// 03 2A 02 01 gives reference 42, part 1 of 2; identifier 08 carries a 16-bit reference.
void leggiIntestazione(QByteArrayView h, SmsPdu* m, bool* malformata)
{
    qsizetype i = 0;
    *malformata = false;
    while (i < h.size()) {
        if (i + 2 > h.size() || i + 2 + quint8(h[i + 1]) > h.size()) {
            *malformata = true;
            return;
        }
        const int iei = quint8(h[i]);
        const int lunghezza = quint8(h[i + 1]);
        const QByteArrayView d = h.sliced(i + 2, lunghezza);
        i += 2 + lunghezza;
        Concatenazione c;
        if (iei == 0x00 && lunghezza == 3) {
            c.riferimento = quint8(d[0]);
            c.totale = quint8(d[1]);
            c.numero = quint8(d[2]);
        } else if (iei == 0x08 && lunghezza == 4) {
            c.riferimento = (quint8(d[0]) << 8) | quint8(d[1]);
            c.totale = quint8(d[2]);
            c.numero = quint8(d[3]);
            c.riferimento16 = true;
        } else {
            continue; // other elements are not needed here
        }
        // A part number of 0 or above the total makes the element void.
        if (!m->parte && c.totale > 0 && c.numero > 0 && c.numero <= c.totale)
            m->parte = c;
    }
}

bool leggiDatiUtente(Lettore& r, SmsPdu* m)
{
    // UDL counts septets in GSM 7-bit and octets otherwise, so the octets read differ: 160 septets
    // occupy (160 * 7 + 7) / 8 = 140 octets. datiUtente keeps the whole user data, header
    // included, which leggiElencato later compares with the length.
    int udl = 0;
    if (!r.ottetto(&udl)) {
        m->errore = QStringLiteral("user data length missing");
        return false;
    }
    m->lunghezzaDatiUtente = udl;
    const bool udhi = m->primoOttetto & 0x40;
    const bool gsm = m->codifica == Codifica::Gsm7;
    if (udl > (gsm ? kMaxSeptetti : kMaxOttetti)) {
        m->errore = QStringLiteral("user data longer than one SMS");
        return false;
    }
    QByteArrayView ud;
    if (!r.blocco(gsm ? (qsizetype(udl) * 7 + 7) / 8 : udl, &ud)) {
        m->errore = QStringLiteral("user data cut short");
        return false;
    }
    m->datiUtente = ud.toByteArray();
    qsizetype inizio = 0; // octets of the header, its length octet included
    if (udhi) {
        if (ud.isEmpty() || quint8(ud[0]) + 1 > ud.size()) {
            m->errore = QStringLiteral("user data header longer than the user data");
            return false;
        }
        inizio = quint8(ud[0]) + 1;
        bool malformata = false;
        leggiIntestazione(ud.sliced(1, inizio - 1), m, &malformata);
        if (malformata) {
            m->errore = QStringLiteral("malformed user data header");
            return false;
        }
    }
    if (gsm) {
        // The text starts on the septet boundary after the header (fill bits).
        const int saltati = int((inizio * 8 + 6) / 7);
        if (saltati > udl) {
            m->errore = QStringLiteral("user data header longer than the user data");
            return false;
        }
        m->testo = testoGsm(ud, qsizetype(saltati) * 7, udl - saltati);
        return true;
    }
    // Bit8 text is Latin-1 and keeps its raw octets in dati; UCS2 is big-endian pairs, and dati is
    // cleared once they are turned into text.
    m->dati = ud.sliced(inizio).toByteArray();
    if (m->codifica == Codifica::Bit8) {
        m->testo = QString::fromLatin1(m->dati);
        return true;
    }
    if (m->dati.size() % 2) {
        m->errore = QStringLiteral("UCS2 text with an odd number of octets");
        return false;
    }
    m->testo.resize(m->dati.size() / 2);
    for (qsizetype i = 0; i < m->testo.size(); ++i)
        m->testo[i] = QChar(char16_t((quint8(m->dati[2 * i]) << 8) | quint8(m->dati[2 * i + 1])));
    m->dati.clear();
    return true;
}

int minutiValidita(int vp)
{
    // Relative validity: 0 to 143 in 5-minute steps up to 12 hours, 144 to 167 adds 30-minute
    // steps up to a day, 168 to 196 in days, 197 to 255 in weeks. Example: 167 is 1440 minutes,
    // 168 is 2880, 255 is 63 weeks.
    if (vp <= 143)
        return (vp + 1) * 5;
    if (vp <= 167)
        return 720 + (vp - 143) * 30;
    if (vp <= 196)
        return (vp - 166) * 1440;
    return (vp - 192) * 10080;
}

int validitaDaMinuti(int minuti)
{
    // Rounds up to the next period the octet can express. Example: 60 minutes gives 11 (exactly
    // 60); 1000 minutes gives 153, read back as 1020; 4320 gives 169, three days; zero or less
    // gives 0, five minutes; beyond 63 weeks it stays at 255.
    auto suPiu = [](int a, int b) { return (a + b - 1) / b; };
    if (minuti <= 720)
        return qMax(0, suPiu(minuti, 5) - 1);
    if (minuti <= 1440)
        return 143 + suPiu(minuti - 720, 30);
    if (minuti <= 30 * 1440)
        return 166 + qMax(2, suPiu(minuti, 1440));
    return qMin(255, 192 + qMax(5, suPiu(minuti, 10080)));
}

// The optional fields after TP-ST (TP-PI and what it announces); false
// when they are not there as TP-PI says.
bool leggiFacoltativiRapporto(Lettore& r, SmsPdu* m)
{
    // Each octet with bit 7 set is followed by another; the flags tested are those of the last
    // octet read. Bit 0 announces TP-PID, bit 1 TP-DCS, bit 2 the user data, read in that order.
    int pi = 0;
    do {
        if (!r.ottetto(&pi))
            return false;
    } while (pi & 0x80 && r.resto() > 0); // an extension octet follows
    if ((pi & 0x01) && !r.ottetto(&m->pid))
        return false;
    if (pi & 0x02) {
        if (!r.ottetto(&m->dcs))
            return false;
        QString errore;
        // The reason is dropped here: a tail that fails only makes the caller keep the report
        // without it.
        if (!leggiDcs(m->dcs, &m->codifica, &m->classe, &errore))
            return false;
    }
    if (pi & 0x04)
        return leggiDatiUtente(r, m);
    return true;
}

// The structure of a PDU: the service centre address first when conCentro,
// then the TPDU; *fine: octets the structure took (0 when it could not be
// read). What comes after it is not looked at.
SmsPdu leggiStruttura(QByteArrayView ottetti, bool conCentro, qsizetype* fine)
{
    // When the centre address cannot be read the message returns with fine at 0 and only errore
    // set.
    SmsPdu m;
    *fine = 0;
    Lettore r(ottetti);
    if (conCentro && !leggiCentro(r, &m.centro, &m.errore))
        return m;
    // Counts every octet after the centre address, trailing octets included; leggiElencato
    // replaces it with what the structure took.
    m.lunghezzaTpdu = int(r.resto());
    if (!r.ottetto(&m.primoOttetto)) {
        m.errore = QStringLiteral("no TPDU after the service centre address");
        return m;
    }
    const int mti = m.primoOttetto & 3;
    // Message type in bits 0 and 1: 1 submit, 2 status report, 0 and the reserved 3 read as
    // deliver.
    m.tipo = mti == 1 ? Tipo::Submit : mti == 2 ? Tipo::RapportoStato : Tipo::Deliver;
    // Sets the reason and returns a copy of m, so each early return keeps what was read so far.
    auto errore = [&m](const char* testo) {
        m.errore = QString::fromLatin1(testo);
        return m;
    };

    // A status report carries reference, recipient, centre time stamp, discharge time and status,
    // then optional fields; it has no coding scheme of its own before the tail.
    if (m.tipo == Tipo::RapportoStato) {
        QDateTime consegna;
        int quartiConsegna = 0;
        if (!r.ottetto(&m.mr))
            return errore("message reference missing");
        if (!leggiIndirizzo(r, &m.indirizzo, &m.tipoIndirizzo, &m.errore)
            || !leggiOrario(r, &m.orario, &m.quartiOra, &m.errore)
            || !leggiOrario(r, &m.consegna, &quartiConsegna, &m.errore)) {
            return m;
        }
        if (!r.ottetto(&m.stato))
            return errore("status missing");
        m.richiestaStato = m.primoOttetto & 0x20;
        // Bit 2 (TP-MMS) set means no more messages are waiting, hence the negation.
        m.altriMessaggi = !(m.primoOttetto & 0x04);
        m.valido = true;
        *fine = r.posizione();
        // What may follow is optional: taken when it reads as announced.
        Lettore facoltativi = r;
        // The tail is tried on copies of the reader and the message, so a tail that does not read
        // as announced leaves the report and fine as they were after the status octet.
        SmsPdu resto = m;
        if (r.resto() > 0 && leggiFacoltativiRapporto(facoltativi, &resto)) {
            m = resto;
            *fine = facoltativi.posizione();
        }
        return m;
    }

    if (m.tipo == Tipo::Submit && !r.ottetto(&m.mr))
        return errore("message reference missing");
    if (!leggiIndirizzo(r, &m.indirizzo, &m.tipoIndirizzo, &m.errore))
        return m;
    if (!r.ottetto(&m.pid) || !r.ottetto(&m.dcs))
        return errore("protocol identifier or coding scheme missing");
    if (!leggiDcs(m.dcs, &m.codifica, &m.classe, &m.errore))
        return m;
    if (m.tipo == Tipo::Deliver) {
        if (!leggiOrario(r, &m.orario, &m.quartiOra, &m.errore))
            return m;
        m.altriMessaggi = !(m.primoOttetto & 0x04);
    } else {
        // Validity format in bits 3 and 4: 0 none, 2 one relative octet, 1 and 3 seven octets that
        // are skipped; only the relative form becomes minutes.
        const int vpf = (m.primoOttetto >> 3) & 3;
        QByteArrayView vp;
        if (!r.blocco(vpf == 0 ? 0 : vpf == 2 ? 1 : 7, &vp))
            return errore("validity period cut short");
        if (vpf == 2)
            m.validitaMinuti = minutiValidita(quint8(vp[0]));
    }
    m.richiestaStato = m.primoOttetto & 0x20;
    if (!leggiDatiUtente(r, &m))
        return m;
    m.valido = true;
    *fine = r.posizione();
    return m;
}

// The length of a listing as a gate: a PDU of exactly that many octets has
// no service centre address, and a TPDU of another length is refused.
SmsPdu leggi(QByteArrayView ottetti, int lunghezzaTpdu)
{
    // Example: a declared length of 20 with exactly 20 octets reads without a centre address; 28
    // octets read with one and its TPDU must then be 20 octets. A negative length means no
    // listing: the centre address is expected and nothing is checked.
    const bool senzaCentro = lunghezzaTpdu >= 0 && ottetti.size() == lunghezzaTpdu;
    qsizetype fine = 0;
    SmsPdu m = leggiStruttura(ottetti, !senzaCentro, &fine);
    if (lunghezzaTpdu >= 0 && m.tipo != Tipo::Sconosciuto && m.lunghezzaTpdu != lunghezzaTpdu) {
        m.valido = false;
        m.errore = QStringLiteral("TPDU of %1 octets, the listing says %2").arg(m.lunghezzaTpdu).arg(lunghezzaTpdu);
    }
    return m;
}

// One hex digit of either case as 0 to 15, -1 for anything else.
int cifraEsadecimale(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// --- encoding -------------------------------------------------------------

bool scriviNumero(const QString& numero, int tipoForzato, QByteArray* out, bool conLunghezzaInOttetti,
                  QString* errore)
{
    // A leading '+' is dropped from the digits and chooses type 0x91 over 0x81 unless tipoForzato
    // is non-zero. Example: "+393331234567" has 12 digits; as a recipient its length octet is 12,
    // as a centre address (octets with the type) it is 6 + 1 = 7.
    const bool internazionale = numero.startsWith(QLatin1Char('+'));
    const QString cifre = internazionale ? numero.mid(1) : numero;
    QByteArray valore;
    if (cifre.isEmpty() || cifre.size() > 20 || !aBcd(cifre, &valore)) {
        *errore = QStringLiteral("not a number: \"%1\"").arg(numero);
        return false;
    }
    const int tipo = tipoForzato ? tipoForzato : internazionale ? 0x91 : 0x81;
    out->append(char(conLunghezzaInOttetti ? valore.size() + 1 : cifre.size()));
    out->append(char(tipo));
    out->append(valore);
    return true;
}

// Digits, '*' and '#' after an optional '+'; anything else leads scriviMittente to an alphanumeric
// sender.
bool eNumero(const QString& s)
{
    const QString cifre = s.startsWith(QLatin1Char('+')) ? s.mid(1) : s;
    return !cifre.isEmpty() && std::all_of(cifre.begin(), cifre.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char('*') || c == QLatin1Char('#');
    });
}

bool scriviMittente(const QString& mittente, int tipoForzato, QByteArray* out, QString* errore)
{
    if (eNumero(mittente) || tipoForzato)
        return scriviNumero(mittente, tipoForzato, out, false, errore);
    // Extension characters count two septets towards the 11.
    QList<int> s;
    if (!aSeptetti(mittente, &s) || s.size() > 11) {
        *errore = QStringLiteral("alphanumeric sender not in 11 GSM characters: \"%1\"").arg(mittente);
        return false;
    }
    QByteArray valore;
    impacca(s, 0, &valore);
    // Length in semi-octets of the packed bits: "Cena" is 4 septets, 28 bits, so (28 + 3) / 4 = 7,
    // which leggiIndirizzo turns back into 7 * 4 / 7 = 4 characters; 0xD0 has type of number 5,
    // alphanumeric.
    out->append(char((s.size() * 7 + 3) / 4));
    out->append(char(0xD0));
    out->append(valore);
    return true;
}

bool scriviCentro(const QString& centro, QByteArray* out, QString* errore)
{
    // An empty centre writes only a zero length octet: the PDU then carries no centre address.
    if (centro.isEmpty()) {
        out->append('\0');
        return true;
    }
    return scriviNumero(centro, 0, out, true, errore);
}

Codifica scelta(const QString& testo, std::optional<Codifica> codifica)
{
    // A given coding always wins; otherwise GSM 7-bit when every character is in the alphabet and
    // UCS2 when any is not, never 8-bit.
    return codifica ? *codifica : inAlfabetoGsm(testo) ? Codifica::Gsm7 : Codifica::Ucs2;
}

QByteArray intestazione(const std::optional<Concatenazione>& p)
{
    // The header starts with its own length: "05 00 03 rr tt nn" for an 8-bit reference, "06 08 04
    // rrrr tt nn" for a 16-bit one, 6 or 7 octets in all.
    if (!p)
        return {};
    QByteArray h;
    if (p->riferimento16) {
        h.append(char(6)).append(char(0x08)).append(char(4));
        h.append(char(p->riferimento >> 8)).append(char(p->riferimento & 0xFF));
    } else {
        h.append(char(5)).append(char(0x00)).append(char(3)).append(char(p->riferimento));
    }
    h.append(char(p->totale)).append(char(p->numero));
    return h;
}

// Appends UDL and UD; the coding scheme is the caller's.
bool scriviDatiUtente(Codifica c, const QString& testo, const QByteArray& dati,
                      const std::optional<Concatenazione>& parte, QByteArray* out, QString* errore)
{
    // Checks the part before any octet is written, so a refused part leaves out untouched.
    if (parte && (parte->numero < 1 || parte->numero > parte->totale || parte->totale > 255
                  || parte->riferimento < 0 || parte->riferimento > (parte->riferimento16 ? 0xFFFF : 0xFF))) {
        *errore = QStringLiteral("bad concatenation part");
        return false;
    }
    QByteArray ud = intestazione(parte);
    if (c == Codifica::Gsm7) {
        QList<int> s;
        if (!aSeptetti(testo, &s)) {
            *errore = QStringLiteral("text not in the GSM alphabet");
            return false;
        }
        // The text begins on the septet boundary after the header and UDL counts those septets
        // too. Example: a 6-octet header takes 7 septets, leaving 153 for the text.
        const int saltati = int((ud.size() * 8 + 6) / 7);
        if (saltati + s.size() > kMaxSeptetti) {
            *errore = QStringLiteral("text longer than one SMS");
            return false;
        }
        impacca(s, qsizetype(saltati) * 7, &ud);
        out->append(char(saltati + s.size()));
        out->append(ud);
        return true;
    }
    // Bit8 sends dati and ignores testo; UCS2 writes each UTF-16 unit big-endian, so after a
    // 6-octet header 134 octets hold 67 units.
    if (c == Codifica::Bit8) {
        ud.append(dati);
    } else {
        for (const QChar ch : testo)
            ud.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
    }
    if (ud.size() > kMaxOttetti) {
        *errore = QStringLiteral("text longer than one SMS");
        return false;
    }
    out->append(char(ud.size()));
    out->append(ud);
    return true;
}

// The TPDU length leaves out the centre address, which is the number AT+CMGS expects; the hex is
// upper-case.
Codificato concludi(QByteArray centro, const QByteArray& tpdu, Codifica c)
{
    Codificato r;
    r.ok = true;
    r.codifica = c;
    r.lunghezzaTpdu = int(tpdu.size());
    r.ottetti = centro + tpdu;
    r.esadecimale = r.ottetti.toHex().toUpper();
    return r;
}

} // namespace

// A negative length means no listing: the centre address is expected first.
SmsPdu decodifica(QByteArrayView ottetti, int lunghezzaTpdu)
{
    return leggi(ottetti, lunghezzaTpdu);
}

SmsPdu decodificaEsadecimale(QByteArrayView esadecimale, int lunghezzaTpdu)
{
    // Surrounding blanks are trimmed and both cases of hex digit are accepted; a bad digit stops
    // before any decoding.
    const QByteArrayView h = esadecimale.trimmed();
    SmsPdu m;
    if (h.size() % 2) {
        m.errore = QStringLiteral("odd number of hexadecimal digits");
        return m;
    }
    QByteArray b(h.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < b.size(); ++i) {
        const int alta = cifraEsadecimale(h[2 * i]);
        const int bassa = cifraEsadecimale(h[2 * i + 1]);
        if (alta < 0 || bassa < 0) {
            m.errore = QStringLiteral("not a hexadecimal PDU");
            return m;
        }
        b[i] = char((alta << 4) | bassa);
    }
    return leggi(b, lunghezzaTpdu);
}

namespace {

// One way of reading a listed PDU: with or without the service centre
// address first.
struct Lettura {
    // The message as this reading found it.
    SmsPdu sms;
    bool conCentro = false;
    // Octets the structure took, centre address included; punti is the reading's score.
    qsizetype fine = 0;   // octets the structure took
    int centro = 0;       // of which the service centre address
    int punti = 0;
};

// Scores a reading: 30 when the PDU takes every octet, 20 when only FF filler follows or it is a
// status report, 10 otherwise; +5 when the declared length equals the TPDU length, +1 with a
// centre. Example: two readings that both take every octet with no length match give 31 against
// 30.
Lettura valuta(QByteArrayView ottetti, bool conCentro, int dichiarata)
{
    Lettura l;
    l.conCentro = conCentro;
    l.sms = leggiStruttura(ottetti, conCentro, &l.fine);
    // The centre's octets counted with its length octet, so an empty centre (00) still counts 1.
    l.centro = conCentro && !ottetti.isEmpty() ? 1 + quint8(ottetti[0]) : 0;
    if (!l.sms.valido)
        return l;
    const QByteArrayView dopo = ottetti.sliced(l.fine);
    const bool riempimento = std::all_of(dopo.begin(), dopo.end(), [](char c) { return quint8(c) == 0xFF; });
    // What a PDU's own fields account for fits best; FF filler after it and
    // the optional tail of a status report are what terminals add.
    if (dopo.isEmpty())
        l.punti = 30;
    else if (riempimento || l.sms.tipo == Tipo::RapportoStato)
        l.punti = 20;
    else
        l.punti = 10;
    if (dichiarata >= 0 && dichiarata == int(l.fine) - l.centro)
        l.punti += 5;
    // The listing form of 27.005 has the address: so read when all else is even.
    if (conCentro)
        l.punti += 1;
    return l;
}

bool soloRiempimento(QByteArrayView b)
{
    // 00 alone, FF filler, or an empty address followed by filler.
    const QByteArrayView resto = !b.isEmpty() && b[0] == '\0' ? b.sliced(1) : b;
    return std::all_of(resto.begin(), resto.end(), [](char c) { return quint8(c) == 0xFF; })
        || std::all_of(b.begin(), b.end(), [](char c) { return c == '\0'; });
}

} // namespace

// Reads one PDU line of a listing with its declared length (negative when none). An empty slot
// sets vuoto; otherwise sms holds the chosen reading, esadecimale the PDU normalised with a centre
// octet in front and nothing after, tollerato what was accepted that the form does not expect, and
// discordanza how the declared length relates.
Elencato leggiElencato(QByteArrayView riga, int lunghezza)
{
    Elencato e;
    e.lunghezzaDichiarata = lunghezza;
    QByteArrayView h = riga.trimmed();
    if (const qsizetype virgola = h.indexOf(','); virgola >= 0) {
        // Some terminals put ",0" (or another number) after the PDU.
        const QByteArrayView dopo = h.sliced(virgola + 1).trimmed();
        if (!dopo.isEmpty() && std::all_of(dopo.begin(), dopo.end(), [](char c) { return c >= '0' && c <= '9'; }))
            e.tollerato << QStringLiteral("trailing \",%1\"").arg(QString::fromLatin1(dopo));
        else
            e.tollerato << QStringLiteral("text after a comma");
        // The PDU is what precedes the comma; what follows only adds a note.
        h = h.first(virgola).trimmed();
    }
    if (std::any_of(h.begin(), h.end(), [](char c) { return c >= 'a' && c <= 'f'; }))
        e.tollerato << QStringLiteral("lower-case");
    if (h.size() % 2) {
        e.sms.errore = QStringLiteral("odd number of hexadecimal digits");
        return e;
    }
    QByteArray b(h.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < b.size(); ++i) {
        const int alta = cifraEsadecimale(h[2 * i]);
        const int bassa = cifraEsadecimale(h[2 * i + 1]);
        if (alta < 0 || bassa < 0) {
            e.sms.errore = QStringLiteral("not a hexadecimal PDU");
            return e;
        }
        b[i] = char((alta << 4) | bassa);
    }
    // An empty line counts as an empty slot only with a declared length of 0; with another length
    // it goes on and both readings fail as an empty PDU.
    if (b.isEmpty() ? lunghezza == 0 : soloRiempimento(b)) {
        e.vuoto = true;
        return e;
    }

    const Lettura con = valuta(b, true, lunghezza);
    const Lettura senza = valuta(b, false, lunghezza);
    if (!con.sms.valido && !senza.sms.valido) {
        // Unreadable either way: the reason of the reading the length points to.
        e.sms = lunghezza >= 0 && lunghezza == b.size() && senza.sms.tipo != Tipo::Sconosciuto ? senza.sms : con.sms;
        return e;
    }
    // A tie goes to the reading with the centre address.
    const Lettura& l = con.punti >= senza.punti ? con : senza;
    e.sms = l.sms;
    e.lunghezzaTpdu = int(l.fine) - l.centro;
    e.sms.lunghezzaTpdu = e.lunghezzaTpdu;
    // A reading without centre gets a 00 octet in front so the stored hex always has one; trailing
    // octets are cut. Example: "0401..." read as a bare TPDU is stored as "000401...".
    const QByteArray messaggio = (l.conCentro ? QByteArray() : QByteArray(1, '\0')) + b.first(l.fine);
    e.esadecimale = messaggio.toHex().toUpper();
    if (!l.conCentro)
        e.tollerato << QStringLiteral("no service centre");
    const QByteArrayView dopo = QByteArrayView(b).sliced(l.fine);
    if (!dopo.isEmpty()) {
        e.tollerato << (std::all_of(dopo.begin(), dopo.end(), [](char c) { return quint8(c) == 0xFF; })
                            ? QStringLiteral("FF padding")
                            : QStringLiteral("extra octets"));
    }

    const int t = e.lunghezzaTpdu;
    const int udOttetti = int(e.sms.datiUtente.size());
    // Nessuna when no length was declared or it equals the TPDU; a status report may also count
    // its optional tail. ContaCentro when the length includes the centre's octets. ContaSettetti
    // when the GSM user data was counted in septets: 160 septets fill 140 octets, so such a
    // terminal declares 20 more. Errata otherwise.
    if (lunghezza < 0 || lunghezza == t
        || (e.sms.tipo == Tipo::RapportoStato && lunghezza == int(b.size()) - l.centro)) {
        e.discordanza = Discordanza::Nessuna;
    } else if (l.centro > 0 && lunghezza == t + l.centro) {
        e.discordanza = Discordanza::ContaCentro;
    } else if (e.sms.codifica == Codifica::Gsm7 && udOttetti != e.sms.lunghezzaDatiUtente
               && (lunghezza == t - udOttetti + e.sms.lunghezzaDatiUtente
                   || lunghezza == t + l.centro - udOttetti + e.sms.lunghezzaDatiUtente)) {
        e.discordanza = Discordanza::ContaSettetti;
    } else {
        e.discordanza = Discordanza::Errata;
    }
    return e;
}

std::optional<Codifica> codificaDcs(int dcs)
{
    Codifica c = Codifica::Gsm7;
    int classe = -1;
    QString errore;
    // Only the low octet counts; compressed text gives no coding.
    if (!leggiDcs(dcs & 0xFF, &c, &classe, &errore))
        return std::nullopt;
    return c;
}

EsitoConsegna esitoConsegna(int stato)
{
    // TP-ST 0x00 to 0x1F: the message was delivered (or replaced); 0x20 to 0x3F: the centre is
    // still trying. Negative values fall through to Fallito.
    if (stato >= 0 && stato <= 0x1F)
        return EsitoConsegna::Consegnato;
    if (stato >= 0x20 && stato <= 0x3F)
        return EsitoConsegna::InCorso;
    // 0x40-0x5F permanent errors, 0x60-0x7F temporary ones the centre gave
    // up on; what is reserved is no delivery either.
    return EsitoConsegna::Fallito;
}

// Rebuilds a length octet in front of raw user data and reads it as a deliver with a header, so
// the first octet is always taken as the header's length.
SmsPdu leggiDatiUtenteGrezzi(QByteArrayView datiUtente, Codifica codifica)
{
    SmsPdu m;
    m.tipo = Tipo::Deliver;
    m.primoOttetto = 0x44; // a header; no more messages
    m.codifica = codifica;
    // Example: 7 octets hold 56 bits, 8 septets; when the last is 0 it is taken as fill and UDL
    // becomes 7. Beyond 255 no length octet can hold it; leggiDatiUtente then applies the one-SMS
    // limits.
    const qsizetype bit = datiUtente.size() * 8;
    int udl = int(codifica == Codifica::Gsm7 ? bit / 7 : datiUtente.size());
    // Seven fill bits make one more septet, 0 ("@"), that was never written.
    if (codifica == Codifica::Gsm7 && bit % 7 == 0 && udl > 0 && septetto(datiUtente, (udl - 1) * 7) == 0)
        --udl;
    if (udl > 255) {
        m.errore = QStringLiteral("user data longer than one SMS");
        return m;
    }
    QByteArray ottetti;
    ottetti.append(char(udl));
    ottetti.append(datiUtente.toByteArray());
    Lettore r(ottetti);
    m.valido = leggiDatiUtente(r, &m);
    return m;
}

std::optional<QString> unisciParti(const QList<SmsPdu>& parti)
{
    // A single part without concatenation is its own text; several without it cannot be joined.
    if (parti.isEmpty())
        return std::nullopt;
    if (!parti.first().parte)
        return parti.size() == 1 ? std::optional<QString>(parti.first().testo) : std::nullopt;
    const Concatenazione primo = *parti.first().parte;
    QList<const SmsPdu*> ordine(primo.totale, nullptr);
    for (const SmsPdu& p : parti) {
        // Every part must share reference, total and reference width, and no number may repeat.
        // The total is compared before indexing, and leggiIntestazione only keeps numbers from 1
        // to the total, so the index stays inside the list.
        if (!p.parte || p.parte->riferimento != primo.riferimento || p.parte->totale != primo.totale
            || p.parte->riferimento16 != primo.riferimento16 || ordine[p.parte->numero - 1] != nullptr) {
            return std::nullopt;
        }
        ordine[p.parte->numero - 1] = &p;
    }
    QString testo;
    // Parts may arrive in any order; they are joined by number, and any missing number gives no
    // text.
    for (const SmsPdu* p : ordine) {
        if (p == nullptr)
            return std::nullopt;
        testo += p->testo;
    }
    return testo;
}

Codificato codificaSubmit(const Submit& sms)
{
    Codificato errato;
    const Codifica c = scelta(sms.testo, sms.codifica);
    QByteArray centro;
    if (!scriviCentro(sms.centro, &centro, &errato.errore))
        return errato;
    QByteArray t;
    // Message type 1 (submit), 0x10 for the relative validity format, 0x20 to request a status
    // report, 0x40 when a header leads the user data; the fields follow in the order
    // leggiStruttura reads them.
    t.append(char(0x01 | (sms.validitaMinuti ? 0x10 : 0) | (sms.richiestaStato ? 0x20 : 0)
                  | (sms.parte ? 0x40 : 0)));
    t.append(char(sms.mr & 0xFF));
    if (!scriviNumero(sms.destinatario, 0, &t, false, &errato.errore))
        return errato;
    // The coding scheme is written without a class.
    t.append(char(sms.pid)).append(char(scriviDcs(c, -1)));
    if (sms.validitaMinuti)
        t.append(char(validitaDaMinuti(qMax(0, *sms.validitaMinuti))));
    if (!scriviDatiUtente(c, sms.testo, sms.dati, sms.parte, &t, &errato.errore))
        return errato;
    return concludi(centro, t, c);
}

Codificato codificaDeliver(const Deliver& sms)
{
    Codificato errato;
    const Codifica c = scelta(sms.testo, sms.codifica);
    QByteArray centro;
    if (!scriviCentro(sms.centro, &centro, &errato.errore))
        return errato;
    QByteArray t;
    // Bit 2 set tells the phone no more messages are waiting, the inverse of altriMessaggi as
    // leggiStruttura reads it.
    t.append(char((sms.altriMessaggi ? 0 : 0x04) | (sms.parte ? 0x40 : 0)));
    if (!scriviMittente(sms.mittente, sms.tipoIndirizzo, &t, &errato.errore))
        return errato;
    t.append(char(sms.pid)).append(char(scriviDcs(c, sms.classe)));
    if (!scriviOrario(sms.orario, sms.quartiOra, &t, &errato.errore)
        || !scriviDatiUtente(c, sms.testo, sms.dati, sms.parte, &t, &errato.errore)) {
        return errato;
    }
    return concludi(centro, t, c);
}

Codificato codificaRapportoStato(const RapportoStato& rapporto)
{
    Codificato errato;
    QByteArray centro;
    if (!scriviCentro(rapporto.centro, &centro, &errato.errore))
        return errato;
    QByteArray t;
    // 0x06 is message type 2 (status report) with the no-more-messages bit.
    t.append(char(0x06)).append(char(rapporto.mr & 0xFF)); // no more messages waiting
    if (!scriviNumero(rapporto.destinatario, 0, &t, false, &errato.errore)
        || !scriviOrario(rapporto.orario, rapporto.quartiOra, &t, &errato.errore)
        || !scriviOrario(rapporto.consegna, rapporto.quartiOra, &t, &errato.errore)) {
        return errato;
    }
    t.append(char(rapporto.stato & 0xFF));
    return concludi(centro, t, Codifica::Gsm7);
}

bool inAlfabetoGsm(const QString& testo)
{
    // Every character must be in the default alphabet or the extension table.
    return septettiGsm(testo) >= 0;
}

int septettiGsm(const QString& testo)
{
    // Counts septets with the escape: "a€" takes 1 + 2 = 3; -1 as soon as a character is outside
    // both tables.
    const QHash<char16_t, int>& t = tabellaInversa();
    int n = 0;
    for (const QChar c : testo) {
        const auto it = t.constFind(c.unicode());
        if (it == t.cend())
            return -1;
        n += *it > 0x7F ? 2 : 1;
    }
    return n;
}

QByteArray inSeptetti(const QString& testo)
{
    const QHash<char16_t, int>& t = tabellaInversa();
    QByteArray out;
    for (const QChar c : testo) {
        // One unpacked septet per octet; a character outside the alphabet becomes 0x3F, a question
        // mark.
        const int v = t.value(c.unicode(), 0x3F);
        if (v > 0x7F)
            out.append(char(kEsc));
        out.append(char(v & 0x7F));
    }
    return out;
}

QString daSeptetti(QByteArrayView septetti)
{
    QList<int> s;
    s.reserve(septetti.size());
    // The high bit of each octet is dropped, so every code indexes the 128-entry alphabet.
    for (const char c : septetti)
        s.append(quint8(c) & 0x7F);
    return testoDaCodici(s);
}

namespace {

// What a character takes: one UCS2 unit, or its septets in GSM 7-bit (two
// for the extension table).
int costo(QChar c, bool gsm)
{
    // In UCS2 each UTF-16 unit costs one, so a surrogate pair costs two.
    if (!gsm)
        return 1;
    const QHash<char16_t, int>& t = tabellaInversa();
    const auto it = t.constFind(c.unicode());
    return it != t.cend() && *it > 0x7F ? 2 : 1;
}

// The parts of a text of `codifica` (GSM 7-bit or UCS2) when it does not fit
// one SMS: at most `limite` septets or UCS2 units each. aParole: a part ends
// after the last blank that fits, when it has one.
QStringList parti(const QString& testo, bool gsm, int limite, bool aParole)
{
    // Fills each part up to limite. With aParole a full part ends after its last blank (one at
    // index 0 does not count) and the word after it moves on to the next part, its cost counted
    // again; without a blank, or without aParole, the cut falls at the limit. An escaped character
    // is never split.
    QStringList out;
    QString parte;
    int usati = 0;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        // A surrogate pair stays in one part.
        const int serve = !gsm && c.isHighSurrogate() && i + 1 < testo.size() ? 2 : costo(c, gsm);
        if (usati + serve > limite) {
            const qsizetype spazio = aParole ? parte.lastIndexOf(QLatin1Char(' ')) : -1;
            const QString resto = spazio > 0 ? parte.mid(spazio + 1) : QString();
            out << parte.left(parte.size() - resto.size());
            parte = resto;
            usati = 0;
            for (const QChar r : std::as_const(parte))
                usati += costo(r, gsm);
        }
        parte += c;
        if (serve == 2 && !gsm)
            parte += testo[++i];
        usati += serve;
    }
    if (!parte.isEmpty())
        out << parte;
    return out;
}

// Septets (GSM) or UCS2 units the text takes.
int misura(const QString& testo, bool gsm)
{
    // Septets (GSM) or UTF-16 units (UCS2), as costo counts them.
    int n = 0;
    for (const QChar c : testo)
        n += costo(c, gsm);
    return n;
}

} // namespace

QByteArray inUcs2Esadecimale(const QString& testo)
{
    // Four upper-case hex digits per UTF-16 unit, high octet first: "é" becomes "00E9".
    QByteArray ottetti;
    ottetti.reserve(testo.size() * 2);
    for (const QChar c : testo)
        ottetti.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return ottetti.toHex().toUpper();
}

std::optional<QString> daUcs2Esadecimale(QByteArrayView esadecimale)
{
    // Four hex digits per unit, so a length not divisible by 4 or any non-hex digit gives no text:
    // "0041" is "A".
    if (esadecimale.size() % 4 != 0)
        return std::nullopt;
    QString testo(esadecimale.size() / 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < testo.size(); ++i) {
        char16_t u = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            const int cifra = cifraEsadecimale(esadecimale[4 * i + k]);
            if (cifra < 0)
                return std::nullopt;
            u = char16_t((u << 4) | cifra);
        }
        testo[i] = QChar(u);
    }
    return testo;
}

Divisione dividiTesto(const QString& testo, std::optional<Codifica> codifica, bool riferimento16)
{
    // A text that fits goes whole: 160 septets or 70 UCS2 units. Otherwise each part leaves room
    // for the concatenation header: 153 septets or 67 units with an 8-bit reference, 152 or 66
    // with a 16-bit one. Parts are cut at any character, not at blanks; 8-bit goes through Latin-1
    // octets.
    Divisione d;
    d.codifica = scelta(testo, codifica);
    if (d.codifica == Codifica::Bit8) {
        for (const QByteArray& b : dividiDati(testo.toLatin1(), riferimento16))
            d.parti << QString::fromLatin1(b);
        return d;
    }
    const bool gsm = d.codifica == Codifica::Gsm7;
    if (misura(testo, gsm) <= (gsm ? kMaxSeptetti : kMaxOttetti / 2)) {
        d.parti << testo;
        return d;
    }
    const int udh = riferimento16 ? 7 : 6;
    d.parti = parti(testo, gsm, gsm ? kMaxSeptetti - (udh * 8 + 6) / 7 : (kMaxOttetti - udh) / 2, false);
    return d;
}

Divisione dividiInSMSSingoli(const QString& testo, std::optional<Codifica> codifica)
{
    Divisione d;
    // Without a header each part may use the whole SMS, 160 septets or 70 units, and a requested
    // 8-bit coding becomes UCS2; parts end at blanks when they can.
    d.codifica = scelta(testo, codifica) == Codifica::Gsm7 ? Codifica::Gsm7 : Codifica::Ucs2;
    const bool gsm = d.codifica == Codifica::Gsm7;
    const int limite = gsm ? kMaxSeptetti : kMaxOttetti / 2;
    if (misura(testo, gsm) <= limite)
        d.parti << testo;
    else
        d.parti = parti(testo, gsm, limite, true);
    return d;
}

QList<QByteArray> dividiDati(const QByteArray& dati, bool riferimento16)
{
    // Data that fits goes whole; otherwise each part holds 134 octets with an 8-bit reference or
    // 133 with a 16-bit one: 300 octets become 134, 134 and 32.
    if (dati.size() <= kMaxOttetti)
        return {dati};
    const int limite = kMaxOttetti - (riferimento16 ? 7 : 6);
    QList<QByteArray> out;
    for (qsizetype i = 0; i < dati.size(); i += limite)
        out << dati.mid(i, limite);
    return out;
}

} // namespace pdu
