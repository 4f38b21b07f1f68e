#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// HTML pages written by the booking manager (statistics, booking lists) and
// their opening in the desktop's browser.

// Escapes a value for HTML text or a quoted attribute: & < > " '.
QString testoHTML(const QString& valore);

// A picture reference a browser on this machine opens: the file URL of
// `percorso` (relative paths are taken from the current folder).
QString urlFile(const QString& percorso);

// Writes the page line by line, each line ended by CR LF, in UTF-8; an
// existing file is replaced. False when the file cannot be written.
bool scriviPagina(const QString& percorso, const QStringList& righe);

// Opens the page in the desktop's default browser. When nothing can open it,
// tells the operator where the file is (through the prompter). False then.
bool apriPagina(const QString& percorso);

// Told the full path of every page handed to the desktop. Some desktops
// take a page without any browser showing it, so the window says where the
// page is. An empty function tells nobody.
void impostaAvvisoPagina(std::function<void(const QString& percorso)> avviso);

// Test seam: how a file URL is handed to the desktop (true when something
// took it). Tests record the URL instead of starting a browser. An empty
// function restores QDesktopServices::openUrl.
void impostaApertura(std::function<bool(const QString& url)> apri);
