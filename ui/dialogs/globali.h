#pragma once

#include <QDate>
#include <functional>

// Values through which the main window hands their subject to the dialogs.
// The opener sets them just before showing a modal dialog and resets them
// after it.
extern int idBookSel;     // a booking's id_book, or a discarded SMS's id_smsin when modoCorreggi
extern int idClienteSel;  // a customer's id_mittente
extern bool modoCorreggi; // frmPRENman corrects a discarded SMS
extern int tipoStatistica; // 1 per weekday, 2 per month

// The day shown by the main window's calendar; today while no window has
// registered its calendar.
QDate giornoCalendario();
void impostaGiornoCalendario(std::function<QDate()>);
