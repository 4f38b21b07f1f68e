#pragma once

class QCoreApplication;

// Qt's own texts in Italian: the standard buttons ("Sì", "No", "Annulla"),
// the text boxes' menu ("Annulla", "Taglia", "Copia", "Incolla") and the
// other dialogs Qt draws itself. Call once, right after the application
// object is made. False when the translation files are not installed; the
// program then goes on with Qt's English texts.
bool caricaTraduzioniQt(QCoreApplication& app);
