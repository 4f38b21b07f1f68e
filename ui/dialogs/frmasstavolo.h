#pragma once

#include "prenotazionevista.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Gives the booking idBookSel its table and area; saving also accepts it.
class frmAssTavolo : public QDialog {
    Q_OBJECT
public:
    explicit frmAssTavolo(QWidget* parent = nullptr);

    // Without a booking there is nothing to show: returns at once.
    int exec() override;

    QLabel* imgTavolo;
    QLabel* lEtichetta;
    QLabel* labTavolo;
    QLineEdit* tTavolo;
    QRadioButton* ckFumatori;
    QRadioButton* ckNonFumatori;
    QPushButton* cmdConferma;
    QPushButton* cmdEsci;

public slots:
    void assegnaTavolo();
    void esci();

private:
    int idBook_ = 0;
    // The booking as loaded: the day and meal its table is for.
    QDate giorno_;
    QString pasto_;
    qint64 coperti_ = 0;
    PrenotazioneVista vista_; // the booking as the dialog opened on it
};
