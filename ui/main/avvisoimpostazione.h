#pragma once

#include <QToolBar>

class QLabel;
class QPushButton;

// The notice of a restaurant not set up yet, in a band under the toolbar:
// it asks nothing and blocks nothing (the window and the exchanges go on),
// and its button opens the short form of the set-up.
class AvvisoImpostazione : public QToolBar {
    Q_OBJECT
public:
    explicit AvvisoImpostazione(QWidget* genitore);

    QLabel* testo() const { return testo_; }
    QPushButton* pulsante() const { return pulsante_; }

signals:
    void impostaChiesto();

private:
    QLabel* testo_;
    QPushButton* pulsante_;
};
