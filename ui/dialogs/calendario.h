#pragma once

#include <QDate>
#include <QList>

class QCalendarWidget;

// The look shared by the program's month calendars: Italian three-letter day
// names with Monday first, Sunday alone in red, today marked whichever day is
// chosen, and a month button whose drop-down arrow leaves the name readable.
void impostaCalendario(QCalendarWidget* calendario);

// Marks today, by the program's clock, and clears the mark of an earlier
// day: called again whenever the day may have changed.
void segnaOggi(QCalendarWidget* calendario);

// Marks the days that have bookings (underlined, in bold), clearing the
// marks of the days given before; today keeps its own mark besides.
void segnaGiorniPrenotati(QCalendarWidget* calendario, const QList<QDate>& giorni);
