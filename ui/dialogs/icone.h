#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The project's own pictures, drawn in code.

// The six list icons, 16 x 16: 1 red push-pin, 2 red no-entry sign, 3 red
// cross, 4 person with a letter, 5 envelope, 6 yellow smiley. Any other index
// gives an empty icon.
QIcon iconaLista(int indice);
QPixmap immagineLista(int indice, int lato = 16);

// The list icon that stands for each left-hand area (0 waiting, 1 accepted,
// 2 confirmation SMS, 3 cancelled, 4 discarded SMS).
int iconaArea(int area);

// A sun for the meal switch.
QIcon iconaSole(const QColor& colore);

// Pictures of the toolbar's "Auto" button.
QIcon iconaAuto(bool acceso);
