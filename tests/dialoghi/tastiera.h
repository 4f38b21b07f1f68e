#pragma once

// Typing into a widget, for the tests of the windows; the database fixture
// (banco_dialoghi.h) needs no widgets.

#include <QString>
#include <QTest>
#include <QWidget>

// Types a text key by key, also characters outside ASCII.
inline void digita(QWidget* w, const QString& testo)
{
    for (const QChar c : testo) {
        const Qt::Key tasto = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, tasto, QString(c), Qt::NoModifier);
    }
}
