#pragma once

#include <QString>
#include <optional>

// The credit request of an operator that the program does not know by name
// ("Altro"): the staff type the operator's USSD code, the gateway dials it,
// and the amount is read from the answer. Both programs use these rules.

// A USSD code as the staff may type it: "*", "#" and digits only, starting
// with "*" or "#" and ending with "#" ("*123#", "#100#", "*121*2#").
bool eCodiceUSSD(const QString& codice);

// The amount in euro of an operator's answer: the first figure written
// next to "€" or "Euro" (any case), before it ("12,50 €", "5.16 Euro") or
// after it ("€ 12,50", "Euro: 5,16"). nullopt when no figure stands next to
// either mark.
std::optional<double> importoInEuro(const QString& risposta);
