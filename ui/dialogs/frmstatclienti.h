#pragma once

#include <QDialog>
#include <functional>

class QAction;
class QButtonGroup;
class QMenu;
class QModelIndex;
class QPushButton;
class QTreeView;
class ModelloClienti;

// The customers with their counters, by letter range; marks them V.I.P. or
// black-listed, opens their card, removes them from the archive. The list
// fills once the window shows, so that it never opens frozen.
class frmStatClienti : public QDialog {
    Q_OBJECT
public:
    explicit frmStatClienti(QWidget* parent = nullptr);
    ~frmStatClienti() override;

    // Chosen letter range: 0 "A - G", 1 "H - P", 2 "Q - Z", 3 "Tutti".
    int intervallo() const { return intervallo_; }
    // True while popolaListaCliente runs.
    bool inRiempimento() const { return riempiendo_; }

    QTreeView* lvStatClienti;
    QButtonGroup* gruppoIntervalli;
    QPushButton* cmdChiudi;
    QMenu* mnuStatClienti;
    QAction* mnuVIPlist;
    QAction* mnuBlackList;
    QAction* mnuSkCliente;
    QAction* mnuDelCliente;

    // How the customer card is run; tests replace it to drive the card.
    std::function<int(QDialog&)> eseguiDialogo;

public slots:
    // Rebuilds the list from the database for the chosen range, keeping the
    // sort chosen by the header clicks.
    void popolaListaCliente();
    void sceltaIntervallo(int indice);
    // A click on a column header.
    void ordinaColonna(int colonna);
    // Right button released on the list: sets the check marks from the
    // focused row. False (and no menu) when the list has no rows.
    bool preparaMenu();

    void commutaVIP();
    void commutaListaNera();
    void apriScheda();
    void eliminaSelezionati();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void riempi();
    void apriMenu(const QPoint& pos);
    // The ids of the selected rows, top to bottom.
    QList<qint64> idSelezionati() const;
    qint64 idCorrente() const;
    // Chooses again, after a rebuild, the customers that were chosen.
    void riprendiScelta(const QList<qint64>& scelti, qint64 corrente);
    void categoria(bool togliere, const QString& tipo, const QString& domandaTogli,
                   const QString& domandaInserisci);

    ModelloClienti* modello_;
    int intervallo_ = 0;
    // By name from the opening; a click on another header keeps the order.
    int colonnaOrdine_ = -1;
    Qt::SortOrder ordine_ = Qt::AscendingOrder;
    bool riempiendo_ = false;
    bool daRifare_ = false;
    bool primaApertura_ = true;
    // The marks as the menu opened; a checkable entry flips its own mark
    // when chosen.
    bool segnoVip_ = false;
    bool segnoNera_ = false;
};
