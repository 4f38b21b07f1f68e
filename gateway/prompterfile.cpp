/*
 * Appends each prompt to the file at percorso_ as one JSON object per line instead of showing it.
 * messaggio, domanda and inputBox all pass through scrivi, which adds a "tipo" field naming the
 * call. Questions always answer false and input boxes nullopt, so callers take the No or cancel
 * path.
 */
#include "prompterfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

void PrompterFile::scrivi(const QString& tipo, const QString& testo, const QString& titolo, int icona)
{
    QFile f(percorso_);
    // When the file cannot be opened the prompt is dropped silently, and domanda and inputBox
    // still return their fixed answers.
    if (!f.open(QIODevice::Append))
        return;
    const QJsonObject o{{QStringLiteral("tipo"), tipo},
                        {QStringLiteral("titolo"), titolo},
                        {QStringLiteral("testo"), testo},
                        {QStringLiteral("icona"), icona}};
    // Compact output plus the newline keeps each prompt on exactly one line.
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}

void PrompterFile::messaggio(const QString& testo, const QString& titolo, Icona icona)
{
    scrivi(QStringLiteral("messaggio"), testo, titolo, int(icona));
}

bool PrompterFile::domanda(const QString& testo, const QString& titolo)
{
    scrivi(QStringLiteral("domanda"), testo, titolo, int(Icona::Domanda));
    return false;
}

std::optional<QString> PrompterFile::inputBox(const QString& testo, const QString& titolo, const QString&)
{
    scrivi(QStringLiteral("inputBox"), testo, titolo, int(Icona::Nessuna));
    return std::nullopt;
}
