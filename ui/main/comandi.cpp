/*
 * Builds the main toolbar, with one button per command and drop-down menus on some, and routes
 * button clicks to esegui and menu entries to scegli. Both stop the window's send/receive timer
 * around modal work and start it again after, and open dialogs through mostraModale. The runner
 * behind mostraModale is shared and can be swapped with impostaEsecuzioneDialoghi. The constructor
 * registers two callbacks with the exchange code: one enables the send/receive button, the other
 * shows the automatic state. The destructor clears both so they never reach a destroyed bar.
 */
#include "comandi.h"

#include "avvio.h"
#include "ciclo.h"
#include "globali.h"
#include "icone.h"
#include "menuoperatore.h"
#include "motore.h"
#include "opzioni.h"
#include "postazione.h"
#include "prompter.h"
#include "registroterminale.h"
#include "scambio.h"

#include "frmcodasms.h"
#include "frmopzioni.h"
#include "frmprenman.h"
#include "frmspot.h"
#include "frmstatclienti.h"
#include "frmstatsms.h"
#include "liste.h"
#include "segnaposto.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

namespace {
std::function<void(QDialog&)>& esecuzioneDialogo()
{
    // A function-local static: one runner shared by every bar, built on first use; by default exec
    // blocks until the dialog closes.
    static std::function<void(QDialog&)> f = [](QDialog& d) { d.exec(); };
    return f;
}
} // namespace

BarraComandi::BarraComandi(FinestraPrenotazioni& finestra, CicloScambio& ciclo, QWidget* genitore)
    : QToolBar(genitore), finestra_(finestra), ciclo_(ciclo)
{
    setObjectName(QStringLiteral("barraComandi"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
    creaPulsanti();
    // Checkable, so the button's pressed look can show whether automatic acceptance is on.
    pulsante(Comando::Automatico)->setCheckable(true);
    // Shown off until the automatic switch reports its state.
    mostraAutomatico(false);
    // No command before the start has finished.
    setEnabled(false);

    // Exchanges report through these while they wait for the gateway.
    impostaAbilitazioneScambio([this](bool si) {
        // pulsante can return nullptr, hence the check before enabling.
        if (QToolButton* b = pulsante(Comando::InviaRicevi))
            b->setEnabled(si);
    });
    // The switch reports here, so the button follows the real state rather than the click.
    impostaNotificaAutomatico([this](bool acceso) { mostraAutomatico(acceso); });
}

BarraComandi::~BarraComandi()
{
    // Both callbacks capture this; clearing them stops any later call into a destroyed bar.
    impostaAbilitazioneScambio({});
    impostaNotificaAutomatico({});
}

void BarraComandi::creaPulsanti()
{
    struct Pulsante {
        Comando comando;
        const char* nome;
        const char* didascalia;
        const char* suggerimento;
        const char* immagine; // nullptr: set with the button's state
        // Each entry pairs the Voce it runs with its caption.
        QList<std::pair<Voce, const char*>> voci;
    };
    const QList<Pulsante> elenco = {
        {Comando::Manuale, "Manuale", "Manuale", "Prenotazione manuale", "manuale", {}},
        {Comando::InviaRicevi, "InviaRicevi", "Invia / Ricevi", "Invia e Ricevi", "inviaricevi",
         {{Voce::InviaCoda, "Invia gli SMS in coda"},
          {Voce::RichiestaCredito, "Richiesta credito residuo"},
          {Voce::AccendiTerminale, "Accendi il terminale (ON)"},
          {Voce::SpegniTerminale, "Spegni il terminale (OFF)"},
          {Voce::RegistroTerminale, "Registro del terminale"}}},
        {Comando::Stampa, "Stampa", "Stampa", "Stampa", "stampa",
         {{Voce::Segnaposto, "Segnaposto per tavoli"},
          {Voce::ListaAttesa, "Lista prenotazioni in attesa"},
          {Voce::ListaAccettate, "Lista prenotazioni accettate"}}},
        {Comando::Clienti, "Clienti", "Clienti", "Statistiche clienti", "clienti", {}},
        {Comando::Pubblicita, "Pubblicita", "Pubblicità", "Pubblicità / Avvisi", "pubblicita", {}},
        {Comando::CodaSMS, "CodaSMS", "Coda SMS", "Gli SMS in uscita: vedere, annullare, inviare di nuovo", "coda",
         {}},
        {Comando::Statistiche, "Statistiche", "Statistiche", "Statistiche", "statistiche",
         {{Voce::StatisticheGiornaliere, "per giorno della settimana"}, {Voce::StatisticheMensili, "per mese"}}},
        {Comando::Opzioni, "Opzioni", "Opzioni", "Opzioni", "opzioni", {}},
        {Comando::Automatico, "Automatico", "Auto", "Accettazione automatica delle prenotazioni (attiva / disattiva)",
         nullptr, {}},
        {Comando::Uscita, "Uscita", "Uscita", nullptr, "uscita", {}},
    };
    for (const Pulsante& p : elenco) {
        // A separator goes before every button, the first one included.
        addSeparator();
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("pulsante") + QLatin1String(p.nome));
        b->setText(QString::fromUtf8(p.didascalia));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (p.suggerimento)
            b->setToolTip(QString::fromUtf8(p.suggerimento));
        if (p.immagine)
            b->setIcon(iconaToolbar(QString::fromLatin1(p.immagine)));
        if (!p.voci.isEmpty()) {
            auto* menu = new QMenu(b);
            menu->setObjectName(QStringLiteral("menu") + QLatin1String(p.nome));
            for (int v = 0; v < p.voci.size(); ++v) {
                QAction* a = menu->addAction(QString::fromUtf8(p.voci[v].second));
                // The data is the entry's position in its menu, counted from 1.
                a->setData(v + 1);
                const Voce voce = p.voci[v].first;
                // The Voce is captured by value, so each action runs its own entry.
                connect(a, &QAction::triggered, this, [this, voce] { scegli(voce); });
            }
            b->setMenu(menu);
            // With MenuButtonPopup, the button's body runs esegui and the arrow opens the menu.
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        const Comando comando = p.comando;
        connect(b, &QToolButton::clicked, this, [this, comando] { esegui(comando); });
        addWidget(b);
        // Stored at the command's own value, so pulsante(Comando::X) finds the button again.
        pulsanti_[int(p.comando)] = b;
    }
}

QToolButton* BarraComandi::pulsante(int posto) const
{
    // An index outside the array gives nullptr instead of reading past it.
    return (posto >= 0 && posto < int(pulsanti_.size())) ? pulsanti_[posto] : nullptr;
}

void BarraComandi::mostraAutomatico(bool acceso)
{
    QToolButton* b = pulsante(Comando::Automatico);
    if (!b)
        return;
    b->setChecked(acceso);
    b->setIcon(iconaAuto(acceso));
    // The "tag" property holds 1 when on and 0 when off, for anyone reading the state from the
    // widget.
    b->setProperty("tag", acceso ? 1 : 0);
}

void BarraComandi::impostaEsecuzioneDialoghi(std::function<void(QDialog&)> esegui)
{
    // An empty function puts back the default exec runner, so passing {} undoes a replacement.
    esecuzioneDialogo() = esegui ? std::move(esegui) : [](QDialog& d) { d.exec(); };
}

template <class Dialogo> void BarraComandi::mostraModale()
{
    // The dialog lives on the stack with the main window as parent and is destroyed when the
    // runner returns.
    Dialogo d(finestra_.finestra());
    esecuzioneDialogo()(d);
}

bool BarraComandi::connettereFuoriLinea()
{
    // True when the user agrees to connect.
    return prompter().domanda(QStringLiteral("Modalità non in linea. Connettersi al terminale?"),
                              QStringLiteral("Attenzione!"));
}

// ---- The buttons ----------------------------------------------------------------

void BarraComandi::esegui(Comando comando)
{
    // "Invia / Ricevi" shows its new bookings before it sends: it holds no
    // refresh back.
    const bool trattiene = comando != Comando::InviaRicevi;
    // Stopping the timer keeps exchanges from refreshing the window behind a dialog.
    if (trattiene)
        finestra_.fermaTimerInviaRicevi();
    if (comando != Comando::Uscita)
        leggiOpzioni(QString());

    switch (comando) {
    case Comando::Manuale:
        // Both are cleared before the manual booking dialog opens.
        modoCorreggi = false;
        idBookSel = 0;
        mostraModale<frmPRENman>();
        // After the dialog, the reception panel gets Ricevi's text.
        scriviRicevuti(Ricevi());
        break;
    case Comando::InviaRicevi:
        // Listening: the gateway lists and sends at once, no question.
        if (opzioni().SEM_NOLINE && !ciclo_.ascolto->attivo() && telefonoQui()) {
            // Refusing returns before CreaVista; the timer needs no restart because this command
            // never stopped it.
            if (!connettereFuoriLinea())
                return;
            inviaRicevi(QStringLiteral("ON"));
        }
        // Runs after the "ON" in offline mode, or straight away otherwise.
        ciclo_.riceviEInvia();
        break;
    case Comando::Stampa:
        stampaSegnaposto();
        break;
    case Comando::Clienti:
        mostraModale<frmStatClienti>();
        break;
    case Comando::Pubblicita:
        mostraModale<frmSpot>();
        break;
    case Comando::CodaSMS:
        mostraModale<frmCodaSMS>();
        break;
    case Comando::Statistiche:
        // The button always opens the per-weekday statistics; the menu offers the monthly ones
        // too.
        tipoStatistica = kPerGiorno;
        mostraModale<frmStatSMS>();
        break;
    case Comando::Opzioni:
        mostraModale<frmOpzioni>();
        // Read again after the dialog, and the listener is told, so changed options take effect at
        // once.
        leggiOpzioni(QString());
        ciclo_.ascolto->opzioneCambiata();
        break;
    case Comando::Automatico:
        cambiaAutomatico();
        break;
    case Comando::Uscita:
        // Closing the window does not stop this method: CreaVista and the rest still run.
        finestra_.finestra()->close();
        break;
    }
    // The view is rebuilt after every command that gets this far.
    finestra_.CreaVista();
    if (trattiene)
        finestra_.avviaTimerInviaRicevi();
}

void BarraComandi::cambiaAutomatico()
{
    // The button's look follows the switch (impostaAutomatico reports
    // back), not the click.
    const bool acceso = comeBooleano(opzioni().OPZ_COPAUTO);
    mostraAutomatico(acceso);
    if (acceso) {
        impostaAutomatico(0);
        return;
    }
    impostaAutomatico(1);
    // Either limit at zero prompts: for example OPZ_MAXCOPF "0" with OPZ_MAXCOPN "40" still shows
    // the message and opens Options, with the switch already turned on.
    if (comeIntero(opzioni().OPZ_MAXCOPF) == 0 || comeIntero(opzioni().OPZ_MAXCOPN) == 0) {
        prompter().messaggio(QStringLiteral("Indicare il numero massimo di coperti accettabili "
                                            "in automatico nel pannello di controllo delle Opzioni!"),
                             QStringLiteral("Attenzione!"), Prompter::Icona::Informazione);
        mostraModale<frmOpzioni>();
    }
}

// ---- The menus' entries -----------------------------------------------------------

void BarraComandi::scegli(Voce voce)
{
    // The terminal's entries belong to the workstation with the phone.
    if (!telefonoQui()
        && (voce == Voce::AccendiTerminale || voce == Voce::SpegniTerminale || voce == Voce::InviaCoda
            || voce == Voce::RichiestaCredito)) {
        // The four terminal entries stop here with a notice on a workstation without the phone.
        prompter().messaggio(testoSenzaTelefono() + QLatin1Char('.'), QStringLiteral("Ristavo"),
                             Prompter::Icona::Informazione);
        return;
    }
    switch (voce) {
    case Voce::AccendiTerminale:
        // The gateway is switched on when it is listening or the listening option is set;
        // otherwise the "ON" command goes through inviaRicevi.
        if (ciclo_.ascolto->attivo() || comeBooleano(opzioni().OPZ_ASCOLTO))
            ciclo_.ascolto->accendi();
        else
            inviaRicevi(QStringLiteral("ON"));
        return;
    case Voce::SpegniTerminale:
        // Switching off looks only at the option, not at whether the listener is active.
        if (comeBooleano(opzioni().OPZ_ASCOLTO))
            ciclo_.ascolto->spegni();
        else
            inviaRicevi(QStringLiteral("OFF"));
        return;
    case Voce::RegistroTerminale:
        // Built once with the main window as parent and shown again on each later request.
        if (!registro_)
            registro_ = new RegistroTerminale(finestra_.finestra());
        registro_->show();
        registro_->raise();
        registro_->activateWindow();
        return;
    case Voce::InviaCoda:
    case Voce::RichiestaCredito: {
        // A carrier name of only spaces counts as missing.
        if (voce == Voce::RichiestaCredito && opzioni().OPZ_OPER.trimmed().isEmpty()) {
            prompter().messaggio(QStringLiteral("Per verificare il credito residuo della scheda ricaricabile"
                                                " è necessario specificare il gestore telefonico nelle Opzioni"),
                                 QStringLiteral("Ristavo"), Prompter::Icona::Nessuna);
            return;
        }
        // Listening: the gateway is asked, and does it at once.
        if (ciclo_.ascolto->attivo()) {
            // When listening, the request is passed to the gateway; richiediCredito returning
            // false means it is not connected yet.
            if (voce == Voce::InviaCoda)
                ciclo_.ascolto->richiediScambio();
            else if (!ciclo_.ascolto->richiediCredito())
                prompter().messaggio(QStringLiteral("Il terminale non è ancora in ascolto: richiedere il credito "
                                                    "residuo quando sarà collegato."),
                                     QStringLiteral("Ristavo"), Prompter::Icona::Informazione);
            return;
        }
        // Without listening the mode is "CRE" or "OUT", and it becomes "ON" when offline and the
        // user agrees; refusing sends nothing.
        QString modo = voce == Voce::RichiestaCredito ? QStringLiteral("CRE") : QStringLiteral("OUT");
        if (opzioni().SEM_NOLINE) {
            if (!connettereFuoriLinea())
                return;
            modo = QStringLiteral("ON");
        }
        inviaRicevi(modo);
        break;
    }
    case Voce::Segnaposto:
        // The preview is modal: no exchange may refresh the window behind it.
        finestra_.fermaTimerInviaRicevi();
        stampaSegnaposto();
        finestra_.avviaTimerInviaRicevi();
        break;
    case Voce::ListaAttesa:
        // Both lists print for the day chosen in the window and the chosen meal.
        stampaLista(TipoLista::Attesa, finestra_.giornoSelezionato(), pastoScelto());
        break;
    case Voce::ListaAccettate:
        stampaLista(TipoLista::Accettate, finestra_.giornoSelezionato(), pastoScelto());
        break;
    case Voce::StatisticheGiornaliere:
    case Voce::StatisticheMensili:
        // Modal like the preview above.
        finestra_.fermaTimerInviaRicevi();
        // The entry chooses the statistic kind before the dialog opens.
        tipoStatistica = voce == Voce::StatisticheGiornaliere ? kPerGiorno : kPerMese;
        mostraModale<frmStatSMS>();
        finestra_.avviaTimerInviaRicevi();
        break;
    }
}

// The global function is called, not this member, so there is no recursion.
void BarraComandi::stampaSegnaposto()
{
    ::stampaSegnaposto(finestra_.giornoSelezionato(), pastoScelto(), finestra_.finestra());
}

// ---- Hidden commands ------------------------------------------------------------

void BarraComandi::caricaEsempi()
{
    // Loads the sample messages, then refreshes the reception panel and the view as a reception
    // would.
    caricaMessaggiEsempio();
    scriviRicevuti(Ricevi());
    finestra_.CreaVista();
}

void BarraComandi::azzeraArchivio()
{
    // One stray key must not wipe a restaurant's bookings: ask first (Enter
    // answers No) and keep a copy to go back to.
    finestra_.fermaTimerInviaRicevi();
    const bool si = prompter().domandaPredefinitaNo(
        QStringLiteral("Cancellare tutte le prenotazioni, i clienti (amministratori compresi) e gli SMS?")
            + QLatin1Char('\n') + QStringLiteral("Prima verrà salvata una copia dell'archivio nella cartella bak."),
        QStringLiteral("Attenzione!"));
    if (si) {
        // An empty path means the copy failed, and then nothing is deleted.
        const QString copia = copiaPrimaDiAzzerare();
        if (copia.isEmpty()) {
            prompter().messaggio(
                QStringLiteral("Impossibile salvare la copia dell'archivio nella cartella bak: "
                               "nessun dato è stato cancellato.")
                    + QLatin1Char('\n') + QStringLiteral("Il dettaglio dell'errore è nel file Ristavo.err."),
                QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        } else {
            // The data is wiped only once a copy exists.
            azzeraDati();
            finestra_.CreaVista();
            prompter().messaggio(QStringLiteral("Archivio svuotato. La copia dei dati precedenti è nel file ")
                                     + QDir::toNativeSeparators(QFileInfo(copia).absoluteFilePath()),
                                 QStringLiteral("Ristavo"), Prompter::Icona::Informazione);
        }
    }
    // The timer restarts on every path, including the answer No.
    finestra_.avviaTimerInviaRicevi();
}
