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
class PaginaMessaggiClienti;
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

    // "Ok", "Applica", "Annulla".
    void confermaOpzioni();
    void applicaOpzioni();
    void annulla();

    // A range chosen on either category tab.
    void sceltaIntervallo(int indice);

    // The buttons between the registered customers and a category list:
    // the ticked customers, or all of them, go in or come out.
    void aggiungiVIP();
    void togliVIP();
    void aggiungiTuttiVIP();
    void togliTuttiVIP();
    void aggiungiListaNera();
    void togliListaNera();
    void aggiungiTuttiListaNera();
    void togliTuttiListaNera();

    void inserisciAmministratore();
    void eliminaAmministratore();
    // A row of the administrators' grid clicked: "Elimina" becomes usable.
    void sceltaAmministratore();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisciConfigurazione(QWidget* pagina);
    void costruisciVip(QWidget* pagina);
    void costruisciBlackList(QWidget* pagina);
    void costruisciAmministrazione(QWidget* pagina);
    void riempiListeFisse();

    void impostaModificato(bool modificato);
    // True when nothing is changed, or the operator agrees to drop the changes.
    bool lasciaModifiche();
    void segnaModificato() { impostaModificato(true); }
    void applicaDipendenti();
    void applicaChiusura();
    // The USSD code is typed only for the operator "Altro".
    void applicaGestore();

    // Moves entries from a registered list (with its twin) to a category list.
    void versoCategoria(QListWidget* registrati, QListWidget* gemella, QListWidget* categoria,
                        bool soloSpuntati);
    // Moves entries of a category list back to both registered lists.
    void versoRegistrati(QListWidget* categoria, bool soloSpuntati);
    void aggiungiOrdinato(QListWidget* lista, const QString& nome, qint64 id);
    static void aggiungiInCoda(QListWidget* lista, const QString& nome, qint64 id);
    void mostraIntervallo(int indice);

    QTabWidget* tabOpzioni = nullptr;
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
    QCheckBox* ckAscolto = nullptr;

    // Clienti V.I.P.
    QCheckBox* ckVip = nullptr;
    QCheckBox* ckVipSMS = nullptr;
    QListWidget* listRegistratiPerVIP = nullptr;
    QListWidget* listVIP = nullptr;
    QButtonGroup* gruppoIntervalliVIP = nullptr;

    // Black list
    QCheckBox* ckBlackList = nullptr;
    QListWidget* listRegistratiPerListaNera = nullptr;
    QListWidget* listBlackList = nullptr;
    QButtonGroup* gruppoIntervalliListaNera = nullptr;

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
    // The USSD code of the credit request, for the operator "Altro".
    QLineEdit* tUSSD = nullptr;

    int intervallo_ = 0;

    // Messaggi ai clienti
    PaginaMessaggiClienti* paginaMessaggi = nullptr;
};
