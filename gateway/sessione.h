#pragma once

#include "cicloascolto.h"
#include "contesto.h"
#include "impostazione.h"
#include "invio.h"
#include "richiestacredito.h"
#include "scarico.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// One run of the gateway in one mode, without any window: the chain of steps
// (one table, see sessione.cpp), the closing and the watchdog. The work is
// done by its parts, which share the context (contesto.h): the terminal's
// set-up (impostazione.h), reception (scarico.h), sending (invio.h), the
// credit request (richiestacredito.h) and listening (cicloascolto.h). It
// reports through its signals; a window, or nothing at all, shows them.
//
// Mode ASC is the long run that listens: once the terminal is set up it
// stays connected, reads an SMS as soon as the terminal announces it
// (+CMTI; every 10 s a listing where the terminal announces nothing), sends
// what the booking manager queues, takes the manager's requests from param
// (WORK_RICHIESTA: SCAMBIO, CREDITO, FINE) and reports its state there
// (WORK_ASCOLTO, VAL_SEGNALE, VAL_ULTIMORIC, VAL_ULTIMOINV, SEM_NOLINE, the
// heartbeat in WORK_SMSG). A terminal lost is searched again with growing
// pauses; only the manager's FINE, or a PIN refused, ends the run.
class Sessione : public QObject {
    Q_OBJECT
public:
    // The steps; each is a single-shot timer named after its step.
    enum Passo {
        Collegamento,          // find the terminal and open its line
        ProvaAT,               // it answers "AT"
        Riconoscimento,        // it names its manufacturer (AT+GMI)
        VerificaPIN,           // the SIM's state
        InserimentoPIN,        // the PIN from the options
        ImpostazioneRicezione, // new SMS stay in the terminal (mode CRE: the credit request first)
        ModoMessaggi,          // PDU mode, or text mode
        Segnale,               // the signal level
        Indicazioni,           // mode ASC: new SMS announced (+CMTI)
        Ricezione,             // modes IN and ASC: every SMS stored, then deleted
        Invio,                 // modes OUT, ADM and ASC: the queue sent
        Ascolto,               // mode ASC: the work the terminal or the manager asked for
        Chiusura,              // close the line
        Fine,                  // the end rows written, the run over
        Scadenza,              // the watchdog: the terminal went silent
        Riconnessione,         // mode ASC: the terminal searched again after a pause
        Nessuno
    };
    Q_ENUM(Passo)

    explicit Sessione(QObject* parent = nullptr);
    ~Sessione() override;

    // The start: writes the heartbeat and takes the mode from the first
    // argument after the program's name that holds a bar ("|IN"). False when
    // the run must end at once: no bar, nothing after it, an unknown mode.
    bool prepara(const QStringList& argomenti);
    // Arms the first step and the watchdog; from here the chain runs by itself.
    void avvia();
    // Someone wants the run over: the chain closes the line first, then ends.
    void richiediChiusura();

    // The mode of a command line ("|IN" gives IN), empty when it names none.
    static QString modoDiArgomenti(const QStringList& argomenti);

    // The log lines are appended to this file too.
    void impostaFileLog(const QString& percorso) { contesto_.impostaFileLog(percorso); }
    QString titolo() const; // "Telvara" and the mode's suffix
    bool inChiusura() const { return contesto_.inChiusura; }
    // The terminal stopped answering (the line is gone, or the watchdog saw
    // no answer for its whole interval). From then on the run only closes:
    // inChiusura() is true as well, eseguiComando returns at once, and loops
    // over entries or queued SMS stop.
    bool lineaPersa() const { return contesto_.lineaPersa; }
    // The line is closed and the end rows are written.
    bool conclusa() const { return contesto_.conclusa; }
    TrasportoAT& trasporto() { return contesto_.trasporto; }

    // The parts, for a window and for tests that drive one step alone.
    ContestoSessione& contesto() { return contesto_; }
    ImpostazioneTerminale& terminale() { return terminale_; }
    ScaricoSMS& scarico() { return scarico_; }

signals:
    void rigaLog(const QString& riga);
    void avviso(const QString& testo, const QString& titolo);
    // Level of the last +CSQ (99: not known); debole: the weak-signal warning.
    void segnale(int livello, bool debole);
    void passoEseguito(Sessione::Passo passo);
    // The run is over: SEM_NOLINE and STOP are written.
    void fine();

private:
    struct DefPasso {
        Passo passo;
        int intervallo;   // milliseconds
        bool lavoro;      // does nothing once closing; holds the line while it runs
        EsitoPasso (Sessione::*azione)();
        Passo seOk;
        Passo seNo;
        Passo seAltro;
    };
    static const DefPasso kCatena[];

    void scatta(Passo p);
    void arma(Passo p);
    // The listening step, when there is work and nothing under way.
    void sveglia();
    bool chiudiLinea();
    void collegamentoPerso();
    void interrompiLavoro(const QString& motivo);

    EsitoPasso passoCollegamento();
    EsitoPasso passoProvaAT();
    EsitoPasso passoRiconoscimento();
    EsitoPasso passoVerificaPIN();
    EsitoPasso passoInserimentoPIN();
    EsitoPasso passoImpostazioneRicezione();
    EsitoPasso passoModoMessaggi();
    EsitoPasso passoSegnale();
    EsitoPasso passoIndicazioni();
    EsitoPasso passoRicezione();
    EsitoPasso passoInvio();
    EsitoPasso passoAscolto();
    EsitoPasso passoChiusura();
    EsitoPasso passoFine();
    EsitoPasso passoScadenza();
    EsitoPasso passoRiconnessione();

    ContestoSessione contesto_;
    ImpostazioneTerminale terminale_{contesto_};
    ScaricoSMS scarico_{contesto_, terminale_};
    InvioCoda invio_{contesto_, terminale_};
    RichiestaCredito credito_{contesto_, terminale_};
    CicloAscolto ciclo_{contesto_, terminale_, scarico_, invio_, credito_};
    QTimer* timer_[Nessuno] = {};
    bool pinErrato_ = false;
    bool pinInserito_ = false;
    bool senzaLinea_ = false; // the run reports no line at its end (SEM_NOLINE)
    int passiAttivi_ = 0;     // work steps under way (one may wait inside another's command)
};
