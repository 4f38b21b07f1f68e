#include "analisi.h"

#include "filtri.h"
#include "italiano.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

QString ClearDate(const QString& giorno)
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
    return m.left(15);
}

// Fields of a header split at the commas outside double quotes, quotes
// removed: an alpha name such as "Rossi, Mario" stays one field.
static QStringList campiIntestazione(const QString& intestazione)
{
    QStringList campi;
    QString corrente;
    bool dentro = false;
    for (const QChar c : intestazione) {
        if (c == QLatin1Char('"'))
            dentro = !dentro;
        else if (c == QLatin1Char(',') && !dentro) {
            campi.append(corrente);
            corrente.clear();
        } else
            corrente.append(c);
    }
    campi.append(corrente);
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
        v.dataInvio = ClearDate(stampa);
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

    const QStringList campi = campiIntestazione(intestazione);
    const QString stato = campi.value(1);
    if (!stato.contains(QLatin1String("REC UNREAD")) && !stato.contains(QLatin1String("REC READ"))) {
        v.tipo = v.indice.isEmpty() ? VoceSMS::Illeggibile : VoceSMS::NonRicevuto;
        return v;
    }
    // A received SMS is never dropped: without an index or a sender it stays
    // in the terminal; an unreadable stamp is stored empty.
    if (v.indice.isEmpty() || campi.size() < 3 || fineIntestazione < 0) {
        v.tipo = VoceSMS::Illeggibile;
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

QStringList dividiListato(const QString& listato)
{
    static const QString marca = QStringLiteral("+CMGL:");
    static const QString inizioRiga = QStringLiteral("||+CMGL:");
    QStringList voci;
    const int primo = listato.indexOf(marca, 0, Qt::CaseInsensitive);
    if (primo < 0)
        return voci;
    QString resto = listato.mid(primo);
    // The final result after the last entry is no part of its text; an "OK"
    // inside a message is.
    while (resto.endsWith(QLatin1Char('|')))
        resto.chop(1);
    if (resto.endsWith(QLatin1String("||OK")))
        resto.chop(2);
    else
        resto.append(QLatin1String("||"));
    // An entry starts at a header that opens a line.
    while (!resto.isEmpty()) {
        const int prossimo = resto.indexOf(inizioRiga, 3);
        if (prossimo < 0) {
            voci.append(resto);
            break;
        }
        voci.append(resto.left(prossimo + 2));
        resto = resto.mid(prossimo + 2);
    }
    return voci;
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

QString smapMARCA(const QString& testo)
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
