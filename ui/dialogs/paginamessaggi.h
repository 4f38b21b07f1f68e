#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

struct Opzioni;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The tab "Messaggi ai clienti" of "Opzioni": the reminders and their hour,
// the staff's decisions told to the customers, the help for unreadable SMS,
// and every text the restaurant sends of its own accord, each editable with
// its length and the fields it may use.
class PaginaMessaggiClienti : public QWidget {
    Q_OBJECT
public:
    explicit PaginaMessaggiClienti(QWidget* parent = nullptr);

    QCheckBox* ckPromemoria;
    QComboBox* oraPromemoria;
    QCheckBox* ckAvvisoDisdetta;
    QCheckBox* ckDiciAccetta;
    QCheckBox* ckDiciRifiuta;
    QCheckBox* ckDiciCancella;
    QCheckBox* ckDiciModifica;
    QCheckBox* ckAiuto;
    QComboBox* listaTesti;
    QPlainTextEdit* testoMessaggio;
    QLabel* labLunghezza;
    QLabel* labCampi;
    QPushButton* cmdTestoOriginale;

    // The settings into the controls.
    void recupera(const Opzioni& o);
    // Empty when every text can be sent as one SMS, else the message that
    // says which cannot (the tab then shows that text).
    QString controlla();
    // Writes the settings of this tab into param (the caller has deleted
    // the OPZ_ rows, inside its transaction) and into `nuove`.
    void salva(Opzioni& nuove);

    // The text being edited, as it would be saved.
    QString testo(const QString& chiave) const;

signals:
    void modificato();

private:
    void mostraTesto(int indice);
    void testoCambiato();
    void misura();

    QMap<QString, QString> testi_; // by key, as edited
    QString chiaveMostrata_;
    bool caricando_ = false;
};
