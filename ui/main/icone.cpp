#include "icone.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

int iconaArea(int area)
{
    static const int kIcone[5] = {5, 1, 4, 3, 2};
    return (area >= 0 && area < 5) ? kIcone[area] : 0;
}

QIcon iconaSole(const QColor& colore)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colore.darker(130), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(16 + 10 * qCos(a), 16 + 10 * qSin(a)),
                   QPointF(16 + 15 * qCos(a), 16 + 15 * qSin(a)));
    }
    p.setPen(QPen(colore.darker(130), 1));
    p.setBrush(colore);
    p.drawEllipse(QPointF(16, 16), 7.5, 7.5);
    return QIcon(pm);
}

QIcon iconaAuto(bool acceso)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colore = acceso ? QColor(30, 160, 60) : QColor(150, 150, 150);
    p.setPen(QPen(colore.darker(130), 1.5));
    p.setBrush(colore);
    p.drawRoundedRect(QRectF(3, 9, 26, 14), 7, 7);
    p.setBrush(Qt::white);
    p.drawEllipse(acceso ? QRectF(16, 11, 10, 10) : QRectF(6, 11, 10, 10));
    return QIcon(pm);
}
