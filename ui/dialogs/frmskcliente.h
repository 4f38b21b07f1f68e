#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The card of the customer idClienteSel: counters, last booking, the SMS
// received from the customer, and the name and category, which "Ok" stores.
class frmSkCliente : public QDialog {
    Q_OBJECT
public:
    explicit frmSkCliente(QWidget* parent = nullptr);

    // Without a customer there is nothing to show: returns at once.
    int exec() override;

    QLineEdit* labCliente;
    QLabel* labTelefono;
    QLabel* labUltimaPren;
    QLabel* labTotPren;
    QLabel* labTotCanc;
    QLabel* labTotModi;
    QTableWidget* gridSMS;
    QRadioButton* optVip;
    QRadioButton* optBlack;
    QRadioButton* optNN;
    // Bookings marked "Non presentato".
    QLabel* labTotAssenze;
    // The customer's phone asked for no promotions (STOP); staff may change it.
    QCheckBox* ckNoPubblicita;
    QPushButton* cmdConferma;
    QPushButton* cmdAnnulla;

    // The customer's phone, kept with the name box and not shown.
    QString telefono() const;

public slots:
    void impostaGriglia();
    void confermaScheda();
    void annulla();

private:
    void costruisci();
    void carica();

    int idCliente_ = 0;
};
