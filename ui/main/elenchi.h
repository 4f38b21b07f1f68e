#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QPoint>
#include <tuple>

class Elenco;
class QLabel;
class QTreeWidget;
class QWidget;

// The right-hand side of the window above the covers: a title with the
// chosen area and the day, and one list for each kind of rows (bookings
// accepted; bookings waiting or cancelled; confirmation SMS; discarded SMS),
// of which the chosen area's is shown. A click on a column's header sorts
// by it, and a refill keeps that sort.
class ElenchiGiorno : public QObject {
    Q_OBJECT
public:
    // The title and the lists are placed on `superficie`, the window's.
    explicit ElenchiGiorno(QWidget* superficie);

    // Fills the list of an area (as numbered by the areas) for the day and
    // the meal, and shows it alone.
    void mostraArea(int area, const QDate& giorno, const QString& pasto);
    // The list shown, none before the first fill.
    QTreeWidget* corrente() const { return corrente_; }
    QList<QTreeWidget*> tutte() const;
    bool prenotazioni(const QTreeWidget* lista) const;
    bool conferme(const QTreeWidget* lista) const;
    bool scartati(const QTreeWidget* lista) const;

    void scriviTitolo(const QString& titolo);
    void scriviGiorno(const QDate& giorno);
    // The title band's day as the list shows it: the day and the meal, or
    // every day for the discarded SMS.
    QString giornoMostrato() const;

    // Widths to `larghezza`, the lists' bottom just above `fondo` (pixels
    // of the surface).
    void disponi(int larghezza, int fondo);

signals:
    void menuChiesto(QTreeWidget* lista, const QPoint& posizione);
    // The Delete key on a selection of discarded SMS.
    void eliminaScartatiChiesto(QTreeWidget* lista);
    // The Delete key on a selection of another list.
    void eliminaChiesto(QTreeWidget* lista);
    // A double-click or Enter on a row.
    void apriChiesto(QTreeWidget* lista);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    Elenco* creaLista(QWidget* genitore, const QString& nome,
                      const QList<std::tuple<QString, int, Qt::Alignment>>& colonne);
    void mostraLista(Elenco* lista);
    void ordinaColonna(QTreeWidget* lista, int colonna);

    void mostraAccettate(const QDate& giorno, const QString& pasto);
    void mostraAttesaOCancellate(const QString& stato, const QDate& giorno, const QString& pasto);
    void mostraConferme(const QDate& giorno, const QString& pasto);
    void mostraScartati();

    QLabel* sfondoTitolo_ = nullptr;
    QLabel* lNodoSel_ = nullptr;
    QLabel* lGiorno_ = nullptr;
    Elenco* lvAccConf_ = nullptr;
    Elenco* lvListaCanc_ = nullptr;
    Elenco* lvSMSok_ = nullptr;
    Elenco* LvSMSko_ = nullptr;
    QTreeWidget* corrente_ = nullptr;
};
