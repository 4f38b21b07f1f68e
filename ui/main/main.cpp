#include "frmprenotazioni.h"
#include "istanza.h"
#include "runner.h"
#include "traduzioni.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    caricaTraduzioniQt(app);
    impostaProgramma(Programma::Ristavo);
    // A second copy in the same folder ends without a word.
    if (!istanzaUnica(QStringLiteral("Ristavo.lock")))
        return 0;
    frmPrenotazioni finestra;
    if (!finestra.avviaProgramma())
        return 1;
    return app.exec();
}
