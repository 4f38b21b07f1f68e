#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The staff's decisions on bookings and what the customer is told of them:
// accepting a waiting booking (the confirmation), refusing it, cancelling a
// booking, changing its day, time or covers. Each kind is told when its
// switch in "Opzioni" is on (OPZ_DICIACCETTA, OPZ_DICIRIFIUTA,
// OPZ_DICICANCELLA, OPZ_DICIMODIFICA), and never to a booking whose customer
// has no phone number. No widgets here.

enum class Decisione { Accetta, Rifiuta, Cancella };

// Changes the bookings' state as the operator's menu does, all together, and
// queues the SMS that tell each customer. A customer is told only of a real
// change: accepting a booking that was not accepted and has no confirmation
// yet, refusing one that was waiting, cancelling one that was accepted or
// waiting.
// With `statoVisto` (the state of the list the operator chose them from), a
// booking no longer in that state is left as it is and not told: the count
// of those is returned.
int applicaDecisione(Decisione decisione, const QList<int>& ids, const QString& statoVisto = QString());

// A booking as it was before a change by hand.
struct PrenotazionePrima {
    QDate giorno;
    QString ora;
    qint64 coperti = 0;
    QString stato;
};

// After a booking was changed by hand (inside the caller's transaction):
// a new day or time asks for a new reminder; a waiting booking now accepted
// gets the confirmation (with its new day, time and covers), one whose day,
// time or covers changed the notice of the change.
void comunicaModifica(qint64 idBook, const PrenotazionePrima& prima);

// Marks the bookings as not shown ("Non presentato") or takes the mark off,
// keeping each customer's count of no-shows; a booking already so is left.
void segnaNonPresentato(const QList<int>& ids, bool nonPresentato);
