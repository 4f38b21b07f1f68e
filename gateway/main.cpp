#include "database.h"
#include "frminviaricevi.h"
#include "istanza.h"
#include "opzioni.h"
#include "prompterfile.h"
#include "runner.h"

#include <QApplication>
#include <memory>

// telvara "|MODE": one exchange with the GSM terminal, reported to the
// booking manager through table param of "Ristavo.db" in the working folder.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Telvara"));
    impostaProgramma(Programma::Telvara);

    std::unique_ptr<PrompterFile> prompterTest;
    if (const QString file = qEnvironmentVariable("TELVARA_MESSAGGI"); !file.isEmpty()) {
        prompterTest = std::make_unique<PrompterFile>(file);
        impostaPrompter(prompterTest.get());
    }

    if (!istanzaUnica(QStringLiteral("Telvara.lock")))
        return 0;
    apriDatabase();
    leggiOpzioniGateway();

    frmInviaRicevi finestra;
    if (!finestra.Form_Load(QCoreApplication::arguments()))
        return 0;
    const int esito = app.exec();
    impostaPrompter(nullptr);
    return esito;
}
