/*
 * Keeps waiting messages as one JSON array in a single param row. accodaAvviso reads the whole
 * array, appends an object and writes it back. prendiAvvisi reads the row, deletes it and turns
 * each object back into an Avviso. Text that is not a JSON array reads as an empty array, so a
 * damaged value is lost rather than kept.
 */
#include "avvisi.h"

#include "opzioni.h"
#include "runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kChiave = QStringLiteral("WORK_AVVISI");

QString leggiRiga()
{
    return valoreSQL(QStringLiteral("select valore from param where chiave = ?"), {kChiave});
}

// QJsonDocument::fromJson gives an empty array both for invalid text and for a document that is an
// object, so callers never see a parse error.
QJsonArray comeAvvisi(const QString& valore)
{
    return QJsonDocument::fromJson(valore.toUtf8()).array();
}
} // namespace

void accodaAvviso(const Avviso& avviso)
{
    QJsonArray avvisi = comeAvvisi(leggiRiga());
    avvisi.append(QJsonObject{{QStringLiteral("testo"), avviso.testo},
                              {QStringLiteral("titolo"), avviso.titolo},
                              {QStringLiteral("icona"), int(avviso.icona)}});
    scriviParametro(kChiave, QString::fromUtf8(QJsonDocument(avvisi).toJson(QJsonDocument::Compact)));
}

QList<Avviso> prendiAvvisi()
{
    const QString valore = leggiRiga();
    QList<Avviso> r;
    // A value of "-1" returns an empty list and leaves the row alone.
    if (valore == QLatin1String("-1"))
        return r;
    // The row goes before its entries are parsed, so a value that does not parse is dropped with
    // it.
    cancellaParametro(kChiave);
    for (const QJsonValue& v : comeAvvisi(valore)) {
        const QJsonObject o = v.toObject();
        // An entry without "icona" falls back to Errore, the struct's own default.
        r.append({o.value(QStringLiteral("testo")).toString(), o.value(QStringLiteral("titolo")).toString(),
                  Prompter::Icona(o.value(QStringLiteral("icona")).toInt(int(Prompter::Icona::Errore)))});
    }
    return r;
}
