#pragma once

#include <QDate>
#include <functional>

// The subject handed to a modal dialog: set by its opener just before the
// dialog is shown, read while it loads, reset after it closes.
extern int idBookSel;     // a booking's id_book, or a discarded SMS's id_smsin with modoCorreggi
extern int idClienteSel;  // a customer's id_mittente
extern bool modoCorreggi; // the booking dialog corrects a discarded SMS
extern int tipoStatistica; // 1 per weekday, 2 per month

// The main window's calendar day.
QDate giornoCalendario();
// The main window registers how its calendar day is read.
void impostaGiornoCalendario(std::function<QDate()> lettore);
