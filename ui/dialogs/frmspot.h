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
    QLabel* Label2;
    QLabel* Label1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QComboBox* listAssenti;
    QRadioButton* Option4;
    QPushButton* Command1;
    QPushButton* Command2;

public slots:
    // "Prepara SMS": checks, asks, queues; closes once the SMS are queued.
    void Command1_Click();
    void Command2_Click();
};
