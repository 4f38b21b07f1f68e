#pragma once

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

    QLabel* Image1;
    QLabel* lEtichetta;
    QLabel* Label2;
    QLineEdit* tTavolo;
    QRadioButton* ckFumatori;
    QRadioButton* ckNonFumatori;
    QPushButton* Command1;
    QPushButton* Command2;

public slots:
    void Command1_Click();
    void Command2_Click();

private:
    int idBook_ = 0;
};
