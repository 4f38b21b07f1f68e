#include "frmprenotazioni.h"

#include "avvio.h"
#include "calendario.h"
#include "ciclo.h"
#include "database.h"
#include "globali.h"
#include "icone.h"
#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "pagine.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"

#include "frmopzioni.h"
#include "frmprenman.h"
#include "frmspot.h"
#include "frmstatclienti.h"
#include "frmstatsms.h"
#include "liste.h"
#include "menuoperatore.h"
#include "segnaposto.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

namespace {
// Sizes of the design are in twips, 15 to a pixel.
int px(int twips)
{
    return (twips + 7) / 15;
}
int tw(int pixel)
{
    return pixel * 15;
}

// The design places the controls below an 810-twip toolbar.
constexpr int kAltoToolbar = 810;

void metti(QWidget* w, int l, int t, int larg, int alt)
{
    w->setGeometry(px(l), px(t), px(larg), px(alt));
}

QFont carattere(const char* famiglia, double punti, bool grassetto = false)
{
    QFont f(QString::fromLatin1(famiglia));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

void coloreTesto(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

const QColor kGrigioBordo(150, 150, 150);
const QColor kGrigioTitolo(128, 128, 128);

// Hourglass for as long as a refresh lasts.
struct Clessidra {
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QApplication::restoreOverrideCursor(); }
};

// Lets the window handle its events during a long fill, but not after every
// row: a repaint per row would cost more than the fill itself.
class Respiro {
public:
    Respiro() { t_.start(); }
    void forse()
    {
        if (t_.elapsed() >= 40) {
            QCoreApplication::processEvents();
            t_.restart();
        }
    }

private:
    QElapsedTimer t_;
};

std::function<void(QDialog&)>& esecuzioneDialogo()
{
    static std::function<void(QDialog&)> f = [](QDialog& d) { d.exec(); };
    return f;
}

std::function<void()>& uscitaProgramma()
{
    static std::function<void()> f = [] {
        chiudiDatabase();
        std::_Exit(0);
    };
    return f;
}

const char* const kNomiStati[4] = {" in attesa", " accettati", " confermati", " cancellati"};

const QString kRigaTesto[5] = {
    QStringLiteral("Prenotazioni\nin attesa"),  QStringLiteral("Prenotazioni\naccettate"),
    QStringLiteral("SMS di\nconferma"),         QStringLiteral("Prenotazioni\ncancellate"),
    QStringLiteral("SMS\nscartati"),
};
} // namespace

// ---- Rettangolo ---------------------------------------------------------------

void Rettangolo::impostaColori(const QColor& riempimento, const QColor& bordo)
{
    riempimento_ = riempimento;
    bordo_ = bordo;
    update();
}

void Rettangolo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(bordo_);
    p.setBrush(riempimento_);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- Elenco -------------------------------------------------------------------

Elenco::Elenco(QWidget* genitore)
    : QTreeWidget(genitore)
{
    // Disabled only so that an empty list takes no clicks: it must not look
    // greyed out and broken.
    QPalette p = palette();
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto ruolo = QPalette::ColorRole(r);
        p.setColor(QPalette::Disabled, ruolo, p.color(QPalette::Active, ruolo));
    }
    setPalette(p);
}

void Elenco::impostaTestoVuoto(const QString& testo)
{
    testoVuoto_ = testo;
    viewport()->update();
}

void Elenco::impostaLarghezze(const QList<int>& minime, const QList<int>& massime)
{
    minime_ = minime;
    massime_ = massime;
    for (int c = 0; c < minime_.size(); ++c)
        setColumnWidth(c, minime_[c]);
}

void Elenco::adattaColonne()
{
    QStyleOptionViewItem opzione;
    initViewItemOption(&opzione);
    const int ultima = columnCount() - 1;
    for (int c = 0; c < columnCount() && c < minime_.size(); ++c) {
        int contenuto = header()->sectionSizeHint(c);
        for (int r = 0; r < topLevelItemCount(); ++r) {
            const QModelIndex i = indexFromItem(topLevelItem(r), c);
            contenuto = std::max(contenuto, itemDelegateForIndex(i)->sizeHint(opzione, i).width());
        }
        const int massimo = c < massime_.size() ? massime_[c] : 0;
        if (massimo > 0 && contenuto > massimo) {
            contenuto = massimo;
            // What does not fit is read in the tooltip.
            for (int r = 0; r < topLevelItemCount(); ++r)
                topLevelItem(r)->setToolTip(c, topLevelItem(r)->text(c));
        }
        int larghezza = std::max(minime_[c], contenuto);
        // The last column stretches to the list's edge: its width is not a choice.
        if (c < ultima)
            larghezza = std::max(larghezza, columnWidth(c));
        setColumnWidth(c, larghezza);
    }
}

void Elenco::paintEvent(QPaintEvent* evento)
{
    QTreeWidget::paintEvent(evento);
    if (topLevelItemCount() > 0 || testoVuoto_.isEmpty())
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Active, QPalette::PlaceholderText));
    p.drawText(viewport()->rect(), Qt::AlignCenter, testoVuoto_);
}

bool RigaLista::operator<(const QTreeWidgetItem& altra) const
{
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    return text(c).compare(altra.text(c), Qt::CaseInsensitive) < 0;
}

// ---- Construction -------------------------------------------------------------

frmPrenotazioni::frmPrenotazioni(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrenotazioni"));
    setWindowTitle(QStringLiteral("Ristavo"));
    resize(px(12495), px(10590));

    ciclo_ = new CicloScambio(this);
    ciclo_->abilitaToolbar = [this] { Toolbar1->setEnabled(true); };
    ciclo_->CreaVista = [this] { CreaVista(); };
    ciclo_->scriviPannello1 = [this](const QString& t) { scriviPannello1(t); };
    ciclo_->scriviPannello2 = [this](const QString& t) { pannelli_[1]->setText(t); };
    ciclo_->occupato = [this] { return aggiornando_; };

    creaToolbar();

    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("superficie"));
    centro->setMouseTracking(true);
    centro->installEventFilter(this);
    setCentralWidget(centro);
    auto metti_ = [](QWidget* w, int l, int t, int larg, int alt) { metti(w, l, t - kAltoToolbar, larg, alt); };

    Calendario = new QCalendarWidget(centro);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    impostaCalendario(Calendario);
    metti_(Calendario, 120, 840, 3120, 2520);
    connect(Calendario, &QCalendarWidget::clicked, this, &frmPrenotazioni::Calendario_DateClick);
    connect(Calendario, &QCalendarWidget::activated, this, &frmPrenotazioni::Calendario_DateClick);
    // The day moved by the keyboard, the month's menu or the year: the title
    // and the lists follow, or the staff would print and act on a day other
    // than the one they see. A mouse click, which moves the day as the
    // button goes down, is left to `clicked` at the release.
    connect(Calendario, &QCalendarWidget::selectionChanged, this, [this] {
        if (!calendarioPremuto_)
            Calendario_DateClick(Calendario->selectedDate());
    });
    if (auto* giorni = Calendario->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")))
        giorni->viewport()->installEventFilter(this);

    Frame1 = new QWidget(centro);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);
    metti_(Frame1, 120, 3480, 3135, 3615);
    creaAree(Frame1);

    Command6 = new QPushButton(QStringLiteral("oggi"), Frame1);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setFont(carattere("Verdana", 8.25));
    metti(Command6, 2280, 0, 735, 495);
    Command6->installEventFilter(this);
    connect(Command6, &QPushButton::clicked, this, &frmPrenotazioni::Command6_Click);

    // Hidden commands for trying the program out, reached by keys on "oggi".
    Command8 = new QPushButton(QStringLiteral("load sms"), Frame1);
    Command8->setObjectName(QStringLiteral("Command8"));
    Command8->hide();
    connect(Command8, &QPushButton::clicked, this, &frmPrenotazioni::Command8_Click);
    Command2 = new QPushButton(QStringLiteral("reset DB"), Frame1);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->hide();
    connect(Command2, &QPushButton::clicked, this, &frmPrenotazioni::Command2_Click);

    gruppoPasto_ = new QButtonGroup(this);
    gruppoPasto_->setExclusive(true);
    const char* const didascalie[2] = {"Pranzo", "Cena"};
    const QColor soli[2] = {QColor(250, 210, 0), QColor(150, 70, 200)};
    // The chosen meal is seen at a glance: bold, tinted and framed in the
    // colour of its sun; the other one stays plain and grey.
    const QString stili[2] = {
        QStringLiteral("QToolButton:checked { background: rgb(255, 232, 140); font-weight: bold;"
                       " border: 3px solid rgb(220, 150, 0); }"),
        QStringLiteral("QToolButton:checked { background: rgb(228, 208, 248); font-weight: bold;"
                       " border: 3px solid rgb(120, 50, 170); }"),
    };
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(Frame1);
        b->setText(QString::fromLatin1(didascalie[i]));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setObjectName(QStringLiteral("ckPasto%1").arg(i));
        b->setCheckable(true);
        b->setIcon(iconaSole(soli[i]));
        b->setIconSize(QSize(28, 28));
        b->setFont(carattere("Verdana", 8.25));
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid rgb(150, 150, 150); border-radius: 3px;"
                                        " background: palette(button); color: rgb(90, 90, 90); }")
                         + stili[i]);
        metti(b, 2280, 960 + i * 960, 735, 855);
        gruppoPasto_->addButton(b, i);
        ckPasto[i] = b;
        connect(b, &QToolButton::clicked, this, [this] { CreaVista(); });
    }
    ckPasto[1]->setChecked(true);

    Frame2 = new QGroupBox(QStringLiteral("Prenotazioni della settimana"), centro);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFont(carattere("Verdana", 8.25));
    metti_(Frame2, 240, 7200, 3015, 2895);
    grSettimana = new QTableWidget(Frame2);
    grSettimana->setObjectName(QStringLiteral("grSettimana"));
    grSettimana->setFont(carattere("Verdana", 8.25));
    metti(grSettimana, 120, 360, 2775, 2295);
    grSettimana->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSettimana->setSelectionMode(QAbstractItemView::SingleSelection);
    grSettimana->setSelectionBehavior(QAbstractItemView::SelectRows);
    grSettimana->verticalHeader()->hide();
    // A week and its total fit without scrolling.
    grSettimana->verticalHeader()->setDefaultSectionSize(QFontMetrics(grSettimana->font()).height() + 4);
    grSettimana->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(grSettimana, &QTableWidget::cellClicked, this, [this](int riga, int) { grSettimana_Click(riga); });

    sfondoTitolo = new QLabel(centro);
    sfondoTitolo->setObjectName(QStringLiteral("sfondoTitolo"));
    sfondoTitolo->setAutoFillBackground(true);
    {
        QPalette p = sfondoTitolo->palette();
        p.setColor(QPalette::Window, kGrigioTitolo);
        sfondoTitolo->setPalette(p);
    }
    metti_(sfondoTitolo, 3360, 840, 9015, 495);
    lNodoSel = new QLabel(centro);
    lNodoSel->setObjectName(QStringLiteral("lNodoSel"));
    lNodoSel->setFont(carattere("Tahoma", 12, true));
    coloreTesto(lNodoSel, Qt::white);
    metti_(lNodoSel, 3480, 960, 4500, 285);
    lGiorno = new QLabel(centro);
    lGiorno->setObjectName(QStringLiteral("lGiorno"));
    lGiorno->setFont(carattere("Tahoma", 9.75, true));
    lGiorno->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    coloreTesto(lGiorno, Qt::white);
    metti_(lGiorno, 8760, 1080, 3540, 240);

    const auto C = Qt::AlignHCenter;
    const auto L = Qt::AlignLeft;
    lvAccConf = creaLista(centro, QStringLiteral("lvAccConf"),
                          {{QString(), 350, L}, {QStringLiteral("Tavolo"), 800, C},
                           {QStringLiteral("Nominativo"), 2000, L}, {QStringLiteral("Coperti"), 1000, C},
                           {QStringLiteral("Orario"), 800, C}, {QStringLiteral("Zona"), 650, C},
                           {QStringLiteral("Note"), 3100, L}});
    lvListaCanc = creaLista(centro, QStringLiteral("lvListaCanc"),
                            {{QString(), 350, L}, {QStringLiteral("Data ricezione"), 2000, C},
                             {QStringLiteral("Nominativo"), 1600, L}, {QStringLiteral("Coperti"), 1000, C},
                             {QStringLiteral("Orario"), 800, C}, {QStringLiteral("Zona"), 650, C},
                             {QStringLiteral("Note"), 2500, L}});
    lvSMSok = creaLista(centro, QStringLiteral("lvSMSok"),
                        {{QString(), 350, L}, {QStringLiteral("Data invio"), 1850, C},
                         {QStringLiteral("Destinatario"), 1440, C}, {QStringLiteral("Messaggio"), 5000, L}});
    LvSMSko = creaLista(centro, QStringLiteral("LvSMSko"),
                        {{QString(), 350, L}, {QStringLiteral("Data ricezione"), 1850, C},
                         {QStringLiteral("Mittente"), 1440, C}, {QStringLiteral("Messaggio"), 5000, L},
                         {QStringLiteral("Motivo di scarto"), 1440, L}});
    for (QTreeWidget* l : {lvAccConf, lvListaCanc, lvSMSok, LvSMSko}) {
        metti_(l, 3360, 1320, 9015, 4605);
        l->hide();
    }
    LvSMSko->installEventFilter(this);

    FrameProgressF = creaZona(centro, QStringLiteral("F"), QStringLiteral("Zona FUMATORI"));
    metti_(FrameProgressF, 3360, 6000, 4455, 2055);
    FrameProgressN = creaZona(centro, QStringLiteral("N"), QStringLiteral("Zona NON FUMATORI"));
    metti_(FrameProgressN, 7920, 6000, 4455, 2055);
    disponiZona(FrameProgressF, QStringLiteral("F"));
    disponiZona(FrameProgressN, QStringLiteral("N"));

    auto* barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(barra);
    const int larghezze[3] = {5500, 3400, 2100};
    for (int i = 0; i < 3; ++i) {
        auto* p = new QLabel(barra);
        p->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        p->setMinimumWidth(px(larghezze[i]));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        barra->addWidget(p, i == 0 ? 1 : 0);
        pannelli_[i] = p;
    }

    // Exchanges report through these while they wait for the gateway.
    impostaAbilitazioneScambio([this](bool si) {
        if (pulsanti_[4])
            pulsanti_[4]->setEnabled(si);
    });
    impostaPortaInPrimoPiano([this] {
        // A dialog open in front of the window stays in front of it.
        QWidget* davanti = QApplication::activeModalWidget();
        if (!davanti)
            davanti = this;
        davanti->raise();
        davanti->activateWindow();
    });
    // While the gateway works the first panel says what it does; the
    // countdown comes back when it has done.
    impostaAvanzamentoScambio([this](const QString& t) {
        avanzamento_ = t;
        pannelli_[0]->setText(t.isEmpty() ? ciclo_->testoContoRovescia() : t);
    });
    impostaGiornoCalendario([this] { return giornoSelezionato(); });
    impostaNotificaAutomatico([this](bool acceso) { impostaPulsanteAuto(acceso); });
    // The desktop may take a page and show no browser: the status bar says
    // where the page was written.
    impostaAvvisoPagina([barra](const QString& percorso) {
        barra->showMessage(QStringLiteral("Pagina salvata in ") + percorso, 60000);
    });

    menuOperatore_ = new MenuOperatore(this);
}

frmPrenotazioni::~frmPrenotazioni()
{
    impostaAbilitazioneScambio({});
    impostaPortaInPrimoPiano({});
    impostaAvanzamentoScambio({});
    impostaGiornoCalendario({});
    impostaNotificaAutomatico({});
    impostaAvvisoPagina({});
}

void frmPrenotazioni::creaToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    struct Pulsante {
        int indice;
        const char* didascalia;
        const char* suggerimento;
        const char* immagine; // nullptr: set with the button's state
        QList<const char*> voci;
    };
    const QList<Pulsante> elenco = {
        {2, "Manuale", "Prenotazione manuale", "manuale", {}},
        {4, "Invia / Ricevi", "Invia e Ricevi", "inviaricevi",
         {"Invia gli SMS in coda", "Richiesta credito residuo"}},
        {6, "Stampa", "Stampa", "stampa",
         {"Segnaposto per tavoli", "Lista prenotazioni in attesa", "Lista prenotazioni accettate"}},
        {8, "Clienti", "Statistiche clienti", "clienti", {}},
        {10, "Pubblicità", "Pubblicità / Avvisi", "pubblicita", {}},
        {12, "Statistiche", "Statistiche", "statistiche", {"giornaliere", "mensili"}},
        {14, "Opzioni", "Opzioni", "opzioni", {}},
        {16, "Auto", nullptr, nullptr, {}},
        {18, "Uscita", nullptr, "uscita", {}},
    };
    for (const Pulsante& p : elenco) {
        Toolbar1->addSeparator();
        auto* b = new QToolButton(Toolbar1);
        b->setObjectName(QStringLiteral("Button%1").arg(p.indice));
        b->setText(QString::fromUtf8(p.didascalia));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (p.suggerimento)
            b->setToolTip(QString::fromUtf8(p.suggerimento));
        if (p.immagine)
            b->setIcon(iconaToolbar(QString::fromLatin1(p.immagine)));
        if (!p.voci.isEmpty()) {
            auto* menu = new QMenu(b);
            menu->setObjectName(QStringLiteral("ButtonMenu%1").arg(p.indice));
            for (int v = 0; v < p.voci.size(); ++v) {
                QAction* a = menu->addAction(QString::fromUtf8(p.voci[v]));
                a->setData(v + 1);
                const int indice = p.indice;
                connect(a, &QAction::triggered, this, [this, indice, v] { ButtonMenuClick(indice, v + 1); });
            }
            b->setMenu(menu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        const int indice = p.indice;
        connect(b, &QToolButton::clicked, this, [this, indice] { ButtonClick(indice); });
        Toolbar1->addWidget(b);
        pulsanti_[p.indice] = b;
    }
    pulsanti_[16]->setCheckable(true);
    impostaPulsanteAuto(false);
    // No command before the start has finished.
    Toolbar1->setEnabled(false);
}

void frmPrenotazioni::creaAree(QWidget* frame1)
{
    const int cime[5] = {0, 720, 1440, 2160, 2880};
    for (int i = 0; i < 5; ++i) {
        const int larg = i == 4 ? 2895 : 1935;
        sfondo[i] = new Rettangolo(frame1);
        sfondo[i]->setObjectName(QStringLiteral("sfondo%1").arg(i));
        metti(sfondo[i], 120, cime[i], larg, 615);
        sfondo[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

        Area[i] = new QWidget(frame1);
        Area[i]->setObjectName(QStringLiteral("Area%1").arg(i));
        metti(Area[i], 120, cime[i], larg, 615);
        Area[i]->setMouseTracking(true);
        Area[i]->installEventFilter(this);

        imgArea[i] = new QLabel(frame1);
        imgArea[i]->setObjectName(QStringLiteral("imgArea%1").arg(i));
        imgArea[i]->setPixmap(immagineLista(iconaArea(i)));
        imgArea[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

        testo[i] = new QLabel(frame1);
        testo[i]->setObjectName(QStringLiteral("testo%1").arg(i));
        testo[i]->setAlignment(Qt::AlignCenter);
        testo[i]->setFont(carattere("Verdana", 8.25));
        testo[i]->setMouseTracking(true);
        testo[i]->installEventFilter(this);

        labCont[i] = new QLabel(QStringLiteral("#"), frame1);
        labCont[i]->setObjectName(QStringLiteral("labCont%1").arg(i));
        labCont[i]->setAlignment(Qt::AlignCenter);
        labCont[i]->setFont(carattere("Verdana", 8.25));
        labCont[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

        posizionaArea(i, 0);
        areaARiposo(i);
    }
}

void frmPrenotazioni::posizionaArea(int i, int spostamento)
{
    const int l = tw(Area[i]->x()) + spostamento;
    const int t = tw(Area[i]->y()) + spostamento;
    metti(imgArea[i], l + 240, t + 120, 240, 240);
    metti(testo[i], l + 600, t + 120, i == 4 ? 2175 : 1215, 495);
    metti(labCont[i], l, t + 360, 615, 255);
}

QGroupBox* frmPrenotazioni::creaZona(QWidget* genitore, const QString& z, const QString& titolo)
{
    auto* g = new QGroupBox(titolo, genitore);
    g->setObjectName(QStringLiteral("FrameProgress") + z);
    g->setFont(carattere("Verdana", 8.25, true));
    g->setMouseTracking(true);
    g->installEventFilter(this);
    const QFont piccolo = carattere("Verdana", 6.75);
    const int iconeStato[4] = {iconaArea(0), iconaArea(1), iconaArea(2), iconaArea(3)};
    for (int i = 0; i < 4; ++i) {
        auto* icona = new QLabel(g);
        icona->setObjectName(QStringLiteral("imgStatCoperti%1%2").arg(z).arg(i));
        icona->setPixmap(immagineLista(iconeStato[i]));
        auto* barra = new QProgressBar(g);
        barra->setObjectName(QStringLiteral("progTotCoperti%1%2").arg(z).arg(i));
        barra->setTextVisible(false);
        barra->setRange(0, 10);
        barra->setValue(0);
        auto* etichetta = new QLabel(QStringLiteral("<<tot coperti>>"), g);
        etichetta->setObjectName(QStringLiteral("lStatCoperti%1%2").arg(z).arg(i));
        etichetta->setFont(piccolo);
    }
    auto* sep = new QFrame(g);
    sep->setObjectName(QStringLiteral("sepProgress") + z);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    auto* disp = new QProgressBar(g);
    disp->setObjectName(QStringLiteral("progDisponibilita") + z);
    disp->setTextVisible(false);
    auto* lDisp = new QLabel(QStringLiteral("Disponibilità di coperti"), g);
    lDisp->setObjectName(QStringLiteral("lStatCoperti%1%2").arg(z).arg(4));
    lDisp->setFont(piccolo);
    return g;
}

void frmPrenotazioni::disponiZona(QGroupBox* g, const QString& z)
{
    const int fw = tw(g->width());
    const int barra = (fw - 600) / 2;
    const int colonne[2] = {120, 120 + barra + 360};
    for (int i = 0; i < 4; ++i) {
        const int x = colonne[i / 2];
        const int y = (i % 2) ? 840 : 300;
        metti(g->findChild<QLabel*>(QStringLiteral("imgStatCoperti%1%2").arg(z).arg(i)), x, y, 240, 240);
        metti(g->findChild<QLabel*>(QStringLiteral("lStatCoperti%1%2").arg(z).arg(i)), x + 360, y, barra - 360, 240);
        metti(g->findChild<QProgressBar*>(QStringLiteral("progTotCoperti%1%2").arg(z).arg(i)), x, y + 255, barra,
              210);
    }
    metti(g->findChild<QFrame*>(QStringLiteral("sepProgress") + z), 120, 1380, fw - 240, 60);
    metti(g->findChild<QLabel*>(QStringLiteral("lStatCoperti%1%2").arg(z).arg(4)), 120, 1455, fw - 240, 240);
    metti(g->findChild<QProgressBar*>(QStringLiteral("progDisponibilita") + z), 120, 1710, fw - 240, 210);
}

Elenco* frmPrenotazioni::creaLista(QWidget* genitore, const QString& nome,
                                   const QList<std::tuple<QString, int, Qt::Alignment>>& colonne)
{
    auto* l = new Elenco(genitore);
    l->setObjectName(nome);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setUniformRowHeights(true);
    l->setColumnCount(int(colonne.size()));
    QStringList titoli;
    for (const auto& c : colonne)
        titoli << std::get<0>(c);
    l->setHeaderLabels(titoli);
    QList<int> minime;
    QList<int> massime;
    for (int i = 0; i < colonne.size(); ++i) {
        const QString& titolo = std::get<0>(colonne[i]);
        minime << px(std::get<1>(colonne[i]));
        // A long SMS text must not push the reason of a discarded SMS out of sight.
        massime << (titolo == QLatin1String("Messaggio") && i < colonne.size() - 1 ? 2 * minime.last() : 0);
        l->headerItem()->setTextAlignment(i, std::get<2>(colonne[i]) | Qt::AlignVCenter);
    }
    l->impostaLarghezze(minime, massime);
    l->setProperty("colonnaOrdine", 0);
    l->setProperty("ordine", int(Qt::AscendingOrder));
    l->setProperty("ordinata", false);
    l->header()->setSectionsClickable(true);
    connect(l->header(), &QHeaderView::sectionClicked, this, [this, l](int c) { ordinaColonna(l, c); });
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint& p) { menuContestuale(l, p); });
    l->viewport()->setMouseTracking(true);
    l->viewport()->installEventFilter(this);
    return l;
}

// ---- Start --------------------------------------------------------------------

bool frmPrenotazioni::Form_Load()
{
    ciclo_->azzera();
    checkDIR();
    if (!salvaArchivio()) {
        prompter().messaggio(
            QStringLiteral("Impossibile aprire l'archivio delle prenotazioni (Ristavo.db) nella cartella del "
                           "programma. Il programma verrà chiuso."),
            QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        return false;
    }
    impostaGriglia();
    impostaMisuraMinima();
    leggiOpzioni(QString());
    avvisaCreditoBasso();

    const bool automatico = comeBooleano(opzioni().OPZ_COPAUTO);
    impostaPulsanteAuto(automatico);
    impostaTagAutomatico(automatico ? 1 : 0);

    purgaSMS();

    {
        const QSignalBlocker silenzio(Calendario);
        Calendario->setSelectedDate(oggi());
    }
    statusOggi(false, QString(), dataISO(oggi()), QString());

    for (int i = 0; i < 5; ++i) {
        testo[i]->setText(kRigaTesto[i]);
        QFont f = testo[i]->font();
        f.setBold(i == 0);
        testo[i]->setFont(f);
        QFont fc = labCont[i]->font();
        fc.setBold(i == 0);
        labCont[i]->setFont(fc);
        areaARiposo(i);
    }
    lGiorno->setText(dataLunga(Calendario->selectedDate()));
    lNodoSel->setText(QString(kRigaTesto[0]).replace(QLatin1Char('\n'), QLatin1Char(' ')));

    if (!QFileInfo::exists(QString::fromLatin1(kPrimaVolta))) {
        Command8_Click();
        QFile f(QString::fromLatin1(kPrimaVolta));
        if (f.open(QIODevice::WriteOnly))
            f.write("ok\r\n");
    }

    // The list of the selected area is shown at once, not only after the
    // first exchange.
    CreaVista();

    showMaximized();
    QCoreApplication::processEvents();
    ciclo_->avvia();
    return true;
}

void frmPrenotazioni::Command8_Click()
{
    caricaMessaggiEsempio();
    pannelli_[1]->setText(Ricevi());
    CreaVista();
}

void frmPrenotazioni::Command2_Click()
{
    // One stray key must not wipe a restaurant's bookings: ask first (Enter
    // answers No) and keep a copy to go back to.
    fermaTimerInviaRicevi();
    const bool si = prompter().domandaPredefinitaNo(
        QStringLiteral("Cancellare tutte le prenotazioni, i clienti (amministratori compresi) e gli SMS?")
            + QLatin1Char('\n') + QStringLiteral("Prima verrà salvata una copia dell'archivio nella cartella bak."),
        QStringLiteral("Attenzione!"));
    if (si) {
        const QString copia = copiaPrimaDiAzzerare();
        if (copia.isEmpty()) {
            prompter().messaggio(
                QStringLiteral("Impossibile salvare la copia dell'archivio nella cartella bak: "
                               "nessun dato è stato cancellato.")
                    + QLatin1Char('\n') + QStringLiteral("Il dettaglio dell'errore è nel file Ristavo.err."),
                QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        } else {
            azzeraDati();
            CreaVista();
            prompter().messaggio(QStringLiteral("Archivio svuotato. La copia dei dati precedenti è nel file ")
                                     + QDir::toNativeSeparators(QFileInfo(copia).absoluteFilePath()),
                                 QStringLiteral("Ristavo"), Prompter::Icona::Informazione);
        }
    }
    avviaTimerInviaRicevi();
}

void frmPrenotazioni::impostaEsecuzioneDialoghi(std::function<void(QDialog&)> esegui)
{
    esecuzioneDialogo() = esegui ? std::move(esegui) : [](QDialog& d) { d.exec(); };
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
        if (uscitaProgramma())
            uscitaProgramma()();
    } else {
        evento->ignore();
    }
}

// ---- Contract with the operator actions --------------------------------------

QDate frmPrenotazioni::giornoSelezionato() const
{
    return Calendario->selectedDate();
}

int frmPrenotazioni::areaSelezionata() const
{
    for (int i = 0; i < 5; ++i) {
        if (testo[i]->font().bold())
            return i;
    }
    return -1;
}

void frmPrenotazioni::fermaTimerInviaRicevi()
{
    ciclo_->sospendi();
}

void frmPrenotazioni::avviaTimerInviaRicevi()
{
    ciclo_->riprendi();
}

void frmPrenotazioni::scriviPannello1(const QString& testo)
{
    // A refresh or a minute's tick while the gateway works does not hide
    // what the exchange is doing.
    if (avanzamento_.isEmpty())
        pannelli_[0]->setText(testo);
}

QLabel* frmPrenotazioni::pannello(int n) const
{
    return (n >= 1 && n <= 3) ? pannelli_[n - 1] : nullptr;
}

QString frmPrenotazioni::pastoScelto() const
{
    return ckPasto[0]->isChecked() ? QStringLiteral("P") : QStringLiteral("C");
}

void frmPrenotazioni::menuContestuale(QTreeWidget* lista, const QPoint& pos)
{
    if (!lista->isEnabled() || lista->topLevelItemCount() == 0 || !lista->currentItem())
        return;
    const QPoint globale = lista->viewport()->mapToGlobal(pos);
    // An exchange refreshing the list under the open menu would take the
    // selection the chosen entry acts on.
    fermaTimerInviaRicevi();
    if (lista == lvAccConf || lista == lvListaCanc)
        menuOperatore_->apriMenuPrenotazioni(lista, areaSelezionata(), globale);
    else if (lista == LvSMSko)
        menuOperatore_->apriMenuScartati(lista, globale);
    else if (lista == lvSMSok)
        menuOperatore_->apriMenuSMSok(lista, globale);
    avviaTimerInviaRicevi();
}

// ---- Views --------------------------------------------------------------------

void frmPrenotazioni::CreaVista()
{
    // A refresh asked for while one runs (a timer tick during the per-row
    // event processing) is done once more at the end instead of in the middle.
    if (aggiornando_) {
        daRifare_ = true;
        return;
    }
    aggiornando_ = true;
    // Disabling the window takes the keyboard focus away for good: give it
    // back, so that the arrows of the calendar or of a list go on working.
    QPointer<QWidget> fuoco = QApplication::focusWidget();
    if (fuoco && fuoco->window() != this)
        fuoco = nullptr;
    do {
        daRifare_ = false;
        const int area = areaSelezionata();
        Clessidra clessidra;
        setEnabled(false);
        switch (area) {
        case 0: listPren_In_Canc(QStringLiteral("L")); break;
        case 1: listPren_Acc_Conf(QStringLiteral("A")); break;
        case 2: listSMSok(); break;
        case 3: listPren_In_Canc(QStringLiteral("C")); break;
        case 4: listSMSko(); break;
        default: break;
        }
        statusOggi(false, QString(), dataISO(giornoSelezionato()), QString());
        segnaOggi(Calendario);
        setEnabled(true);
    } while (daRifare_);
    aggiornando_ = false;
    if (fuoco && fuoco->isVisible() && fuoco->isEnabled() && !focusWidget())
        fuoco->setFocus(Qt::OtherFocusReason);
}

void frmPrenotazioni::mostraLista(QTreeWidget* lista)
{
    lista->clear();
    listaCorrente_ = lista;
    for (QTreeWidget* l : {lvAccConf, lvListaCanc, lvSMSok, LvSMSko})
        l->setVisible(l == lista);
}

namespace {
QString coperti(const QVariant& v)
{
    return v.isNull() ? QString() : QStringLiteral("%1").arg(v.toLongLong(), 2, 10, QLatin1Char('0'));
}

QString orario(const QString& ora)
{
    return ora.trimmed().size() == 2 ? ora + QStringLiteral("00") : ora;
}

int iconaCliente(const QString& tipo)
{
    if (tipo == QLatin1String("V"))
        return 6;
    if (tipo == QLatin1String("B"))
        return 2;
    return 0;
}

QString dataOraMostrata(const QString& testo)
{
    const auto dt = leggiDataOra(testo);
    return dt ? dataOraGenerale(*dt) : testo;
}

QString dataOraElenco(const QString& testo)
{
    const auto dt = leggiDataOra(testo);
    return dt ? dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : testo;
}

// A booking row with what both booking lists share: key, customer, state
// icon, name with the customer-kind icon, covers, time and area.
RigaLista* rigaPrenotazione(QTreeWidget* lista, const ComandoSQL& rs, int icona)
{
    auto* r = new RigaLista(lista);
    r->setData(0, Qt::UserRole, QStringLiteral("id") + rs.testoCampo(QStringLiteral("id_book")));
    r->setData(0, Qt::UserRole + 1, rs.campo(QStringLiteral("id_mittente")).toInt());
    r->setData(0, Qt::UserRole + 2, icona);
    r->setIcon(0, iconaLista(icona));
    r->setText(2, rs.testoCampo(QStringLiteral("nominativo")));
    r->setText(3, coperti(rs.campo(QStringLiteral("coperti"))));
    r->setText(4, orario(rs.testoCampo(QStringLiteral("ora"))));
    r->setText(5, rs.testoCampo(QStringLiteral("zona")));
    const int cliente = iconaCliente(rs.testoCampo(QStringLiteral("tipo")));
    r->setData(2, Qt::UserRole + 2, cliente);
    if (cliente)
        r->setIcon(2, iconaLista(cliente));
    for (int c : {1, 3, 4, 5})
        r->setTextAlignment(c, Qt::AlignCenter);
    return r;
}

// A refilled list keeps the sort its header clicks chose.
void riordina(QTreeWidget* lista)
{
    if (lista->property("ordinata").toBool())
        lista->sortItems(lista->property("colonnaOrdine").toInt(),
                         Qt::SortOrder(lista->property("ordine").toInt()));
}
} // namespace

void frmPrenotazioni::listPren_Acc_Conf(const QString& stato)
{
    Clessidra clessidra;
    eseguiSQL(QStringLiteral("select id_book, tavolo, zona, mittenti.id_mittente, bookings.nominativo, coperti, ora, "
                             "nota, id_smsout_rif, mittenti.tipo from bookings, mittenti "
                             "where giorno = ? and stato = ? and mittenti.id_mittente = bookings.id_mittente "
                             "and pasto = ?"),
              {dataISO(giornoSelezionato()), stato, pastoScelto()});
    // A copy: the per-row event processing may let another handler use the slot.
    ComandoSQL rs = dbSMS().strSQL;
    Respiro respiro;
    mostraLista(lvAccConf);
    lvAccConf->setEnabled(rs.conteggio() > 0);
    for (rs.primo(); !rs.eof(); rs.successivo()) {
        const int icona = rs.campo(QStringLiteral("id_smsout_rif")).toLongLong() != 0 ? 4 : 1;
        RigaLista* r = rigaPrenotazione(lvAccConf, rs, icona);
        r->setText(1, rs.testoCampo(QStringLiteral("tavolo")));
        r->setText(6, rs.testoCampo(QStringLiteral("nota")));
        respiro.forse();
    }
    lvAccConf->impostaTestoVuoto(QStringLiteral("Nessuna prenotazione accettata"));
    lvAccConf->adattaColonne();
    riordina(lvAccConf);
    lvAccConf->update();
}

void frmPrenotazioni::listPren_In_Canc(const QString& stato)
{
    Clessidra clessidra;
    eseguiSQL(QStringLiteral("select id_book, dt_ricezione, mittenti.id_mittente, bookings.nominativo, coperti, ora, "
                             "zona, nota, msg_scarto, id_smsout_rif, mittenti.tipo from bookings, mittenti "
                             "where giorno = ? and stato = ? and mittenti.id_mittente = bookings.id_mittente "
                             "and pasto = ?"),
              {dataISO(giornoSelezionato()), stato, pastoScelto()});
    ComandoSQL rs = dbSMS().strSQL;
    Respiro respiro;
    mostraLista(lvListaCanc);
    lvListaCanc->setEnabled(rs.conteggio() > 0);
    const bool cancellate = stato == QLatin1String("C");
    for (rs.primo(); !rs.eof(); rs.successivo()) {
        RigaLista* r = rigaPrenotazione(lvListaCanc, rs, cancellate ? 3 : 5);
        r->setText(1, dataOraMostrata(rs.testoCampo(QStringLiteral("dt_ricezione"))));
        r->setText(6, rs.testoCampo(cancellate ? QStringLiteral("msg_scarto") : QStringLiteral("nota")));
        respiro.forse();
    }
    lvListaCanc->impostaTestoVuoto(cancellate ? QStringLiteral("Nessuna prenotazione cancellata")
                                              : QStringLiteral("Nessuna prenotazione in attesa"));
    lvListaCanc->adattaColonne();
    riordina(lvListaCanc);
    lvListaCanc->update();
}

void frmPrenotazioni::listSMSok()
{
    mostraLista(lvSMSok);
    lvSMSok->setEnabled(true);
    eseguiSQL(QStringLiteral("select * from smsout where giorno = ? and id_book_rif > 0 and pasto = ? "
                             "order by data_invio desc"),
              {dataISO(giornoSelezionato()), pastoScelto()});
    ComandoSQL rs = dbSMS().strSQL;
    Respiro respiro;
    Clessidra clessidra;
    if (rs.conteggio() == 0)
        lvSMSok->setEnabled(false);
    for (rs.primo(); !rs.eof(); rs.successivo()) {
        auto* r = new RigaLista(lvSMSok);
        const int s = rs.campo(QStringLiteral("stato")).toInt();
        const int icona = s == 0 ? 5 : (s == 1 ? 4 : 2);
        r->setData(0, Qt::UserRole, QStringLiteral("id") + rs.testoCampo(QStringLiteral("id_smsout")));
        r->setData(0, Qt::UserRole + 2, icona);
        r->setIcon(0, iconaLista(icona));
        if (!rs.campo(QStringLiteral("data_invio")).isNull())
            r->setText(1, dataOraElenco(rs.testoCampo(QStringLiteral("data_invio"))));
        const QString dest = rs.testoCampo(QStringLiteral("dest"));
        const QString nome = valoreSQL(QStringLiteral("select nominativo from mittenti where telefono = ?"), {dest});
        r->setText(2, nome == QLatin1String("-1") ? dest : nome);
        r->setText(3, rs.testoCampo(QStringLiteral("messaggio")).trimmed());
        r->setTextAlignment(1, Qt::AlignCenter);
        r->setTextAlignment(2, Qt::AlignCenter);
        respiro.forse();
    }
    lvSMSok->impostaTestoVuoto(QStringLiteral("Nessun SMS di conferma"));
    lvSMSok->adattaColonne();
    riordina(lvSMSok);
    lvSMSok->update();
}

void frmPrenotazioni::listSMSko()
{
    mostraLista(LvSMSko);
    eseguiSQL(QStringLiteral("select * from smsin where stato = ? order by data_ricez"), {9});
    ComandoSQL rs = dbSMS().strSQL;
    Respiro respiro;
    Clessidra clessidra;
    LvSMSko->setEnabled(rs.conteggio() > 0);
    for (rs.primo(); !rs.eof(); rs.successivo()) {
        auto* r = new RigaLista(LvSMSko);
        r->setData(0, Qt::UserRole, QStringLiteral("id") + rs.testoCampo(QStringLiteral("id_smsin")));
        r->setData(0, Qt::UserRole + 2, 2);
        r->setIcon(0, iconaLista(2));
        r->setText(1, dataOraElenco(rs.testoCampo(QStringLiteral("data_ricez"))));
        const QString mitt = rs.testoCampo(QStringLiteral("mitt"));
        const QString nome = valoreSQL(QStringLiteral("select nominativo from mittenti where telefono = ?"), {mitt});
        r->setText(2, nome == QLatin1String("-1") ? mitt : nome);
        r->setText(3, rs.testoCampo(QStringLiteral("messaggio")).trimmed());
        r->setText(4, rs.testoCampo(QStringLiteral("msg_scarto")).trimmed());
        r->setTextAlignment(1, Qt::AlignCenter);
        r->setTextAlignment(2, Qt::AlignCenter);
        respiro.forse();
    }
    LvSMSko->impostaTestoVuoto(QStringLiteral("Nessun SMS scartato"));
    LvSMSko->adattaColonne();
    riordina(LvSMSko);
    LvSMSko->update();
}

void frmPrenotazioni::ordinaColonna(QTreeWidget* lista, int colonna)
{
    Qt::SortOrder ordine = Qt::SortOrder(lista->property("ordine").toInt());
    // The same column again reverses the order; another column keeps it.
    if (lista->property("colonnaOrdine").toInt() == colonna)
        ordine = ordine == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    lista->setProperty("colonnaOrdine", colonna);
    lista->setProperty("ordine", int(ordine));
    lista->setProperty("ordinata", true);
    lista->header()->setSortIndicatorShown(true);
    lista->header()->setSortIndicator(colonna, ordine);
    lista->sortItems(colonna, ordine);
}

void frmPrenotazioni::impostaGriglia()
{
    grSettimana->clear();
    grSettimana->setColumnCount(4);
    grSettimana->setHorizontalHeaderLabels(
        {QStringLiteral("Giorno"), QStringLiteral("Attesa"), QStringLiteral("Ok"), QString()});
    grSettimana->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grSettimana->setColumnWidth(0, px(1300));
    grSettimana->setColumnWidth(1, px(750));
    grSettimana->setColumnWidth(2, px(650));
    // The day of each row, read back by the click.
    grSettimana->setColumnHidden(3, true);
    grSettimana->setRowCount(0);
}

void frmPrenotazioni::aggiornaGriglia(const QString& pasto)
{
    const QDate primo = oggi();
    eseguiSQL2(QStringLiteral("select giorno, stato, count(*) as totCop from bookings "
                              "where giorno >= ? and giorno <= ? and stato <> 'C' and pasto = ? "
                              "group by giorno, stato order by giorno, stato"),
               {dataISO(primo), dataISO(primo.addDays(6)), pasto});
    ComandoSQL rs = dbSMS().strSQL2;
    grSettimana->setRowCount(0);

    struct Voce {
        QDate giorno;
        QString attesa;
        QString ok;
    };
    QList<Voce> voci;
    qint64 totAttesa = 0;
    qint64 totOk = 0;
    for (rs.primo(); !rs.eof(); rs.successivo()) {
        const auto giorno = leggiData(rs.testoCampo(QStringLiteral("giorno")));
        if (!giorno)
            continue;
        if (voci.isEmpty() || voci.last().giorno != *giorno)
            voci.append({*giorno, QString(), QString()});
        const QString stato = rs.testoCampo(QStringLiteral("stato"));
        const qint64 n = rs.campo(QStringLiteral("totCop")).toLongLong();
        if (stato == QLatin1String("L")) {
            voci.last().attesa = QString::number(n);
            totAttesa += n;
        } else if (stato == QLatin1String("A")) {
            voci.last().ok = QString::number(n);
            totOk += n;
        }
    }

    auto aggiungi = [this](const QString& a, const QString& b, const QString& c, const QString& d) {
        const int r = grSettimana->rowCount();
        grSettimana->insertRow(r);
        const QString testi[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            auto* cella = new QTableWidgetItem(testi[i]);
            if (i == 1 || i == 2)
                cella->setTextAlignment(Qt::AlignCenter);
            grSettimana->setItem(r, i, cella);
        }
    };
    for (const Voce& v : voci) {
        if (v.attesa.isEmpty() && v.ok.isEmpty())
            continue;
        aggiungi(formattaData(v.giorno, QStringLiteral("dddd d")), v.attesa, v.ok, dataISO(v.giorno));
    }
    if (rs.conteggio() > 0)
        aggiungi(QStringLiteral("TOTALE"), QString::number(totAttesa), QString::number(totOk), QString());
    else
        aggiungi(QString(), QString(), QString(), QString());
}

void frmPrenotazioni::grSettimana_Click(int riga)
{
    // The total row (the last) and anything outside the rows do nothing.
    if (riga < 0 || riga >= grSettimana->rowCount() - 1)
        return;
    const auto attesa = leggiIntero(grSettimana->item(riga, 1) ? grSettimana->item(riga, 1)->text() : QString());
    const auto giorno = leggiData(grSettimana->item(riga, 3) ? grSettimana->item(riga, 3)->text() : QString());
    if (!giorno)
        return;
    {
        const QSignalBlocker silenzio(Calendario);
        Calendario->setSelectedDate(*giorno);
    }
    lGiorno->setText(dataLunga(*giorno));
    testo_MouseUp(attesa.value_or(0) > 0 ? 0 : 1);
}

void frmPrenotazioni::statusOggi(bool sendStat, const QString& telAdmin, const QString& giorno, QString pasto)
{
    if (!sendStat)
        pasto = pastoScelto();
    const QDate d = leggiData(giorno).value_or(giornoSelezionato());
    const FigureGiorno f = figureGiorno(d, pasto);

    const int conteggi[5] = {f.inAttesa, f.accettate, f.smsConferma, f.cancellate, f.scartati};
    for (int i = 0; i < 5; ++i)
        labCont[i]->setText(QString::number(conteggi[i]));

    const QString lettere[2] = {QStringLiteral("F"), QStringLiteral("N")};
    const QString disponibili[2] = {opzioni().OPZ_DISPCOPF, opzioni().OPZ_DISPCOPN};
    QGroupBox* zone[2] = {FrameProgressF, FrameProgressN};
    for (int z = 0; z < 2; ++z) {
        QGroupBox* g = zone[z];
        const QString& l = lettere[z];
        const qint64 a = comeIntero(disponibili[z]);
        const qint64 s = qint64(f.coperti[z][1]) + f.coperti[z][2];
        auto* disp = g->findChild<QProgressBar*>(QStringLiteral("progDisponibilita") + l);
        auto* lDisp = g->findChild<QLabel*>(QStringLiteral("lStatCoperti%1%2").arg(l).arg(4));
        auto* sep = g->findChild<QFrame*>(QStringLiteral("sepProgress") + l);
        qint64 massimo;
        if (a > 0) {
            massimo = a;
            disp->setRange(0, int(a));
            disp->setValue(int(std::min(s, a)));
            lDisp->setText(QStringLiteral("Disponibilità di coperti (") + QString::number(a - s) + QStringLiteral(" su ")
                           + disponibili[z] + QStringLiteral(" liberi)"));
            g->resize(g->width(), px(2055));
        } else {
            massimo = s > 0 ? s : 10;
            g->resize(g->width(), px(1455));
        }
        sep->setVisible(a > 0);
        disp->setVisible(a > 0);
        lDisp->setVisible(a > 0);
        for (int i = 0; i < 4; ++i) {
            const qint64 c = std::max(0, f.coperti[z][i]);
            auto* barra = g->findChild<QProgressBar*>(QStringLiteral("progTotCoperti%1%2").arg(l).arg(i));
            barra->setRange(0, int(massimo));
            // Over its maximum a bar is drawn full.
            barra->setValue(int(std::min(c, massimo)));
            barra->setProperty("coperti", c);
            const qint64 p = c * 100 / massimo;
            g->findChild<QLabel*>(QStringLiteral("lStatCoperti%1%2").arg(l).arg(i))
                ->setText(QString::number(c) + QStringLiteral(" cop. (") + QString::number(p) + QStringLiteral("%)")
                          + QString::fromLatin1(kNomiStati[i]));
        }
    }
    Form_Resize();

    if (sendStat)
        rispondiStato(telAdmin, d, pasto);
    else
        aggiornaGriglia(pasto);

    scriviPannello1(ciclo_->testoContoRovescia());
    const double credito = leggiNumero(opzioni().VAL_CREDIT).value_or(0);
    pannelli_[2]->setText(credito > 0 ? QStringLiteral("Credito: ") + opzioni().VAL_CREDIT + QStringLiteral(" euro")
                                      : QStringLiteral("Credito: - - euro"));
    QCoreApplication::processEvents();
}

// ---- Layout -------------------------------------------------------------------

void frmPrenotazioni::resizeEvent(QResizeEvent* evento)
{
    QMainWindow::resizeEvent(evento);
    Form_Resize();
}

void frmPrenotazioni::Form_Resize()
{
    if (!FrameProgressF || !centralWidget())
        return;
    const int ww = tw(frameGeometry().width());
    const int wh = tw(frameGeometry().height());
    if (ww > 12500) {
        // Window coordinates in twips, central-widget coordinates in pixels.
        const int cimaCentro = (geometry().y() - frameGeometry().y()) + centralWidget()->y();
        const int w = ww - 3360 - 240;
        for (QWidget* l : {static_cast<QWidget*>(lvAccConf), static_cast<QWidget*>(lvListaCanc),
                           static_cast<QWidget*>(lvSMSok), static_cast<QWidget*>(LvSMSko),
                           static_cast<QWidget*>(sfondoTitolo)})
            l->resize(px(w), l->height());
        const int fw = (w - 105) / 2;
        const int hf = tw(FrameProgressF->height());
        const int cimaFrame = px(wh - hf - 1000) - cimaCentro;
        FrameProgressF->setGeometry(px(3360), cimaFrame, px(fw), FrameProgressF->height());
        FrameProgressN->setGeometry(px(3360 + fw + 105), cimaFrame, px(fw), FrameProgressN->height());
        const int altLista = cimaFrame - lvAccConf->y() - px(60);
        for (QTreeWidget* l : {lvAccConf, lvListaCanc, lvSMSok, LvSMSko})
            l->resize(l->width(), std::max(altLista, px(600)));
        lGiorno->move(sfondoTitolo->x() + sfondoTitolo->width() - px(60) - lGiorno->width(), lGiorno->y());
    }
    disponiZona(FrameProgressF, QStringLiteral("F"));
    disponiZona(FrameProgressN, QStringLiteral("N"));
    disponiColonnaSinistra();
}

int frmPrenotazioni::altezzaMinimaSettimana() const
{
    // The frame's caption, the grid's header and two days; the rest scrolls.
    const int griglia = grSettimana->horizontalHeader()->sizeHint().height()
        + 2 * grSettimana->verticalHeader()->defaultSectionSize() + 2 * grSettimana->frameWidth();
    return px(360) + griglia + px(60);
}

void frmPrenotazioni::impostaMisuraMinima()
{
    // Narrower than the design the lists would be cut; lower, the left
    // column shrinks (disponiColonnaSinistra) as far as it usefully can.
    const int minCal = std::min(px(2520), Calendario->minimumSizeHint().height());
    const int sinistra = px(7200 - kAltoToolbar) - (px(2520) - minCal) + altezzaMinimaSettimana() + px(30);
    const int destra = px(6000 + 2055 - kAltoToolbar) + px(60);
    centralWidget()->setMinimumSize(px(12495), std::max(sinistra, destra));
}

void frmPrenotazioni::disponiColonnaSinistra()
{
    // Where the design's left column does not fit the window's height, the
    // week grid gives up its room first and the calendar next, down to
    // their least useful sizes; everything else keeps its place and size.
    if (!Frame2 || !grSettimana)
        return;
    const int altCal = px(2520);
    const int altSett = px(2895);
    const int cimaSett = px(7200 - kAltoToolbar);
    const int minCal = std::min(altCal, Calendario->minimumSizeHint().height());
    const int minSett = std::min(altSett, altezzaMinimaSettimana());
    int manca = cimaSett + altSett + px(30) - centralWidget()->height();
    const int menoSett = std::clamp(manca, 0, altSett - minSett);
    manca -= menoSett;
    const int menoCal = std::clamp(manca, 0, altCal - minCal);

    Calendario->resize(Calendario->width(), altCal - menoCal);
    Frame1->move(Frame1->x(), px(3480 - kAltoToolbar) - menoCal);
    Frame2->setGeometry(Frame2->x(), cimaSett - menoCal, Frame2->width(), altSett - menoSett);
    const int margineSotto = menoSett > 0 ? px(60) : px(240);
    grSettimana->resize(grSettimana->width(), Frame2->height() - px(360) - margineSotto);
}

// ---- Areas and navigation ----------------------------------------------------

void frmPrenotazioni::areaARiposo(int i)
{
    sfondo[i]->impostaColori(palette().color(QPalette::Window), kGrigioBordo);
}

void frmPrenotazioni::evidenziaArea(int i)
{
    for (int k = 0; k < 5; ++k)
        areaARiposo(k);
    coloreTesto(testo[i], Qt::black);
    sfondo[i]->impostaColori(Qt::white, Qt::black);
}

void frmPrenotazioni::spegniOpzioniSX()
{
    for (int i = 0; i < 5; ++i) {
        if (!testo[i]->font().bold())
            areaARiposo(i);
    }
}

void frmPrenotazioni::premiArea(int i)
{
    posizionaArea(i, 20);
    sfondo[i]->impostaColori(kGrigioTitolo, sfondo[i]->bordo());
    coloreTesto(testo[i], Qt::white);
    coloreTesto(labCont[i], Qt::white);
}

void frmPrenotazioni::testo_MouseUp(int i)
{
    posizionaArea(i, 0);
    coloreTesto(testo[i], Qt::black);
    coloreTesto(labCont[i], Qt::black);
    sfondo[i]->impostaColori(Qt::white, sfondo[i]->bordo());
    for (int k = 0; k < 5; ++k) {
        QFont f = testo[k]->font();
        f.setBold(k == i);
        testo[k]->setFont(f);
        QFont fc = labCont[k]->font();
        fc.setBold(k == i);
        labCont[k]->setFont(fc);
    }
    lNodoSel->setText(testo[i]->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    CreaVista();
}

void frmPrenotazioni::Calendario_DateClick(const QDate& giorno)
{
    lGiorno->setText(dataLunga(giorno));
    CreaVista();
}

void frmPrenotazioni::Command6_Click()
{
    // "oggi" behaves like a click on today's date: the title and the view
    // follow the calendar at once.
    {
        const QSignalBlocker silenzio(Calendario);
        Calendario->setSelectedDate(oggi());
    }
    Calendario_DateClick(oggi());
}

bool frmPrenotazioni::eventFilter(QObject* oggetto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease) {
        auto* giorni = Calendario->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        if (giorni && oggetto == giorni->viewport())
            calendarioPremuto_ = tipo == QEvent::MouseButtonPress;
    }
    if (oggetto == Command6 && tipo == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(evento)->text();
        if (t == QLatin1String("l")) {
            Command8->click();
            return true;
        }
        if (t == QLatin1String("r")) {
            Command2->click();
            return true;
        }
        return false;
    }
    if (oggetto == LvSMSko && tipo == QEvent::KeyRelease
        && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
        if (LvSMSko->isEnabled() && !LvSMSko->selectedItems().isEmpty())
            menuOperatore_->eliminaScartati(LvSMSko);
        return true;
    }
    // A move over an area is used up there: passed on to Frame1 below it, it
    // would put the area back to rest at once.
    for (int i = 0; i < 5; ++i) {
        if (oggetto == testo[i]) {
            if (tipo == QEvent::MouseMove) {
                evidenziaArea(i);
                return true;
            }
            if (tipo == QEvent::MouseButtonPress) {
                premiArea(i);
                return true;
            }
            if (tipo == QEvent::MouseButtonRelease) {
                testo_MouseUp(i);
                return true;
            }
            return false;
        }
        if (oggetto == Area[i] && tipo == QEvent::MouseMove) {
            evidenziaArea(i);
            return true;
        }
    }
    if (tipo == QEvent::MouseMove) {
        const bool superficie = oggetto == centralWidget() || oggetto == Frame1 || oggetto == FrameProgressF
            || oggetto == FrameProgressN || oggetto == lvAccConf->viewport() || oggetto == lvListaCanc->viewport()
            || oggetto == lvSMSok->viewport() || oggetto == LvSMSko->viewport();
        if (superficie)
            spegniOpzioniSX();
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

// ---- Toolbar ------------------------------------------------------------------

QToolButton* frmPrenotazioni::pulsante(int indice) const
{
    return (indice >= 0 && indice < int(pulsanti_.size())) ? pulsanti_[indice] : nullptr;
}

void frmPrenotazioni::impostaPulsanteAuto(bool acceso)
{
    QToolButton* b = pulsanti_[16];
    if (!b)
        return;
    b->setChecked(acceso);
    b->setIcon(iconaAuto(acceso));
    b->setProperty("tag", acceso ? 1 : 0);
}

template <class Dialogo> void frmPrenotazioni::mostraModale()
{
    Dialogo d(this);
    esecuzioneDialogo()(d);
}

void frmPrenotazioni::ButtonClick(int indice)
{
    fermaTimerInviaRicevi();
    if (indice != 18)
        leggiOpzioni(QString());

    switch (indice) {
    case 2:
        modoCorreggi = false;
        idBookSel = 0;
        mostraModale<frmPRENman>();
        pannelli_[1]->setText(Ricevi());
        break;
    case 4:
        if (opzioni().SEM_NOLINE) {
            if (!prompter().domanda(QStringLiteral("Modalità non in linea. Connettersi al terminale?"),
                                    QStringLiteral("Attenzione!"))) {
                avviaTimerInviaRicevi();
                return;
            }
            inviaRicevi(QStringLiteral("ON"));
        }
        ciclo_->riceviEInvia();
        break;
    case 6:
        stampaSegnaposto();
        break;
    case 8:
        mostraModale<frmStatClienti>();
        break;
    case 10:
        mostraModale<frmSpot>();
        break;
    case 12:
        tipoStatistica = kPerGiorno;
        mostraModale<frmStatSMS>();
        break;
    case 14:
        mostraModale<frmOpzioni>();
        break;
    case 16: {
        // The button's look follows the switch (impostaAutomatico reports
        // back), not the click.
        const bool acceso = comeBooleano(opzioni().OPZ_COPAUTO);
        impostaPulsanteAuto(acceso);
        if (acceso) {
            impostaAutomatico(0);
        } else {
            impostaAutomatico(1);
            if (comeIntero(opzioni().OPZ_MAXCOPF) == 0 || comeIntero(opzioni().OPZ_MAXCOPN) == 0) {
                prompter().messaggio(QStringLiteral("Indicare il numero massimo di coperti accettabili "
                                                    "in automatico nelle pannello di controllo delle Opzioni!"),
                                     QStringLiteral("Attenzione!"), Prompter::Icona::Informazione);
                mostraModale<frmOpzioni>();
            }
        }
        break;
    }
    case 18:
        close();
        break;
    default:
        break;
    }
    CreaVista();
    avviaTimerInviaRicevi();
}

void frmPrenotazioni::ButtonMenuClick(int pulsante, int voce)
{
    if (pulsante == 4 && (voce == 1 || voce == 2)) {
        QString modo = QStringLiteral("OUT");
        if (voce == 2) {
            if (opzioni().OPZ_OPER.trimmed().isEmpty()) {
                prompter().messaggio(QStringLiteral("Per verificare il credito residuo della scheda ricaricabile"
                                                    " e' necessario specificare il gestore telefonico nelle Opzioni"),
                                     QStringLiteral("Ristavo"), Prompter::Icona::Nessuna);
                return;
            }
            modo = QStringLiteral("CRE");
        }
        if (opzioni().SEM_NOLINE) {
            if (!prompter().domanda(QStringLiteral("Modalità non in linea. Connettersi al terminale?"),
                                    QStringLiteral("Attenzione!")))
                return;
            modo = QStringLiteral("ON");
        }
        inviaRicevi(modo);
    } else if (pulsante == 6 && voce == 1) {
        // The preview is modal: no exchange may refresh the window behind it.
        fermaTimerInviaRicevi();
        stampaSegnaposto();
        avviaTimerInviaRicevi();
    } else if (pulsante == 6 && voce == 2) {
        StampaListaAttesa();
    } else if (pulsante == 6 && voce == 3) {
        StampaListaOk();
    } else if (pulsante == 12 && (voce == 1 || voce == 2)) {
        // Modal like the preview above.
        fermaTimerInviaRicevi();
        tipoStatistica = voce;
        mostraModale<frmStatSMS>();
        avviaTimerInviaRicevi();
    }
}

void frmPrenotazioni::stampaSegnaposto()
{
    ::stampaSegnaposto(giornoSelezionato(), pastoScelto(), this);
}

void frmPrenotazioni::StampaListaAttesa()
{
    stampaLista(TipoLista::Attesa, giornoSelezionato(), pastoScelto());
}

void frmPrenotazioni::StampaListaOk()
{
    stampaLista(TipoLista::Accettate, giornoSelezionato(), pastoScelto());
}
