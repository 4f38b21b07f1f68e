#pragma once

#include "prompter.h"

#include <QList>
#include <QString>

// Messages that the gateway leaves for the booking manager: a message box in
// the gateway would hold its run, and the lock of the exchange, until someone
// clicked it. They wait in the param row WORK_AVVISI (a JSON array) until the
// booking manager shows them, when the exchange is over.
struct Avviso {
    QString testo;
    QString titolo;
    Prompter::Icona icona = Prompter::Icona::Errore;
    bool operator==(const Avviso&) const = default;
};

// Adds a message after those already waiting.
void accodaAvviso(const Avviso& avviso);
// The waiting messages, oldest first; the row is deleted.
QList<Avviso> prendiAvvisi();
