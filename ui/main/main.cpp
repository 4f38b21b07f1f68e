#include "cartelladati.h"
#include "frmprenotazioni.h"
#include "icone.h"
#include "istanza.h"
#include "orologio.h"
#include "portaseriale.h"
#include "prompter.h"
#include "runner.h"
#include "traduzioni.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList argomenti;
    for (int i = 1; i < argc; ++i)
        argomenti.append(QString::fromLocal8Bit(argv[i]));
    if (chiedeAiuto(argomenti)) {
        std::fputs(usoRistavo().toLocal8Bit().constData(), stdout);
        return 0;
    }

    fissaFusoOrario();
    QApplication app(argc, argv);
    // The desktop matches the window with the menu entry "ristavo.desktop".
    QGuiApplication::setDesktopFileName(QStringLiteral("ristavo"));
    QApplication::setWindowIcon(iconaProgramma());
    caricaTraduzioniQt(app);
    impostaProgramma(Programma::Ristavo);

    const SceltaCartellaDati scelta = scegliCartellaDati(app.arguments().mid(1), qEnvironmentVariable("RISTAVO_DATI"),
                                                         cartellaUtenteRistavo(), QDir::currentPath());
    if (!scelta.errore.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", scelta.errore.toLocal8Bit().constData(),
                     usoRistavo().toLocal8Bit().constData());
        return 2;
    }
    // Everything from here on works in the data folder: the lock, the
    // database, the logs, the copies and the gateway started for exchanges.
    if (const QString errore = entraNellaCartellaDati(scelta.cartella); !errore.isEmpty()) {
        prompter().messaggio(errore, QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        return 1;
    }

    // A second copy in the same folder ends without a word.
    if (!istanzaUnica(QStringLiteral("Ristavo.lock")))
        return 0;
    frmPrenotazioni finestra;
    if (!finestra.avviaProgramma())
        return 1;
    // Each start tells the staff once more about a serial port they may not
    // use, before the first exchange searches the ports.
    dimenticaPorteNegate();
    return app.exec();
}
