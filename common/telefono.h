#pragma once

#include <QString>

// What counts as a phone number that can receive an SMS. Every piece of the
// booking manager that queues an SMS asks here first, so that nothing is
// queued to a value that only stands in for a number: the 14-digit time
// stamp that a manual booking without a phone gets, the short test numbers
// of the samples, a typing slip.

// True for "+" followed by 8 to 15 digits (the international form, as the
// terminal gives senders), "00" followed by 8 to 15 digits, or 9 to 12 digits
// (a national mobile, or one with its country code but without "+", as some
// terminals report it). Blanks around are ignored; nothing else may appear.
bool eNumeroTelefono(const QString& numero);

// The same number whatever its written form, to tell when two rows hold one
// phone: "+39 333...", "0039333..." and "333..." give the same key. A
// national number (up to 10 digits) is read as Italian, the SIM's country.
// Empty when the text is not a phone number.
QString chiaveTelefono(const QString& numero);
