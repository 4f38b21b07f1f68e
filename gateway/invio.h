#pragma once

#include "contesto.h"

#include <QString>

class ImpostazioneTerminale;

// What became of one text given to the terminal.
enum class EsitoInvio {
    Inviato,
    Fallito,    // the terminal refused it
    Interrotto, // the text never left: the terminal cannot take SMS now
    Ignoto      // the text went but no final result came: it may have left
};

// Sending: the rows of smsout waiting to go, each claimed just before its
// submission and marked with what became of it.
class InvioCoda {
public:
    InvioCoda(ContestoSessione& contesto, ImpostazioneTerminale& terminale);

    // Sends the waiting rows (mode ADM: the system's only), the answers
    // about bookings first. False when the sending stopped on a terminal
    // that could not take a text or gave no result for it: nothing more is
    // sent until it is set up again.
    bool inviaCoda();
    // One text to one number, whole: one SMS while it fits, else a
    // concatenated SMS (PDU mode) or consecutive SMS split between words
    // (text mode). Inviato only when every part got its message reference;
    // a text that stopped after some of its parts went is Fallito (and
    // logged), never sent again by itself.
    EsitoInvio inviaSMS(const QString& destinatario, const QString& testo);
    // What the reply to an SMS text says of it.
    static EsitoInvio esitoTesto(const RispostaComando& risposta);

private:
    int prossimoRiferimento();

    ContestoSessione& c_;
    ImpostazioneTerminale& terminale_;
    int riferimentoLungo_ = -1; // of the last concatenated SMS; -1 none yet
};
