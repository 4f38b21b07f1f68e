#pragma once

#include <QDialog>

class CasellaSMS;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Pubblicità / Avvisi": one short text queued as an SMS to a group of
// customers (V.I.P., black list, absent for a while, everybody), sent at the
// next exchange or at once.
class frmSpot : public QDialog {
    Q_OBJECT
public:
    explicit frmSpot(QWidget* parent = nullptr);

    CasellaSMS* casella;
    QLabel* infoCar;
    QPlainTextEdit* testoSMS;
    QLabel* labCaratteri;
    // The opt-out hint every promotion ends with.
    QLabel* labChiusura;
    QLabel* labDestinatari;
    QRadioButton* optVip;
    QRadioButton* optNeraLista;
    QRadioButton* optAssenti;
    QComboBox* listAssenti;
    QRadioButton* optTutti;
    QPushButton* cmdPreparaSMS;
    QPushButton* cmdAnnulla;

public slots:
    // "Prepara SMS": checks, asks, queues; closes once the SMS are queued.
    void preparaSMS();
    void annulla();
};
