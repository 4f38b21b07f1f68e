#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now" for every decision that depends on the day or the
// time. Tests move it to a chosen instant; from there it keeps running, so
// waits that count seconds still end.
QDateTime adesso();
QDate oggi();

// Moves the clock so that adesso() returns `istante` now and runs on from it.
void impostaAdesso(const QDateTime& istante);
// Back to the system clock.
void ripristinaOrologio();

// Called once at a program's start, before any clock reading: names the
// system's zone file in TZ when nothing is set there, so that the C library
// reads it once instead of checking the file at every reading of local time
// (a tenth of the cost of processing an SMS went there).
void fissaFusoOrario();
