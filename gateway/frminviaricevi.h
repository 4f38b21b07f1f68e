#pragma once

#include "trasporto.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QTimer;
struct VoceSMS;

// The run window of the gateway: one run in one mode, driven by a chain of
// single-shot step timers (Timer1 ... Timer12, TimerTimeout).
class frmInviaRicevi : public QWidget {
    Q_OBJECT
public:
    explicit frmInviaRicevi(QWidget* parent = nullptr);

    // The start: false when the run ends at once (no bar, nothing after it,
    // unknown mode); the window is then not shown.
    bool Form_Load(const QStringList& argomenti);

    // Log of the run: "hh:nn:ss - text".
    void AddLog(const QString& messaggio);
    void aggiornaStatus();

    // One command to the terminal; the reply lands in rispostaCmd, esitoOk,
    // erroreCmd.
    void EseguiCMD(const QString& Comando);

    // Set-up of the terminal.
    QString CercaCell();
    bool comAPRI();
    bool comAT();
    bool comMARCA();
    bool comTESTPIN();
    bool comINSPIN();
    bool comNOTEXT();
    bool comSITEXT();
    bool comMODTEXT();
    bool comSIGNAL();
    bool comCHIUDI();
    void smapSEGN(const QString& testo);

    // The work of the modes.
    void comSMSIN();
    VoceSMS smapOLDSMS(const QString& messaggio);
    // Inserts a received SMS into smsin.
    void memorizzaSMS(const VoceSMS& v);
    void invioSMS();
    void askCredito();
    void smapWIND(const QString& testo);

    // Run state.
    QString modoLavoro;
    QString portaTelefono;   // device path of the terminal (e.g. /dev/ttyUSB0)
    bool senzaLinea = false;
    bool inChiusura = false;
    QString rispostaCmd;
    bool esitoOk = false;
    bool erroreCmd = false;
    bool invioTesto = false;

    TrasportoAT trasporto;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    bool conTentativi(const QString& comando, int tentativi);
    void chiudi();   // arms the closing step
    void nonRichiesta(const QString& riga);
    void smsConsegnato(const QString& blocco);

    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    void Timer6_Timer();
    void Timer7_Timer();
    void Timer8_Timer();
    void Timer9_Timer();
    void Timer10_Timer();
    void Timer11_Timer();
    void Timer12_Timer();
    void TimerTimeout_Timer();

    QListWidget* listLog;
    QLabel* Label6;
    QLabel* avvisoSegn;
    QProgressBar* Segnale;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    QTimer* Timer4;
    QTimer* Timer5;
    QTimer* Timer6;
    QTimer* Timer7;
    QTimer* Timer8;
    QTimer* Timer9;
    QTimer* Timer10;
    QTimer* Timer11;
    QTimer* Timer12;
    QTimer* TimerTimeout;

    bool promptRicevuto_ = false;
    int passiAttivi_ = 0;      // step handlers under way (nested in a wait)
    bool scaricabile_ = false; // Timer12 has run: the window may unload
    QString fileLog_;          // test seam, see TELVARA_LOG
    friend struct PassoAttivo;
};

// Step interval divisor for tests (TELVARA_SCALA_TEMPI); 1 in production.
int scalaTempo(int millisecondi);
