#pragma once

#include <QIcon>
#include <QPixmap>

// The six list icons, drawn in code, 16 x 16: 1 red push-pin, 2 red no-entry
// sign, 3 red cross, 4 person with a letter, 5 envelope, 6 yellow smiley. Any
// other index gives an empty icon (an empty, transparent picture).
QIcon iconaLista(int indice);
QPixmap immagineLista(int indice, int lato = 16);
