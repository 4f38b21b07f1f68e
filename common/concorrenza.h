#pragma once

#include <QString>

// Several workstations on one server database deciding on the same thing
// (the covers of one day and meal, the customer row of one phone) take
// turns: inside a transaction, the lock named `nome` is held until it ends.
// On SQLite a transaction holds the whole file already: nothing to do.
void bloccaFinoAllaConferma(const QString& nome);

// The number of the lock named `nome`: the same on every workstation.
qint64 numeroDelBlocco(const QString& nome);
