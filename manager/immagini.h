#pragma once

#include <QString>
#include <QStringList>

// The pictures the program ships: the logo "ristavo.jpg" of the HTML pages
// and the bars of the statistics report. Start-up writes them into "img" of
// the program folder, where the pages refer to them.

// Their file names.
QStringList immaginiIncluse();

// Writes every shipped picture into `cartella` (which must exist), replacing
// a file of the same name whose content differs. False when one cannot be
// written.
bool esportaImmagini(const QString& cartella);
