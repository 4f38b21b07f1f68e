/*
 * Appends records to the error log "Ristavo.err" in the current directory, opening, writing and
 * closing the file for each record, so a record that cannot be opened is silently lost. Every line
 * passes through senzaSegreti before writing, which masks the secrets held in one function-local
 * static list. nascondiNelRegistro fills that list, so only records written after a secret is
 * registered are masked.
 */
#include "errorlog.h"

#include "orologio.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>

namespace {
QStringList& segreti()
{
    static QStringList s;
    return s;
}

void aggiungi(const QStringList& righe)
{
    QFile f(percorsoLogErrori());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // nothing else can report it
    for (const QString& r : righe)
        f.write(senzaSegreti(r).toUtf8() + "\r\n");
    f.close();
}

QString ora()
{
    return adesso().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

QString percorsoLogErrori()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Ristavo.err"));
}

void registraErroreSQL(int numero, const QString& descrizione, const QString& istruzione)
{
    aggiungi({QString(),
              ora() + QStringLiteral(" - Errore SQL n° ") + QString::number(numero)
                  + QStringLiteral(": ") + descrizione,
              istruzione});
}

void registraRecupero(int tentativi)
{
    aggiungi({ora() + QStringLiteral(" - Comando SQL recuperato dopo ") + QString::number(tentativi)
              + QStringLiteral(" tentativo/i.")});
}

void registraRecuperoFallito()
{
    aggiungi({ora() + QStringLiteral(" - Il tentativo di recupero è fallito")});
}

void nascondiNelRegistro(const QString& segreto)
{
    if (segreto.isEmpty())
        return;
    for (const QString& forma : {segreto, QString::fromLatin1(QUrl::toPercentEncoding(segreto))}) {
        if (!segreti().contains(forma))
            segreti().append(forma);
    }
    // The longest first, so that a secret holding another is masked whole.
    std::sort(segreti().begin(), segreti().end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString senzaSegreti(const QString& testo)
{
    QString t = testo;
    // The list is kept longest first, so with the secrets "ab" and "abc" the text "xabcx" becomes
    // "x****x" rather than "x****cx".
    for (const QString& s : segreti())
        t.replace(s, QStringLiteral("****"));
    return t;
}
