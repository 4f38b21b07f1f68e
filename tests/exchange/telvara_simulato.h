#pragma once

// The real gateway pointed at a running GSM simulator: only its pty is
// tried, its steps run ten times faster, and the launcher waits briefly.

#include "scambio.h"
#include "simcontrol.h"

#include <QDir>
#include <QTest>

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
