#pragma once

#include <QDate>
#include <Qt>
#include <QList>
#include <QObject>
#include <QPoint>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the operator's menus need from the main window.
class FinestraPrenotazioni {
public:
    virtual QDate giornoSelezionato() const = 0;
    virtual int areaSelezionata() const = 0;
    virtual void CreaVista() = 0;
    virtual void fermaTimerInviaRicevi() = 0;
    virtual void avviaTimerInviaRicevi() = 0;
    virtual QTreeWidget* listaCorrente() const = 0;
    virtual QWidget* finestra() = 0;
    virtual ~FinestraPrenotazioni() = default;
};

// The context menus of the booking and SMS lists and their actions.
// Rows carry their key ("id" + record id) in data(0, UserRole), the customer
// id in data(0, UserRole + 1), the state icon in data(0, UserRole + 2),
// whether the customer has a phone in data(0, UserRole + 3) and the
// customer-kind icon in data(2, UserRole + 2). Accepted bookings also carry
// whether a confirmation SMS exists (kRuoloConferma) and whether the
// customer did not come (kRuoloNonPresentato).
inline constexpr int kRuoloConferma = Qt::UserRole + 4;
inline constexpr int kRuoloNonPresentato = Qt::UserRole + 5;

class MenuOperatore : public QObject {
    Q_OBJECT
public:
    explicit MenuOperatore(FinestraPrenotazioni* finestra, QObject* parent = nullptr);

    // Right-click on a booking list (area 0, 1 or 3), on the discarded SMS and
    // on the confirmation SMS: build the menu and show it at the position.
    void apriMenuPrenotazioni(QTreeWidget* lista, int area, const QPoint& posGlobale);
    void apriMenuScartati(QTreeWidget* lista, const QPoint& posGlobale);
    void apriMenuSMSok(QTreeWidget* lista, const QPoint& posGlobale);
    // Delete key in the discarded SMS.
    void eliminaScartati(QTreeWidget* lista);
    // Double-click or Enter on a row of the list of an area: a booking opens
    // for editing, a discarded SMS for correcting, when the row's menu
    // offers it.
    void apriRiga(QTreeWidget* lista, int area);
    // Delete on the selected rows of the list of an area: what the row's
    // menu would remove, with its question: a waiting booking is rejected,
    // an accepted one cancelled, a confirmation SMS not sent.
    void eliminaRighe(QTreeWidget* lista, int area);

    // Building only: sets the entries for the list's current row and makes
    // the list the one the actions work on. False when no menu opens.
    bool preparaMenuPrenotazioni(QTreeWidget* lista, int area);
    bool preparaMenuScartati(QTreeWidget* lista);
    bool preparaMenuSMSok(QTreeWidget* lista);

    // Runs the action of a menu entry on the prepared list.
    void esegui(QAction* voce);

    // How a modal dialog is run; tests replace it to drive the dialog.
    std::function<int(QDialog&)> eseguiDialogo;

    // The menus of the booking lists, of the discarded SMS and of the
    // confirmation SMS. Each entry's object name is its member's name.
    QMenu* menuPrenotazioni;
    QMenu* menuScartati;
    QMenu* menuConferme;

    QAction* voceAccetta;
    QAction* voceRifiuta;
    QAction* voceCancellaPrenotazione;
    QAction* voceSMSPersonalizzato;
    QAction* voceRimettiInAttesa;
    QAction* voceAssegnaTavolo;
    QAction* voceInviaConferma;
    // Separators: before the customer's lists, before the card.
    QAction* trattoCliente;
    QAction* voceAggiungiVIP;
    QAction* voceTogliVIP;
    QAction* voceAggiungiListaNera;
    QAction* voceTogliListaNera;
    QAction* trattoScheda;
    QAction* voceSchedaCliente;
    QAction* voceModificaPrenotazione;

    QAction* voceCorreggi;
    QAction* voceEliminaDefinitivamente;

    QAction* voceAnnullaInvio;
    QAction* voceInviaDiNuovo;

    // Accepted bookings of today and before: ticked when the customer did
    // not come; choosing it marks or clears the selected bookings.
    QAction* voceNonPresentato;

public slots:
    void accettaPrenotazione();
    void rifiutaPrenotazione();
    void cancellaPrenotazione();
    void inviaSMSPersonalizzato();
    void rimettiInAttesa();
    void assegnaTavolo();
    void inviaConferma();
    void aggiungiVIP();
    void togliVIP();
    void aggiungiListaNera();
    void togliListaNera();
    void apriSchedaCliente();
    void modificaPrenotazione();
    void correggiScartato();
    void eliminaDefinitivamente();
    void annullaInvio();
    void inviaDiNuovo();
    void segnaNonPresentati();

private:
    QTreeWidget* lista() const;
    // The record ids (or the customer ids) of the selected rows in list
    // order, read before any question: a refresh while a box is open (the
    // automatic exchange) rebuilds the list and deletes its rows.
    QList<int> idSelezionati(bool perCliente = false) const;
    // Asks (when `domanda` is not empty), then runs `sql` once per selected
    // row with the record id (or the customer id) bound, all together.
    void perOgniRiga(const QString& domanda, const QString& titolo, const QString& sql, bool perCliente);
    // The same with the statements of each row given as a function.
    void perOgniRiga(const QString& domanda, const QString& titolo, const std::function<void(int)>& azione,
                     bool perCliente);
    // Sets the state of the selected bookings (`assegnazioni`: "stato = 'A'"
    // and the like) where it is still the one their list shows.
    void cambiaStato(const QString& domanda, const QString& titolo, const QString& assegnazioni);
    int apriDialogo(QDialog& d);
    void apriManuale(bool correggi);
    // Asks, then applies the staff's decision to the selected bookings and
    // tells the customers (manager/decisioni.h).
    void decidi(int decisione, const QString& domanda, const QString& titolo);

    FinestraPrenotazioni* finestra_;
    QTreeWidget* lista_ = nullptr;
    // The row right-clicked: record and customer id, kept from the opening of
    // the menu, since a refresh while it is open rebuilds the list.
    int idCorrente_ = 0;
    int clienteCorrente_ = 0;
    int area_ = -1; // the list's area, from the opening of the menu
};

// The record id of a row: its key without "id".
int idRiga(const QTreeWidgetItem* riga);
