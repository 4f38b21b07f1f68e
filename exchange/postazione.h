#pragma once

#include <QDateTime>
#include <QString>

// Which workstation drives the GSM terminal. On SQLite one computer has the
// database and the terminal. On a server only the workstation whose
// "Ristavo.conf" says "telefono = sì" starts a gateway; the others show
// what is stored and processed, and never start one. A second workstation
// set to have the phone while the first is at work is told so, and stays
// without it: the first one's claim lives in param (WORK_TELEFONO: its name
// and when it last confirmed it), confirmed every half minute.

inline constexpr const char* kChiaveTelefono = "WORK_TELEFONO";
// A claim not confirmed for this long is of a workstation that closed
// without saying so (a crash, a lost network): another may take it.
inline constexpr int kTelefonoScadutoSecondi = 90;

// This workstation's name: the computer and its data folder.
QString nomePostazione();

// This workstation may start a gateway now.
bool telefonoQui();
// Takes the claim, or confirms it; tells whether it holds the phone. On
// SQLite (or a workstation set without the phone) only reads the setting.
bool confermaTelefono();
// The program closes: the claim is left for another workstation.
void lasciaTelefono();
// The workstation that holds the phone when this one does not, empty when
// none does (or this one does).
QString telefonoAltrove();

// For the status bar of a workstation without the phone.
QString testoSenzaTelefono();

// Test seam: the name of this workstation (empty: the computer's).
void impostaNomePostazione(const QString& nome);
