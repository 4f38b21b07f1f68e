#include "accodasms.h"

#include "italiano.h"
#include "orologio.h"
#include "runner.h"
#include "statosms.h"

qint64 accodaSMS(const NuovoSMS& sms)
{
    Transazione t;
    eseguiSQL3(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, tipo,"
                              " data_coda, id_campagna) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {sms.dest, sms.testo, kSmsDaInviare, sms.idBook,
                sms.giorno.isEmpty() ? QVariant() : QVariant(sms.giorno), sms.pasto, sms.tipo,
                dataOraISO(adesso()), sms.idCampagna});
    // Inside the transaction the greatest key is the row just inserted.
    const qint64 id = valoreSQL(QStringLiteral("select max(id_smsout) from smsout")).toLongLong();
    t.conferma();
    return id;
}
