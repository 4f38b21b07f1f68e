#pragma once

#include <QString>

// The one way the booking manager puts an SMS in the outgoing queue: a row of
// smsout waiting to be sent (stato 0), with its kind (common/tiposms.h) and
// the moment it was queued, so that the queue window can show, find and stop
// it.
struct NuovoSMS {
    QString dest;
    QString testo;
    int tipo = 0;
    qint64 idBook = 0;       // the booking it is about; 0 for none
    QString giorno;          // yyyy-mm-dd: the booking's day, else today
    QString pasto = QStringLiteral("-"); // the booking's meal, '-' for none
    qint64 idCampagna = 0;   // the promotion it belongs to
};

// Inserts the row and returns its id. Inside the caller's transaction when
// there is one.
qint64 accodaSMS(const NuovoSMS& sms);
