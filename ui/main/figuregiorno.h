#pragma once

#include <QGroupBox>
#include <array>

class QFrame;
class QLabel;
class QProgressBar;

// The day's covers of one zone ("F" smoking, "N" non-smoking), below the
// lists: a bar for each state of the bookings (waiting, accepted, confirmed,
// cancelled) and, when the zone has a number of seats, a bar of how many of
// them are taken. The counts on the areas come from the same figures
// (figureGiorno), which the window reads once for both.
class ZonaCoperti : public QGroupBox {
    Q_OBJECT
public:
    ZonaCoperti(const QString& lettera, const QString& titolo, QWidget* genitore);

    // `coperti` by state, as in FigureGiorno; `disponibili` the zone's seats
    // as the options hold them (none or 0: no bar of the seats).
    void mostra(const int (&coperti)[4], const QString& disponibili);
    // Places the bars across the frame's width.
    void disponi();

private:
    std::array<QLabel*, 4> icone_{};
    std::array<QProgressBar*, 4> barre_{};
    std::array<QLabel*, 4> etichette_{};
    QFrame* separatore_ = nullptr;
    QProgressBar* disponibilita_ = nullptr;
    QLabel* etichettaDisponibilita_ = nullptr;
};
