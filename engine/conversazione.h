#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

struct SMSRicevuto;

// The customer's side of the conversation: the words a customer may send
// besides the booking language (STOP and ATTIVA for promotions, SI and NO to
// a reminder), the reminder of the day before, and the short help for an SMS
// that could not be read.

// ---- Words -----------------------------------------------------------------------

// What a whole SMS says when it is one of the customer's words. Case, accents
// and dots or blanks around do not count: "stop", " Stop. ", "STOP
// PUBBLICITÀ", "sì", "No." are all read.
enum class Parola { Nessuna, NoPubblicita, Pubblicita, Si, No };
Parola parolaCliente(const QString& testo);

// ---- Promotions refused -----------------------------------------------------------

// The phones (as chiaveTelefono gives them) that asked for no promotions.
QSet<QString> chiaviSenzaPubblicita();
bool senzaPubblicita(const QString& telefono);
// Records or lifts the refusal of a phone; true when that changed something.
// A value that is no phone number changes nothing.
bool impostaSenzaPubblicita(const QString& telefono, bool senza);

// ---- Reminders --------------------------------------------------------------------

// From the hour OPZ_ORAPROMEMORIA of the day before, queues one reminder to
// each accepted booking of the next day whose customer has a phone, when
// OPZ_PROMEMORIA is on: once per booking, even across restarts (the booking
// records it together with the queued SMS). A booking made after that hour
// is left alone: its confirmation is hours old at most. Returns how many
// were queued.
int accodaPromemoria(const QDateTime& istante);

// The booking whose reminder `telefono` may still answer at `istante`: sent
// to that phone, answered at most with SI, before the booking's time; the
// latest such reminder. 0 when none.
qint64 promemoriaInAttesa(const QString& telefono, const QDateTime& istante);

// The reminder's state as the lists show it.
enum class StatoPromemoria { Nessuno, InAttesa, Confermata, SenzaRisposta, Disdetta };
// `promemoria` the booking's column; `giorno` and `ora` the booking's day and
// time, `istante` now: a reminder not answered by the booking's time shows so.
StatoPromemoria statoPromemoria(int promemoria, const QDate& giorno, const QString& ora, const QDateTime& istante);

// ---- Received SMS ----------------------------------------------------------------

// The customer's words in a received SMS, before the booking language reads
// it: STOP and ATTIVA (from anybody but an administrator, whose "STOP"
// switches automatic acceptance off), SI and NO to a reminder. True when the
// SMS was one of them and is marked processed (or discarded: a SI or NO that
// answers no reminder); false when it is left to the booking language.
// Runs inside the caller's transaction.
bool elaboraParolaCliente(const SMSRicevuto& sms);

// After an SMS was discarded as unreadable: at most one short help answer per
// phone per day, when OPZ_AIUTO is on, never to an administrator, a
// black-listed customer, a sender that is no phone number (a name, a short
// service number), a phone that may be answering a reminder in its own
// words, nor in answer to what looks like an automatic answer.
void aiutaMittente(const SMSRicevuto& sms);

// Words of automatic answers, or an echo of a text this restaurant sent the
// same phone in the last day.
bool sembraRispostaAutomatica(const QString& testo, const QString& mittente);
