#pragma once

#include <QString>

// Single instance per program and folder: a lock file in the program folder,
// held until the process ends (a crashed holder's stale lock is taken over).
bool istanzaUnica(const QString& nomeFile);
