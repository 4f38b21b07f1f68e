#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Printable lists of the bookings of one day and meal, written as HTML pages
// into the folder "liste" and opened in the desktop's browser, from which the
// operator prints them.

enum class TipoLista { Attesa, Accettate };

// The page of a list, day and meal ('P' or 'C'), relative to the program
// folder: "liste/lista_attesa-20-05-2026-cena.htm",
// "liste/lista_accettate-20-05-2026-pranzo.htm". Each list and meal has its
// own, so that printing one never replaces another.
QString fileLista(TipoLista tipo, const QDate& giorno, const QString& pasto);

// The lines of the page for the bookings of the day and meal ('P' or 'C') on
// the waiting list or accepted; empty when there is no such booking.
QStringList righeLista(TipoLista tipo, const QDate& giorno, const QString& pasto);

// The command: tells the operator when there is nothing to list; otherwise
// writes the page and opens it. Returns the page's path, or an empty text
// when none was written.
QString stampaLista(TipoLista tipo, const QDate& giorno, const QString& pasto);
