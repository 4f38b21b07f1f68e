#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Impostazione del ristorante": the short form of the first start. The
// restaurant's name, the covers of each zone, the hours of the meals and the
// weekly closing, each filled with what the settings hold now; "Salva"
// stores them (they stay changeable in "Opzioni"), "Più tardi" leaves it.
class frmImpostazione : public QDialog {
    Q_OBJECT
public:
    explicit frmImpostazione(QWidget* parent = nullptr);

    QLineEdit* tNome;
    QSpinBox* tCopertiFumatori;
    QSpinBox* tCopertiNonFumatori;
    QComboBox* cPranzoDalle;
    QComboBox* cPranzoAlle;
    QComboBox* cCenaDalle;
    QComboBox* cCenaAlle;
    QComboBox* cGiornoChiusura;
    QComboBox* cPastoChiusura;
    QPushButton* cmdSalva;
    QPushButton* cmdPiuTardi;

public slots:
    // Checks and stores; closes only when stored.
    void salva();

private:
    void applicaChiusura();
};
