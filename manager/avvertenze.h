#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What the staff are warned of before a likely mistake: a table given twice
// for the same meal, a zone taken over its covers, a black-listed customer
// accepted. Nothing is refused: each warning is a question (No by default)
// whose text these functions build; an empty text means there is nothing to
// ask. No widgets here.

// A booking about to be accepted, as it will be stored. `idBook` 0 for a
// booking not stored yet.
struct Accettazione {
    qint64 idBook = 0;
    QDate giorno;
    QString pasto; // "P" or "C"
    QString zona;  // "N" non-smoking, anything else smoking
    qint64 coperti = 0;
};

// The bookings as they are stored (ids not found are left out).
QList<Accettazione> accettazioniDi(const QList<qint64>& idBook);

// Another booking of the same day and meal, not cancelled, already has the
// table: the question names it. Nothing for a blank table.
QString domandaTavoloOccupato(qint64 idBook, const QString& tavolo, const QDate& giorno, const QString& pasto);

// Accepting the bookings would raise a zone's accepted covers for a day and
// meal over its maximum (OPZ_DISPCOPF, OPZ_DISPCOPN; 0 is no maximum). The
// bookings' own stored state counts as it is now: accepting again what is
// accepted already raises nothing.
QString domandaOltreMassimo(const QList<Accettazione>& prenotazioni);

// Among the bookings not yet accepted, those of black-listed customers: the
// question names them.
QString domandaListaNeraPrenotazioni(const QList<qint64>& idBook);
// The same for a booking taken by hand for a phone number.
QString domandaListaNeraNumero(const QString& telefono);
