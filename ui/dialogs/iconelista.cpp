/*
 * Draws the nine list icons with QPainter on a 16-unit grid, scales them to any square size, and
 * caches each one as a QIcon on first request. immagineLista paints a fresh picture on every call.
 * iconaLista keeps one icon for each index, holding 16 px and 32 px pictures. Indices outside 1 to
 * kUltimaIconaLista give a transparent picture or a null icon.
 */
#include "iconelista.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {
const QColor kRosso(200, 20, 20);

// Coordinates are on a 16 x 16 grid and the caller scales the painter. Antialiasing smooths the
// half-unit coordinates used for crisp one-unit strokes.
void disegna(QPainter& p, int indice)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (indice) {
    case 1: { // red push-pin
        p.setPen(QPen(QColor(90, 90, 90), 1.2));
        p.drawLine(QPointF(8, 9), QPointF(4, 15));
        p.setPen(QPen(kRosso.darker(140), 1));
        p.setBrush(kRosso);
        p.drawEllipse(QRectF(6, 1, 8, 8));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(8, 3, 2.5, 2.5));
        break;
    }
    case 2: { // red no-entry sign
        p.setPen(QPen(kRosso.darker(140), 1));
        p.setBrush(kRosso);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // A white bar 9 units wide and 3 tall across the middle of the disc.
        p.drawRect(QRectF(3.5, 6.5, 9, 3));
        break;
    }
    case 3: { // red cross
        p.setPen(QPen(kRosso, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    }
    case 4: { // person with a letter
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 170));
        p.drawEllipse(QRectF(2, 1, 6, 6));
        QPainterPath corpo;
        corpo.addRoundedRect(QRectF(0.5, 7.5, 9, 8), 3, 3);
        p.drawPath(corpo);
        p.setPen(QPen(QColor(120, 90, 20), 0.8));
        p.setBrush(QColor(255, 245, 200));
        p.drawRect(QRectF(7.5, 8.5, 8, 6));
        p.drawLine(QPointF(7.5, 8.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(11.5, 11.5));
        break;
    }
    case 5: { // envelope
        p.setPen(QPen(QColor(120, 90, 20), 1));
        p.setBrush(QColor(255, 245, 200));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawLine(QPointF(1.5, 3.5), QPointF(8, 8.5));
        p.drawLine(QPointF(14.5, 3.5), QPointF(8, 8.5));
        break;
    }
    case 6: { // yellow smiley
        p.setPen(QPen(QColor(150, 120, 0), 1));
        p.setBrush(QColor(255, 220, 0));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(5, 5, 2, 2.5));
        p.drawEllipse(QRectF(9, 5, 2, 2.5));
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, and negative sweeps go clockwise. The arc starts
        // 20 degrees below the right-hand horizontal and sweeps 140 degrees through the bottom,
        // which draws the smile.
        p.drawArc(QRectF(4, 5, 8, 7), -20 * 16, -140 * 16);
        break;
    }
    case 7: { // green tick: confirmed by the customer
        p.setPen(QPen(QColor(20, 130, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    }
    case 8: { // orange question mark: no answer to the reminder
        p.setPen(QPen(QColor(170, 100, 0), 1));
        p.setBrush(QColor(255, 170, 30));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The arc starts at the left point and sweeps 230 degrees clockwise over the top and down
        // the right, which forms the hook of the question mark.
        p.drawArc(QRectF(5, 3.5, 6, 5.5), 180 * 16, -230 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.8));
        break;
    }
    case 9: { // grey empty chair: the customer did not come
        p.setPen(QPen(QColor(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 2), QPointF(4, 14));
        p.drawLine(QPointF(4, 9), QPointF(12, 9));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        p.setPen(QPen(kRosso, 1.5, Qt::SolidLine, Qt::RoundCap));
        // A red slash across the whole chair.
        p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 1.5));
        break;
    }
    default:
        break;
    }
}
} // namespace

QPixmap immagineLista(int indice, int lato)
{
    QPixmap pm(lato, lato);
    // The fill comes before the index check, so an unknown index still returns a transparent
    // picture of the size asked.
    pm.fill(Qt::transparent);
    if (indice < 1 || indice > kUltimaIconaLista)
        return pm;
    QPainter p(&pm);
    // At lato 32 each grid unit becomes 2 px, and pen widths scale with it.
    p.scale(lato / 16.0, lato / 16.0);
    disegna(p, indice);
    return pm;
}

QIcon iconaLista(int indice)
{
    // Drawn once: the lists ask for an icon on every row of every refresh.
    // The table holds a place for every icon that exists; any other index
    // gets no icon and never reaches it.
    static std::array<QIcon, kUltimaIconaLista + 1> icone;
    // The bound keeps the index inside the table; slot 0 is never filled.
    if (indice < 1 || indice >= int(icone.size()))
        return QIcon();
    QIcon& icona = icone[std::size_t(indice)];
    // A null icon has not been drawn yet. It gets 16 px and 32 px pictures so that it stays sharp
    // at both sizes.
    if (icona.isNull()) {
        icona.addPixmap(immagineLista(indice, 16));
        icona.addPixmap(immagineLista(indice, 32));
    }
    return icona;
}
