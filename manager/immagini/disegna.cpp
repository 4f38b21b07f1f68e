// Draws the pictures that the program ships: the logo "ristavo.jpg" shown at
// the top of the HTML pages, and the bars of the statistics report. The JPEG
// files beside this source were made by it; run it again after a change:
//
//   build/bin/disegna_immagini manager/immagini

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {
const QColor kBlu(0x00, 0x00, 0x77);    // the pages' title colour
const QColor kBordeaux(0x8c, 0x1c, 0x2c);

bool salva(const QImage& img, const QDir& cartella, const char* nome)
{
    const QString percorso = cartella.filePath(QString::fromLatin1(nome));
    if (!img.save(percorso, "JPG", 92)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(percorso));
        return false;
    }
    return true;
}

// A bar lit from the left, so that the columns of the report look round.
QImage barra(const QColor& colore)
{
    QImage img(30, 100, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, img.width(), 0);
    g.setColorAt(0.0, colore.lighter(150));
    g.setColorAt(0.35, colore.lighter(115));
    g.setColorAt(1.0, colore.darker(135));
    p.fillRect(img.rect(), g);
    return img;
}

QImage tinta(const QColor& colore, int larg, int alt)
{
    QImage img(larg, alt, QImage::Format_RGB32);
    img.fill(colore);
    return img;
}

// White with a thin grey rule down the middle: it parts one period from the
// next.
QImage divisore()
{
    QImage img = tinta(Qt::white, 10, 100);
    QPainter p(&img);
    p.fillRect(4, 0, 2, img.height(), QColor(0xbb, 0xbb, 0xbb));
    return img;
}

// A plate seen from above between a fork and a knife, the name below it.
QImage logo()
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF centro(150, 70);
    QRadialGradient ombra(centro + QPointF(0, 4), 58);
    ombra.setColorAt(0.85, QColor(0, 0, 0, 40));
    ombra.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(ombra);
    p.drawEllipse(centro + QPointF(0, 4), 58, 58);

    p.setBrush(QColor(0xf7, 0xf4, 0xee));
    p.setPen(QPen(kBlu, 3));
    p.drawEllipse(centro, 54, 54);
    p.setPen(QPen(kBordeaux, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(centro, 38, 38);
    // A sprig on the plate.
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath stelo;
    stelo.moveTo(centro + QPointF(-16, 14));
    stelo.quadTo(centro + QPointF(0, 0), centro + QPointF(16, -16));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stelo);
    p.setBrush(QColor(0x43, 0xa0, 0x47));
    p.setPen(Qt::NoPen);
    for (const QPointF& f : {QPointF(-6, 2), QPointF(3, -5), QPointF(10, -12)}) {
        p.save();
        p.translate(centro + f);
        p.rotate(-40);
        p.drawEllipse(QPointF(0, -6), 3.5, 7);
        p.rotate(80);
        p.drawEllipse(QPointF(0, -6), 3.5, 7);
        p.restore();
    }

    // Fork on the left.
    p.setPen(QPen(kBlu, 3, Qt::SolidLine, Qt::RoundCap));
    const qreal xf = 62;
    for (qreal dx : {-7.0, -2.5, 2.5, 7.0})
        p.drawLine(QPointF(xf + dx, 22), QPointF(xf + dx, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlu);
    QPainterPath collo;
    collo.moveTo(xf - 8.5, 42);
    collo.quadTo(xf, 60, xf + 8.5, 42);
    collo.closeSubpath();
    p.drawPath(collo);
    p.drawRoundedRect(QRectF(xf - 3, 50, 6, 68), 3, 3);

    // Knife on the right.
    const qreal xc = 238;
    QPainterPath lama;
    lama.moveTo(xc - 3, 20);
    lama.cubicTo(xc + 10, 30, xc + 9, 56, xc + 3, 68);
    lama.lineTo(xc - 3, 68);
    lama.closeSubpath();
    p.drawPath(lama);
    p.drawRoundedRect(QRectF(xc - 3.5, 66, 7, 52), 3.5, 3.5);

    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(44);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(kBlu);
    p.drawText(QRectF(0, 128, img.width(), 52), Qt::AlignCenter, QStringLiteral("Ristavo"));
    p.setPen(QPen(kBordeaux, 2));
    p.drawLine(QPointF(70, 184), QPointF(230, 184));
    return img;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arg = app.arguments();
    if (arg.size() != 2) {
        std::fprintf(stderr, "usage: disegna_immagini <folder>\n");
        return 2;
    }
    QDir cartella(arg[1]);
    if (!cartella.exists() && !QDir().mkpath(arg[1])) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(arg[1]));
        return 1;
    }
    const bool ok = salva(logo(), cartella, "ristavo.jpg")
        && salva(barra(QColor(0x1e, 0x4f, 0xc8)), cartella, "barBlue.jpg")
        && salva(barra(QColor(0x2e, 0x9e, 0x3e)), cartella, "barGreen.jpg")
        && salva(barra(QColor(0x8a, 0x8a, 0x8a)), cartella, "barGray.jpg")
        && salva(barra(QColor(0xc8, 0x24, 0x24)), cartella, "barRed.jpg")
        && salva(tinta(Qt::white, 10, 100), cartella, "barWhite.jpg")
        && salva(divisore(), cartella, "barDiv.jpg");
    return ok ? 0 : 1;
}
