#pragma once

#include "contesto.h"

#include <QObject>
#include <QString>

class ImpostazioneTerminale;
class InvioCoda;
class OsservatoreArchivio;
class QTimer;
class RichiestaCredito;
class ScaricoSMS;

// Mode ASC once the terminal is set up: the work that the terminal (+CMTI,
// or a listing every 10 s where it announces nothing), the booking manager
// (new rows in smsout; WORK_RICHIESTA: SCAMBIO, CREDITO, FINE) and the
// clock (the signal every minute) ask for, and doing it. It reports its
// state in param (WORK_ASCOLTO) and keeps the heartbeat going between
// commands. The run arms its listening step when lavoroArrivato comes.
class CicloAscolto : public QObject {
    Q_OBJECT
public:
    CicloAscolto(ContestoSessione& contesto, ImpostazioneTerminale& terminale, ScaricoSMS& scarico,
                 InvioCoda& invio, RichiestaCredito& credito, QObject* parent = nullptr);

    // At the start of a run in mode ASC: the stale requests dropped, the
    // watch of the database and the timers made.
    void prepara();
    // The watch and the heartbeat started; the terminal being searched.
    void avvia();
    // The terminal set up and its queue sent: listening from now on.
    void entra();
    // This connection's listening is over (the line is closing).
    void sospendi();
    // The run is over: the watch and the heartbeat stop, WORK_ASCOLTO goes.
    void ferma();
    // The terminal is lost: reported, and the pause before the next search
    // (1 s, doubled up to a minute) returned.
    int irraggiungibile();

    // This connection reached listening and has not closed since.
    bool attivo() const { return attivo_; }
    bool lavoroPendente() const;
    // Does the pending work, in order: the terminal's SMS, the queue, the
    // credit, the signal. Altro when more came meanwhile; No when the run
    // must close (FINE, or a text without result: the terminal is set up
    // again first).
    EsitoPasso lavora();

    // A line the terminal sent on its own.
    void rigaNonRichiesta(const QString& riga);

signals:
    void lavoroArrivato();
    // The booking manager's FINE.
    void fineChiesta();

private:
    void archivioCambiato();
    void leggiRichieste();
    void scriviStato(const QString& stato);

    ContestoSessione& c_;
    ImpostazioneTerminale& terminale_;
    ScaricoSMS& scarico_;
    InvioCoda& invio_;
    RichiestaCredito& credito_;

    OsservatoreArchivio* osservatore_ = nullptr;
    QTimer* battito_ = nullptr;
    QTimer* sondaggio_ = nullptr;
    QTimer* misura_ = nullptr;
    bool attivo_ = false;
    bool daLeggere_ = false;
    bool daInviare_ = false;
    bool creditoChiesto_ = false;
    bool segnaleDaLeggere_ = false;
    bool invioSospeso_ = false;  // a text without result: the terminal is set up again first
    int pausaRiconnessione_ = 0; // ms, doubled up to a minute
};
