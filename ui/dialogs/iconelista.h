#pragma once

#include <QIcon>
#include <QPixmap>

// The list icons, drawn in code, 16 x 16: 1 red push-pin, 2 red no-entry
// sign, 3 red cross, 4 person with a letter, 5 envelope, 6 yellow smiley, 7
// green tick (the customer confirmed the reminder), 8 orange question mark
// (no answer to the reminder by the booking's time), 9 grey empty chair (the
// customer did not come). Any other index gives an empty icon (an empty,
// transparent picture).
inline constexpr int kUltimaIconaLista = 9;
QIcon iconaLista(int indice);
QPixmap immagineLista(int indice, int lato = 16);
