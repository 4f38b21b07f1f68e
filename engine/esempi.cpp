/*
 * Supplies the fixed sample SMS as a function-local static list built on the first call. Every
 * caller gets a reference to that one list, which lives until the program ends.
 */
#include "motore.h"

const QList<QPair<QString, QString>>& messaggiEsempio()
{
    // There are three senders with eight texts each, covering the same shapes: weekdays and
    // dd-mm-yyyy dates, times as "20", "20:30" or "2030", an optional F or N zone, and free notes.
    // Blanks around each dot vanish when analizzaSMS trims the fields. In "Ciao e grazie" the
    // fifth field is neither F nor N, so the zone defaults to N and the words become notes. The
    // fixed dates pass through the same past-day check as any other date.
    static const QList<QPair<QString, QString>> esempi{
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.4.gio. 20. F")},
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.2.sab. 20:30. N")},
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.4.lun. 21 .N")},
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.10. mar. 2030. Ciao e grazie")},
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.25 .11-08-2004 .21")},
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.2. 10-09-2004 .21")},
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.5 .mer .22")},
        {QStringLiteral("761"), QStringLiteral("pren.Aldo Ferri.4 .ven. 21")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 6 .gio .20")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 7 .sab. 20:30. N")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 3. lun. 21")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 5. mar .2030. F")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 15. 01-09-2004. 21")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 9. 22-10-2004. 21")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 10. mer .22")},
        {QStringLiteral("822"), QStringLiteral("pren.Lina Conti. 12. ven. 21")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 2. gio. 20 .F")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 3 .sab .2030 .F")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 4 .lun .21 .N")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 6 .mar .2030 .F")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 2 .04-09-2004 .21")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 4 .20-10-2004 .21")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 12 .mer .22")},
        {QStringLiteral("798"), QStringLiteral("pren.Piero Sala. 4. ven .21")},
    };
    return esempi;
}
