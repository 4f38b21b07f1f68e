#pragma once

#include "osservatore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// What the listening gateway reports in param, for the status bar.
struct StatoTerminale {
    enum Stato {
        Spento,          // nobody listens (switched off, or not started)
        Ricerca,         // the gateway is setting the terminal up
        Ascolto,         // the terminal is set up and listened to
        Irraggiungibile, // the terminal is lost; the gateway searches it again
    } stato = Spento;
    int segnale = -1;    // 0..31, 99 not known, -1 never read
    QDateTime ultimoRicevuto;
    QDateTime ultimoInviato;
    // As found in param: the gateway's heartbeat, and whether a listening
    // gateway left its state there (it deletes it when it ends in order).
    QDateTime battito;
    bool statoScritto = false;

    // "Terminale in ascolto" and the like.
    QString testoStato() const;
    // "Segnale 20/31"; empty before the first reading.
    QString testoSegnale() const;
    // "Ultimo SMS ricevuto 12:03, inviato 12:04"; a day other than today
    // is written in front of its time.
    QString testoUltimi(const QDate& oggi) const;
};

// Reads the gateway's report from param now.
StatoTerminale leggiStatoTerminale();

// The last lines of the listening gateway's log ("Telvara.log" in the data
// folder), oldest first.
QStringList ultimeRigheRegistro(int quante);
inline constexpr const char* kRegistroGateway = "Telvara.log";

// The booking manager's side of the listening: while the option
// "Risposta immediata agli SMS" (OPZ_ASCOLTO) is on, one long-lived gateway
// (mode ASC) holds the terminal. This starts it, watches the database for
// what it stores (OsservatoreArchivio), processes the SMS as they come
// (Ricevi), refreshes the window when something changed, shows the
// gateway's state, and carries the staff's requests to it (a listing and a
// send now, the credit, the end). The state lives in the database: either
// program may stop and start again without anything lost.
class AscoltoTerminale : public QObject {
    Q_OBJECT
public:
    explicit AscoltoTerminale(QObject* genitore = nullptr);
    ~AscoltoTerminale() override;

    // Hooks set by the window.
    std::function<void()> CreaVista;
    std::function<void(const QString&)> scriviRicevuti;
    std::function<void(const StatoTerminale&)> mostraStato;
    // The busy pointer, on and off.
    std::function<void(bool)> clessidra;
    // The window is in the middle of a refresh: processing waits for its end.
    std::function<bool()> occupato;

    // Intervals: the database watch (500 ms), the check that the gateway
    // lives (30 s), the time a batch may take before the busy pointer (300 ms).
    void impostaIntervalli(int osservazioneMs, int controlloMs, int clessidraMs = 300);

    // The option is on and the staff did not switch the terminal off.
    bool attivo() const;
    // A gateway listens now: a fresh heartbeat and its state in param.
    static bool gatewayInAscolto();

    // Starts watching, and the gateway unless one listens already; nothing
    // while the option is off.
    void avvia();
    // The toolbar's OFF and ON: listening ends, and starts again.
    void spegni();
    void accendi();
    // The program closes: the gateway is asked to end in order.
    void termina();
    // The options were saved: listening starts or ends as the option says.
    void opzioneCambiata();

    // "Invia / Ricevi" by hand: the gateway lists and sends at once; the
    // SMS already stored are processed now.
    void richiediScambio();
    // The credit; false when no gateway listens yet (ask again later).
    bool richiediCredito();

    // The SMS waiting in smsin processed now, unless statements are grouped
    // or the window refreshes (then a moment later). True when some were.
    bool elabora();
    // Reads the gateway's state and shows it.
    void aggiornaStato();
    // The state last read.
    const StatoTerminale& statoMostrato() const { return ultimo_; }

private:
    void archivioCambiato();
    void controlla();
    void scriviRichiesta(const QString& richiesta);
    bool avviaGateway();

    OsservatoreArchivio osservatore_;
    QTimer controllo_;
    QTimer rinvio_;
    int clessidraMs_ = 300;
    bool spento_ = false;       // switched off by the staff
    bool fineChiesta_ = false;  // this program asked the gateway to end
    bool elaborando_ = false;
    bool mostrandoAvvisi_ = false;
    QDateTime avviatoAlle_;     // the last start of a gateway, not yet listening
    StatoTerminale ultimo_;
};
