#include "ciclo.h"

#include "motore.h"
#include "opzioni.h"
#include "runner.h"
#include "scambio.h"

#include <QCoreApplication>

CicloScambio::CicloScambio(QObject* parent)
    : QObject(parent)
    , TimerFirstTime(new QTimer(this))
    , TimerInviaRicevi(new QTimer(this))
{
    TimerFirstTime->setObjectName(QStringLiteral("TimerFirstTime"));
    TimerInviaRicevi->setObjectName(QStringLiteral("TimerInviaRicevi"));
    TimerFirstTime->setInterval(primoMs_);
    TimerInviaRicevi->setInterval(minutoMs_);
    connect(TimerFirstTime, &QTimer::timeout, this, &CicloScambio::TimerFirstTime_Timer);
    connect(TimerInviaRicevi, &QTimer::timeout, this, &CicloScambio::TimerInviaRicevi_Timer);
}

void CicloScambio::impostaIntervalli(int primoMs, int minutoMs)
{
    primoMs_ = primoMs;
    minutoMs_ = minutoMs;
    if (!accensioneFatta)
        TimerFirstTime->setInterval(primoMs_);
    else
        TimerFirstTime->setInterval(minutoMs_);
    TimerInviaRicevi->setInterval(minutoMs_);
}

void CicloScambio::azzera()
{
    TimerFirstTime->stop();
    TimerInviaRicevi->stop();
    TimerFirstTime->setInterval(primoMs_);
    minutiTrascorsi = 0;
    accensioneFatta = false;
    creditoChiesto = false;
}

void CicloScambio::avvia()
{
    TimerFirstTime->start();
}

QString CicloScambio::testoContoRovescia()
{
    const qint64 n = comeIntero(opzioni().OPZ_INOUT);
    if (minutiTrascorsi > n)
        minutiTrascorsi = int(n - 1);
    return QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra ")
        + QString::number(n - minutiTrascorsi) + QStringLiteral(" minuti");
}

void CicloScambio::TimerFirstTime_Timer()
{
    TimerFirstTime->stop();
    if (abilitaToolbar)
        abilitaToolbar();
    if (!accensioneFatta) {
        inviaRicevi(QStringLiteral("ON"));
        accensioneFatta = true;
        TimerFirstTime->setInterval(minutoMs_);
        TimerFirstTime->start();
        TimerInviaRicevi->start();
    } else if (!creditoChiesto) {
        inviaRicevi(QStringLiteral("CRE"));
        creditoChiesto = true;
    }
}

void CicloScambio::TimerInviaRicevi_Timer()
{
    ++minutiTrascorsi;
    const QString testo = testoContoRovescia();
    if (scriviPannello1)
        scriviPannello1(testo);
    QCoreApplication::processEvents();

    leggiOpzioni(QStringLiteral("SEM_NOLINE"));
    leggiOpzioni(QStringLiteral("OPZ_INOUT"));

    if (minutiTrascorsi < comeIntero(opzioni().OPZ_INOUT))
        return;

    minutiTrascorsi = 0;
    TimerInviaRicevi->stop();
    scambioAutomatico();
    TimerInviaRicevi->start();
}

void CicloScambio::scambioAutomatico()
{
    if (opzioni().SEM_NOLINE)
        inviaRicevi(QStringLiteral("ON"));
    inviaRicevi(QStringLiteral("IN"));
    const QString esito = Ricevi();
    if (scriviPannello2)
        scriviPannello2(esito);
    if (CreaVista)
        CreaVista();
    inviaRicevi(QStringLiteral("OUT"));
    if (CreaVista)
        CreaVista();
}
