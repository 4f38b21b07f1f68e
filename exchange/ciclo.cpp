#include "ciclo.h"

#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "postazione.h"
#include "runner.h"
#include "scambio.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

CicloScambio::CicloScambio(QObject* parent)
    : QObject(parent)
    , TimerFirstTime(new QTimer(this))
    , TimerInviaRicevi(new QTimer(this))
    , ascolto(new AscoltoTerminale(this))
{
    TimerFirstTime->setObjectName(QStringLiteral("TimerFirstTime"));
    TimerInviaRicevi->setObjectName(QStringLiteral("TimerInviaRicevi"));
    TimerFirstTime->setInterval(primoMs_);
    TimerInviaRicevi->setInterval(minutoMs_);
    // Whole minutes by the clock, not up to 5 % either way.
    TimerInviaRicevi->setTimerType(Qt::PreciseTimer);
    // The listening reports through the cycle's own hooks.
    ascolto->CreaVista = [this] { rinfresca(); };
    ascolto->scriviRicevuti = [this](const QString& t) {
        if (scriviPannello2)
            scriviPannello2(t);
    };
    ascolto->occupato = [this] { return occupato && occupato(); };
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
    fineMinuto_ = QDateTime();
    inScambio_ = false;
    sospensioni_ = 0;
    vistaRinviata_ = false;
}

void CicloScambio::avvia()
{
    TimerFirstTime->start();
}

void CicloScambio::nuovoMinuto()
{
    fineMinuto_ = adesso().addMSecs(minutoMs_);
    TimerInviaRicevi->start(minutoMs_);
}

void CicloScambio::armaResto()
{
    const QDateTime ora = adesso();
    qint64 resto = ora.msecsTo(fineMinuto_);
    if (resto > minutoMs_) {
        // The clock was put back: a fresh minute from now, not a long wait.
        fineMinuto_ = ora.addMSecs(minutoMs_);
        resto = minutoMs_;
    }
    TimerInviaRicevi->start(int(std::max<qint64>(resto, 0)));
}

void CicloScambio::sospendi()
{
    ++sospensioni_;
}

void CicloScambio::riprendi()
{
    if (sospensioni_ > 0)
        --sospensioni_;
    if (sospensioni_ > 0)
        return;
    if (std::exchange(vistaRinviata_, false) && CreaVista)
        CreaVista();
    // The automatic exchange arms the timer itself when it ends. Otherwise
    // the timer is set again by the clock: a minute that ended meanwhile
    // ticks at once.
    if (inScambio_)
        return;
    if (fineMinuto_.isValid())
        armaResto();
    else
        nuovoMinuto();
}

void CicloScambio::rinfresca()
{
    if (sospensioni_ > 0) {
        vistaRinviata_ = true;
        return;
    }
    if (CreaVista)
        CreaVista();
}

int CicloScambio::minutiCompiuti()
{
    const QDateTime ora = adesso();
    if (!fineMinuto_.isValid())
        fineMinuto_ = ora;
    qint64 compiuti = 1;
    const qint64 oltre = fineMinuto_.msecsTo(ora);
    if (oltre > 0)
        compiuti += oltre / minutoMs_;
    fineMinuto_ = fineMinuto_.addMSecs(compiuti * minutoMs_);
    return int(std::min<qint64>(compiuti, 1 << 20));
}

QString CicloScambio::testoContoRovescia()
{
    if (!telefonoQui())
        return testoSenzaTelefono();
    if (ascolto->attivo())
        return ascolto->statoMostrato().testoStato();
    const qint64 n = comeIntero(opzioni().OPZ_INOUT);
    if (minutiTrascorsi > n)
        minutiTrascorsi = int(n - 1);
    const qint64 resto = n - minutiTrascorsi;
    return QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra ") + QString::number(resto)
        + (resto == 1 ? QStringLiteral(" minuto") : QStringLiteral(" minuti"));
}

void CicloScambio::TimerFirstTime_Timer()
{
    // Tried again at the timer's next tick.
    if (occupato && occupato())
        return;
    TimerFirstTime->stop();
    if (abilitaToolbar)
        abilitaToolbar();
    if (!accensioneFatta) {
        // Watching the database either way; the listening gateway only with
        // the option on.
        ascolto->avvia();
        if (!ascoltoAttivo())
            inviaRicevi(QStringLiteral("ON"));
        accensioneFatta = true;
        TimerFirstTime->setInterval(minutoMs_);
        TimerFirstTime->start();
        nuovoMinuto();
    } else if (!creditoChiesto) {
        // A request that could not go now (another exchange at work,
        // statements grouped, the gateway not yet listening) is made at the
        // next tick, not forgotten.
        const bool fatto = ascoltoAttivo()
            ? opzioni().OPZ_OPER.trimmed().isEmpty() || ascolto->richiediCredito()
            : inviaRicevi(QStringLiteral("CRE"));
        if (fatto)
            creditoChiesto = true;
        else
            TimerFirstTime->start();
    }
}

void CicloScambio::TimerInviaRicevi_Timer()
{
    // Minutes that ended while a command held the timer are counted now,
    // but no further than the exchange they make due.
    const qint64 compiuti = minutiCompiuti();
    const qint64 dovuti = comeIntero(opzioni().OPZ_INOUT);
    minutiTrascorsi = int(std::max<qint64>(minutiTrascorsi + 1, std::min<qint64>(minutiTrascorsi + compiuti, dovuti)));
    // On to the end of the next minute at once: a timer resumed late has an
    // interval of zero, which must not tick again in the event processing.
    if (TimerInviaRicevi->isActive())
        armaResto();
    const QString testo = testoContoRovescia();
    if (scriviPannello1)
        scriviPannello1(testo);
    QCoreApplication::processEvents();

    leggiOpzioni(QStringLiteral("SEM_NOLINE"));
    leggiOpzioni(QStringLiteral("OPZ_INOUT"));
    // Listening: nothing to fetch by the minute; the first panel shows the
    // terminal's state instead of a countdown.
    if (ascoltoAttivo()) {
        minutiTrascorsi = 0;
        ascolto->aggiornaStato();
        return;
    }

    if (minutiTrascorsi < comeIntero(opzioni().OPZ_INOUT))
        return;
    // A gateway started by hand (the queue, the credit) is still at work,
    // or statements are grouped: the exchange could start no gateway now
    // and would only pass its turn. Or the window is refreshing. It falls
    // due again at the next tick.
    if (scambioInCorso() || transazioneAperta() || (occupato && occupato())) {
        minutiTrascorsi = int(comeIntero(opzioni().OPZ_INOUT) - 1);
        if (scriviPannello1)
            scriviPannello1(QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra pochi secondi"));
        // Seconds, not a minute: what holds it ends with its statement.
        fineMinuto_ = adesso().addMSecs(std::min(minutoMs_, 3000));
        armaResto();
        return;
    }

    minutiTrascorsi = 0;
    TimerInviaRicevi->stop();
    inScambio_ = true;
    scambioAutomatico();
    inScambio_ = false;
    nuovoMinuto();
}

void CicloScambio::scambioAutomatico()
{
    if (opzioni().SEM_NOLINE)
        inviaRicevi(QStringLiteral("ON"));
    riceviEInvia();
    rinfresca();
}

void CicloScambio::riceviEInvia()
{
    if (ascoltoAttivo()) {
        // The listening gateway lists and sends at once; what it stored is
        // processed now.
        ascolto->richiediScambio();
        return;
    }
    inviaRicevi(QStringLiteral("IN"));
    if (scriviPannello1)
        scriviPannello1(QStringLiteral("Elaborazione degli SMS ricevuti in corso..."));
    // What is stored is processed here, unless the watch did it during the
    // wait; either way the new bookings are shown before the sending, which
    // may take long.
    if (!ascolto->elabora()) {
        if (scriviPannello2)
            scriviPannello2(Ricevi());
        rinfresca();
    }
    inviaRicevi(QStringLiteral("OUT"));
}
