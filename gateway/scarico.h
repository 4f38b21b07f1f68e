#pragma once

#include "analisi.h"
#include "contesto.h"

#include <QList>
#include <QString>
#include <optional>

class ImpostazioneTerminale;

// Reception: the entries of the terminal's memories read, each received SMS
// stored (ricezione.h) and only then deleted from the terminal; and the SMS
// the terminal hands over without storing it.
class ScaricoSMS {
public:
    ScaricoSMS(ContestoSessione& contesto, const ImpostazioneTerminale& terminale);

    // The entries of one memory, read and parsed, nothing stored or deleted
    // yet; nullopt when the terminal refuses the memory or its listing.
    std::optional<QList<VoceSMS>> leggiMemoria(const QString& memoria);
    // Every memory: each entry stored, then deleted from the terminal.
    void scarica();
    // With AT+CNMI=<m>,2 (set for the USSD request) the terminal hands a new
    // SMS over without storing it: this is its only copy.
    void consegnato(const QString& blocco);

private:
    ContestoSessione& c_;
    const ImpostazioneTerminale& terminale_;
};
