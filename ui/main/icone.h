#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The project's own pictures, drawn in code.

// The six list icons, shared with the dialogs.
#include "iconelista.h"

// The list icon that stands for each left-hand area (0 waiting, 1 accepted,
// 2 confirmation SMS, 3 cancelled, 4 discarded SMS).
int iconaArea(int area);

// A sun for the meal switch.
QIcon iconaSole(const QColor& colore);

// A picture of the toolbar, drawn from the project's own SVG ":/toolbar/<nome>.svg":
// "manuale", "inviaricevi", "stampa", "clienti", "pubblicita", "coda",
// "statistiche", "opzioni", "uscita". An empty icon for any other name.
QIcon iconaToolbar(const QString& nome);

// The program's own icon (its windows, the desktop's task list).
QIcon iconaProgramma();

// Pictures of the toolbar's "Auto" button: a switch on or off.
QIcon iconaAuto(bool acceso);
