#pragma once

#include <QDialog>
#include <QTimer>

class QPlainTextEdit;

// The listening gateway's log, opened by the staff from the toolbar: the
// gateway itself has no window while it listens. It follows the log while
// it is open.
class RegistroTerminale : public QDialog {
    Q_OBJECT
public:
    explicit RegistroTerminale(QWidget* genitore = nullptr);
    // Reads the log again.
    void aggiorna();

protected:
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    QPlainTextEdit* testo_;
    QTimer segui_;
};
