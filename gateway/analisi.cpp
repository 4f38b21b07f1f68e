#include "analisi.h"

#include "filtri.h"
#include "italiano.h"
#include "pdu.h"
#include "trasporto.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>

namespace {

// A terminal time stamp "yy/MM/dd,hh:mm:ss+zz": its wall clock, and its zone
// in quarters of an hour when it has a readable one.
struct Stampa {
    QDateTime oraria; // the wall clock, no zone
    std::optional<int> quarti;
};

std::optional<Stampa> leggiStampa(const QString& giorno)
{
    QString s = giorno.trimmed();
    const int virgola = s.indexOf(QLatin1Char(','));
    // The zone in quarter hours follows the seconds: "+04" or "-08".
    int zona = s.indexOf(QLatin1Char('+'));
    if (virgola >= 0) {
        const int meno = s.indexOf(QLatin1Char('-'), virgola);
        if (meno >= 0 && (zona < 0 || meno < zona))
            zona = meno;
    }
    std::optional<int> quarti;
    if (zona >= 0) {
        const QString z = s.mid(zona + 1).trimmed();
        const auto n = leggiIntero(z);
        if (n && z.size() <= 2 && *n <= 56)
            quarti = int(s.at(zona) == QLatin1Char('-') ? -*n : *n);
        s = s.left(zona);
    }

    const int b1 = s.indexOf(QLatin1Char('/'));
    const int b2 = b1 < 0 ? -1 : s.indexOf(QLatin1Char('/'), b1 + 1);
    const int v = b2 < 0 ? -1 : s.indexOf(QLatin1Char(','), b2 + 1);
    if (v < 0)
        return std::nullopt;
    const QString a = s.left(b1).trimmed();
    const QString m = s.mid(b1 + 1, b2 - b1 - 1).trimmed();
    const QString g = s.mid(b2 + 1, v - b2 - 1).trimmed();
    const QString ora = s.mid(v + 1).trimmed();

    const auto anno = leggiIntero(a);
    const auto mese = leggiIntero(m);
    const auto gg = leggiIntero(g);
    if (!anno || !mese || !gg || *anno < 0)
        return std::nullopt;
    int y = int(*anno);
    if (a.size() <= 2)
        y += y < 30 ? 2000 : 1900;
    const QDate d(y, int(*mese), int(*gg));
    QTime t = QTime::fromString(ora, QStringLiteral("H:m:s"));
    if (!t.isValid())
        t = QTime::fromString(ora, QStringLiteral("H:m"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return Stampa{QDateTime(d, t), quarti};
}

const QString kFormatoData = QStringLiteral("dd/MM/yyyy HH:mm:ss");

} // namespace

QString dataOraTerminale(const QString& giorno)
{
    const auto s = leggiStampa(giorno);
    return s ? s->oraria.toString(kFormatoData) : QString();
}

QDateTime orarioTerminale(const QString& giorno)
{
    const auto s = leggiStampa(giorno);
    if (!s)
        return {};
    if (!s->quarti)
        return s->oraria;
    return QDateTime(s->oraria.date(), s->oraria.time(), Qt::OffsetFromUTC, *s->quarti * 15 * 60);
}

QString dataOraLocale(const QDateTime& orario)
{
    return orario.isValid() ? orario.toLocalTime().toString(kFormatoData) : QString();
}

QString normalizzaMittente(const QString& campo)
{
    QString m = campo.trimmed();
    if (m.size() == 10)
        m.prepend(QStringLiteral("+39"));
    else if (m.size() == 12)
        m.prepend(QLatin1Char('+'));
    return primiCaratteri(m, 15);
}

namespace {

std::optional<QString> daEsadecimaleUcs2(const QString& esadecimale)
{
    return pdu::daUcs2Esadecimale(esadecimale.toLatin1());
}

// Whether hexadecimal digits that read as UCS2 are UCS2 rather than a text
// of digits and A-F in another set: every character one a phone writes
// (no control character but line breaks and tabs, surrogates in pairs), and
// at least one plain ASCII character or one pair (an emoji). "2030" or "CAFE"
// stay what they are.
bool sembraUcs2(const QString& testo)
{
    bool leggibile = false;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        if (c.isHighSurrogate() && i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate()) {
            leggibile = true;
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return false;
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\n' && u != '\r' && u != '\t') || (u >= 0x7F && u < 0xA0))
            return false;
        if (u >= 0x20 && u < 0x7F)
            leggibile = true;
    }
    return leggibile;
}

// Octets that are UTF-8 and not plain ASCII.
std::optional<QString> daUtf8(const QByteArray& ottetti)
{
    if (std::all_of(ottetti.begin(), ottetti.end(), [](char c) { return quint8(c) < 0x80; }))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString testo = utf8(ottetti);
    if (utf8.hasError())
        return std::nullopt;
    return testo;
}

// Ctrl-Z ends a typed text, ESC drops it.
bool chiudeIlTesto(QChar c)
{
    return c.unicode() == 26 || c.unicode() == 27;
}

} // namespace

QString nomeInsieme(InsiemeCaratteri insieme)
{
    switch (insieme) {
    case InsiemeCaratteri::Ucs2: return QStringLiteral("UCS2");
    case InsiemeCaratteri::Gsm: return QStringLiteral("GSM");
    case InsiemeCaratteri::Latino1: return QStringLiteral("8859-1");
    case InsiemeCaratteri::Ira: return QStringLiteral("IRA");
    case InsiemeCaratteri::Utf8: return QStringLiteral("UTF-8");
    case InsiemeCaratteri::Ignoto: break;
    }
    return {};
}

InsiemeCaratteri insiemeDiNome(const QString& nome)
{
    for (const InsiemeCaratteri i : {InsiemeCaratteri::Ucs2, InsiemeCaratteri::Gsm, InsiemeCaratteri::Latino1,
                                     InsiemeCaratteri::Ira, InsiemeCaratteri::Utf8}) {
        if (nome.trimmed().compare(nomeInsieme(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return InsiemeCaratteri::Ignoto;
}

QString testoDalTerminale(const QString& ottetti, InsiemeCaratteri insieme)
{
    if (const auto ucs2 = daEsadecimaleUcs2(ottetti); ucs2 && (insieme == InsiemeCaratteri::Ucs2 || sembraUcs2(*ucs2)))
        return *ucs2;
    const QByteArray grezzi = ottetti.toLatin1();
    if (const auto utf8 = daUtf8(grezzi))
        return *utf8;
    const bool settebit = std::all_of(grezzi.begin(), grezzi.end(), [](char c) { return quint8(c) < 0x80; });
    if (insieme == InsiemeCaratteri::Gsm && settebit)
        return pdu::daSeptetti(grezzi);
    return ottetti;
}

QString numeroDalTerminale(const QString& campo, InsiemeCaratteri insieme)
{
    const auto numero = [](const QString& t) {
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) {
            return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('*')
                || c == QLatin1Char('#');
        });
    };
    if (const auto ucs2 = daEsadecimaleUcs2(campo.trimmed()); ucs2 && numero(*ucs2))
        return *ucs2;
    if (insieme == InsiemeCaratteri::Ucs2) {
        if (const auto ucs2 = daEsadecimaleUcs2(campo.trimmed()))
            return *ucs2; // an alphanumeric sender, "TIM"
    }
    return testoDalTerminale(campo, insieme == InsiemeCaratteri::Ucs2 ? InsiemeCaratteri::Ignoto : insieme);
}

QString numeroAlTerminale(const QString& numero, InsiemeCaratteri insieme)
{
    // Digits and "+" are the same octets in every other set.
    return insieme == InsiemeCaratteri::Ucs2 ? esadecimaleUcs2(numero) : numero;
}

std::optional<QString> testoAlTerminale(const QString& testo, InsiemeCaratteri insieme)
{
    if (!pdu::inAlfabetoGsm(testo))
        return std::nullopt;
    QString scritto;
    switch (insieme) {
    case InsiemeCaratteri::Ucs2:
        return esadecimaleUcs2(testo);
    case InsiemeCaratteri::Gsm:
        scritto = QString::fromLatin1(pdu::inSeptetti(testo));
        break;
    case InsiemeCaratteri::Utf8:
        scritto = QString::fromLatin1(testo.toUtf8());
        break;
    case InsiemeCaratteri::Latino1:
        scritto = testo;
        if (std::any_of(testo.begin(), testo.end(), [](QChar c) { return c.unicode() > 0xFF; }))
            return std::nullopt;
        break;
    case InsiemeCaratteri::Ira:
    case InsiemeCaratteri::Ignoto:
        // A set not known to be more than ASCII gets ASCII only.
        scritto = testo;
        if (std::any_of(testo.begin(), testo.end(), [](QChar c) { return c.unicode() > 0x7E; }))
            return std::nullopt;
        break;
    }
    if (std::any_of(scritto.begin(), scritto.end(), chiudeIlTesto))
        return std::nullopt;
    return scritto;
}

QString esadecimaleUcs2(const QString& testo)
{
    return QString::fromLatin1(pdu::inUcs2Esadecimale(testo));
}

// Fields of a header split at the commas outside double quotes, quotes
// removed: an alpha name such as "Rossi, Mario" stays one field.
static QStringList campiIntestazione(const QString& intestazione)
{
    QStringList campi;
    for (const CampoIntestazione& c : campiVirgolette(intestazione))
        campi.append(c.testo);
    return campi;
}

namespace {

const QLatin1String kCMGL("+CMGL:");
const QLatin1String kCMGR("+CMGR:");

bool comincia(const QString& riga, QLatin1String prefisso)
{
    return riga.trimmed().startsWith(prefisso, Qt::CaseInsensitive);
}

bool risultatoFinale(const QString& riga)
{
    return TabellaRisultati::standard().classifica(riga.trimmed()).has_value();
}

// A PDU line as terminals list it: hexadecimal digits, perhaps ",<number>"
// after them.
bool rigaPdu(const QString& riga)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9A-Fa-f]+\\s*(,\\s*[0-9]*)?$"));
    return forma.match(riga.trimmed()).hasMatch();
}

// The zone of an instant in quarters of an hour.
int quartiDi(const QDateTime& orario)
{
    return orario.isValid() && orario.timeSpec() == Qt::OffsetFromUTC ? orario.offsetFromUtc() / 900 : 0;
}

// A part of a long SMS as text mode lists it: the user data in hexadecimal,
// its header first. Without <dcs> the coding is not known: UCS2 when the text
// reads so, else GSM 7-bit. Kept like a part listed in PDU mode, as the PDU
// it was.
bool leggiParte(VoceSMS& v, const QString& corpo, std::optional<pdu::Codifica> codifica)
{
    if (corpo.size() < 14 || corpo.size() % 2 != 0 || !rigaEsadecimale(corpo))
        return false;
    const QByteArray dati = QByteArray::fromHex(corpo.toLatin1());
    pdu::SmsPdu m;
    if (codifica) {
        m = pdu::leggiDatiUtenteGrezzi(dati, *codifica);
    } else {
        // Packed septets read as UCS2 are characters from all over the table;
        // a text is mostly letters of the Latin rows.
        const auto latina = [](const QString& t) {
            return 2 * std::count_if(t.begin(), t.end(),
                                     [](QChar c) { return c.unicode() < 0x0300 || c.isSurrogate(); })
                >= t.size();
        };
        m = pdu::leggiDatiUtenteGrezzi(dati, pdu::Codifica::Ucs2);
        if (!m.valido || !sembraUcs2(m.testo) || !latina(m.testo))
            m = pdu::leggiDatiUtenteGrezzi(dati, pdu::Codifica::Gsm7);
    }
    if (!m.valido || !m.parte || m.parte->totale < 2)
        return false;
    pdu::Deliver d;
    d.mittente = v.mittente;
    d.orario = QDateTime::fromString(v.dataInvio, kFormatoData);
    d.quartiOra = quartiDi(v.orario);
    if (!d.orario.isValid())
        d.orario = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    d.testo = m.testo;
    d.dati = m.dati;
    d.codifica = m.codifica;
    d.parte = m.parte;
    const pdu::Codificato c = pdu::codificaDeliver(d);
    v.testo = m.testo;
    if (c.ok) {
        v.parte = ParteSMS{m.parte->riferimento, m.parte->riferimento16, m.parte->totale, m.parte->numero,
                           QString::fromLatin1(c.esadecimale), c.lunghezzaTpdu};
    }
    return true;
}

// A text-mode text in the set, when it is known to be in the GSM alphabet:
// no hexadecimal digits are taken for UCS2 but in the UCS2 set (or when the
// set is not known, which may be UCS2).
QString testoInAlfabeto(const QString& corpo, InsiemeCaratteri insieme)
{
    if (insieme == InsiemeCaratteri::Ignoto)
        return testoDalTerminale(corpo, insieme);
    if (insieme == InsiemeCaratteri::Ucs2) {
        if (const auto ucs2 = daEsadecimaleUcs2(corpo))
            return *ucs2;
        return corpo;
    }
    const QByteArray grezzi = corpo.toLatin1();
    if (const auto utf8 = daUtf8(grezzi))
        return *utf8;
    const bool settebit = std::all_of(grezzi.begin(), grezzi.end(), [](char c) { return quint8(c) < 0x80; });
    if (insieme == InsiemeCaratteri::Gsm && settebit)
        return pdu::daSeptetti(grezzi);
    return corpo;
}

// The text of a text-mode entry, read by <dcs> and <fo> when its header gave
// them (-1 when not): 27.005 shows 8-bit and UCS2 data, and any user data
// with a header, as hexadecimal octets.
void leggiCorpo(VoceSMS& v, const QString& corpo, InsiemeCaratteri insieme, int dcs, int fo)
{
    const bool esadecimale = !corpo.isEmpty() && corpo.size() % 2 == 0 && rigaEsadecimale(corpo);
    if (dcs < 0) {
        if (!leggiParte(v, corpo, std::nullopt))
            v.testo = testoDalTerminale(corpo, insieme);
        // Hexadecimal digits may be 8-bit data too; in the UCS2 set every
        // text is so, and only one that reads as no text is in doubt.
        if (esadecimale && insieme == InsiemeCaratteri::Ucs2) {
            const auto ucs2 = daEsadecimaleUcs2(corpo);
            v.codificaIncerta = !ucs2 || !sembraUcs2(*ucs2);
        } else {
            v.codificaIncerta = esadecimale;
        }
        return;
    }
    const auto codifica = pdu::codificaDcs(dcs);
    if (!codifica) {
        v.testo = corpo; // compressed: nothing reads it
        return;
    }
    if (fo >= 0 && (fo & 0x40) && leggiParte(v, corpo, *codifica))
        return;
    switch (*codifica) {
    case pdu::Codifica::Bit8:
        // The octets as they came, as a PDU's 8-bit data reads.
        v.testo = esadecimale ? QString::fromLatin1(QByteArray::fromHex(corpo.toLatin1())) : corpo;
        break;
    case pdu::Codifica::Ucs2:
        v.testo = daEsadecimaleUcs2(corpo).value_or(testoDalTerminale(corpo, insieme));
        break;
    case pdu::Codifica::Gsm7:
        v.testo = testoInAlfabeto(corpo, insieme);
        break;
    }
}

// A received SMS from its header fields, from the sender on (sender, alpha
// name, time stamp; with AT+CSDH=1 in +CMGR and +CMT also <tooa>, <fo>,
// <pid>, <dcs>, <sca>, <tosca>, <length>), and its text as the terminal
// wrote it.
void leggiRicevuto(VoceSMS& v, const QStringList& campi, const QString& corpo, InsiemeCaratteri insieme)
{
    v.tipo = VoceSMS::Ricevuto;
    v.mittente = normalizzaMittente(numeroDalTerminale(campi.value(0), insieme));
    // The stamp is one quoted field "yy/MM/dd,hh:mm:ss+zz"; unquoted it
    // spans two.
    qsizetype dopo = 3;
    if (campi.size() >= 3) {
        QString stampa = campi.at(2);
        if (!stampa.contains(QLatin1Char(',')) && campi.size() >= 4) {
            stampa += QLatin1Char(',') + campi.at(3);
            dopo = 4;
        }
        v.dataInvio = dataOraTerminale(stampa);
        v.orario = orarioTerminale(stampa);
    }
    int fo = -1;
    int dcs = -1;
    if (campi.size() >= dopo + 7) {
        const auto primo = leggiIntero(campi.at(dopo + 1).trimmed());
        const auto schema = leggiIntero(campi.at(dopo + 3).trimmed());
        if (primo && schema && *primo >= 0 && *primo <= 255 && *schema >= 0 && *schema <= 255) {
            fo = int(*primo);
            dcs = int(*schema);
        }
    }
    leggiCorpo(v, corpo, insieme, dcs, fo);
}

// A status report from the text form of its fields, from <fo> on:
// <fo>,<mr>,[<ra>],[<tora>],<scts>,<dt>,<st>.
std::optional<RapportoConsegna> rapportoDaCampi(const QList<CampoIntestazione>& c, InsiemeCaratteri insieme)
{
    if (c.size() < 7)
        return std::nullopt;
    const auto mr = numeroCampo(c.at(1));
    const auto st = numeroCampo(c.at(6));
    if (!mr || !st || *mr > 255 || *st > 255)
        return std::nullopt;
    RapportoConsegna r;
    r.riferimento = *mr;
    r.destinatario = normalizzaMittente(numeroDalTerminale(c.at(2).testo, insieme));
    r.accettato = orarioTerminale(c.at(4).testo);
    r.esito = orarioTerminale(c.at(5).testo);
    r.stato = *st;
    r.consegna = pdu::esitoConsegna(*st);
    return r;
}

RapportoConsegna rapportoDaPdu(const pdu::SmsPdu& m)
{
    RapportoConsegna r;
    r.riferimento = m.mr;
    r.destinatario = normalizzaMittente(m.indirizzo);
    r.accettato = m.orario;
    r.esito = m.consegna;
    r.stato = m.stato;
    r.consegna = pdu::esitoConsegna(m.stato);
    return r;
}

// What a listed PDU needed, for the log.
QString notaElencato(const pdu::Elencato& e)
{
    QStringList n;
    const QString misure = QStringLiteral("listed length %1, TPDU of %2 octets").arg(e.lunghezzaDichiarata).arg(e.lunghezzaTpdu);
    switch (e.discordanza) {
    case pdu::Discordanza::Nessuna:
        break;
    case pdu::Discordanza::ContaCentro:
        n << misure + QStringLiteral(": the length counts the service centre");
        break;
    case pdu::Discordanza::ContaSettetti:
        n << misure + QStringLiteral(": the length counts septets");
        break;
    case pdu::Discordanza::Errata:
        n << misure + QStringLiteral(": the length is wrong");
        break;
    }
    n << e.tollerato;
    return n.join(QStringLiteral("; "));
}

// A text-mode entry from its header's fields after the index (<stat> first)
// and its text.
VoceSMS voceTesto(const QString& indice, const QList<CampoIntestazione>& campiQ, const std::optional<QString>& testo,
                  InsiemeCaratteri insieme)
{
    VoceSMS v;
    v.indice = indice;
    QStringList campi;
    for (const CampoIntestazione& c : campiQ)
        campi.append(c.testo);
    const QString stato = campi.value(0).trimmed();
    const auto eStato = [&stato](const char* s) { return stato.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    // Only what is surely no received SMS goes unstored: a stored outgoing
    // entry, a status report (numbers where the sender stands). A status
    // that lost a byte is no reason to delete a customer's SMS.
    const bool uscente = eStato("STO UNSENT") || eStato("STO SENT");
    const bool ricevuto = eStato("REC UNREAD") || eStato("REC READ");
    if (ricevuto && campiQ.size() >= 8 && numeroCampo(campiQ.at(1)) && numeroCampo(campiQ.at(2))) {
        v.tipo = VoceSMS::Rapporto;
        v.rapporto = rapportoDaCampi(campiQ.mid(1), insieme);
        if (v.rapporto)
            v.orario = v.rapporto->accettato;
        return v;
    }
    if (uscente) {
        v.tipo = v.indice.isEmpty() ? VoceSMS::Illeggibile : VoceSMS::NonRicevuto;
        return v;
    }
    if (!ricevuto) {
        v.motivo = QStringLiteral("unknown status \"%1\"").arg(stato);
        return v;
    }
    // A received SMS is never dropped: without an index or a sender it stays
    // in the terminal; an unreadable stamp is stored empty.
    if (v.indice.isEmpty() || campi.size() < 2 || !testo) {
        v.tipo = VoceSMS::Illeggibile;
        v.motivo = QStringLiteral("no index, sender or text");
        return v;
    }
    leggiRicevuto(v, campi.mid(1), *testo, insieme);
    return v;
}

QString grezzoTesto(const QString& intestazione, const std::optional<QString>& testo)
{
    return testo ? intestazione + QLatin1Char('\n') + *testo : intestazione;
}

// Lines of a text read line by line: joined with LF, without the lines a
// terminal sends on its own.
QString righeDelTesto(const QStringList& righe)
{
    QStringList testo;
    for (const QString& r : righe) {
        if (!rigaIndicazione(r))
            testo.append(r);
    }
    return testo.join(QLatin1Char('\n'));
}

// An announced text, the line that came after its header, and the lines
// after that up to the next entry (normally none). When the terminal put an
// unsolicited line where the text should come and it was just as long, the
// transport took that line for the text: then the lines after it are.
QString testoAnnunciato(const QString& testo, const QStringList& seguito, int lunghezza)
{
    QString nudo = testo;
    while (!nudo.isEmpty() && (nudo.front() == QLatin1Char('\r') || nudo.front() == QLatin1Char('\n')))
        nudo.remove(0, 1);
    while (!nudo.isEmpty() && (nudo.back() == QLatin1Char('\r') || nudo.back() == QLatin1Char('\n')))
        nudo.chop(1);
    QStringList dopo;
    for (const QString& r : seguito) {
        if (!rigaIndicazione(r))
            dopo.append(r);
    }
    if (dopo.isEmpty() || !rigaIndicazione(nudo))
        return testo;
    const QString lf = dopo.join(QLatin1Char('\n'));
    const QString crlf = dopo.join(QLatin1String("\r\n"));
    return lf.size() != lunghezza && crlf.size() == lunghezza ? crlf : lf;
}

// The first PDU line in [da, a) of the lines; -1 when there is none.
qsizetype lineaPdu(const QStringList& righe, qsizetype da, qsizetype a)
{
    for (qsizetype j = da; j < a; ++j) {
        if (rigaPdu(righe.at(j)))
            return j;
    }
    return -1;
}

} // namespace

VoceSMS analizzaVoce(const QString& intestazione, const std::optional<QString>& testo, InsiemeCaratteri insieme)
{
    VoceSMS v;
    const int virgola = intestazione.indexOf(QLatin1Char(','));
    if (virgola >= 0) {
        QString indice;
        const auto numero = leggiIntero(intestazione.mid(6, virgola - 6).remove(QLatin1Char(' ')));
        if (numero && *numero >= 0)
            indice = QString::number(*numero);
        v = voceTesto(indice, campiVirgolette(intestazione).mid(1), testo, insieme);
    }
    v.grezzo = grezzoTesto(intestazione, testo);
    return v;
}

VoceSMS analizzaConsegnaGrezza(const QString& blocco, InsiemeCaratteri insieme)
{
    static const QLatin1String marca("+CMT:");
    static const QLatin1String aCapo("\r\n");
    const int fine = blocco.indexOf(aCapo);
    const QString intestazione = (fine < 0 ? blocco : blocco.left(fine)).trimmed();
    if (!intestazione.startsWith(marca)) {
        VoceSMS v;
        v.grezzo = blocco;
        return v;
    }
    const SeguitoSMS seguito = seguitoIntestazione(intestazione);
    QString resto = fine < 0 ? QString() : blocco.mid(fine + 2);
    if (seguito.tipo == SeguitoSMS::Pdu) {
        // It has no place in the terminal; a received SMS is all it can be.
        return analizzaPDU(QString(), -1, resto.section(aCapo, 0, 0), seguito.lunghezza);
    }
    if (resto.endsWith(aCapo))
        resto.chop(2);
    // An announced text is whole, its own line breaks included; otherwise
    // each line break of the text came as CR LF.
    if (seguito.tipo != SeguitoSMS::Testo)
        resto.replace(aCapo, QLatin1String("\n"));
    VoceSMS v;
    leggiRicevuto(v, campiIntestazione(intestazione.mid(marca.size())), resto, insieme);
    v.grezzo = grezzoTesto(intestazione, resto);
    return v;
}

VoceSMS analizzaPDU(const QString& indice, int stato, const QString& esadecimale, int lunghezza)
{
    VoceSMS v;
    if (const auto n = leggiIntero(indice.trimmed()); n && *n >= 0)
        v.indice = QString::number(*n);
    v.grezzo = esadecimale;
    const pdu::Elencato e = pdu::leggiElencato(esadecimale.toLatin1(), lunghezza);
    v.discordanza = e.discordanza;
    v.nota = notaElencato(e);
    if (e.vuoto) {
        v.tipo = VoceSMS::Vuota;
        return v;
    }
    const pdu::SmsPdu& m = e.sms;
    if (m.tipo == pdu::Tipo::RapportoStato && m.valido) {
        v.tipo = VoceSMS::Rapporto;
        v.rapporto = rapportoDaPdu(m);
        v.orario = m.orario;
        return v;
    }
    const bool uscente = stato == 2 || stato == 3;
    if (m.tipo == pdu::Tipo::Submit || m.tipo == pdu::Tipo::RapportoStato) {
        if ((m.valido || uscente) && !v.indice.isEmpty())
            v.tipo = VoceSMS::NonRicevuto;
        else
            v.motivo = m.valido ? QStringLiteral("no index") : m.errore;
        return v;
    }
    if (m.tipo != pdu::Tipo::Deliver || !m.valido) {
        v.motivo = m.errore.isEmpty() ? QStringLiteral("not a received SMS") : m.errore;
        return v;
    }
    v.tipo = VoceSMS::Ricevuto;
    v.mittente = normalizzaMittente(m.indirizzo);
    // dataInvio: the centre's wall clock as written, as in text mode; orario
    // keeps its zone.
    v.orario = m.orario;
    if (m.orario.isValid())
        v.dataInvio = QDateTime(m.orario.date(), m.orario.time()).toString(kFormatoData);
    v.testo = m.testo;
    if (m.parte && m.parte->totale > 1) {
        // Kept as the message alone, so that it reads again by its length.
        v.parte = ParteSMS{m.parte->riferimento, m.parte->riferimento16, m.parte->totale, m.parte->numero,
                           QString::fromLatin1(e.esadecimale), e.lunghezzaTpdu};
    }
    return v;
}

QList<VoceSMS> analizzaListatoPDU(const QStringList& righe)
{
    QList<VoceSMS> voci;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QString r = righe.at(i).trimmed();
        if (!r.startsWith(kCMGL, Qt::CaseInsensitive))
            continue;
        // Its PDU: the first line of hexadecimal digits before the next
        // header. Blank or unsolicited lines a terminal put between are no
        // part of it, nor is anything else.
        qsizetype prossima = i + 1;
        while (prossima < righe.size() && !comincia(righe.at(prossima), kCMGL))
            ++prossima;
        const qsizetype riga = lineaPdu(righe, i + 1, prossima);
        const QString pdu = riga >= 0 ? righe.at(riga) : QString();
        // <index>,<stat>,[<alpha>],<length>: numbers but the name.
        const QList<CampoIntestazione> campi = campiVirgolette(r.mid(kCMGL.size()));
        const auto indice = numeroCampo(campi.value(0));
        const auto stato = numeroCampo(campi.value(1));
        if (!indice || !stato || campi.size() < 3) {
            VoceSMS v;
            v.motivo = QStringLiteral("header not in PDU form");
            v.grezzo = pdu;
            voci.append(v);
        } else {
            voci.append(analizzaPDU(QString::number(*indice), *stato, pdu, numeroCampo(campi.last()).value_or(-1)));
        }
        i = riga >= 0 ? riga : prossima - 1;
    }
    return voci;
}

QList<VoceSMS> analizzaListatoTesto(const QStringList& righe, InsiemeCaratteri insieme)
{
    // The final result after the last entry is no part of its text; an "OK"
    // inside a message is.
    qsizetype fine = righe.size();
    if (fine > 0 && risultatoFinale(righe.last()))
        --fine;
    const auto prossima = [&](qsizetype da) {
        while (da < fine && !righe.at(da).startsWith(kCMGL))
            ++da;
        return da;
    };
    QList<VoceSMS> voci;
    // Before the first entry: the echo.
    qsizetype i = prossima(0);
    while (i < fine) {
        const QString& intestazione = righe.at(i++);
        const SeguitoSMS seguito = seguitoIntestazione(intestazione);
        QString testo;
        if (seguito.tipo == SeguitoSMS::Testo) {
            // An announced text is taken whole, whatever it holds ("+CMGL:" too).
            if (i < fine)
                testo = righe.at(i++);
            const qsizetype dopo = prossima(i);
            testo = testoAnnunciato(testo, righe.mid(i, dopo - i), seguito.lunghezza);
            i = dopo;
        } else {
            // A header with no line after it has an empty text (the empty
            // line of the text is no line).
            const qsizetype dopo = prossima(i);
            testo = righeDelTesto(righe.mid(i, dopo - i));
            i = dopo;
        }
        voci.append(analizzaVoce(intestazione, testo, insieme));
    }
    return voci;
}

QList<int> indiciElencati(const QStringList& righe)
{
    QList<int> indici;
    for (const QString& r : righe) {
        if (!comincia(r, kCMGL))
            continue;
        const auto n = numeroCampo(campiVirgolette(r.trimmed().mid(kCMGL.size())).value(0));
        if (n && !indici.contains(*n))
            indici.append(*n);
    }
    return indici;
}

VoceSMS analizzaLettura(const QString& indice, const QStringList& righe, InsiemeCaratteri insieme)
{
    qsizetype h = 0;
    while (h < righe.size() && !comincia(righe.at(h), kCMGR))
        ++h;
    if (h == righe.size()) {
        // Some terminals answer an empty place with OK alone.
        VoceSMS v;
        v.tipo = VoceSMS::Vuota;
        if (const auto n = leggiIntero(indice.trimmed()); n && *n >= 0)
            v.indice = QString::number(*n);
        return v;
    }
    const QString intestazione = righe.at(h).trimmed();
    qsizetype fine = righe.size();
    if (fine > h + 1 && risultatoFinale(righe.last()))
        --fine;
    const QList<CampoIntestazione> campi = campiVirgolette(intestazione.mid(kCMGR.size()));
    // PDU form: <stat>,[<alpha>],<length>, the status a number.
    if (const auto stato = numeroCampo(campi.value(0)); stato && campi.size() >= 2) {
        const qsizetype riga = lineaPdu(righe, h + 1, fine);
        return analizzaPDU(indice, *stato, riga >= 0 ? righe.at(riga) : QString(),
                           numeroCampo(campi.last()).value_or(-1));
    }
    const SeguitoSMS seguito = seguitoIntestazione(intestazione);
    QString testo;
    if (seguito.tipo == SeguitoSMS::Testo) {
        if (h + 1 < fine)
            testo = testoAnnunciato(righe.at(h + 1), righe.mid(h + 2, fine - h - 2), seguito.lunghezza);
    } else {
        testo = righeDelTesto(righe.mid(h + 1, fine - h - 1));
    }
    QString numero;
    if (const auto n = leggiIntero(indice.trimmed()); n && *n >= 0)
        numero = QString::number(*n);
    VoceSMS v = voceTesto(numero, campi, testo, insieme);
    v.grezzo = grezzoTesto(intestazione, testo);
    return v;
}

VoceSMS analizzaCDS(const QString& intestazione, const QString& pdu, InsiemeCaratteri insieme)
{
    static const QLatin1String marca("+CDS:");
    const QString h = intestazione.trimmed();
    VoceSMS v;
    v.grezzo = pdu.isEmpty() ? h : pdu;
    if (!h.startsWith(marca, Qt::CaseInsensitive)) {
        v.motivo = QStringLiteral("not a +CDS");
        return v;
    }
    const QList<CampoIntestazione> campi = campiVirgolette(h.mid(marca.size()));
    // PDU form: [<alpha>,]<length>; text form: from <fo> on.
    if (campi.size() <= 2) {
        const pdu::Elencato e = pdu::leggiElencato(pdu.toLatin1(), numeroCampo(campi.last()).value_or(-1));
        v.discordanza = e.discordanza;
        v.nota = notaElencato(e);
        if (e.sms.valido && e.sms.tipo == pdu::Tipo::RapportoStato) {
            v.tipo = VoceSMS::Rapporto;
            v.rapporto = rapportoDaPdu(e.sms);
            v.orario = e.sms.orario;
        } else {
            v.motivo = e.sms.valido ? QStringLiteral("not a status report") : e.sms.errore;
        }
        return v;
    }
    if (const auto r = rapportoDaCampi(campi, insieme)) {
        v.tipo = VoceSMS::Rapporto;
        v.rapporto = r;
        v.orario = r->accettato;
    } else {
        v.motivo = QStringLiteral("not a status report");
    }
    return v;
}

std::optional<Annuncio> annuncioMemoria(const QString& riga)
{
    static const QRegularExpression forma(QStringLiteral("^\\+(CMTI|CDSI):\\s*\"?([A-Za-z]{2})\"?\\s*,\\s*([0-9]{1,6})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(riga.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    Annuncio a;
    a.tipo = m.captured(1).compare(QLatin1String("CDSI"), Qt::CaseInsensitive) == 0 ? Annuncio::Rapporto : Annuncio::Sms;
    a.memoria = m.captured(2).toUpper();
    a.indice = m.captured(3).toInt();
    return a;
}

namespace {

// A number as digits, "+" first when international ("00" read as "+").
QString numeroConfrontabile(const QString& numero)
{
    QString n;
    for (const QChar c : numero.trimmed()) {
        if (c.isDigit() || (c == QLatin1Char('+') && n.isEmpty()))
            n.append(c);
    }
    if (n.startsWith(QLatin1String("00")))
        n.replace(0, 2, QLatin1String("+"));
    return normalizzaMittente(n);
}

} // namespace

bool rapportoDi(const RapportoConsegna& rapporto, int mr, const QString& destinatario)
{
    if (rapporto.riferimento != mr)
        return false;
    const QString a = numeroConfrontabile(rapporto.destinatario);
    const QString b = numeroConfrontabile(destinatario);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // One written national, the other international: the subscriber's
    // digits agree.
    const auto cifre = [](QString s) { return s.remove(QLatin1Char('+')); };
    const QString ca = cifre(a), cb = cifre(b);
    return ca.size() >= 9 && cb.size() >= 9 && (ca.endsWith(cb) || cb.endsWith(ca));
}

QList<MemoriaSMS> statoMemorie(const QStringList& righe)
{
    static const QLatin1String marca("+CPMS:");
    for (const QString& r : righe) {
        if (!comincia(r, marca))
            continue;
        const QList<CampoIntestazione> campi = campiVirgolette(r.trimmed().mid(marca.size()));
        const bool conNomi = !campi.isEmpty() && campi.first().virgolette;
        const qsizetype passo = conNomi ? 3 : 2;
        QList<MemoriaSMS> memorie;
        for (qsizetype i = 0; i + passo <= campi.size(); i += passo) {
            const auto usati = numeroCampo(campi.at(i + passo - 2));
            const auto totale = numeroCampo(campi.at(i + passo - 1));
            if (!usati || !totale)
                return {};
            memorie.append({conNomi ? campi.at(i).testo.trimmed().toUpper() : QString(), *usati, *totale});
        }
        return memorie;
    }
    return {};
}

QStringList memorieLeggibili(const QStringList& righe)
{
    static const QLatin1String marca("+CPMS:");
    for (const QString& r : righe) {
        if (!comincia(r, marca))
            continue;
        const QString resto = r.trimmed().mid(marca.size());
        const int apre = resto.indexOf(QLatin1Char('('));
        const int chiude = apre < 0 ? -1 : resto.indexOf(QLatin1Char(')'), apre);
        const QString lista = chiude < 0 ? resto : resto.mid(apre + 1, chiude - apre - 1);
        QStringList nomi;
        for (const CampoIntestazione& c : campiVirgolette(lista)) {
            const QString nome = c.testo.trimmed().toUpper();
            if (!nome.isEmpty() && !nomi.contains(nome))
                nomi.append(nome);
        }
        return nomi;
    }
    return {};
}

QString comandoParametriTesto(int dcs, bool richiestaStato)
{
    // <fo>: SMS-SUBMIT with a relative validity (17), TP-SRR (32) on request.
    return QStringLiteral("AT+CSMP=%1,167,0,%2").arg(17 | (richiestaStato ? 0x20 : 0)).arg(dcs);
}

bool rigaIndicazione(const QString& riga)
{
    static const QRegularExpression forma(QStringLiteral(
        "^(RING"
        "|\\^[A-Z]{2,12}:[^\\r\\n]*"
        "|\\+C(G|E)?REG: ?[0-9]+(,\"?[0-9A-Fa-f]*\"?)*"
        "|\\+(CMTI|CDSI|CBMI): ?\"[A-Z]{2}\", ?[0-9]+"
        "|\\+CIEV: ?\"?[A-Za-z0-9_]+\"?, ?[0-9]+"
        "|\\+CRING: ?[A-Z/ ]+"
        "|\\+CLIP: ?\"[+0-9]*\",[0-9]+.*)$"));
    return forma.match(riga.trimmed()).hasMatch();
}

std::optional<QString> numeroDestinatario(const QString& dest)
{
    QString n;
    for (const QChar c : dest) {
        if (!c.isSpace())
            n.append(c);
    }
    const qsizetype inizio = n.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (n.size() == inizio)
        return std::nullopt;
    for (qsizetype i = inizio; i < n.size(); ++i) {
        if (n.at(i) < QLatin1Char('0') || n.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    return n;
}

std::optional<int> riferimentoInvio(const QStringList& righe)
{
    static const QLatin1String marca("+CMGS:");
    // The terminal's own line comes last, after any echo of the text.
    for (qsizetype i = righe.size() - 1; i >= 0; --i) {
        const QString r = righe.at(i).trimmed();
        if (!r.startsWith(marca))
            continue;
        const auto mr = leggiIntero(r.mid(marca.size()).section(QLatin1Char(','), 0, 0).trimmed());
        if (mr && *mr >= 0 && *mr <= 255)
            return int(*mr);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> livelloSegnale(const QString& testo)
{
    const QString s = QString(testo).remove(QLatin1Char('|'));
    const int dp = s.indexOf(QLatin1Char(':'));
    if (dp < 0)
        return std::nullopt;
    QString due = s.mid(dp + 2, 2).trimmed();
    if (due.endsWith(QLatin1Char(',')))
        due.chop(1);
    const auto n = leggiIntero(due);
    if (!n || *n < 0)
        return std::nullopt;
    return int(*n);
}

QString marcaTerminale(const QString& testo)
{
    QString s = QString(testo).remove(QLatin1Char('|'));
    const int dp = s.indexOf(QLatin1Char(':'));
    if (dp >= 0) {
        const QString dopo = s.mid(dp + 3);
        const int q = dopo.indexOf(QLatin1Char('"'));
        if (q < 0)
            return {};
        s = dopo.left(q);
    }
    const int eco = s.indexOf(QLatin1String("AT+GMI"), 0, Qt::CaseInsensitive);
    if (eco >= 0)
        s = s.mid(eco + 6);
    const int ok = s.indexOf(QLatin1String("OK"));
    if (ok >= 0)
        s = s.left(ok);
    return s;
}

std::optional<double> importoWIND(const QString& testo)
{
    QString s = QString(testo).remove(QLatin1Char('|'));
    const int cusd = s.indexOf(QLatin1String("CUSD"));
    if (cusd < 0)
        return std::nullopt;
    // A terminal whose character set is UCS2 writes the answer so.
    const int apre = s.indexOf(QLatin1Char('"'), cusd);
    const int chiude = apre < 0 ? -1 : s.indexOf(QLatin1Char('"'), apre + 1);
    if (chiude > apre) {
        if (const auto ucs2 = daEsadecimaleUcs2(s.mid(apre + 1, chiude - apre - 1)); ucs2 && sembraUcs2(*ucs2))
            s.replace(apre + 1, chiude - apre - 1, *ucs2);
    }
    const int credito = s.indexOf(QLatin1String("credito"));
    const int euro = s.indexOf(QLatin1String("Euro"));
    if (credito < 0 || euro < 0)
        return std::nullopt;
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    const int inizio = credito + 11;
    if (euro < inizio)
        return std::nullopt;
    return leggiNumero(s.mid(inizio, euro - inizio));
}
