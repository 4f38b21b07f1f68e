#pragma once

#include "analisi.h"

// Storing what the terminal received, in smsin and in smsin_parti, without
// any terminal work: the run deletes an entry from the terminal once one of
// these has kept it. GUI-free; every statement through the runners.

// Where a received SMS went.
enum class EsitoRicezione {
    Memorizzato,   // a new smsin row
    GiaPresente,   // the same SMS (sender, sending time, text) came lately
    ParteInAttesa, // a part of a long SMS, kept until its set is complete
    Unito          // the last part of a set: the set is one new smsin row
};

// Stores a received SMS (VoceSMS::Ricevuto). An SMS whose sender, sending
// time and text are in smsin from the last 7 days is not stored again, nor
// a part already kept. The parts of a long SMS wait in smsin_parti and become
// one smsin row, in order, when the last of the set comes.
EsitoRicezione memorizzaRicevuto(const VoceSMS& voce);

// Sets still incomplete a day after their first part came are stored, each
// as one row with the parts it has, in order; kept parts of joined sets are
// dropped after 7 days. Returns how many sets were stored so.
int concludiPartiScadute();
