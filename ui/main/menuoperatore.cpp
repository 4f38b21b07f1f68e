/*
 * Builds the three context menus of the booking and SMS lists and runs their actions on the
 * selected rows. A prepare call picks the entries that fit the current row's area, day and
 * customer kind, and records the list, area, record id and customer id. The slots then read the
 * selection again, ask, write all rows in one transaction, and rebuild the view through
 * FinestraPrenotazioni. Actions that open a dialog hand it the current row through shared globals
 * and pause the automatic exchange while it is open. Keyboard and double-click paths go through
 * the same prepare calls, so they act only where the menu would offer the entry.
 */
#include "menuoperatore.h"

#include "archivioclienti.h"
#include "avvertenze.h"
#include "decisioni.h"
#include "frmasstavolo.h"
#include "frmprenman.h"
#include "frmskcliente.h"
#include "globali.h"
#include "motore.h"
#include "orologio.h"
#include "prenotazionevista.h"
#include "prompter.h"
#include "runner.h"
#include "statosms.h"
#include "testosms.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Item data roles under which each row stores its key, customer id, icon and whether the customer
// has a phone; they must match the roles the window fills the rows with.
constexpr int kRuoloChiave = Qt::UserRole;
constexpr int kRuoloCliente = Qt::UserRole + 1;
constexpr int kRuoloIcona = Qt::UserRole + 2;
constexpr int kRuoloTelefono = Qt::UserRole + 3;

// Icon values compared with a row's data: the customer-kind icon in column 2 chooses between
// adding to and removing from a list, and the state icon in column 0 can hide the confirmation
// entry.
constexpr int kIconaNeraLista = 2;
constexpr int kIconaConfermata = 4;
constexpr int kIconaVIP = 6;

// Limit given both to the input box and to misuraSMS, and quoted in the messages that refuse a
// longer text.
constexpr int kMassimoSMSPersonalizzato = 135;

} // namespace

// Drops the first two characters of the key and parses the rest, so "id42" gives 42. A null row,
// or a key whose rest is not a number, gives 0, which the dialog actions treat as no row.
int idRiga(const QTreeWidgetItem* riga)
{
    return riga ? riga->data(0, kRuoloChiave).toString().mid(2).toInt() : 0;
}

// Each menu is parented to the main window's widget when there is one. Each entry's triggered
// signal goes to one slot, and its object name equals its member's name. The row context is set
// later by a prepare call, not here.
MenuOperatore::MenuOperatore(FinestraPrenotazioni* finestra, QObject* parent)
    : QObject(parent), finestra_(finestra)
{
    // The default runs the dialog modally; apriDialogo also falls back to exec if this is left
    // empty.
    eseguiDialogo = [](QDialog& d) { return d.exec(); };
    QWidget* w = finestra_ ? finestra_->finestra() : nullptr;

    auto menu = [w](const char* nome) {
        auto* m = new QMenu(w);
        m->setObjectName(QLatin1String(nome));
        return m;
    };
    auto voce = [this](QMenu* m, const char* nome, const QString& testo, void (MenuOperatore::*azione)()) {
        QAction* a = m->addAction(testo);
        a->setObjectName(QLatin1String(nome));
        connect(a, &QAction::triggered, this, azione);
        return a;
    };
    auto tratto = [](QMenu* m, const char* nome) {
        QAction* a = m->addSeparator();
        a->setObjectName(QLatin1String(nome));
        return a;
    };

    menuPrenotazioni = menu("menuPrenotazioni");
    voceAccetta = voce(menuPrenotazioni, "voceAccetta", QStringLiteral("Accetta"),
                       &MenuOperatore::accettaPrenotazione);
    voceRifiuta = voce(menuPrenotazioni, "voceRifiuta", QStringLiteral("Rifiuta"),
                       &MenuOperatore::rifiutaPrenotazione);
    voceCancellaPrenotazione = voce(menuPrenotazioni, "voceCancellaPrenotazione",
                                    QStringLiteral("Cancella prenotazione"), &MenuOperatore::cancellaPrenotazione);
    voceSMSPersonalizzato = voce(menuPrenotazioni, "voceSMSPersonalizzato", QStringLiteral("Invia SMS personalizzato"),
                                 &MenuOperatore::inviaSMSPersonalizzato);
    voceRimettiInAttesa = voce(menuPrenotazioni, "voceRimettiInAttesa", QStringLiteral("Rimetti in lista di attesa"),
                               &MenuOperatore::rimettiInAttesa);
    voceAssegnaTavolo = voce(menuPrenotazioni, "voceAssegnaTavolo", QStringLiteral("Assegna il tavolo"),
                             &MenuOperatore::assegnaTavolo);
    voceInviaConferma = voce(menuPrenotazioni, "voceInviaConferma", QStringLiteral("Invia SMS di conferma"),
                             &MenuOperatore::inviaConferma);
    trattoCliente = tratto(menuPrenotazioni, "trattoCliente");
    voceAggiungiVIP = voce(menuPrenotazioni, "voceAggiungiVIP", QStringLiteral("Lista V.I.P."),
                           &MenuOperatore::aggiungiVIP);
    voceTogliVIP = voce(menuPrenotazioni, "voceTogliVIP", QStringLiteral("Togli dalla lista V.I.P."),
                        &MenuOperatore::togliVIP);
    voceAggiungiListaNera = voce(menuPrenotazioni, "voceAggiungiListaNera", QStringLiteral("Lista nera"),
                                 &MenuOperatore::aggiungiListaNera);
    voceTogliListaNera = voce(menuPrenotazioni, "voceTogliListaNera", QStringLiteral("Togli dalla lista nera"),
                              &MenuOperatore::togliListaNera);
    trattoScheda = tratto(menuPrenotazioni, "trattoScheda");
    voceSchedaCliente = voce(menuPrenotazioni, "voceSchedaCliente", QStringLiteral("Scheda cliente"),
                             &MenuOperatore::apriSchedaCliente);
    voceModificaPrenotazione = voce(menuPrenotazioni, "voceModificaPrenotazione",
                                    QStringLiteral("Modifica prenotazione"), &MenuOperatore::modificaPrenotazione);

    menuScartati = menu("menuScartati");
    voceCorreggi = voce(menuScartati, "voceCorreggi", QStringLiteral("Correggi"), &MenuOperatore::correggiScartato);
    voceEliminaDefinitivamente = voce(menuScartati, "voceEliminaDefinitivamente",
                                      QStringLiteral("Elimina definitivamente"),
                                      &MenuOperatore::eliminaDefinitivamente);

    menuConferme = menu("menuConferme");
    voceAnnullaInvio = voce(menuConferme, "voceAnnullaInvio", QStringLiteral("Annulla l'invio"),
                            &MenuOperatore::annullaInvio);
    voceInviaDiNuovo = voce(menuConferme, "voceInviaDiNuovo", QStringLiteral("Effettua di nuovo l'invio"),
                            &MenuOperatore::inviaDiNuovo);

    // Checkable, so it is built apart from the other entries. Inserting it before trattoCliente
    // places it among the booking entries, above the customer lists.
    voceNonPresentato = new QAction(QStringLiteral("Non presentato"), menuPrenotazioni);
    voceNonPresentato->setObjectName(QStringLiteral("voceNonPresentato"));
    voceNonPresentato->setCheckable(true);
    menuPrenotazioni->insertAction(trattoCliente, voceNonPresentato);
    connect(voceNonPresentato, &QAction::triggered, this, &MenuOperatore::segnaNonPresentati);
}

// ---- Building and showing the menus ----------------------------------------

bool MenuOperatore::preparaMenuPrenotazioni(QTreeWidget* lista, int area)
{
    // No menu opens for a disabled list or for a list without a current row.
    if (!lista || !lista->isEnabled() || !lista->currentItem())
        return false;
    // Only booking areas 0 (waiting), 1 (accepted) and 3 (cancelled) have this menu; the SMS areas
    // 2 and 4 have their own.
    if (area != 0 && area != 1 && area != 3)
        return false;
    // Kept for the slots, because a refresh while the menu is open may delete the row itself but
    // leaves these values intact.
    lista_ = lista;
    area_ = area;
    const QTreeWidgetItem* riga = lista->currentItem();
    idCorrente_ = idRiga(riga);
    clienteCorrente_ = riga->data(0, kRuoloCliente).toInt();

    // A VIP customer shows only the removal entry and any other kind only the adding one; the
    // black list works the same way, so a black-listed customer sees Lista V.I.P. and Togli dalla
    // lista nera.
    const int tipoCliente = riga->data(2, kRuoloIcona).toInt();
    voceAggiungiVIP->setVisible(tipoCliente != kIconaVIP);
    voceTogliVIP->setVisible(tipoCliente == kIconaVIP);
    voceAggiungiListaNera->setVisible(tipoCliente != kIconaNeraLista);
    voceTogliListaNera->setVisible(tipoCliente == kIconaNeraLista);

    // On days before today the state changes are hidden: accepting, rejecting, cancelling,
    // requeuing, confirming and editing.
    const bool passato = finestra_->giornoSelezionato() < oggi();
    if (passato) {
        for (QAction* a : {voceAccetta, voceRifiuta, voceCancellaPrenotazione, voceRimettiInAttesa, voceInviaConferma,
                           voceModificaPrenotazione, trattoCliente})
            a->setVisible(false);
        // Tables are still assigned to accepted bookings after the day, for
        // the record and for the place cards; assigning never changes an
        // accepted booking's state.
        voceAssegnaTavolo->setVisible(area == 1);
    } else {
        trattoCliente->setVisible(true);
        voceModificaPrenotazione->setVisible(true);
        // For today or later the entries follow the area. Waiting offers Accetta and Rifiuta,
        // accepted offers Cancella and Rimetti in attesa, and cancelled offers Accetta and Rimetti
        // in attesa.
        voceAccetta->setVisible(area == 0 || area == 3);
        voceRifiuta->setVisible(area == 0);
        voceCancellaPrenotazione->setVisible(area == 1);
        voceRimettiInAttesa->setVisible(area == 1 || area == 3);
        // Offered only for an accepted booking that is not shown as confirmed, has no confirmation
        // SMS on record, and whose customer has a phone; failing any one of these hides it.
        voceInviaConferma->setVisible(area == 1 && riga->data(0, kRuoloIcona).toInt() != kIconaConfermata
                                      && !riga->data(0, kRuoloConferma).toBool()
                                      && riga->data(0, kRuoloTelefono).toBool());
        voceAssegnaTavolo->setVisible(area == 0 || area == 1);
    }
    // These entries are shown in every booking area and on every day.
    voceSMSPersonalizzato->setVisible(true);
    trattoScheda->setVisible(true);
    voceSchedaCliente->setVisible(true);
    // A customer can miss a table only once its day has come.
    voceNonPresentato->setVisible(area == 1 && finestra_->giornoSelezionato() <= oggi());
    // The tick mirrors the clicked row only; segnaNonPresentati applies the toggled state to the
    // whole selection.
    voceNonPresentato->setChecked(riga->data(0, kRuoloNonPresentato).toBool());
    return true;
}

bool MenuOperatore::preparaMenuScartati(QTreeWidget* lista)
{
    if (!lista || !lista->isEnabled() || !lista->currentItem())
        return false;
    lista_ = lista;
    idCorrente_ = idRiga(lista->currentItem());
    // SMS rows carry no customer, so apriSchedaCliente does nothing after this prepare.
    clienteCorrente_ = 0;
    return true;
}

// The confirmation SMS list needs the same checks and the same id as the discarded one.
bool MenuOperatore::preparaMenuSMSok(QTreeWidget* lista)
{
    return preparaMenuScartati(lista);
}

void MenuOperatore::apriMenuPrenotazioni(QTreeWidget* lista, int area, const QPoint& posGlobale)
{
    if (preparaMenuPrenotazioni(lista, area))
        menuPrenotazioni->exec(posGlobale);
}

void MenuOperatore::apriMenuScartati(QTreeWidget* lista, const QPoint& posGlobale)
{
    if (preparaMenuScartati(lista))
        menuScartati->exec(posGlobale);
}

void MenuOperatore::apriMenuSMSok(QTreeWidget* lista, const QPoint& posGlobale)
{
    if (preparaMenuSMSok(lista))
        menuConferme->exec(posGlobale);
}

// Unlike the menu, this needs no current row, only a selection, which perOgniRiga reads.
void MenuOperatore::eliminaScartati(QTreeWidget* lista)
{
    if (!lista || !lista->isEnabled())
        return;
    lista_ = lista;
    eliminaDefinitivamente();
}

void MenuOperatore::apriRiga(QTreeWidget* lista, int area)
{
    // Area 4 corrects the discarded SMS. A booking area opens the edit dialog only when the menu
    // would show Modifica, so never on a past day, and never in area 2, which
    // preparaMenuPrenotazioni refuses.
    if (area == 4) {
        if (preparaMenuScartati(lista))
            correggiScartato();
    } else if (preparaMenuPrenotazioni(lista, area) && voceModificaPrenotazione->isVisible()) {
        modificaPrenotazione();
    }
}

void MenuOperatore::eliminaRighe(QTreeWidget* lista, int area)
{
    // Area 2 cancels sending of the selected confirmations; area 4 deletes the selected discarded
    // SMS.
    if (area == 2) {
        if (preparaMenuSMSok(lista))
            annullaInvio();
        return;
    }
    if (area == 4) {
        eliminaScartati(lista);
        return;
    }
    if (!preparaMenuPrenotazioni(lista, area))
        return;
    // Waiting rows are rejected and accepted rows cancelled. A cancelled row (area 3), or any row
    // of a past day, shows neither entry, so nothing happens.
    if (voceRifiuta->isVisible())
        rifiutaPrenotazione();
    else if (voceCancellaPrenotazione->isVisible())
        cancellaPrenotazione();
}

void MenuOperatore::esegui(QAction* voce)
{
    // A null or disabled entry does nothing; trigger emits triggered, which reaches the slot
    // connected in the constructor.
    if (voce && voce->isEnabled())
        voce->trigger();
}

// ---- Rows -------------------------------------------------------------------

QTreeWidget* MenuOperatore::lista() const
{
    // Falls back to the window's current list when no menu has been prepared yet.
    return lista_ ? lista_ : finestra_->listaCorrente();
}

QList<int> MenuOperatore::idSelezionati(bool perCliente) const
{
    QTreeWidget* l = lista();
    if (!l)
        return {};
    QList<QTreeWidgetItem*> righe = l->selectedItems();
    // Sorted by place in the list, so the ids come in list order whatever order the rows were
    // selected in.
    std::sort(righe.begin(), righe.end(), [l](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return l->indexOfTopLevelItem(a) < l->indexOfTopLevelItem(b);
    });
    QList<int> ids;
    for (const QTreeWidgetItem* r : righe)
        ids << (perCliente ? r->data(0, kRuoloCliente).toInt() : idRiga(r));
    return ids;
}

void MenuOperatore::perOgniRiga(const QString& domanda, const QString& titolo, const QString& sql,
                                bool perCliente)
{
    // The statement is run once for each row, with that row's id as its only bound value.
    perOgniRiga(domanda, titolo, [&](int id) { scriviSQL(sql, {id}); }, perCliente);
}

void MenuOperatore::perOgniRiga(const QString& domanda, const QString& titolo,
                                const std::function<void(int)>& azione, bool perCliente)
{
    // Read before the question, since the rows may be gone once the box closes; an empty selection
    // asks nothing.
    const QList<int> ids = idSelezionati(perCliente);
    if (ids.isEmpty())
        return;
    // An empty question runs without asking, as the removals from the customer lists do.
    if (!domanda.isEmpty() && !prompter().domanda(domanda, titolo))
        return;
    {
        // Every row's statements run inside one transaction that conferma commits together. The
        // block closes before the view is rebuilt, so the transaction has ended by then.
        Transazione t;
        for (int id : ids)
            azione(id);
        t.conferma();
    }
    finestra_->CreaVista();
}

int MenuOperatore::apriDialogo(QDialog& d)
{
    // If a test has cleared eseguiDialogo, the dialog simply runs modally.
    return eseguiDialogo ? eseguiDialogo(d) : d.exec();
}

// ---- Actions on the selected rows -----------------------------------------

void MenuOperatore::accettaPrenotazione()
{
    decidi(int(Decisione::Accetta), QStringLiteral("Vuoi accettare le prenotazioni selezionate?"),
           QStringLiteral("Accettazione"));
}

void MenuOperatore::rifiutaPrenotazione()
{
    decidi(int(Decisione::Rifiuta), QStringLiteral("Vuoi rifiutare le richieste di prenotazione selezionate?"),
           QStringLiteral("Rifiuto"));
}

void MenuOperatore::cancellaPrenotazione()
{
    decidi(int(Decisione::Cancella), QStringLiteral("Vuoi cancellare le prenotazioni selezionate?"),
           QStringLiteral("Accettazione"));
}

void MenuOperatore::rimettiInAttesa()
{
    cambiaStato(QStringLiteral("Vuoi rimettere di nuovo le prenotazioni selezionate in lista di attesa?"),
                QStringLiteral("Accettazione"), QStringLiteral("stato = 'L'"));
}

// Each list holds the bookings of one state: a booking that another
// operator moved meanwhile is left as that operator left it.
void MenuOperatore::cambiaStato(const QString& domanda, const QString& titolo, const QString& assegnazioni)
{
    // The state the list showed when the menu opened. area_ stays -1 until a booking menu is
    // prepared, and the window's selected area is used in that case.
    const QString statoVisto = statoDellArea(area_ >= 0 ? area_ : finestra_->areaSelezionata());
    int cambiate = 0;
    perOgniRiga(
        domanda, titolo,
        [&](int id) {
            // When the area has no state, the update is unconditional. Otherwise each false result
            // from aggiornaSeNelloStato counts one booking that was not updated, and the total is
            // reported once at the end.
            if (statoVisto.isEmpty())
                scriviSQL(QStringLiteral("update bookings set ") + assegnazioni + QStringLiteral(" where id_book = ?"),
                          {id});
            else if (!aggiornaSeNelloStato(id, statoVisto, assegnazioni, {}))
                ++cambiate;
        },
        false);
    if (cambiate > 0)
        prompter().messaggio(testoPrenotazioneCambiata(cambiate), QStringLiteral("Ristavo"), Prompter::Icona::Avviso);
}

void MenuOperatore::aggiungiVIP()
{
    perOgniRiga(QStringLiteral("Sicuro di voler inserire i clienti selezionati nella lista V.I.P.?"),
                QStringLiteral("Attenzione!"),
                [](int id) { impostaCategoria({id}, QStringLiteral("V")); }, true);
}

// Only the customers on the list named by the entry leave it: a black-listed
// customer selected together with V.I.P. ones stays black-listed.
void MenuOperatore::togliVIP()
{
    // Removal from either customer list asks nothing first.
    perOgniRiga({}, {}, [](int id) { togliCategoria({id}, QStringLiteral("V")); }, true);
}

void MenuOperatore::aggiungiListaNera()
{
    perOgniRiga(QStringLiteral("Sicuro di voler inserire il cliente nella lista nera?"),
                QStringLiteral("Attenzione!"),
                [](int id) { impostaCategoria({id}, QStringLiteral("B")); }, true);
}

void MenuOperatore::togliListaNera()
{
    perOgniRiga({}, {}, [](int id) { togliCategoria({id}, QStringLiteral("B")); }, true);
}

void MenuOperatore::eliminaDefinitivamente()
{
    // Deletes the selected SMS rows outright by id; the Delete key reaches this too, through
    // eliminaScartati.
    perOgniRiga(QStringLiteral("Sicuro di voler eliminare gli SMS selezionati?"), QStringLiteral("Attenzione!"),
                QStringLiteral("delete from smsin where id_smsin = ?"), false);
}

void MenuOperatore::annullaInvio()
{
    // Only an SMS that has not gone, nor is going this very moment (the
    // gateway claimed it): that one is sent, and shown so. Its booking is no
    // longer shown as confirmed.
    perOgniRiga(
        QStringLiteral("Sicuro di voler annullare l'invio degli SMS selezionati per confermare la prenotazione?"),
        QStringLiteral("Nuovo invio di SMS"),
        [](int id) {
            // The booking's link is cleared only when exactly one SMS row changed, that is, when
            // this SMS was still in one of the three listed states.
            if (scriviSQL(QStringLiteral("update smsout set stato = ? where id_smsout = ? and stato in (?, ?, ?)"),
                          {kSmsAnnullato, id, kSmsDaInviare, kSmsEsitoIgnoto, kSmsNonInviato})
                == 1)
                scriviSQL(QStringLiteral("update bookings set id_smsout_rif = 0 where id_smsout_rif = ?"), {id});
        },
        false);
}

void MenuOperatore::inviaDiNuovo()
{
    // Sent again only what did not surely go: refused, cancelled, or of
    // unknown outcome; the booking is shown as confirmed again.
    perOgniRiga(
        QStringLiteral("Confermi la ripetizione dell'invio degli SMS selezionati per confermare la prenotazione?"),
        QStringLiteral("Nuovo invio di SMS"),
        [](int id) {
            // data_invio is cleared along with the state. Only when this row actually changed is
            // the booking linked again, through the SMS's own id_book_rif.
            if (scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = NULL where id_smsout = ?"
                                         " and stato in (?, ?, ?)"),
                          {kSmsDaInviare, id, kSmsEsitoIgnoto, kSmsAnnullato, kSmsNonInviato})
                == 1)
                scriviSQL(QStringLiteral("update bookings set id_smsout_rif = ? where id_book ="
                                         " (select id_book_rif from smsout where id_smsout = ?)"),
                          {id, id});
        },
        false);
}

void MenuOperatore::inviaConferma()
{
    // Queues one confirmation for each selected booking with an empty text, where the custom SMS
    // passes the operator's text.
    perOgniRiga(QStringLiteral("Confermi l'invio di SMS per confermare le prenotazioni selezionate?"),
                QStringLiteral("Accettazione"), [](int id) { accodaConferma(QString::number(id), QString()); }, false);
}

void MenuOperatore::inviaSMSPersonalizzato()
{
    // Read before the input box opens, because the rows may be rebuilt while it is open.
    const QList<int> ids = idSelezionati();
    if (ids.isEmpty())
        return;
    QString testo;
    // After each refusal the box reopens with the last text, so it can be corrected rather than
    // retyped. Only cancelling, or a text of at most one character, leaves the loop.
    for (;;) {
        // A multi-line box that counts the characters left; a longer text is
        // still refused below with the length it has.
        const auto risposta = prompter().inputSMS(
            QStringLiteral("Inserire il testo del messaggio (max 135 caratteri)"), QStringLiteral("Testo SMS"),
            testo, kMassimoSMSPersonalizzato);
        // A cancelled box gives no value and counts as empty text. A text such as " x " trims to
        // one character and also ends the command.
        testo = risposta ? risposta->trimmed() : QString();
        if (testo.size() <= 1)
            return;
        // Counted as the SMS alphabet counts them, as the box showed.
        const MisuraSMS misura = misuraSMS(testo, kMassimoSMSPersonalizzato);
        // A negative disponibili means the text is longer than 135 as misuraSMS counts it; the
        // message quotes misura.caratteri, not the string length.
        if (misura.disponibili < 0) {
            prompter().messaggio(QStringLiteral("La lunghezza del messaggio (") + QString::number(misura.caratteri)
                                     + QStringLiteral(") è superiore ai 135 caratteri consentiti!"),
                                 QStringLiteral("Attenzione!"), Prompter::Icona::Avviso);
            continue;
        }
        if (!misura.nonInviabili.isEmpty()) {
            prompter().messaggio(avvisoNonInviabili(misura), QStringLiteral("Attenzione!"), Prompter::Icona::Avviso);
            continue;
        }
        break;
    }
    // One question covers the whole selection, asked after the text is accepted; No sends nothing.
    if (!prompter().domanda(
            QStringLiteral("Confermi l'invio del messaggio personalizzato alle prenotazioni selezionate?"),
            QStringLiteral("SMS")))
        return;
    {
        // All the messages are queued in one transaction.
        Transazione t;
        for (int id : ids)
            accodaConferma(QString::number(id), testo);
        t.conferma();
    }
    finestra_->CreaVista();
}

// ---- Actions on the current row that open a dialog ------------------------

void MenuOperatore::assegnaTavolo()
{
    // 0 means no row was recorded when the menu opened.
    if (idCorrente_ == 0)
        return;
    // The automatic exchange is paused so it cannot refresh the lists while the dialog is open,
    // and it is restarted afterwards.
    finestra_->fermaTimerInviaRicevi();
    // The dialog learns its booking through this shared global. It is set before the dialog is
    // built and reset only after the closing brace has destroyed the dialog.
    idBookSel = idCorrente_;
    {
        frmAssTavolo dlg(finestra_->finestra());
        apriDialogo(dlg);
    }
    idBookSel = 0;
    finestra_->avviaTimerInviaRicevi();
    finestra_->CreaVista();
}

void MenuOperatore::apriSchedaCliente()
{
    // Rows of the SMS lists record customer 0, so nothing opens from them.
    if (clienteCorrente_ == 0)
        return;
    finestra_->fermaTimerInviaRicevi();
    idClienteSel = clienteCorrente_;
    {
        frmSkCliente dlg(finestra_->finestra());
        apriDialogo(dlg);
    }
    idClienteSel = 0;
    finestra_->CreaVista();
    finestra_->avviaTimerInviaRicevi();
}

void MenuOperatore::modificaPrenotazione()
{
    apriManuale(false);
}

void MenuOperatore::correggiScartato()
{
    apriManuale(true);
}

// The manual booking dialog on the clicked row: a booking to change, or a
// discarded SMS to correct.
void MenuOperatore::apriManuale(bool correggi)
{
    if (idCorrente_ == 0)
        return;
    finestra_->fermaTimerInviaRicevi();
    // Tells the shared dialog whether idBookSel names a booking to change or a discarded SMS to
    // correct. It is not reset afterwards, so each opening here sets it again.
    modoCorreggi = correggi;
    idBookSel = idCorrente_;
    {
        frmPRENman dlg(finestra_->finestra());
        apriDialogo(dlg);
    }
    idBookSel = 0;
    finestra_->CreaVista();
    finestra_->avviaTimerInviaRicevi();
}

// ---- Decisions told to the customers, no-shows ----------------------------

void MenuOperatore::decidi(int decisione, const QString& domanda, const QString& titolo)
{
    // Read before the question, as elsewhere; an empty selection or a No ends the command.
    const QList<int> ids = idSelezionati();
    if (ids.isEmpty() || !prompter().domanda(domanda, titolo))
        return;
    // The state the list showed, passed to applicaDecisione, which returns the count that is
    // reported at the end.
    const QString statoVisto = statoDellArea(area_ >= 0 ? area_ : finestra_->areaSelezionata());
    // Only accepting warns: first about black-listed customers, then about going past the maximum.
    // A No to either warning cancels the whole decision, and nothing is applied.
    if (Decisione(decisione) == Decisione::Accetta) {
        // Nothing is refused, but a likely mistake is asked about (No by default).
        const QList<qint64> idBook(ids.cbegin(), ids.cend());
        for (const QString& avvertenza :
             {domandaListaNeraPrenotazioni(idBook), domandaOltreMassimo(accettazioniDi(idBook))}) {
            if (!avvertenza.isEmpty() && !prompter().domandaPredefinitaNo(avvertenza, QStringLiteral("Attenzione!")))
                return;
        }
    }
    const int cambiate = applicaDecisione(Decisione(decisione), ids, statoVisto);
    // The view is rebuilt before the notice, so the list behind the box already shows the outcome.
    finestra_->CreaVista();
    if (cambiate > 0)
        prompter().messaggio(testoPrenotazioneCambiata(cambiate), QStringLiteral("Ristavo"), Prompter::Icona::Avviso);
}

void MenuOperatore::segnaNonPresentati()
{
    // Runs after Qt has toggled the entry. If the clicked row was unmarked, the entry is now
    // checked and every selected booking is marked; if it was marked, all are cleared, whatever
    // the other rows held.
    const QList<int> ids = idSelezionati();
    if (ids.isEmpty())
        return;
    // The entry was ticked for the row clicked: choosing it again clears.
    segnaNonPresentato(ids, voceNonPresentato->isChecked());
    finestra_->CreaVista();
}
