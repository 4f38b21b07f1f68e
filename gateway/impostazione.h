#pragma once

#include "analisi.h"
#include "contesto.h"

#include <QString>

// The set-up and identification of the terminal: the search of its port,
// "AT", the manufacturer, the SIM's PIN, where new SMS go, the message mode
// and character set, the signal level and the announcements of new SMS. It
// keeps what the terminal took, which reception and sending read.
class ImpostazioneTerminale {
public:
    explicit ImpostazioneTerminale(ContestoSessione& contesto);

    // The port that answers "AT": OPZ_COMTEL, then TELVARA_PORT, then the
    // machine's serial ports. It stays open. Empty when none answers.
    QString CercaCell();
    // The search, logged when it finds nothing. True with the line open.
    bool apriLinea();
    // The port found, empty before the search and once the line is closed.
    QString porta() const { return porta_; }
    // apriLinea opened the line (the port search is over) and it is not
    // closed since.
    bool collegato() const { return collegato_; }
    void chiudiLinea();

    bool provaAT();
    bool leggiMarca();
    enum class StatoPIN { Sconosciuto, Pronta, PinRichiesto };
    StatoPIN verificaPIN();
    bool inserisciPIN();

    // New SMS stored in the terminal (AT+CNMI=0,0), or handed straight to
    // the computer (AT+CNMI=2,2, for the USSD answer of the credit).
    bool disattivaConsegnaDiretta();
    bool attivaConsegnaDiretta();
    // AT+CNMI=2,2 sent and not yet undone.
    bool consegnaDiretta() const { return consegnaDiretta_; }

    // The message mode: PDU mode, or text mode (with the texts' lengths and
    // a character set chosen) when the terminal refuses it. False when it
    // takes neither.
    bool impostaModo();
    bool modoPDU() const { return modoPDU_; }
    // Text mode: the character set the texts travel in.
    InsiemeCaratteri insiemeCaratteri() const { return insieme_; }
    // AT+CSMP with the coding of the next text-mode submission (0 GSM, 8
    // UCS2), sent only when it changes.
    bool impostaCodificaTesto(int dcs);

    // AT+CSQ: the level reported, and kept in param when it changes.
    bool misuraSegnale();
    // Reads the level of a +CSQ reply and reports it.
    void leggiSegnale(const QString& testo);

    // Mode ASC: new SMS announced with +CMTI, or, where the terminal
    // announces nothing, looked for every 10 seconds.
    void impostaIndicazioni();
    bool senzaIndicazioni() const { return senzaIndicazioni_; }

    // The line is closed for good: no port, no connection.
    void dimenticaPorta();
    // A new connection from scratch follows: nothing the terminal took counts.
    void dimentica();

private:
    bool impostaModoTesto();
    void scegliInsiemeCaratteri();

    ContestoSessione& c_;
    QString porta_;
    bool collegato_ = false;
    bool occupata_ = false; // the search met a port held by another program
    bool modoPDU_ = false;
    InsiemeCaratteri insieme_ = InsiemeCaratteri::Ignoto;
    int dcsTesto_ = -1; // the coding set by AT+CSMP in this run; -1 not set
    bool consegnaDiretta_ = false;
    bool senzaIndicazioni_ = false;
    int livelloSegnale_ = -1;
};
