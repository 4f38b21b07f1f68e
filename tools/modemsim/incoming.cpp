/*
 * Turns one inbox JSON object into an Incoming description and then into the StoredSms entries the
 * modem stores. parseInjection reads and checks the fields and fills in defaults. buildMessages
 * then takes the first path that applies: a verbatim listed entry, a raw PDU, a status report, or
 * a text split into parts. Each part is encoded as SMS-DELIVER, or as SMS-SUBMIT for STO statuses,
 * through the pdu functions. Both functions report failure through the error string: a false
 * result or an empty list means nothing is to be stored.
 */
#include "incoming.h"

#include "pdu.h"

#include <QJsonArray>
#include <QRegularExpression>

// Reads the digits after the sign, so "+04" gives 4 and "-08" gives -8. The format itself is
// checked in parseInjection, not here.
int zoneQuarters(const QString &zone)
{
    const int q = zone.mid(1).toInt();
    return zone.startsWith(QLatin1Char('-')) ? -q : q;
}

bool parseInjection(const QJsonObject &o, Incoming *in, QString *error)
{
    // Reads a string field, falling back when the key is missing or not a string.
    auto text = [&o](const char *key, const QString &fallback = {}) {
        return o.value(QLatin1String(key)).toString(fallback);
    };
    // "from" is preferred; "to" is used only when "from" is missing.
    in->number = text("from", text("to"));
    in->pduHex = text("pdu").toLatin1();
    in->report = o.value(QLatin1String("report")).toBool();
    in->status = text("status", QStringLiteral("REC UNREAD")).toUpper();
    in->memory = text("memory").toUpper();
    in->zone = text("zone", QStringLiteral("+04"));
    in->index = o.value(QLatin1String("index")).toInt(0);
    in->encoding = text("encoding").toLower();
    in->ref = o.value(QLatin1String("ref")).toInt(-1);
    in->ref16 = o.value(QLatin1String("ref16")).toBool();
    in->length = o.value(QLatin1String("length")).toInt(-1);
    in->mr = o.value(QLatin1String("mr")).toInt(0);
    in->reportStatus = o.value(QLatin1String("st")).toInt(0);
    // Keeps the struct's default service centre unless "smsc" is given.
    in->smsc = text("smsc", in->smsc);
    for (const QJsonValue &v : o.value(QLatin1String("parts")).toArray())
        in->parts << v.toInt();
    if (o.value(QLatin1String("data")).isString())
        in->data = QByteArray::fromHex(text("data").toLatin1());
    // The mere presence of "listed" selects verbatim mode. Its value and each "between" line must
    // each fit on a single line.
    in->verbatim = o.contains(QLatin1String("listed"));
    if (in->verbatim) {
        in->listed = text("listed").toLatin1();
        for (const QJsonValue &v : o.value(QLatin1String("between")).toArray())
            in->between << v.toString().toLatin1();
        QByteArrayList lines = in->between;
        lines << in->listed;
        for (const QByteArray &l : lines) {
            if (l.contains('\r') || l.contains('\n')) {
                *error = QStringLiteral("\"listed\" and \"between\" are lines without CR or LF");
                return false;
            }
        }
    }

    // Raw PDUs and listed entries need no sender. Anything else needs one, plus "text" or "data"
    // unless it is a report.
    if (in->pduHex.isEmpty() && !in->verbatim) {
        if (in->number.isEmpty() || (!in->report && !o.value(QLatin1String("text")).isString()
                                     && !o.value(QLatin1String("data")).isString())) {
            *error = QStringLiteral("\"from\" and \"text\" are required (or \"pdu\")");
            return false;
        }
    }
    in->text = text("text");
    // An empty encoding is accepted and means no explicit choice.
    if (!QStringList{QString(), QStringLiteral("gsm7"), QStringLiteral("ucs2"), QStringLiteral("8bit")}
             .contains(in->encoding)) {
        *error = QStringLiteral("encoding is gsm7, ucs2 or 8bit");
        return false;
    }
    // Exactly a sign and two digits, so "+4" and "+004" are refused.
    if (!QRegularExpression(QStringLiteral("^[+-][0-9]{2}$")).match(in->zone).hasMatch()) {
        *error = QStringLiteral("zone must look like +04 or -08");
        return false;
    }
    const QJsonValue t = o.value(QLatin1String("time"));
    if (t.isString()) {
        // Only an ISO date-time string is read; without "time" the injection is stamped now.
        in->time = QDateTime::fromString(t.toString(), Qt::ISODate);
        if (!in->time.isValid()) {
            *error = QStringLiteral("bad time %1 (yyyy-MM-ddThh:mm:ss)").arg(t.toString());
            return false;
        }
    } else {
        in->time = QDateTime::currentDateTime();
    }
    return true;
}

QList<StoredSms> buildMessages(const Incoming &in, int ref, QString *error)
{
    StoredSms base;
    base.memory = in.memory;
    base.status = in.status;
    base.index = in.index;

    // The stored PDU is the hex before the first comma, so "0791...ff,0" yields the bytes of
    // "0791...ff", while the line is listed exactly as given.
    if (in.verbatim) {
        base.verbatim = true;
        base.listed = in.listed;
        base.between = in.between;
        base.length = in.length;
        base.pdu = QByteArray::fromHex(in.listed.split(',').value(0).trimmed());
        return {base};
    }
    if (!in.pduHex.isEmpty()) {
        const QByteArray h = in.pduHex.trimmed();
        // fromHex skips characters that are not hex digits, so re-encoding and comparing
        // case-insensitively with the input catches them; an odd length is refused as well.
        if (h.size() % 2 || QByteArray::fromHex(h).toHex().toUpper() != h.toUpper()) {
            *error = QStringLiteral("\"pdu\" is not hexadecimal");
            return {};
        }
        base.pdu = QByteArray::fromHex(h);
        base.length = in.length;
        return {base};
    }
    // Both report times are the injection time; reportStatus becomes the report's TP-ST.
    if (in.report) {
        pdu::RapportoStato r;
        r.centro = in.smsc;
        r.mr = in.mr;
        r.destinatario = in.number;
        r.orario = in.time;
        r.consegna = in.time;
        r.quartiOra = zoneQuarters(in.zone);
        r.stato = in.reportStatus;
        const pdu::Codificato c = pdu::codificaRapportoStato(r);
        if (!c.ok) {
            *error = c.errore;
            return {};
        }
        base.pdu = c.ottetti;
        return {base};
    }

    // For an empty encoding codifica stays unset, and the choice is left to pdu::dividiTesto and
    // the encoders.
    std::optional<pdu::Codifica> codifica;
    if (in.encoding == QLatin1String("gsm7"))
        codifica = pdu::Codifica::Gsm7;
    else if (in.encoding == QLatin1String("ucs2"))
        codifica = pdu::Codifica::Ucs2;
    else if (in.encoding == QLatin1String("8bit"))
        codifica = pdu::Codifica::Bit8;
    // The GSM alphabet is checked only when gsm7 was asked for explicitly.
    if (codifica == pdu::Codifica::Gsm7 && !pdu::inAlfabetoGsm(in.text)) {
        *error = QStringLiteral("the text is not in the GSM alphabet");
        return {};
    }

    QList<QByteArray> dati;
    QStringList testi;
    // 8-bit parts come from "data" or, failing that, the text as Latin-1. testi gets one empty
    // string per part so that total and the part indexes below count dati.
    if (codifica == pdu::Codifica::Bit8) {
        dati = pdu::dividiDati(in.data.isEmpty() ? in.text.toLatin1() : in.data, in.ref16);
        for (qsizetype i = 0; i < dati.size(); ++i)
            testi << QString();
    } else {
        testi = pdu::dividiTesto(in.text, codifica, in.ref16).parti;
    }
    const int total = int(testi.size());
    // No "parts" means every part, in order; for three parts that is [1,2,3].
    QList<int> order = in.parts;
    if (order.isEmpty()) {
        for (int i = 1; i <= total; ++i)
            order << i;
    }
    for (int n : order) {
        // Each requested part must exist, e.g. [3,1] on a two-part text fails on 3.
        if (n < 1 || n > total) {
            *error = QStringLiteral("the text has %1 part(s), there is no part %2").arg(total).arg(n);
            return {};
        }
    }
    // A fixed index can hold only one entry, so it is refused when more than one part is to be
    // stored.
    if (order.size() > 1 && in.index > 0) {
        *error = QStringLiteral("\"index\" is for single messages");
        return {};
    }

    // "STO UNSENT" and "STO SENT" are stored as SMS-SUBMIT, while every other status is stored as
    // SMS-DELIVER.
    const bool outgoing = in.status.startsWith(QLatin1String("STO"));
    QList<StoredSms> out;
    for (int n : order) {
        std::optional<pdu::Concatenazione> parte;
        // A single part gets no concatenation header. The reference is masked to the header width:
        // ref 300 becomes 44 with an 8-bit reference, and stays 300 with ref16.
        if (total > 1)
            parte = pdu::Concatenazione{ref & (in.ref16 ? 0xFFFF : 0xFF), total, n, in.ref16};
        pdu::Codificato c;
        if (outgoing) {
            pdu::Submit s;
            s.centro = in.smsc;
            s.destinatario = in.number;
            s.testo = testi[n - 1];
            // dati is empty unless 8-bit, and value() then yields an empty array.
            s.dati = dati.value(n - 1);
            s.codifica = codifica;
            s.parte = parte;
            c = pdu::codificaSubmit(s);
        } else {
            pdu::Deliver d;
            d.centro = in.smsc;
            d.mittente = in.number;
            d.orario = in.time;
            d.quartiOra = zoneQuarters(in.zone);
            d.testo = testi[n - 1];
            d.dati = dati.value(n - 1);
            d.codifica = codifica;
            d.parte = parte;
            c = pdu::codificaDeliver(d);
        }
        if (!c.ok) {
            *error = c.errore;
            return {};
        }
        // Each part copies memory, status and index from base and differs only in its PDU.
        StoredSms m = base;
        m.pdu = c.ottetti;
        out << m;
    }
    return out;
}
