#pragma once

#include <QString>

// Key filter of the booking manager's text boxes. `tipo` is the kind of
// field: "I" whole number (digits and "-"), "C" free text and "M" SMS text
// (every character but the control keys); any other kind drops every key.
// Returns the key to insert or 0 to drop it. Backspace (8) always passes.
int filtraCarattere(const QString& tipo, int codice);
// A whole text through the key filter, one character at a time, as if typed
// (pasted text): dropped keys and Backspace go; with `consentiPiu` the "+"
// passes unfiltered (phone numbers).
QString filtraStringa(const QString& testo, const QString& tipo, bool consentiPiu = false);

// Gateway's cleaner of terminal replies: CR, LF, "*" and "#" become "|", an
// apostrophe becomes a backquote. Changes `stringa` and returns it.
QString PulisciSTR(QString& stringa);

// The first `n` characters of `testo`. A character outside the basic plane
// (an emoji) is two UTF-16 units but counts as one and is never cut in half.
QString primiCaratteri(const QString& testo, qsizetype n);
