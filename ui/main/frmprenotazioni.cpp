#include "frmprenotazioni.h"

#include "avvio.h"
#include "avvisoimpostazione.h"
#include "frmimpostazione.h"
#include "impostazioneiniziale.h"
#include "calendario.h"
#include "ciclo.h"
#include "conversazione.h"
#include "database.h"
#include "disegno.h"
#include "globali.h"
#include "inputsospeso.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

namespace {
std::function<void()>& uscitaProgramma()
{
    static std::function<void()> f = [] {
        chiudiDatabase();
        std::_Exit(0);
    };
    return f;
}

std::function<void(QDialog&)>& esecuzioneImpostazione()
{
    static std::function<void(QDialog&)> f = [](QDialog& d) { d.exec(); };
    return f;
}

QAbstractItemView* giorniDelCalendario(const QCalendarWidget* calendario)
{
    return calendario->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
}
} // namespace

// ---- Construction -------------------------------------------------------------

frmPrenotazioni::frmPrenotazioni(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrenotazioni"));
    setWindowTitle(QStringLiteral("Ristavo"));
    resize(px(12495), px(10590));

    ciclo_ = new CicloScambio(this);
    ciclo_->abilitaToolbar = [this] { comandi_->setEnabled(true); };
    ciclo_->CreaVista = [this] { CreaVista(); };
    ciclo_->scriviPannello1 = [this](const QString& t) { stato_->scriviConto(t); };
    ciclo_->scriviPannello2 = [this](const QString& t) { stato_->scriviRicevuti(t); };
    ciclo_->occupato = [this] { return aggiornando_; };

    comandi_ = new BarraComandi(*this, *ciclo_, this);
    comandi_->pastoScelto = [this] { return aree_->pasto(); };
    comandi_->scriviRicevuti = [this](const QString& t) { stato_->scriviRicevuti(t); };
    addToolBar(Qt::TopToolBarArea, comandi_);
    addToolBarBreak(Qt::TopToolBarArea);
    avvisoImpostazione_ = new AvvisoImpostazione(this);
    addToolBar(Qt::TopToolBarArea, avvisoImpostazione_);
    avvisoImpostazione_->hide();
    connect(avvisoImpostazione_, &AvvisoImpostazione::impostaChiesto, this, &frmPrenotazioni::impostaRistorante);

    auto* superficie = new QWidget(this);
    superficie->setObjectName(QStringLiteral("superficie"));
    superficie->setMouseTracking(true);
    superficie->installEventFilter(this);
    setCentralWidget(superficie);

    creaCalendario(superficie);

    aree_ = new CorniceAree(superficie);
    mettiSottoToolbar(aree_, 120, 3480, 3135, 3615);
    connect(aree_, &CorniceAree::areaScelta, this, [this](int area) {
        elenchi_->scriviTitolo(aree_->titolo(area));
        CreaVista();
    });
    connect(aree_, &CorniceAree::pastoCambiato, this, [this] { CreaVista(); });
    connect(aree_, &CorniceAree::oggiPremuto, this, &frmPrenotazioni::vaiAOggi);
    connect(aree_, &CorniceAree::caricaEsempiPremuto, comandi_, &BarraComandi::caricaEsempi);
    connect(aree_, &CorniceAree::azzeraArchivioPremuto, comandi_, &BarraComandi::azzeraArchivio);

    settimana_ = new GrigliaSettimana(superficie);
    mettiSottoToolbar(settimana_, 240, 7200, 3015, 2895);
    connect(settimana_, &GrigliaSettimana::rigaScelta, this, &frmPrenotazioni::scegliGiornoSettimana);

    elenchi_ = new ElenchiGiorno(superficie);
    for (QTreeWidget* l : elenchi_->tutte())
        l->viewport()->installEventFilter(this);
    connect(elenchi_, &ElenchiGiorno::menuChiesto, this, &frmPrenotazioni::apriMenuLista);

    const int sinistre[2] = {3360, 7920};
    const char* const lettere[2] = {"F", "N"};
    const char* const titoli[2] = {"Zona FUMATORI", "Zona NON FUMATORI"};
    for (int z = 0; z < 2; ++z) {
        zone_[z] = new ZonaCoperti(QLatin1String(lettere[z]), QLatin1String(titoli[z]), superficie);
        zone_[z]->installEventFilter(this);
        mettiSottoToolbar(zone_[z], sinistre[z], 6000, 4455, 2055);
    }
    for (ZonaCoperti* z : zone_)
        z->disponi();

    stato_ = new BarraStato(*ciclo_, this);
    setStatusBar(stato_);

    // The listening: SMS processed as they are stored, the window refreshed
    // after (or once the dialog or menu in front of it has gone).
    AscoltoTerminale* ascolto = ciclo_->ascolto;
    ascolto->mostraStato = [this](const StatoTerminale& s) { stato_->mostraTerminale(s); };
    ascolto->clessidra = [](bool si) {
        if (si)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };

    // Reminders of tomorrow's bookings are queued from their hour on; the
    // minute's tick looks for them (the exchange sends them).
    connect(ciclo_->TimerInviaRicevi, &QTimer::timeout, this, &frmPrenotazioni::accodaPromemoriaDovuti);

    impostaPortaInPrimoPiano([this] {
        // A dialog open in front of the window stays in front of it.
        QWidget* davanti = QApplication::activeModalWidget();
        if (!davanti)
            davanti = this;
        davanti->raise();
        davanti->activateWindow();
    });
    impostaGiornoCalendario([this] { return giornoSelezionato(); });

    menuOperatore_ = new MenuOperatore(this);
    connect(elenchi_, &ElenchiGiorno::eliminaScartatiChiesto, menuOperatore_, &MenuOperatore::eliminaScartati);
    // The keyboard and the double-click do what the rows' menus do, with
    // the automatic exchange held as while a menu is open.
    connect(elenchi_, &ElenchiGiorno::apriChiesto, this, [this](QTreeWidget* lista) {
        fermaTimerInviaRicevi();
        menuOperatore_->apriRiga(lista, areaSelezionata());
        avviaTimerInviaRicevi();
    });
    connect(elenchi_, &ElenchiGiorno::eliminaChiesto, this, [this](QTreeWidget* lista) {
        fermaTimerInviaRicevi();
        menuOperatore_->eliminaRighe(lista, areaSelezionata());
        avviaTimerInviaRicevi();
    });
    auto* aggiorna = new QShortcut(QKeySequence(Qt::Key_F5), this);
    aggiorna->setObjectName(QStringLiteral("scorciatoiaAggiorna"));
    connect(aggiorna, &QShortcut::activated, this, [this] { CreaVista(); });
}

frmPrenotazioni::~frmPrenotazioni()
{
    impostaPortaInPrimoPiano({});
    impostaGiornoCalendario({});
}

void frmPrenotazioni::creaCalendario(QWidget* superficie)
{
    calendario_ = new QCalendarWidget(superficie);
    calendario_->setObjectName(QStringLiteral("Calendario"));
    impostaCalendario(calendario_);
    mettiSottoToolbar(calendario_, 120, 840, 3120, 2520);
    // One refresh per click, one per double-click. A click moves the day at
    // the release, just before `clicked`: the move is left to `clicked`. The
    // second press of a double-click shows the day already shown: neither
    // `activated` nor a `clicked` after it refresh again. Enter on a day
    // (`activated` without a double-click) refreshes it.
    connect(calendario_, &QCalendarWidget::clicked, this, [this](const QDate& giorno) {
        calendarioPremuto_ = false;
        if (!calendarioDoppioClic_)
            scegliGiorno(giorno);
    });
    connect(calendario_, &QCalendarWidget::activated, this, [this](const QDate& giorno) {
        if (!calendarioDoppioClic_)
            scegliGiorno(giorno);
    });
    // The day moved by the keyboard, the month's menu or the year: the title
    // and the lists follow, or the staff would print and act on a day other
    // than the one they see.
    connect(calendario_, &QCalendarWidget::selectionChanged, this, [this] {
        if (!calendarioPremuto_)
            scegliGiorno(calendario_->selectedDate());
    });
    if (auto* giorni = giorniDelCalendario(calendario_))
        giorni->viewport()->installEventFilter(this);
    connect(calendario_, &QCalendarWidget::currentPageChanged, this, [this] { segnaGiorniDelMese(); });
}

void frmPrenotazioni::segnaGiorniDelMese()
{
    // The page shows some days of the months around it too.
    const QDate primo(calendario_->yearShown(), calendario_->monthShown(), 1);
    segnaGiorniPrenotati(calendario_, giorniConPrenotazioni(primo.addDays(-7), primo.addMonths(1).addDays(14)));
}

// ---- Start and end ------------------------------------------------------------

bool frmPrenotazioni::avviaProgramma()
{
    ciclo_->azzera();
    checkDIR();
    if (!salvaArchivio()) {
        prompter().messaggio(messaggioArchivioNonAperto(leggiImpostazioneDatabase()),
                             QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        return false;
    }
    settimana_->prepara();
    impostaMisuraMinima();
    leggiOpzioni(QString());
    avvisaCreditoBasso();
    // A new data folder asks for the restaurant's set-up until it is done.
    if (cartellaDatiNuova())
        richiediImpostazione();

    const bool automatico = comeBooleano(opzioni().OPZ_COPAUTO);
    comandi_->mostraAutomatico(automatico);
    impostaTagAutomatico(automatico ? 1 : 0);

    purgaSMS();

    {
        const QSignalBlocker silenzio(calendario_);
        calendario_->setSelectedDate(oggi());
    }
    mostraFigureGiorno(oggi());

    aree_->preparaAree();
    elenchi_->scriviGiorno(calendario_->selectedDate());
    elenchi_->scriviTitolo(aree_->titolo(0));

    // On a server the samples come once, for the whole restaurant, with the
    // start that made its tables; not once per workstation folder.
    if (impostazioneAperta().suServer() ? archivioNuovo() : cartellaDatiNuova()) {
        comandi_->caricaEsempi();
        segnaPrimoAvvio();
    }
    // After the samples: their made-up senders get no answer.
    if (archivioNuovo()) {
        impostaArchivioNuovo();
        leggiOpzioni(QString());
        comandi_->mostraAutomatico(comeBooleano(opzioni().OPZ_COPAUTO));
        impostaTagAutomatico(comeBooleano(opzioni().OPZ_COPAUTO) ? 1 : 0);
    }
    avvisoImpostazione_->setVisible(ristoranteDaImpostare());

    // The list of the selected area is shown at once, not only after the
    // first exchange.
    CreaVista();

    showMaximized();
    QCoreApplication::processEvents();
    ciclo_->avvia();
    return true;
}

void frmPrenotazioni::accodaPromemoriaDovuti()
{
    // Not inside statements grouped by someone else (a runner's pause lets
    // the timer in): the next minute will do.
    if (transazioneAperta() || aggiornando_)
        return;
    leggiOpzioni(QString());
    if (accodaPromemoria(adesso()) > 0)
        stato_->mostraCoda();
}

void frmPrenotazioni::impostaRistorante()
{
    fermaTimerInviaRicevi();
    {
        frmImpostazione modulo(this);
        esecuzioneImpostazione()(modulo);
    }
    avvisoImpostazione_->setVisible(ristoranteDaImpostare());
    CreaVista();
    avviaTimerInviaRicevi();
}

void frmPrenotazioni::impostaEsecuzioneImpostazione(std::function<void(QDialog&)> esegui)
{
    esecuzioneImpostazione() = esegui ? std::move(esegui) : [](QDialog& d) { d.exec(); };
}

void frmPrenotazioni::impostaUscita(std::function<void()> uscita)
{
    uscitaProgramma() = std::move(uscita);
}

void frmPrenotazioni::closeEvent(QCloseEvent* evento)
{
    if (prompter().domanda(QStringLiteral("Confermi l'uscita dal programma?"), QStringLiteral("Ristavo"))) {
        evento->accept();
        ciclo_->TimerFirstTime->stop();
        ciclo_->TimerInviaRicevi->stop();
        // The listening gateway closes the line and ends by itself.
        ciclo_->ascolto->termina();
        if (uscitaProgramma())
            uscitaProgramma()();
    } else {
        evento->ignore();
    }
}

// ---- Contract with the operator actions --------------------------------------

QDate frmPrenotazioni::giornoSelezionato() const
{
    return calendario_->selectedDate();
}

int frmPrenotazioni::areaSelezionata() const
{
    return aree_->selezionata();
}

void frmPrenotazioni::fermaTimerInviaRicevi()
{
    ciclo_->sospendi();
}

void frmPrenotazioni::avviaTimerInviaRicevi()
{
    ciclo_->riprendi();
}

void frmPrenotazioni::apriMenuLista(QTreeWidget* lista, const QPoint& posizione)
{
    if (!lista->isEnabled() || lista->topLevelItemCount() == 0 || !lista->currentItem())
        return;
    const QPoint globale = lista->viewport()->mapToGlobal(posizione);
    // An exchange refreshing the list under the open menu would take the
    // selection the chosen entry acts on.
    fermaTimerInviaRicevi();
    if (elenchi_->prenotazioni(lista))
        menuOperatore_->apriMenuPrenotazioni(lista, areaSelezionata(), globale);
    else if (elenchi_->scartati(lista))
        menuOperatore_->apriMenuScartati(lista, globale);
    else if (elenchi_->conferme(lista))
        menuOperatore_->apriMenuSMSok(lista, globale);
    avviaTimerInviaRicevi();
}

// ---- The view -----------------------------------------------------------------

void frmPrenotazioni::CreaVista()
{
    // A refresh asked for while one runs (a timer tick during the per-row
    // event processing) is done once more at the end instead of in the middle.
    if (aggiornando_) {
        daRifare_ = true;
        return;
    }
    aggiornando_ = true;
    {
        // No click reaches a list while it is refilled. The window is not
        // disabled for it: that would grey and repaint every part of it
        // twice on each refresh, which now follows every SMS received.
        const InputSospeso sospeso(this);
        do {
            daRifare_ = false;
            const int area = areaSelezionata();
            Clessidra clessidra;
            elenchi_->mostraArea(area, giornoSelezionato(), aree_->pasto());
            mostraFigureGiorno(giornoSelezionato());
            segnaOggi(calendario_);
            segnaGiorniDelMese();
            // Pending events, a timer tick among them, may run here.
            QCoreApplication::processEvents();
        } while (daRifare_);
    }
    aggiornando_ = false;
    emit vistaAggiornata();
}

void frmPrenotazioni::mostraFigureGiorno(const QDate& giorno)
{
    const QString pasto = aree_->pasto();
    const FigureGiorno f = figureGiorno(giorno, pasto);
    aree_->mostraConteggi({f.inAttesa, f.accettate, f.smsConferma, f.cancellate, f.scartati});
    zone_[0]->mostra(f.coperti[0], opzioni().OPZ_DISPCOPF);
    zone_[1]->mostra(f.coperti[1], opzioni().OPZ_DISPCOPN);
    adattaAllaFinestra();
    settimana_->aggiorna(pasto);
    stato_->scriviConto(ciclo_->testoContoRovescia());
    stato_->mostraCredito();
    stato_->mostraCoda();
}

// ---- Navigation ---------------------------------------------------------------

void frmPrenotazioni::scegliArea(int area)
{
    aree_->scegli(area);
}

void frmPrenotazioni::scegliGiorno(const QDate& giorno)
{
    elenchi_->scriviGiorno(giorno);
    CreaVista();
}

void frmPrenotazioni::vaiAOggi()
{
    // The title and the view follow the calendar at once.
    {
        const QSignalBlocker silenzio(calendario_);
        calendario_->setSelectedDate(oggi());
    }
    scegliGiorno(oggi());
}

void frmPrenotazioni::scegliGiornoSettimana(int riga)
{
    const auto scelto = settimana_->giornoDellaRiga(riga);
    if (!scelto)
        return;
    {
        const QSignalBlocker silenzio(calendario_);
        calendario_->setSelectedDate(scelto->giorno);
    }
    elenchi_->scriviGiorno(scelto->giorno);
    scegliArea(scelto->inAttesa ? 0 : 1);
}

bool frmPrenotazioni::eventFilter(QObject* oggetto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick
        || tipo == QEvent::MouseButtonRelease) {
        auto* giorni = giorniDelCalendario(calendario_);
        if (giorni && oggetto == giorni->viewport()) {
            if (tipo == QEvent::MouseButtonRelease) {
                // A release that made no click (off the days) leaves the
                // keyboard's moves to refresh again once it is handled.
                QTimer::singleShot(0, this, [this] {
                    calendarioPremuto_ = false;
                    calendarioDoppioClic_ = false;
                });
            } else {
                calendarioPremuto_ = true;
                calendarioDoppioClic_ = tipo == QEvent::MouseButtonDblClick;
            }
        }
    }
    if (tipo == QEvent::MouseMove) {
        // The pointer left the areas for the window's surface.
        bool superficie = oggetto == centralWidget() || oggetto == zone_[0] || oggetto == zone_[1];
        for (QTreeWidget* l : elenchi_->tutte())
            superficie = superficie || oggetto == l->viewport();
        if (superficie)
            aree_->spegniEvidenziate();
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

// ---- Layout -------------------------------------------------------------------

void frmPrenotazioni::resizeEvent(QResizeEvent* evento)
{
    QMainWindow::resizeEvent(evento);
    adattaAllaFinestra();
}

void frmPrenotazioni::adattaAllaFinestra()
{
    if (!zone_[1] || !centralWidget())
        return;
    const int ww = tw(frameGeometry().width());
    const int wh = tw(frameGeometry().height());
    if (ww > 12500) {
        // Window coordinates in twips, surface coordinates in pixels.
        const int cimaSuperficie = (geometry().y() - frameGeometry().y()) + centralWidget()->y();
        const int w = ww - 3360 - 240;
        const int fw = (w - 105) / 2;
        const int hf = tw(zone_[0]->height());
        const int cimaZone = px(wh - hf - 1000) - cimaSuperficie;
        zone_[0]->setGeometry(px(3360), cimaZone, px(fw), zone_[0]->height());
        zone_[1]->setGeometry(px(3360 + fw + 105), cimaZone, px(fw), zone_[1]->height());
        elenchi_->disponi(px(w), cimaZone);
    }
    for (ZonaCoperti* z : zone_)
        z->disponi();
    disponiColonnaSinistra();
}

void frmPrenotazioni::impostaMisuraMinima()
{
    // Narrower than the design the lists would be cut; lower, the left
    // column shrinks (disponiColonnaSinistra) as far as it usefully can.
    const int minCal = std::min(px(2520), calendario_->minimumSizeHint().height());
    const int sinistra = px(7200 - kAltoToolbar) - (px(2520) - minCal) + settimana_->altezzaMinima() + px(30);
    const int destra = px(6000 + 2055 - kAltoToolbar) + px(60);
    centralWidget()->setMinimumSize(px(12495), std::max(sinistra, destra));
}

void frmPrenotazioni::disponiColonnaSinistra()
{
    // Where the design's left column does not fit the window's height, the
    // week grid gives up its room first and the calendar next, down to
    // their least useful sizes; everything else keeps its place and size.
    const int altCal = px(2520);
    const int altSett = GrigliaSettimana::altezzaDisegno();
    const int cimaSett = px(7200 - kAltoToolbar);
    const int minCal = std::min(altCal, calendario_->minimumSizeHint().height());
    const int minSett = std::min(altSett, settimana_->altezzaMinima());
    int manca = cimaSett + altSett + px(30) - centralWidget()->height();
    const int menoSett = std::clamp(manca, 0, altSett - minSett);
    manca -= menoSett;
    const int menoCal = std::clamp(manca, 0, altCal - minCal);

    calendario_->resize(calendario_->width(), altCal - menoCal);
    aree_->move(aree_->x(), px(3480 - kAltoToolbar) - menoCal);
    settimana_->disponi(cimaSett - menoCal, altSett - menoSett);
}
