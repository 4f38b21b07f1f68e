#pragma once

#include <QDate>
#include <QGroupBox>
#include <optional>

class QTableWidget;

// "Prenotazioni della settimana": for each of the seven days from today that
// has bookings of the chosen meal, the bookings waiting and accepted, then
// the total. A click on a day's row asks the window to show that day.
class GrigliaSettimana : public QGroupBox {
    Q_OBJECT
public:
    explicit GrigliaSettimana(QWidget* genitore);

    // The columns and no rows: the grid of the start.
    void prepara();
    // Counts the week again for the meal ("P" or "C").
    void aggiorna(const QString& pasto);

    struct GiornoDellaRiga {
        QDate giorno;
        bool inAttesa; // bookings wait on that day
    };
    // The day a row stands for; nothing for the total row and outside the rows.
    std::optional<GiornoDellaRiga> giornoDellaRiga(int riga) const;

    // The height of the design, and the least at which it still shows the
    // header, a day and the total (the other days scroll).
    static int altezzaDisegno();
    int altezzaMinima() const;
    // Moves the frame to `cima` with `altezza`, the grid following inside it.
    void disponi(int cima, int altezza);

signals:
    void rigaScelta(int riga);

private:
    void aggiungiRiga(const QString& giorno, const QString& attesa, const QString& ok, const QString& data);
    // Where the days do not all fit, the total stays in sight under them
    // instead of scrolling away with them.
    void sistemaTotale();

    QTableWidget* griglia_ = nullptr;
    QTableWidget* totale_ = nullptr; // the total row, kept under a grid too short
    int altezzaGriglia_ = 0;
};
