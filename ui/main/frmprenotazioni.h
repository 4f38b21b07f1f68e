#pragma once

#include <QDate>
#include <QMainWindow>
#include <array>
#include <functional>

#include "aree.h"
#include "barrastato.h"
#include "comandi.h"
#include "elenchi.h"
#include "elenco.h"
#include "figuregiorno.h"
#include "menuoperatore.h"
#include "settimana.h"

class AvvisoImpostazione;
class QDialog;
class CicloScambio;
class QCalendarWidget;
class QLabel;

// The booking manager's main window. It composes its parts and keeps them
// in step: the calendar (the day), the areas below it (what the lists show,
// and the meal), the week grid, the lists with their title, the covers of
// the two zones, the toolbar and the status bar. A change of the day, the
// area or the meal refreshes the view: the chosen list, the day's figures
// and the week.
class frmPrenotazioni : public QMainWindow, public FinestraPrenotazioni {
    Q_OBJECT
public:
    explicit frmPrenotazioni(QWidget* parent = nullptr);
    ~frmPrenotazioni() override;

    // The start of the program: folders, database, settings, first state,
    // samples on the very first start; then shows the window and arms the
    // exchange cycle. False when the database cannot be opened.
    bool avviaProgramma();

    // ---- What the operator actions use ----------------------------------
    QDate giornoSelezionato() const override;
    int areaSelezionata() const override;
    void CreaVista() override;
    void fermaTimerInviaRicevi() override;
    void avviaTimerInviaRicevi() override;
    QTreeWidget* listaCorrente() const override { return elenchi_->corrente(); }
    QWidget* finestra() override { return this; }

    // ---- Navigation ------------------------------------------------------
    // An area chosen, as the release of the mouse button on it does.
    void scegliArea(int area);
    // A day chosen on the calendar.
    void scegliGiorno(const QDate& giorno);
    // "oggi": as a click on today's date.
    void vaiAOggi();
    // A row of the week grid: its day, on the waiting bookings when some
    // wait, else on the accepted ones. The total row does nothing.
    void scegliGiornoSettimana(int riga);

    // ---- Parts -----------------------------------------------------------
    BarraComandi* comandi() const { return comandi_; }
    GrigliaSettimana* settimana() const { return settimana_; }
    CicloScambio* ciclo() const { return ciclo_; }
    QLabel* pannello(int n) const { return stato_->pannello(n); } // 1..3
    ElenchiGiorno* elenchi() const { return elenchi_; }
    // The notice of a restaurant not set up yet; hidden once it is.
    AvvisoImpostazione* avvisoImpostazione() const { return avvisoImpostazione_; }
    // Opens the set-up form (the notice's button); the notice goes when saved.
    void impostaRistorante();
    MenuOperatore* menuOperatore() const { return menuOperatore_; }

    // How the set-up form runs (default: exec()); tests replace it.
    static void impostaEsecuzioneImpostazione(std::function<void(QDialog&)> esegui);

    // How the program ends after the closing question (default: at once).
    static void impostaUscita(std::function<void()> uscita);

    // The reminders due now queued (each minute, and at start).
    void accodaPromemoriaDovuti();
    BarraStato* barraStato() const { return stato_; }

signals:
    // After each refresh of the view.
    void vistaAggiornata();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void creaCalendario(QWidget* superficie);
    // Marks on the calendar's page the days that have bookings.
    void segnaGiorniDelMese();
    void mostraFigureGiorno(const QDate& giorno);
    void apriMenuLista(QTreeWidget* lista, const QPoint& posizione);
    // The parts follow the window's size.
    void adattaAllaFinestra();
    void disponiColonnaSinistra();
    void impostaMisuraMinima();

    CicloScambio* ciclo_ = nullptr;
    MenuOperatore* menuOperatore_ = nullptr;

    BarraComandi* comandi_ = nullptr;
    QCalendarWidget* calendario_ = nullptr;
    CorniceAree* aree_ = nullptr;
    GrigliaSettimana* settimana_ = nullptr;
    ElenchiGiorno* elenchi_ = nullptr;
    std::array<ZonaCoperti*, 2> zone_{};
    BarraStato* stato_ = nullptr;
    AvvisoImpostazione* avvisoImpostazione_ = nullptr;

    bool aggiornando_ = false;
    bool daRifare_ = false;
    bool calendarioPremuto_ = false;
    // From the second press of a double-click on the calendar to its
    // release: the day is shown already, the double-click refreshes nothing.
    bool calendarioDoppioClic_ = false;
};
