/*
 * Installs itself as an application-wide event filter for as long as it lives. It swallows mouse,
 * wheel, key, context-menu, touch and tablet input whose target widget belongs to the watched
 * window, and shortcuts while that window is active. Once the window is destroyed, the QPointer
 * goes null and every event passes.
 */
#include "inputsospeso.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

InputSospeso::InputSospeso(QWidget* finestra) : finestra_(finestra)
{
    qApp->installEventFilter(this);
}

InputSospeso::~InputSospeso()
{
    qApp->removeEventFilter(this);
}

bool InputSospeso::eventFilter(QObject* oggetto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        if (auto* w = qobject_cast<QWidget*>(oggetto))
            return finestra_ && w->window() == finestra_;
        return false;
    case QEvent::Shortcut:
        // Sent to the action, not to a widget: the window with the focus tells.
        return finestra_ && QApplication::activeWindow() == finestra_;
    default:
        return false;
    }
}
