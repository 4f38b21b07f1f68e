#include "analisi.h"

#include "filtri.h"
#include "italiano.h"
#include "pdu.h"
#include "trasporto.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>

QString dataOraTerminale(const QString& giorno)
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
    if (zona >= 0)
        s = s.left(zona);

    const int b1 = s.indexOf(QLatin1Char('/'));
    const int b2 = b1 < 0 ? -1 : s.indexOf(QLatin1Char('/'), b1 + 1);
    const int v = b2 < 0 ? -1 : s.indexOf(QLatin1Char(','), b2 + 1);
    if (v < 0)
        return {};
    const QString a = s.left(b1).trimmed();
    const QString m = s.mid(b1 + 1, b2 - b1 - 1).trimmed();
    const QString g = s.mid(b2 + 1, v - b2 - 1).trimmed();
    const QString ora = s.mid(v + 1).trimmed();

    const auto anno = leggiIntero(a);
    const auto mese = leggiIntero(m);
    const auto gg = leggiIntero(g);
    if (!anno || !mese || !gg || *anno < 0)
        return {};
    int y = int(*anno);
    if (a.size() <= 2)
        y += y < 30 ? 2000 : 1900;
    const QDate d(y, int(*mese), int(*gg));
    QTime t = QTime::fromString(ora, QStringLiteral("H:m:s"));
    if (!t.isValid())
        t = QTime::fromString(ora, QStringLiteral("H:m"));
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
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

// A part of a long SMS as text mode lists it: the user data in hexadecimal,
// its header first. The coding is not listed: UCS2 when the text reads so,
// else GSM 7-bit. Kept like a part listed in PDU mode, as the PDU it was.
static bool leggiParte(VoceSMS& v, const QString& corpo)
{
    if (corpo.size() < 14 || corpo.size() % 2 != 0 || !rigaEsadecimale(corpo))
        return false;
    const QByteArray dati = QByteArray::fromHex(corpo.toLatin1());
    // Packed septets read as UCS2 are characters from all over the table;
    // a text is mostly letters of the Latin rows.
    const auto latina = [](const QString& t) {
        return 2 * std::count_if(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x0300 || c.isSurrogate(); })
            >= t.size();
    };
    pdu::SmsPdu m = pdu::leggiDatiUtenteGrezzi(dati, pdu::Codifica::Ucs2);
    if (!m.valido || !sembraUcs2(m.testo) || !latina(m.testo))
        m = pdu::leggiDatiUtenteGrezzi(dati, pdu::Codifica::Gsm7);
    if (!m.valido || !m.parte || m.parte->totale < 2)
        return false;
    pdu::Deliver d;
    d.mittente = v.mittente;
    d.orario = QDateTime::fromString(v.dataInvio, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!d.orario.isValid())
        d.orario = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    d.testo = m.testo;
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

// A received SMS from its header fields, from the sender on (sender, alpha
// name, time stamp), and its text as the terminal wrote it.
static void leggiRicevuto(VoceSMS& v, const QStringList& campi, const QString& corpo, InsiemeCaratteri insieme)
{
    v.tipo = VoceSMS::Ricevuto;
    v.mittente = normalizzaMittente(numeroDalTerminale(campi.value(0), insieme));
    // The stamp is one quoted field "yy/MM/dd,hh:mm:ss+zz"; unquoted it
    // spans two.
    if (campi.size() >= 3) {
        QString stampa = campi.at(2);
        if (!stampa.contains(QLatin1Char(',')) && campi.size() >= 4)
            stampa += QLatin1Char(',') + campi.at(3);
        v.dataInvio = dataOraTerminale(stampa);
    }
    if (!leggiParte(v, corpo))
        v.testo = testoDalTerminale(corpo, insieme);
}

VoceSMS analizzaVoce(const QString& intestazione, const std::optional<QString>& testo, InsiemeCaratteri insieme)
{
    VoceSMS v;
    const int virgola = intestazione.indexOf(QLatin1Char(','));
    if (virgola < 0)
        return v;
    const auto numero = leggiIntero(intestazione.mid(6, virgola - 6).remove(QLatin1Char(' ')));
    if (numero && *numero >= 0)
        v.indice = QString::number(*numero);

    const QList<CampoIntestazione> campiQ = campiVirgolette(intestazione);
    const QStringList campi = campiIntestazione(intestazione);
    const QString stato = campi.value(1).trimmed();
    const auto eStato = [&stato](const char* s) { return stato.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    // Only what is surely no received SMS goes unstored: a stored outgoing
    // entry, a status report (numbers where the sender stands). A status
    // that lost a byte is no reason to delete a customer's SMS.
    const bool uscente = eStato("STO UNSENT") || eStato("STO SENT");
    const bool ricevuto = eStato("REC UNREAD") || eStato("REC READ");
    const bool rapporto = ricevuto && campiQ.size() >= 8 && numeroCampo(campiQ.at(2)) && numeroCampo(campiQ.at(3));
    if (uscente || rapporto) {
        v.tipo = v.indice.isEmpty() ? VoceSMS::Illeggibile : VoceSMS::NonRicevuto;
        return v;
    }
    if (!ricevuto) {
        v.motivo = QStringLiteral("unknown status \"%1\"").arg(stato);
        return v;
    }
    // A received SMS is never dropped: without an index or a sender it stays
    // in the terminal; an unreadable stamp is stored empty.
    if (v.indice.isEmpty() || campi.size() < 3 || !testo) {
        v.tipo = VoceSMS::Illeggibile;
        v.motivo = QStringLiteral("no index, sender or text");
        return v;
    }
    leggiRicevuto(v, campi.mid(2), *testo, insieme);
    return v;
}

VoceSMS analizzaConsegnaGrezza(const QString& blocco, InsiemeCaratteri insieme)
{
    static const QLatin1String marca("+CMT:");
    static const QLatin1String aCapo("\r\n");
    const int fine = blocco.indexOf(aCapo);
    const QString intestazione = (fine < 0 ? blocco : blocco.left(fine)).trimmed();
    if (!intestazione.startsWith(marca))
        return {};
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
    return v;
}

VoceSMS analizzaPDU(const QString& indice, int stato, const QString& esadecimale, int lunghezza)
{
    VoceSMS v;
    if (const auto n = leggiIntero(indice); n && *n >= 0)
        v.indice = QString::number(*n);
    const pdu::SmsPdu m = pdu::decodificaEsadecimale(esadecimale.trimmed().toLatin1(), lunghezza);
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
    // The centre's local time as written, its zone left out, as in text mode.
    if (m.orario.isValid())
        v.dataInvio = QDateTime(m.orario.date(), m.orario.time()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    v.testo = m.testo;
    if (m.parte && m.parte->totale > 1) {
        v.parte = ParteSMS{m.parte->riferimento, m.parte->riferimento16, m.parte->totale, m.parte->numero,
                           esadecimale.trimmed(), lunghezza};
    }
    return v;
}

QList<VoceSMS> analizzaListatoPDU(const QStringList& righe)
{
    static const QLatin1String marca("+CMGL:");
    QList<VoceSMS> voci;
    for (int i = 0; i < righe.size(); ++i) {
        const QString r = righe.at(i).trimmed();
        if (!r.startsWith(marca, Qt::CaseInsensitive))
            continue;
        const QList<CampoIntestazione> campi = campiVirgolette(r.mid(marca.size()));
        const QString indice = campi.value(0).testo.trimmed();
        const SeguitoSMS seguito = seguitoIntestazione(r);
        // Whatever came between (an unsolicited line) is no PDU.
        QString pdu;
        if (i + 1 < righe.size() && rigaEsadecimale(righe.at(i + 1)))
            pdu = righe.at(++i);
        if (seguito.tipo != SeguitoSMS::Pdu) {
            VoceSMS v;
            v.motivo = QStringLiteral("header not in PDU form");
            voci.append(v);
            continue;
        }
        voci.append(analizzaPDU(indice, numeroCampo(campi.value(1)).value_or(-1), pdu, seguito.lunghezza));
    }
    return voci;
}

QList<VoceSMS> analizzaListatoTesto(const QStringList& righe, InsiemeCaratteri insieme)
{
    static const QLatin1String marca("+CMGL:");
    // The final result after the last entry is no part of its text; an "OK"
    // inside a message is.
    qsizetype fine = righe.size();
    if (fine > 0 && TabellaRisultati::standard().classifica(righe.last()))
        --fine;
    QList<VoceSMS> voci;
    QString intestazione;
    std::optional<QString> testo;
    SeguitoSMS seguito;
    const auto chiudi = [&] {
        // A header with no line after it has an empty text (the empty line
        // of the text is no line).
        if (!intestazione.isEmpty())
            voci.append(analizzaVoce(intestazione, testo.value_or(QString()), insieme));
        intestazione.clear();
        testo.reset();
    };
    for (qsizetype i = 0; i < fine; ++i) {
        const QString& r = righe.at(i);
        // An announced text is taken whole, whatever it holds ("+CMGL:" too).
        if (!intestazione.isEmpty() && seguito.tipo == SeguitoSMS::Testo && !testo) {
            testo = r;
            continue;
        }
        if (r.startsWith(marca)) {
            chiudi();
            intestazione = r;
            seguito = seguitoIntestazione(r);
            continue;
        }
        // Before the first entry: the echo. After an announced text: lines
        // that are no part of it.
        if (intestazione.isEmpty() || seguito.tipo == SeguitoSMS::Testo)
            continue;
        testo = testo ? *testo + QLatin1Char('\n') + r : r;
    }
    chiudi();
    return voci;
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
