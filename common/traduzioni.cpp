/*
 * Installs Qt's Italian qtbase translation from Qt's translations folder, then an in-code
 * translator for the texts that translation leaves in English. Both are children of the
 * application object and are freed with it.
 */
#include "traduzioni.h"

#include "italiano.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
// Texts of Qt's own dialogs that its Italian translation leaves in English
// (the print dialog's "Pages" among them). Asked before Qt's translation.
class TraduzioniMancanti : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Nothing is loaded into this translator from a file, so it reports content itself.
    bool isEmpty() const override { return false; }
    QString translate(const char* contesto, const char* testo, const char* disambiguazione, int n) const override
    {
        Q_UNUSED(disambiguazione);
        Q_UNUSED(n);
        struct Voce {
            const char* contesto;
            const char* testo;
            const char* italiano;
        };
        static const Voce voci[] = {
            {"QPrintSettingsOutput", "Pages", "Pagine"},
            {"QPrintSettingsOutput", "Double Sided Printing", "Stampa fronte/retro"},
            {"QPrintSettingsOutput", "Off", "No"},
            {"QPrintSettingsOutput", "Long side binding", "Rilegatura sul lato lungo"},
            {"QPrintSettingsOutput", "Short side binding", "Rilegatura sul lato corto"},
            {"QPrintPropertiesWidget", "Advanced", "Avanzate"},
            {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
             "Alcune opzioni sono in conflitto tra loro: correggerle."},
        };
        for (const Voce& v : voci) {
            // Both the context and the source text must match exactly; the disambiguation and the
            // plural count play no part.
            if (qstrcmp(contesto, v.contesto) == 0 && qstrcmp(testo, v.testo) == 0)
                return QString::fromUtf8(v.italiano);
        }
        // A null string means the text is not handled here, so Qt asks the next translator.
        return {};
    }
};
} // namespace

bool caricaTraduzioniQt(QCoreApplication& app)
{
    auto* traduttore = new QTranslator(&app);
    const QString cartella = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // If the translation file cannot be loaded, the translator is deleted and the program keeps
    // Qt's English texts.
    if (!traduttore->load(localeItaliano(), QStringLiteral("qtbase"), QStringLiteral("_"), cartella)) {
        delete traduttore;
        return false;
    }
    // When installation fails, the loaded translator stays owned by app, and the supplementary
    // translator is never installed.
    if (!QCoreApplication::installTranslator(traduttore))
        return false;
    // Installed last, asked first.
    QCoreApplication::installTranslator(new TraduzioniMancanti(&app));
    return true;
}
