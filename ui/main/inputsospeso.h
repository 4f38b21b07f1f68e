#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While it lives, clicks, keys, wheel turns and shortcuts meant for one
// window are dropped, as a disabled window would drop them; the window is
// neither greyed nor repainted for it. The refresh of the main window uses it
// so that no click reaches a list while it is refilled.
class InputSospeso : public QObject {
public:
    explicit InputSospeso(QWidget* finestra);
    ~InputSospeso() override;

    InputSospeso(const InputSospeso&) = delete;
    InputSospeso& operator=(const InputSospeso&) = delete;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QPointer<QWidget> finestra_;
};
