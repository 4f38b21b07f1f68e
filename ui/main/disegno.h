#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

// What the parts of the main window share of its design: sizes in twips,
// fonts, greys and the hourglass.

// Sizes of the design are in twips, 15 to a pixel.
inline int px(int twips)
{
    return (twips + 7) / 15;
}
inline int tw(int pixel)
{
    return pixel * 15;
}

// The design places the controls below an 810-twip toolbar.
inline constexpr int kAltoToolbar = 810;

inline void metti(QWidget* w, int l, int t, int larg, int alt)
{
    w->setGeometry(px(l), px(t), px(larg), px(alt));
}

// Places a control on the window's surface by the design's coordinates,
// which count the toolbar above it.
inline void mettiSottoToolbar(QWidget* w, int l, int t, int larg, int alt)
{
    metti(w, l, t - kAltoToolbar, larg, alt);
}

inline QFont carattere(const char* famiglia, double punti, bool grassetto = false)
{
    QFont f(QString::fromLatin1(famiglia));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

inline void coloreTesto(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

inline const QColor kGrigioBordo(150, 150, 150);
inline const QColor kGrigioTitolo(128, 128, 128);

// Hourglass for as long as a refresh lasts.
struct Clessidra {
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QApplication::restoreOverrideCursor(); }
    Clessidra(const Clessidra&) = delete;
    Clessidra& operator=(const Clessidra&) = delete;
};
