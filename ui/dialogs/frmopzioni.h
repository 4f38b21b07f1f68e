#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The options dialog: the OPZ_ settings of table param, the customer
// categories (V.I.P., black list) and the administrators' phones.
// Opened modally: `frmOpzioni dlg(parent); dlg.exec();`.
class frmOpzioni : public QDialog {
    Q_OBJECT
public:
    explicit frmOpzioni(QWidget* parent = nullptr);

    // The modified flag, "0" or "1" (kept in cmdAnnulla's tag).
    QString flagModificato() const;
    // Chosen letter range: 0 "A - G", 1 "H - P", 2 "Q - Z", 3 "Tutti".
    int intervallo() const { return intervallo_; }

public slots:
    void recuperaOpzioni();
    // Checks the rules and saves; false when a rule stopped the save.
    bool applicaMod();
    void SalvaOpzioni();
    void ImpostaGriglie();
    void popolaListe();

    void cmdSave_Click();
    void cmdApplica_Click();
    void cmdAnnulla_Click();

    // A range chosen on either category tab.
    void sceltaIntervallo(int indice);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();

    void cInsAdmin_Click();
    void cDelAdmin_Click();
    void grAdmin_Click();

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void costruisciConfigurazione(QWidget* pagina);
    void costruisciVip(QWidget* pagina);
    void costruisciBlackList(QWidget* pagina);
    void costruisciAmministrazione(QWidget* pagina);
    void riempiListeFisse();

    void impostaModificato(bool modificato);
    void segnaModificato() { impostaModificato(true); }
    void applicaDipendenti();
    void applicaChiusura();

    // Moves entries from a registered list (with its twin) to a category list.
    void versoCategoria(QListWidget* registrati, QListWidget* gemella, QListWidget* categoria,
                        bool soloSpuntati);
    // Moves entries of a category list back to both registered lists.
    void versoRegistrati(QListWidget* categoria, bool soloSpuntati);
    void aggiungiOrdinato(QListWidget* lista, const QString& nome, qint64 id);
    static void aggiungiInCoda(QListWidget* lista, const QString& nome, qint64 id);
    void mostraIntervallo(int indice);

    QTabWidget* SSTab1 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdApplica = nullptr;
    QPushButton* cmdAnnulla = nullptr;

    // Configurazione
    QLineEdit* tDispCopertiF = nullptr;
    QLineEdit* tDispCopertiN = nullptr;
    QCheckBox* ckCoperti = nullptr;
    QLineEdit* tMaxCopertiF = nullptr;
    QLineEdit* tMaxCopertiN = nullptr;
    QCheckBox* ckCopertiSMS = nullptr;
    QCheckBox* ckSMSattesa = nullptr;
    QLineEdit* tRistorante = nullptr;
    QComboBox* cGiornoChiusura = nullptr;
    QComboBox* cPastoChiusura = nullptr;
    QCheckBox* ckCloseSMS = nullptr;
    QComboBox* limitPranzoA = nullptr;
    QComboBox* limitPranzoB = nullptr;
    QComboBox* limitCenaA = nullptr;
    QComboBox* limitCenaB = nullptr;
    QCheckBox* ckCancSMS = nullptr;
    QComboBox* GGcancSMSold = nullptr;
    QComboBox* minInOut = nullptr;

    // Clienti V.I.P.
    QCheckBox* ckVip = nullptr;
    QCheckBox* ckVipSMS = nullptr;
    QListWidget* listNormal1 = nullptr;
    QListWidget* listVIP = nullptr;
    QButtonGroup* orderNormal1 = nullptr;

    // Black list
    QCheckBox* ckBlackList = nullptr;
    QListWidget* listNormal2 = nullptr;
    QListWidget* listBlackList = nullptr;
    QButtonGroup* orderNormal2 = nullptr;

    // Amministrazione
    QLineEdit* tNomeAdmin = nullptr;
    QLineEdit* tCelAdmin = nullptr;
    QPushButton* cInsAdmin = nullptr;
    QPushButton* cDelAdmin = nullptr;
    QTableWidget* grAdmin = nullptr;
    QCheckBox* ckAlert = nullptr;
    QCheckBox* ckStop = nullptr;
    QCheckBox* ckRestart = nullptr;
    QCheckBox* ckSupLimit = nullptr;
    QLineEdit* tPIN = nullptr;
    QComboBox* GestoreTel = nullptr;

    int intervallo_ = 0;
};
