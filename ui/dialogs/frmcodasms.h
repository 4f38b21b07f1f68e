#pragma once

#include "codasms.h"

#include <QDialog>

class ModelloCoda;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

// "Coda SMS": every SMS the booking manager queued, newest first, filtered by
// state, kind, day and promotion, with the actions on what has not gone yet
// (cancel one or several, cancel a whole promotion) and on what failed or
// has an unknown outcome (send again). The rows come from the database a
// page at a time as the list scrolls.
class frmCodaSMS : public QDialog {
    Q_OBJECT
public:
    explicit frmCodaSMS(QWidget* parent = nullptr);

    QComboBox* listaStato;
    QComboBox* listaTipo;
    QCheckBox* ckGiorno;
    QDateEdit* dataGiorno;
    QComboBox* listaCampagna;
    QLabel* labConteggio;
    QTableView* tabellaCoda;
    QPushButton* cmdAnnullaInvio;
    QPushButton* cmdAnnullaCampagna;
    QPushButton* cmdInviaDiNuovo;
    QPushButton* cmdAggiorna;
    QPushButton* cmdChiudi;
    QMenu* menuCoda;

    ModelloCoda* modello() const { return modello_; }
    FiltroCoda filtro() const;

public slots:
    // Reads the rows again with the filters chosen.
    void aggiorna();
    void annullaInvio();
    void annullaCampagna();
    void inviaDiNuovo();

private:
    void riempiCampagne();
    void abilitaAzioni();
    QList<qint64> selezionati(int stato1, int stato2 = -1) const;
    // The promotion the actions work on: the one chosen in the filter, else
    // the current row's.
    qint64 campagnaScelta() const;

    ModelloCoda* modello_ = nullptr;
};
