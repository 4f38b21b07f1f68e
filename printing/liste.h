#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Printable lists of the bookings of one day and meal, written as HTML pages
// into the folder "liste" and opened in the desktop's browser, from which the
// operator prints them.

enum class TipoLista { Attesa, Accettate };

// The page of the day, relative to the program folder. Both lists share it:
// the newer list replaces the older one of the same day.
QString fileLista(const QDate& giorno);

// The lines of the page for the bookings of the day and meal ('P' or 'C') on
// the waiting list or accepted; empty when there is no such booking.
QStringList righeLista(TipoLista tipo, const QDate& giorno, const QString& pasto);

// The command: tells the operator when there is nothing to list; otherwise
// writes the page and opens it. Returns the page's path, or an empty text
// when none was written.
QString stampaLista(TipoLista tipo, const QDate& giorno, const QString& pasto);
