#pragma once

// The real gateway pointed at a running GSM simulator: only its pty is
// tried, its steps run ten times faster, and the launcher waits briefly.

#include "../postgres/archivioprova.h"
#include "database.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"
#include "simcontrol.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A data folder of the booking manager for one test: the working
// directory, a new database, the scripted prompter.
class CartellaDati {
public:
    void prepara()
    {
        cartella = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(cartella->path());
        impostaProgramma(Programma::Ristavo);
        domande.svuota();
        impostaPrompter(&domande);
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
    }
    void chiudi()
    {
        chiudiDatabase();
        impostaPrompter(nullptr);
        QDir::setCurrent(QDir::tempPath());
        cartella.reset();
    }
    QString percorso(const QString& nome) const { return cartella->filePath(nome); }

    std::unique_ptr<QTemporaryDir> cartella;
    PrompterScriptato domande;
};

inline void usaTelvaraSimulato(const SimControl& sim)
{
    qputenv("TELVARA_PORT", sim.portPath().toLocal8Bit());
    qputenv("TELVARA_SOLO_PORTA", "1");
    qputenv("TELVARA_SCALA_TEMPI", "10");
    const QString bin = qEnvironmentVariable("RISTAVO_BIN_DIR");
    QVERIFY(!bin.isEmpty());
    impostaPercorsoTelvara(QDir(bin).absoluteFilePath(QStringLiteral("telvara")));
    impostaAttesaScambio(100, 60);
}
