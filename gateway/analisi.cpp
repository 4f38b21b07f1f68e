#include "analisi.h"

#include "filtri.h"
#include "italiano.h"
#include "pdu.h"
#include "trasporto.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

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

QString testoRicevuto(const QString& grezzo)
{
    QString t = grezzo;
    return filtraTesto(PulisciSTR(t).remove(QLatin1Char('|')));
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

// A received SMS from its header fields, from the sender on (sender, alpha
// name, time stamp), and its text as cleaned by PulisciSTR.
static void leggiRicevuto(VoceSMS& v, const QStringList& campi, QString corpo)
{
    v.tipo = VoceSMS::Ricevuto;
    v.mittente = normalizzaMittente(campi.value(0));
    // The stamp is one quoted field "yy/MM/dd,hh:mm:ss+zz"; unquoted it
    // spans two.
    if (campi.size() >= 3) {
        QString stampa = campi.at(2);
        if (!stampa.contains(QLatin1Char(',')) && campi.size() >= 4)
            stampa += QLatin1Char(',') + campi.at(3);
        v.dataInvio = dataOraTerminale(stampa);
    }
    v.testo = filtraTesto(corpo.remove(QLatin1Char('|')));
}

VoceSMS analizzaVoce(const QString& voce)
{
    VoceSMS v;
    const int fineIntestazione = voce.indexOf(QLatin1String("||"));
    const QString intestazione = voce.left(fineIntestazione);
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
    if (v.indice.isEmpty() || campi.size() < 3 || fineIntestazione < 0) {
        v.tipo = VoceSMS::Illeggibile;
        v.motivo = QStringLiteral("no index, sender or text");
        return v;
    }
    leggiRicevuto(v, campi.mid(2), voce.mid(fineIntestazione + 2));
    return v;
}

VoceSMS analizzaConsegna(const QString& consegna)
{
    VoceSMS v;
    static const QString marca = QStringLiteral("+CMT:");
    const QString s = consegna.trimmed();
    if (!s.startsWith(marca))
        return v;
    const int fineIntestazione = s.indexOf(QLatin1String("||"));
    const QString intestazione = fineIntestazione < 0 ? s : s.left(fineIntestazione);
    leggiRicevuto(v, campiIntestazione(intestazione.mid(marca.size())),
                  fineIntestazione < 0 ? QString() : s.mid(fineIntestazione + 2));
    return v;
}

VoceSMS analizzaConsegnaGrezza(const QString& blocco)
{
    const int fine = blocco.indexOf(QLatin1String("\r\n"));
    const QString intestazione = blocco.left(fine).trimmed();
    const SeguitoSMS seguito = seguitoIntestazione(intestazione);
    if (intestazione.startsWith(QLatin1String("+CMT:")) && seguito.tipo == SeguitoSMS::Pdu) {
        const QString pdu = fine < 0 ? QString() : blocco.mid(fine + 2).section(QLatin1String("\r\n"), 0, 0);
        // It has no place in the terminal; a received SMS is all it can be.
        return analizzaPDU(QString(), -1, pdu, seguito.lunghezza);
    }
    QString pulito = blocco;
    return analizzaConsegna(PulisciSTR(pulito));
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
    v.testo = testoRicevuto(m.testo);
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

QList<VoceSMS> analizzaListatoTesto(const QStringList& righe)
{
    static const QLatin1String marca("+CMGL:");
    static const QLatin1String aCapo("\r\n");
    // The final result after the last entry is no part of its text; an "OK"
    // inside a message is.
    qsizetype fine = righe.size();
    if (fine > 0 && TabellaRisultati::standard().classifica(righe.last()))
        --fine;
    QList<VoceSMS> voci;
    QString voce;
    SeguitoSMS seguito;
    bool testoPreso = false;
    const auto chiudi = [&] {
        if (!voce.isEmpty())
            voci.append(analizzaVoce(PulisciSTR(voce)));
        voce.clear();
    };
    for (qsizetype i = 0; i < fine; ++i) {
        const QString& r = righe.at(i);
        // An announced text is taken whole, whatever it holds ("+CMGL:" too).
        if (!voce.isEmpty() && seguito.tipo == SeguitoSMS::Testo && !testoPreso) {
            voce += r + aCapo;
            testoPreso = true;
            continue;
        }
        if (r.startsWith(marca)) {
            chiudi();
            voce = r + aCapo;
            seguito = seguitoIntestazione(r);
            testoPreso = false;
            continue;
        }
        // Before the first entry: the echo. After an announced text: lines
        // that are no part of it.
        if (voce.isEmpty() || seguito.tipo == SeguitoSMS::Testo)
            continue;
        voce += r + aCapo;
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
    if (!s.contains(QLatin1String("CUSD")))
        return std::nullopt;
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
