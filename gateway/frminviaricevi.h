#pragma once

#include "sessione.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;

// The window of a gateway run: its caption, its log and its signal level.
// It refuses the user's close until the run has closed the line. The run
// itself (sessione.h) knows nothing of it. It appears without taking the
// focus, so that the staff keep typing in the booking manager.
class frmInviaRicevi : public QWidget {
    Q_OBJECT
public:
    // With a run of its own.
    explicit frmInviaRicevi(QWidget* parent = nullptr);
    // Shows a run that lives elsewhere.
    explicit frmInviaRicevi(Sessione& sessione, QWidget* parent = nullptr);
    ~frmInviaRicevi() override;

    // Starts the run; false, and nothing shown, when it ends at once.
    bool avviaSessione(const QStringList& argomenti);
    // The level of a +CSQ reply, read by the run and shown here.
    void leggiSegnale(const QString& testo);

    Sessione& sessione() { return *sessione_; }

private:
    std::unique_ptr<Sessione> propria_;
    Sessione* sessione_;

public:
    // The run's line (tests look whether it was closed).
    TrasportoAT& trasporto;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    frmInviaRicevi(std::unique_ptr<Sessione> propria, Sessione* sessione, QWidget* parent);
    void aggiungiRiga(const QString& riga);
    void mostraSegnale(int livello, bool debole);

    QListWidget* listLog;
    QLabel* etichettaSegnale;
    QLabel* avvisoSegnale;
    QProgressBar* barraSegnale;
};
