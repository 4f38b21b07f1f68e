#include "immagini.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// Outside any namespace: the macro declares the resource's own function.
static void caricaRisorse()
{
    // The pictures live in a static library: their registration is pulled in
    // only by this call.
    static const bool fatto = [] {
        Q_INIT_RESOURCE(immagini);
        return true;
    }();
    (void)fatto;
}

namespace {
QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QStringList immaginiIncluse()
{
    return {QStringLiteral("ristavo.jpg"), QStringLiteral("barBlue.jpg"),  QStringLiteral("barGreen.jpg"),
            QStringLiteral("barGray.jpg"), QStringLiteral("barRed.jpg"),   QStringLiteral("barWhite.jpg"),
            QStringLiteral("barDiv.jpg")};
}

bool esportaImmagini(const QString& cartella)
{
    caricaRisorse();
    const QDir dest(cartella);
    bool ok = true;
    for (const QString& nome : immaginiIncluse()) {
        const QByteArray dati = leggi(QStringLiteral(":/immagini/") + nome);
        const QString percorso = dest.filePath(nome);
        if (dati.isEmpty()) {
            ok = false;
            continue;
        }
        // Unchanged pictures are not written again at every start.
        if (leggi(percorso) == dati)
            continue;
        QSaveFile f(percorso);
        if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit())
            ok = false;
    }
    return ok;
}
