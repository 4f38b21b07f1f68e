#pragma once

#include <QStatusBar>
#include <array>

class CicloScambio;
class QLabel;
struct StatoTerminale;

// The status bar: the countdown to the next automatic exchange, or what the
// gateway is doing while it works, or whether the terminal listens; what the
// last reception brought; the credit left on the terminal's card; the signal
// and the time of the last SMS received and sent. The panels stay in view
// whatever passing message (a page saved, a hint) the bar shows beside them.
class BarraStato : public QStatusBar {
    Q_OBJECT
public:
    BarraStato(CicloScambio& ciclo, QWidget* genitore);
    ~BarraStato() override;

    // 1 countdown or terminal, 2 reception, 3 credit, 4 signal, 5 last SMS.
    QLabel* pannello(int n) const;

    // The countdown or another text for the first panel, unless an exchange
    // is showing what it does there.
    void scriviConto(const QString& testo);
    void scriviRicevuti(const QString& testo);
    // The credit as the options last read it.
    void mostraCredito();
    // What the listening gateway reports.
    void mostraTerminale(const StatoTerminale& stato);

private:
    CicloScambio& ciclo_;
    std::array<QLabel*, 5> pannelli_{};
    QString avanzamento_;
};
