#pragma once

#include <QDate>
#include "prenotazionevista.h"
#include "runner.h"

#include <QDialog>
#include <optional>

class QButtonGroup;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Manual booking: a new booking, the change of a booking (idBookSel) or the
// correction of a discarded SMS (idBookSel with modoCorreggi). The mode is
// read from the globals when the dialog is built.
class frmPRENman : public QDialog {
    Q_OBJECT
public:
    explicit frmPRENman(QWidget* parent = nullptr);

    QCalendarWidget* mvGiorno;
    QLabel* labGiorno;
    QLineEdit* tNominativo;
    QLineEdit* tTelefono;
    QLabel* lTelefono;
    QLineEdit* tCoperti;
    QLineEdit* tOrario;
    QLineEdit* tNote;
    QRadioButton* ckFumatori;
    QRadioButton* ckNonFumatori;
    QRadioButton* oStato[3];
    QPushButton* cmdConferma;
    QPushButton* cmdAnnulla;

public slots:
    // Checks and stores; closes the dialog only when the booking is stored.
    void registraPrenotazione();
    void annulla();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void costruisci();
    void caricaPrenotazione();
    void caricaSMS();
    // Another operator changed the booking (or corrected the SMS) while the
    // dialog was open: told, and the dialog closes without a change.
    void cambiataAltrove(std::optional<Transazione>& transazione);
    // The kind of key filter of a text box: "C", "I" or "T" (phone: "+" or "I").
    QString tipoFiltro(QObject* oggetto) const;
    void completaOrario();

    int idBook_ = 0;
    bool correggi_ = false;
    // Read with the booking being changed and used when it is stored again.
    PrenotazioneVista vista_;   // the booking as the dialog opened on it
    qint64 idClienteTag_ = 0;   // tNominativo
    qint64 copertiTag_ = 0;     // tCoperti
    qint64 idSmsinTag_ = 0;     // oStato(0)
    qint64 idSmsoutTag_ = 0;    // oStato(2)
    QString oraTag_;            // the time and day stored, when changing a booking
    QDate giornoTag_;
    QString statoTag_;          // and its state, to tell the customer what changed
};
