#include "traduzioni.h"

#include "italiano.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool caricaTraduzioniQt(QCoreApplication& app)
{
    auto* traduttore = new QTranslator(&app);
    const QString cartella = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!traduttore->load(localeItaliano(), QStringLiteral("qtbase"), QStringLiteral("_"), cartella)) {
        delete traduttore;
        return false;
    }
    return QCoreApplication::installTranslator(traduttore);
}
