#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// The booking manager's exchange cycle: two seconds after start the terminal
// is switched on, a minute later the credit is asked for, and from then on
// every OPZ_INOUT minutes the received SMS are fetched, processed and the
// answers sent. The window owns one cycle and gives it its hooks.
class CicloScambio : public QObject {
    Q_OBJECT
public:
    explicit CicloScambio(QObject* parent = nullptr);

    // Parented to the cycle; object names "TimerFirstTime", "TimerInviaRicevi".
    QTimer* TimerFirstTime;
    QTimer* TimerInviaRicevi;

    int minutiTrascorsi = 0;
    bool accensioneFatta = false;
    bool creditoChiesto = false;

    // Hooks set by the window.
    std::function<void()> abilitaToolbar;
    std::function<void()> CreaVista;
    std::function<void(const QString&)> scriviPannello1;
    std::function<void(const QString&)> scriviPannello2;

    // Intervals: the first start tick (2000 ms) and the minute (60 000 ms).
    void impostaIntervalli(int primoMs, int minutoMs);
    int intervalloMinuto() const { return minutoMs_; }

    // Back to the state of a window that has just loaded.
    void azzera();
    // Arms TimerFirstTime: the last action of the window's load.
    void avvia();

    // "Prossimo 'Invia / Ricevi' automatico tra N minuti"; first brings the
    // counter back under a lowered OPZ_INOUT.
    QString testoContoRovescia();

    // The automatic exchange: ON when the terminal was unreachable, IN,
    // processing, refresh, OUT, refresh.
    void scambioAutomatico();

public slots:
    void TimerFirstTime_Timer();
    void TimerInviaRicevi_Timer();

private:
    int primoMs_ = 2000;
    int minutoMs_ = 60000;
};
