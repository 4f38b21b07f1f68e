#pragma once

#include <QStatusBar>
#include <array>

class CicloScambio;
class QLabel;

// The status bar: the countdown to the next automatic exchange, or what the
// gateway is doing while it works; what the last reception brought; the
// credit left on the terminal's card. Pages written for a browser that did
// not show are reported here too.
class BarraStato : public QStatusBar {
    Q_OBJECT
public:
    BarraStato(CicloScambio& ciclo, QWidget* genitore);
    ~BarraStato() override;

    // 1 countdown, 2 reception, 3 credit.
    QLabel* pannello(int n) const;

    // The countdown or another text for the first panel, unless an exchange
    // is showing what it does there.
    void scriviConto(const QString& testo);
    void scriviRicevuti(const QString& testo);
    // The credit as the options last read it.
    void mostraCredito();
    // How many SMS wait to be sent, from the database now.
    void mostraCoda();
    QLabel* pannelloCoda() const { return coda_; }

private:
    CicloScambio& ciclo_;
    std::array<QLabel*, 3> pannelli_{};
    QString avanzamento_;
    QLabel* coda_ = nullptr;
};
