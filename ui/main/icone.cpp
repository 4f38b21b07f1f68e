#include "icone.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtMath>

// The pictures live in a static library: register them before the first use.
static void registraImmagini()
{
    static const bool fatto = [] {
        Q_INIT_RESOURCE(icone);
        return true;
    }();
    Q_UNUSED(fatto);
}

int iconaArea(int area)
{
    static const int kIcone[5] = {5, 1, 4, 3, 2};
    return (area >= 0 && area < 5) ? kIcone[area] : 0;
}

QIcon iconaSole(const QColor& colore)
{
    // Drawn at every size it may be shown at, twice the density included,
    // so that it is never a blurred enlargement.
    QIcon icona;
    for (const int lato : {32, 64}) {
        QPixmap pm(lato, lato);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(lato / 32.0, lato / 32.0);
        p.setPen(QPen(colore.darker(130), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 10 * qCos(a), 16 + 10 * qSin(a)),
                       QPointF(16 + 15 * qCos(a), 16 + 15 * qSin(a)));
        }
        p.setPen(QPen(colore.darker(130), 1));
        p.setBrush(colore);
        p.drawEllipse(QPointF(16, 16), 7.5, 7.5);
        p.end();
        icona.addPixmap(pm);
    }
    return icona;
}

// Drawn for each size it is shown at, screens at twice the density
// included, so that no size is a blurred enlargement of another.
static QIcon disegnaSVG(const QString& percorso, std::initializer_list<int> lati)
{
    registraImmagini();
    QSvgRenderer disegno(percorso);
    if (!disegno.isValid())
        return QIcon();
    QIcon icona;
    for (const int lato : lati) {
        QPixmap pm(lato, lato);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        disegno.render(&p);
        p.end();
        icona.addPixmap(pm);
    }
    return icona;
}

QIcon iconaToolbar(const QString& nome)
{
    return disegnaSVG(QStringLiteral(":/toolbar/") + nome + QStringLiteral(".svg"), {16, 24, 32, 48, 64});
}

QIcon iconaProgramma()
{
    return disegnaSVG(QStringLiteral(":/programma/ristavo.svg"), {16, 24, 32, 48, 64, 128, 256});
}

QIcon iconaAuto(bool acceso)
{
    return iconaToolbar(acceso ? QStringLiteral("auto_acceso") : QStringLiteral("auto_spento"));
}
