#pragma once

// Bookings for the statistics, on the real database of BancoDialoghi.

#include "../dialoghi/banco_dialoghi.h"

#include <QVariant>

// Any field may be Null (an invalid QVariant).
inline void prenotaStat(const QVariant& giorno, const QVariant& pasto, const QVariant& zona, int coperti,
                        const QString& stato)
{
    scriviSQL(QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora,"
                             " zona, pasto, stato, tipo) values ('2026-12-01 10:00:00', 1, 'ROSSI', ?, ?, '2030',"
                             " ?, ?, ?, '0')"),
              {coperti, giorno, zona, pasto, stato});
}

// Weekdays, months, both meals and areas, every state, odd meals and areas,
// and a booking without a day.
inline void fissaggioTotali()
{
    const QVariant nullo;
    prenotaStat("2026-12-14", "P", "N", 4, "A");  // Monday, December
    prenotaStat("2026-12-14", "C", "F", 2, "L");  // Monday, December
    prenotaStat("2026-01-05", "C", "N", 3, "A");  // Monday, January
    prenotaStat("2026-12-18", "P", "F", 5, "C");  // Friday: cancelled
    prenotaStat("2026-12-18", "X", "N", 6, "L");  // Friday: an odd meal is dinner
    prenotaStat("2026-03-01", "P", "", 7, "A");   // Sunday, March: an odd area is smokers'
    prenotaStat("2026-03-01", nullo, nullo, 1, "A");
    prenotaStat("2026-05-20", "C", "N", 10, "C"); // Wednesday, May: cancelled
    prenotaStat(nullo, "P", "N", 9, "A");         // no day: no period
}

// The bookings of the reports in tests/statistiche/attesi.
inline void fissaggioReport()
{
    prenotaStat("2026-12-14", "P", "N", 100, "A"); // Monday, December
    prenotaStat("2026-01-05", "C", "F", 29, "L");  // Monday, January
    prenotaStat("2026-02-03", "C", "N", 50, "A");  // Tuesday, February
    prenotaStat("2026-03-01", "P", "F", 1, "A");   // Sunday, March
    prenotaStat("2026-12-15", "P", "N", 500, "C"); // Tuesday, December: cancelled
}

inline QByteArray contenuto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
