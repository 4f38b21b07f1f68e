#pragma once

// Pieces shared by the units of the engine; not part of its public face.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The received SMS being processed, as the booking step needs it.
struct SMSRicevuto {
    qint64 id_smsin = 0;
    QString mitt;
    QString messaggio;
    QDateTime data_invio;
    QDateTime data_ricez;

    // When it was stored; now when the gateway could not tell.
    QDateTime ricevuto() const;
};

// Marks a received SMS as acted on (stato 1).
void segnaElaborato(qint64 idSMS);
// Marks a received SMS as discarded (stato 9) with its reason; a null
// `motivo` leaves none.
void scartaSMS(qint64 idSMS, const QVariant& motivo);

// Queues a notice to an administrator's phone (nothing when `telefono` is no
// phone number); `giorno` yyyy-mm-dd, `pasto` "-" for none.
void accodaAvviso(const QString& telefono, const QString& testo, const QString& giorno,
                  const QString& pasto = QStringLiteral("-"));

struct SMSLetto;

// The booking step for a "PREN" the parser has read: decides the state,
// stores the booking, keeps the counters and queues the answers. Runs inside
// the caller's transaction.
void prenotaDaSMS(const SMSRicevuto& sms, const SMSLetto& prenotazione, qint64 idCliente, const QString& categoria);

// A booking cancelled by its customer: the counters as for a cancellation
// SMS, the state 'C' with `motivo` as its reason. Runs inside the caller's
// transaction.
void cancellaDalCliente(qint64 idBook, qint64 coperti, qint64 idCliente, const QString& giornoISO,
                        const QString& motivo);

// Any customer row of the phone, in whatever written form ("+39 333...",
// "333..."), with one of the categories (the letters of `categorie`).
bool telefonoConCategoria(const QString& telefono, const QString& categorie);
// The sender is an administrator: its commands (STAT, INIT, STOP) are obeyed.
bool eAmministratore(const QString& telefono);

// The day of a booking's `giorno` column ("yyyy-mm-dd", or "dd/mm/yyyy").
std::optional<QDate> giornoDiCampo(const QString& testo);

