#pragma once

#include "ascolto.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// The booking manager's exchange cycle: two seconds after start the terminal
// is switched on, a minute later the credit is asked for, and from then on
// every OPZ_INOUT minutes the received SMS are fetched, processed and the
// answers sent. With "Risposta immediata agli SMS" (OPZ_ASCOLTO) the
// switching on starts the listening gateway instead, and the minutes bring
// no exchange: the SMS are answered as they come (AscoltoTerminale). The
// window owns one cycle and gives it its hooks.
class CicloScambio : public QObject {
    Q_OBJECT
public:
    explicit CicloScambio(QObject* parent = nullptr);

    // Parented to the cycle; object names "TimerFirstTime", "TimerInviaRicevi".
    QTimer* TimerFirstTime;
    QTimer* TimerInviaRicevi;
    // The listening, parented to the cycle.
    AscoltoTerminale* ascolto;

    int minutiTrascorsi = 0;
    bool accensioneFatta = false;
    bool creditoChiesto = false;

    // Hooks set by the window.
    std::function<void()> abilitaToolbar;
    std::function<void()> CreaVista;
    std::function<void(const QString&)> scriviPannello1;
    std::function<void(const QString&)> scriviPannello2;
    // True while the window is in the middle of a refresh, which lets timers
    // run as it processes events: an exchange started there would keep the
    // window disabled for as long as the gateway works.
    std::function<bool()> occupato;

    // Intervals: the first start tick (2000 ms) and the minute (60 000 ms).
    void impostaIntervalli(int primoMs, int minutoMs);
    int intervalloMinuto() const { return minutoMs_; }

    // Back to the state of a window that has just loaded.
    void azzera();
    // Arms TimerFirstTime: the last action of the window's load.
    void avvia();

    // A command, a menu action or a dialog holds the refresh of the window
    // off while it runs (the list under a menu must not change), never the
    // exchange: receiving and answering go on behind any window, and the
    // refresh they ask for comes when the last hold ends. Holds nest.
    void sospendi();
    void riprendi();
    bool sospeso() const { return sospensioni_ > 0; }
    // The refresh, now or when the holds end.
    void rinfresca();
    // When the minute in progress ends (by adesso()); invalid before the
    // first arming.
    QDateTime fineMinuto() const { return fineMinuto_; }

    // "Prossimo 'Invia / Ricevi' automatico tra N minuti" ("tra 1 minuto");
    // first brings the counter back under a lowered OPZ_INOUT.
    QString testoContoRovescia();

    // The automatic exchange: ON when the terminal was unreachable, IN,
    // processing, refresh, OUT, refresh.
    void scambioAutomatico();
    // IN, processing and refresh, OUT: the part shared with the toolbar's
    // "Invia / Ricevi", which refreshes once more at its end.
    void riceviEInvia();

public slots:
    void TimerFirstTime_Timer();
    void TimerInviaRicevi_Timer();

private:
    // Starts a fresh minute and arms the timer for it, unless held.
    void nuovoMinuto();
    // Arms the timer for what is left of the minute in progress.
    void armaResto();
    // Whole minutes ended by now, at least one (a tick may come a little
    // early); the minute in progress moves on by as many.
    int minutiCompiuti();

    bool ascoltoAttivo() const { return ascolto->attivo(); }

    int primoMs_ = 2000;
    bool vistaRinviata_ = false;
    int minutoMs_ = 60000;
    QDateTime fineMinuto_;
    bool inScambio_ = false;
    int sospensioni_ = 0;
};
