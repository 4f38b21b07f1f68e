#pragma once

#include "analisi.h"
#include "trasporto.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class OsservatoreArchivio;
class QTimer;

// The reply of one terminal command.
struct RispostaCmd {
    QString testo;        // cleaned by PulisciSTR ("|" for CR, LF, "*", "#"), echo included
    QStringList righe;    // the lines as the terminal sent them, echo included
    bool ok = false;      // ended with OK
    bool errore = false;  // ended with an error result
    bool prompt = false;  // the "> " prompt for an SMS text came
    bool scaduto = false; // no final result in time
    // The terminal is gone (port closed or failing, or not a byte back): the
    // command was not answered, and no later one will be. The run is closing.
    bool lineaPersa = false;
};

// How a command takes part in an SMS submission.
enum class TipoComando { Normale, IntestazioneSMS, TestoSMS };

// One run of the gateway in one mode, without any window: the chain of steps
// (one table, see sessione.cpp), the closing flag and the watchdog, the
// set-up of the terminal, reception, sending and the credit request. It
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

    QString modoLavoro() const { return modo_; }
    bool inAscolto() const { return ascolto_; }
    // The log lines are appended to this file too.
    void impostaFileLog(const QString& percorso) { fileLog_ = percorso; }
    QString titolo() const; // "Telvara" and the mode's suffix
    QString portaTelefono() const { return porta_; }
    bool senzaLinea() const { return senzaLinea_; }
    bool inChiusura() const { return inChiusura_; }
    // The terminal stopped answering (the line is gone, or the watchdog saw
    // no answer for its whole interval). From then on the run only closes:
    // inChiusura() is true as well, EseguiCMD returns at once, and loops
    // over entries or queued SMS stop.
    bool lineaPersa() const { return lineaPersa_; }
    // The line is closed and the end rows are written.
    bool conclusa() const { return conclusa_; }
    TrasportoAT& trasporto() { return trasporto_; }

    // "hh:nn:ss - text", reported through rigaLog.
    void AddLog(const QString& messaggio);
    // The heartbeat in WORK_SMSG; within two seconds of the last one only
    // when forced.
    void aggiornaStatus(bool forzato = false);

    // One command to the terminal, with the heartbeat before it. Once the
    // line is lost it sends nothing and answers lineaPersa at once.
    RispostaCmd EseguiCMD(const QString& comando, TipoComando tipo = TipoComando::Normale);

    // Set-up of the terminal.
    enum class StatoPIN { Sconosciuto, Pronta, PinRichiesto };
    QString CercaCell();
    bool apriLinea();
    bool provaAT();
    bool leggiMarca();
    StatoPIN verificaPIN();
    bool inserisciPIN();
    // New SMS stored in the terminal (AT+CNMI=0,0), or handed straight to
    // the computer (AT+CNMI=2,2, for the USSD answer of the credit).
    bool disattivaConsegnaDiretta();
    bool attivaConsegnaDiretta();
    bool impostaModoTesto();
    // The message mode: PDU mode, or text mode (with the texts' lengths and
    // a character set chosen) when the terminal refuses it. False when it
    // takes neither.
    bool impostaModo();
    bool modoPDU() const { return modoPDU_; }
    // Text mode: the character set the texts travel in.
    InsiemeCaratteri insiemeCaratteri() const { return insieme_; }
    bool misuraSegnale();
    bool chiudiLinea();
    // Reads the level of a +CSQ reply and reports it.
    void leggiSegnale(const QString& testo);

    // Reception. The entries of one memory, read and parsed, nothing stored
    // or deleted yet; nullopt when the terminal refuses the memory or its
    // listing.
    std::optional<QList<VoceSMS>> leggiMemoria(const QString& memoria);
    // Every memory: each entry stored, then deleted from the terminal.
    void scaricaSMS();
    // Stores a listed entry (unless stored already); false when it is no
    // received SMS.
    bool memorizzaVoce(const VoceSMS& voce);

    // Sending.
    enum class EsitoInvio {
        Inviato,
        Fallito,    // the terminal refused it
        Interrotto, // the text never left: the terminal cannot take SMS now
        Ignoto      // the text went but no final result came: it may have left
    };
    // One text to one number, whole: one SMS while it fits, else a
    // concatenated SMS (PDU mode) or consecutive SMS split between words
    // (text mode). Inviato only when every part got its message reference;
    // a text that stopped after some of its parts went is Fallito (and
    // logged), never sent again by itself.
    EsitoInvio inviaSMS(const QString& destinatario, const QString& testo);
    // What the reply to an SMS text says of it.
    static EsitoInvio esitoTesto(const RispostaCmd& risposta);
    // Sends the waiting rows, each claimed just before its submission. False
    // when the sending stopped on a terminal that could not take a text or
    // gave no result for it: nothing more is sent until it is set up again.
    bool invioSMS();

    // Credit.
    void askCredito();
    // The amount of the USSD answer, kept in param (VAL_CREDIT).
    void registraCreditoWind(const QString& testo);

    // A message for the operator (a blocked SIM, a wrong PIN). A box would
    // hold the run, and its lock, until someone clicks it: the message is
    // queued in param for the booking manager, which shows it once the
    // exchange is over, and reported through avviso.
    void avvisa(const QString& testo, const QString& titolo);

signals:
    void rigaLog(const QString& riga);
    void avviso(const QString& testo, const QString& titolo);
    // Level of the last +CSQ (99: not known); debole: the weak-signal warning.
    void segnale(int livello, bool debole);
    void passoEseguito(Sessione::Passo passo);
    // The run is over: SEM_NOLINE and STOP are written.
    void fine();

private:
    enum class Esito { Ok, No, Altro, Fermo };
    struct DefPasso {
        Passo passo;
        int intervallo;   // milliseconds
        bool lavoro;      // does nothing once closing; holds the line while it runs
        Esito (Sessione::*azione)();
        Passo seOk;
        Passo seNo;
        Passo seAltro;
    };
    static const DefPasso kCatena[];

    void scatta(Passo p);
    void arma(Passo p);
    RispostaCmd conTentativi(const QString& comando, int tentativi);
    // Sent again only while no result at all came.
    RispostaCmd finoARisultato(const QString& comando, int tentativi);
    void nonRichiesta(const QString& riga);
    void scegliInsiemeCaratteri();
    // AT+CSMP with the coding of the next text-mode submission (0 GSM, 8 UCS2).
    bool impostaCodificaTesto(int dcs);
    int prossimoRiferimento();
    void smsConsegnato(const QString& blocco);
    void collegamentoPerso();
    void interrompiLavoro(const QString& motivo);

    Esito passoCollegamento();
    Esito passoProvaAT();
    Esito passoRiconoscimento();
    Esito passoVerificaPIN();
    Esito passoInserimentoPIN();
    Esito passoImpostazioneRicezione();
    Esito passoModoMessaggi();
    Esito passoSegnale();
    Esito passoRicezione();
    Esito passoInvio();
    Esito passoChiusura();
    Esito passoFine();
    Esito passoScadenza();

    // Mode ASC.
    void archivioCambiato();
    void leggiRichieste();
    void sveglia();
    bool lavoroPendente() const;
    void scriviStatoAscolto(const QString& stato);
    void impostaIndicazioni();
    Esito passoIndicazioni();
    Esito passoAscolto();
    Esito passoRiconnessione();

    TrasportoAT trasporto_;
    QTimer* timer_[Nessuno] = {};
    bool ascolto_ = false;
    bool ascoltoAttivo_ = false;   // this connection reached Ascolto
    bool fineRichiesta_ = false;
    bool pinErrato_ = false;
    bool pinInserito_ = false;
    bool senzaIndicazioni_ = false;
    bool daLeggere_ = false;
    bool daInviare_ = false;
    bool creditoChiesto_ = false;
    bool segnaleDaLeggere_ = false;
    bool invioSospeso_ = false;    // a text without result: the terminal is set up again first
    int pausaRiconnessione_ = 0;   // ms, doubled up to a minute
    int livelloSegnale_ = -1;
    QDateTime ultimoBattito_;
    OsservatoreArchivio* osservatore_ = nullptr;
    QTimer* battito_ = nullptr;
    QTimer* sondaggio_ = nullptr;
    QTimer* misura_ = nullptr;
    QString modo_;
    QString porta_;
    bool senzaLinea_ = false;
    bool inChiusura_ = false;
    bool conclusa_ = false;
    bool modoPDU_ = false;
    InsiemeCaratteri insieme_ = InsiemeCaratteri::Ignoto;
    int dcsTesto_ = -1;          // the coding set by AT+CSMP in this run; -1 not set
    int riferimentoLungo_ = -1;  // of the last concatenated SMS; -1 none yet
    bool lineaPersa_ = false;
    bool collegato_ = false;       // apriLinea opened the line (the port search is over)
    bool consegnaDiretta_ = false; // AT+CNMI=2,2 sent and not yet undone
    bool occupata_ = false;        // the search met a port held by another program
    int passiAttivi_ = 0; // work steps under way (one may wait inside another's command)
    QString fileLog_;     // TELVARA_LOG
};

// Step interval divisor for tests (TELVARA_SCALA_TEMPI); 1 in production.
int scalaTempo(int millisecondi);
