// Draws the program's icon from its SVG at the sizes the desktop's icon
// theme asks for: <cartella>/<lato>x<lato>/apps/<nome>.png for each size.
//
//   disegna_icona ristavo.svg cartella 16 32 48 ...

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    // No screen is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // arguments() is read from the application object.
    QGuiApplication app(argc, argv);
    const QStringList arg = app.arguments();
    // Exit 2 means bad arguments; exit 1 means the SVG, a folder or a file failed.
    if (arg.size() < 4) {
        std::fprintf(stderr, "uso: %s DISEGNO.svg CARTELLA LATO...\n", qPrintable(arg.value(0)));
        return 2;
    }
    QSvgRenderer disegno(arg[1]);
    if (!disegno.isValid()) {
        std::fprintf(stderr, "%s: disegno SVG non valido\n", qPrintable(arg[1]));
        return 1;
    }
    // "ristavo.svg" gives "ristavo.png"; "a.b.svg" gives "a.b.png".
    const QString nome = QFileInfo(arg[1]).completeBaseName() + QStringLiteral(".png");
    // Sizes start at the fourth argument. The first bad size stops the run with exit 2, after the
    // earlier sizes are already written.
    for (qsizetype i = 3; i < arg.size(); ++i) {
        bool ok = false;
        const int lato = arg[i].toInt(&ok);
        if (!ok || lato <= 0) {
            std::fprintf(stderr, "lato non valido: %s\n", qPrintable(arg[i]));
            return 2;
        }
        const QString cartella =
            QDir(arg[2]).filePath(QStringLiteral("%1x%1/apps").arg(lato));
        if (!QDir().mkpath(cartella)) {
            std::fprintf(stderr, "impossibile creare %s\n", qPrintable(cartella));
            return 1;
        }
        QImage img(lato, lato, QImage::Format_ARGB32_Premultiplied);
        // The image starts transparent, and render scales the SVG to fill the whole square.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        disegno.render(&p);
        // Painting is ended before the image is saved.
        p.end();
        const QString percorso = QDir(cartella).filePath(nome);
        if (!img.save(percorso, "PNG")) {
            std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(percorso));
            return 1;
        }
    }
    return 0;
}
