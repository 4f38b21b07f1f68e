#pragma once

#include <QString>
#include <QStringList>

// Serial ports that this user may not open. On Debian the phone's port
// belongs to the group "dialout"; a user outside it finds no terminal at all,
// and the staff are told which group to join instead.

// True when the port exists and this process may not read and write it.
bool permessoNegato(const QString& porta);

// The group that owns the port's device; "dialout" when it cannot be read.
QString gruppoDellaPorta(const QString& porta);

// The message for the staff: the ports, the user and the groups to join.
QString testoPorteNegate(const QStringList& porte, const QStringList& gruppi, const QString& utente);

// The name of the user this program runs as.
QString utenteCorrente();

// Records the ports that the last search could not open for lack of
// permission, in the param row SEM_PORTENEGATE; an empty list when there was
// none or a terminal answered. When the list becomes a new, non-empty one, the
// message is left for the booking manager, which shows it after the exchange:
// the same refusal at every exchange does not ask again.
void annotaPorteNegate(const QStringList& porte);

// Forgets the record, so that the next search that meets the same ports tells
// the staff once more (the booking manager does so at each of its starts).
void dimenticaPorteNegate();
