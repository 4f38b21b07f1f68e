#pragma once

#include <QString>
#include <QVariantList>

// Several operators, perhaps at several workstations, act on the same
// bookings. A change is made only to a booking that is still as the
// operator saw it: otherwise nothing is written and the operator is told
// (testoPrenotazioneCambiata), with the view refreshed.

// What an operator saw of a booking: the fields a list or a dialog shows.
struct PrenotazioneVista {
    qint64 id = 0;
    bool trovata = false;
    QVariantList campi; // in the order of kCampiVisti
};

// The fields compared: what the lists and the dialogs show of a booking.
extern const QStringList kCampiVisti;

// Reads the booking now, as the dialog that opens on it shows it.
PrenotazioneVista leggiPrenotazioneVista(qint64 id);

// "update bookings set <assegnazioni>" with `valori` bound, only while the
// booking is still as `vista` saw it. True when it was changed.
bool aggiornaPrenotazioneVista(const PrenotazioneVista& vista, const QString& assegnazioni,
                               const QVariantList& valori);

// The same when the operator saw only the state (the lists: each list holds
// the bookings of one state).
bool aggiornaSeNelloStato(qint64 id, const QString& statoVisto, const QString& assegnazioni,
                          const QVariantList& valori);

// The state of the bookings a list of the main window shows (area 0: the
// waiting list, 1: accepted, 3: cancelled); empty for the others.
QString statoDellArea(int area);

// A discarded SMS corrected into a booking: marked as processed only if it
// is still discarded (another operator may have corrected it meanwhile).
bool segnaCorrettoSeScartato(qint64 idSmsin);

// The message for the operator whose change found the booking changed.
QString testoPrenotazioneCambiata(int quante = 1);
