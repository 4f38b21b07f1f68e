/*
 * Inserts an smsout row built from NuovoSMS, always waiting to be sent and stamped with the
 * current time, and returns the key the database gave it.
 */
#include "accodasms.h"

#include "italiano.h"
#include "orologio.h"
#include "runner.h"
#include "statosms.h"

qint64 accodaSMS(const NuovoSMS& sms)
{
    // An empty giorno binds NULL, not ''.
    return inserisciConChiave(
        QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, tipo,"
                       " data_coda, id_campagna) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {sms.dest, sms.testo, kSmsDaInviare, sms.idBook, sms.giorno.isEmpty() ? QVariant() : QVariant(sms.giorno),
         sms.pasto, sms.tipo, dataOraISO(adesso()), sms.idCampagna},
        QStringLiteral("id_smsout"));
}
