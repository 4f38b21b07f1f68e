/*
 * Writes pages to disk whole and hands them to the desktop. Two replaceable hooks, kept as
 * function-local statics, decide how a file URL is opened and who is told the path of an opened
 * page; apriPagina uses whatever impostaApertura and impostaAvvisoPagina last stored.
 */
#include "pagine.h"

#include "prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {
// Empty until impostaApertura sets it; while empty, apriPagina goes to QDesktopServices.
std::function<bool(const QString&)>& apertura()
{
    static std::function<bool(const QString&)> f;
    return f;
}

std::function<void(const QString&)>& avviso()
{
    static std::function<void(const QString&)> f;
    return f;
}
} // namespace

QString testoHTML(const QString& valore)
{
    QString r = valore.toHtmlEscaped();
    // toHtmlEscaped leaves the apostrophe as it is, and an apostrophe would end a single-quoted
    // attribute.
    r.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return r;
}

QString urlFile(const QString& percorso)
{
    return QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

bool scriviPagina(const QString& percorso, const QStringList& righe)
{
    // Written whole or not at all: a page left half-written would print wrong.
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray dati;
    for (const QString& r : righe) {
        dati += r.toUtf8();
        dati += "\r\n";
    }
    // Without commit the temporary file is dropped and any existing page stays as it was.
    return f.write(dati) == dati.size() && f.commit();
}

bool apriPagina(const QString& percorso)
{
    const QString assoluto = QDir::toNativeSeparators(QFileInfo(percorso).absoluteFilePath());
    const QString url = urlFile(percorso);
    const bool aperta = apertura() ? apertura()(url) : QDesktopServices::openUrl(QUrl(url));
    // The path is passed on only when the desktop took the page; on failure the message box below
    // names it instead.
    if (aperta && avviso())
        avviso()(assoluto);
    if (!aperta)
        prompter().messaggio(QStringLiteral("Non è stato possibile aprire la pagina nel browser.\n"
                                            "Il file si trova in:\n")
                                 + assoluto,
                             QStringLiteral("Attenzione!"), Prompter::Icona::Avviso);
    return aperta;
}

void impostaAvvisoPagina(std::function<void(const QString& percorso)> a)
{
    avviso() = std::move(a);
}

void impostaApertura(std::function<bool(const QString& url)> apri)
{
    apertura() = std::move(apri);
}
