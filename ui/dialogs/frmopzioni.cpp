/*
 * Builds the options dialog's five tabs, loads the stored options into them and saves them back in
 * one database transaction. The constructor builds the widgets and wires every edit to
 * segnaModificato. It then fills the fixed lists, loads the category lists and the stored options,
 * and clears the changed mark last, because loading fires those signals. applicaMod checks the
 * rules between fields. SalvaOpzioni then rewrites every OPZ_ row, the customer categories of the
 * shown range and the administrators, and replaces the in-memory options only after the commit.
 * The changed mark lives in cmdAnnulla's "Tag" property and decides whether closing asks first.
 */
#include "frmopzioni.h"

#include "paginamessaggi.h"

#include "archivioclienti.h"
#include "credito.h"
#include "filtri.h"
#include "impostazioneiniziale.h"
#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "prompter.h"
#include "runner.h"
#include "telefono.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTwipPerPixel = 15;
constexpr int kRientro = 20; // indent of the dependent check boxes

// Converts twips to pixels by truncating division: 6855 twips give 457 pixels.
int px(int twip) { return twip / kTwipPerPixel; }

// Separates the shown text from the hidden code in the items of the closing lists.
const QString kTrentaSpazi = QString(30, QLatin1Char(' '));

// Passes each typed character of a text box through filtraCarattere with the
// field's kind. Navigation and control keys (Backspace, Ctrl+…, Enter, Esc)
// are left alone.
class FiltroTasti : public QObject {
public:
    FiltroTasti(QString tipo, bool piuLibero, QObject* padre)
        : QObject(padre), tipo_(std::move(tipo)), piuLibero_(piuLibero)
    {
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const QString t = static_cast<QKeyEvent*>(evento)->text();
        // Only keys that produce exactly one character are filtered; anything else passes.
        if (t.size() != 1)
            return false;
        const int codice = t.at(0).unicode();
        if (codice < 32 || codice == 127)
            return false;
        // With piuLibero, the plus sign of an international prefix gets through whatever the kind
        // allows.
        if (piuLibero_ && codice == '+')
            return false;
        // filtraCarattere returns the same code to accept the character, 0 to drop it, or another
        // code to type in its place.
        const int risultato = filtraCarattere(tipo_, codice);
        if (risultato == codice)
            return false;
        // A substitute is inserted into the field by hand and the original key is consumed; a 0
        // only consumes the key. A target that is not a QLineEdit just loses the key.
        if (risultato != 0) {
            if (auto* campo = qobject_cast<QLineEdit*>(oggetto))
                campo->insert(QString(QChar(risultato)));
        }
        return true;
    }

private:
    QString tipo_;
    bool piuLibero_;
};

// The filter's parent is the field, so it is deleted with it.
void filtra(QLineEdit* campo, const QString& tipo, bool piuLibero = false)
{
    campo->installEventFilter(new FiltroTasti(tipo, piuLibero, campo));
}

// A caption whose runs of blanks hold input fields, as the form draws them:
// each field sits over its run; `inCoda` goes after the end of the text.
QWidget* rigaConVuoti(QWidget* didascalia, const QString& testo,
                      const QList<QList<QWidget*>>& campiPerVuoto, QWidget* inCoda = nullptr)
{
    // Caption and fields are placed with setGeometry rather than a layout, so each field lines up
    // with the blanks drawn in the caption text.
    auto* riga = new QWidget;
    didascalia->setParent(riga);
    const QFontMetrics fm = didascalia->fontMetrics();

    // On a check box the text starts after the indicator, and the left edge of the contents rect
    // gives that offset. For a label the offset stays 0.
    int scostamento = 0;
    if (auto* casella = qobject_cast<QCheckBox*>(didascalia)) {
        QStyleOptionButton opt;
        opt.initFrom(casella);
        opt.rect = QRect(QPoint(0, 0), casella->sizeHint());
        scostamento = casella->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, casella).left();
    }

    // The row is as tall as its tallest part, so the caption and each field can be centred
    // vertically.
    int altezza = didascalia->sizeHint().height();
    for (const auto& gruppo : campiPerVuoto)
        for (QWidget* w : gruppo)
            altezza = qMax(altezza, w->sizeHint().height());
    if (inCoda)
        altezza = qMax(altezza, inCoda->sizeHint().height());

    const QSize dimDidascalia = didascalia->sizeHint();
    didascalia->setGeometry(0, (altezza - dimDidascalia.height()) / 2, dimDidascalia.width(),
                            dimDidascalia.height());

    // A run of three or more blanks is a slot. Each group of fields takes the next slot in order;
    // groups beyond the last slot are not placed.
    static const QRegularExpression vuoti(QStringLiteral(" {3,}"));
    auto it = vuoti.globalMatch(testo);
    int larghezzaUltimo = 60;
    for (const auto& gruppo : campiPerVuoto) {
        if (!it.hasNext())
            break;
        const auto m = it.next();
        // The field starts 2 pixels after the text that comes before the run and is 4 pixels
        // narrower than the run. If a blank is 4 pixels wide, 15 blanks give 60 pixels and a
        // 56-pixel field.
        const int x0 = scostamento + fm.horizontalAdvance(testo.left(m.capturedStart())) + 2;
        const int larghezza = fm.horizontalAdvance(m.captured()) - 4;
        larghezzaUltimo = larghezza;
        const int n = int(gruppo.size());
        // Several fields share a slot equally, with a 2-pixel gap: a 56-pixel slot with two fields
        // gives steps of 28 and fields 26 wide.
        const int passo = larghezza / qMax(1, n);
        for (int i = 0; i < n; ++i) {
            QWidget* w = gruppo.at(i);
            w->setParent(riga);
            const int h = w->sizeHint().height();
            w->setGeometry(x0 + i * passo, (altezza - h) / 2, passo - (n > 1 ? 2 : 0), h);
            // Kept above the caption, so the field takes the clicks and not the blanks beneath it.
            w->raise();
        }
    }
    int larghezzaRiga = dimDidascalia.width();
    if (inCoda) {
        inCoda->setParent(riga);
        // The trailing widget starts one blank after the whole text and takes the width of the
        // last slot, or 60 pixels when there was no slot. The row widens to hold it.
        const int x0 = scostamento + fm.horizontalAdvance(testo + QLatin1Char(' ')) + 2;
        const int h = inCoda->sizeHint().height();
        inCoda->setGeometry(x0, (altezza - h) / 2, larghezzaUltimo, h);
        larghezzaRiga = qMax(larghezzaRiga, x0 + larghezzaUltimo);
    }
    // The row has a fixed size, so it never stretches and the computed positions hold.
    riga->setFixedSize(larghezzaRiga, altezza);
    return riga;
}

// Items of the closing lists carry their code after 30 blanks; only the part
// before the blanks is shown, the text itself stays whole.
QString parteVisibile(const QString& testo)
{
    // An item made of a name, the 30 blanks and a digit shows only the name; text without the
    // blanks shows whole.
    const int i = testo.indexOf(kTrentaSpazi);
    return i < 0 ? testo : testo.left(i);
}

// Trims the hidden code from each item in the popup list.
class DelegatoCodice : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opzione, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opzione, indice);
        opzione->text = parteVisibile(opzione->text);
    }
};

// Both the closed face and the popup show only the part before the blanks, while the item texts,
// and so currentText, keep the code.
class ListaConCodice : public QComboBox {
public:
    ListaConCodice() { setItemDelegate(new DelegatoCodice(this)); }

protected:
    // Paints the closed face as usual, frame first and then label, but with the trimmed text.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter pittore(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText = parteVisibile(opt.currentText);
        pittore.drawComplexControl(QStyle::CC_ComboBox, opt);
        pittore.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

QLineEdit* nuovoCampo(const QString& nome, QWidget* padre = nullptr)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(nome);
    return c;
}

QCheckBox* nuovaCasella(const QString& nome, const QString& testo)
{
    auto* c = new QCheckBox(testo);
    c->setObjectName(nome);
    return c;
}

QComboBox* nuovaLista(const QString& nome)
{
    auto* c = new QComboBox;
    c->setObjectName(nome);
    c->setEditable(false);
    return c;
}

QPushButton* nuovoPulsante(const QString& nome, const QString& testo)
{
    auto* b = new QPushButton(testo);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// A covers box: centred, starting at 0, with keys filtered as kind "I".
QLineEdit* campoCoperti(const QString& nome)
{
    auto* c = nuovoCampo(nome);
    c->setAlignment(Qt::AlignCenter);
    c->setText(QStringLiteral("0"));
    filtra(c, QStringLiteral("I"));
    // Pasted text too must stay a whole number.
    c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), c));
    return c;
}

// Indents a dependent control by kRientro pixels under its master box; the stretch keeps it at the
// left.
QWidget* rientrato(QWidget* w)
{
    auto* contenitore = new QWidget;
    auto* l = new QHBoxLayout(contenitore);
    l->setContentsMargins(kRientro, 0, 0, 0);
    l->addWidget(w);
    l->addStretch();
    return contenitore;
}

QFrame* separatore()
{
    auto* f = new QFrame;
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Selects the item whose text matches exactly; without a match the current item stays.
void selezionaTesto(QComboBox* lista, const QString& testo)
{
    const int i = lista->findText(testo, Qt::MatchExactly);
    if (i >= 0)
        lista->setCurrentIndex(i);
}

// The mittenti id stored on each list item under UserRole.
qint64 idVoce(const QListWidgetItem* voce)
{
    return voce->data(Qt::UserRole).toLongLong();
}

// Shows 0 for a covers value that was never stored, so the box holds a number.
QString zeroSeVuoto(const QString& testo)
{
    return testo.isEmpty() ? QStringLiteral("0") : testo;
}

// A check box as the "1" or "0" that is stored in param.
QString comeSpunta(const QCheckBox* c)
{
    return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

frmOpzioni::frmOpzioni(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmOpzioni"));
    setWindowTitle(QStringLiteral("Opzioni"));
    setModal(true);

    tabOpzioni = new QTabWidget;
    tabOpzioni->setObjectName(QStringLiteral("tabOpzioni"));
    tabOpzioni->setMinimumSize(px(6855), px(6135));
    auto* pConfigurazione = new QWidget;
    auto* pVip = new QWidget;
    auto* pBlack = new QWidget;
    auto* pAmministrazione = new QWidget;
    tabOpzioni->addTab(pConfigurazione, QStringLiteral("Configurazione"));
    tabOpzioni->addTab(pVip, QStringLiteral("Clienti V.I.P."));
    tabOpzioni->addTab(pBlack, QStringLiteral("Lista nera"));
    tabOpzioni->addTab(pAmministrazione, QStringLiteral("Amministrazione"));
    paginaMessaggi = new PaginaMessaggiClienti;
    tabOpzioni->addTab(paginaMessaggi, QStringLiteral("Messaggi ai clienti"));
    connect(paginaMessaggi, &PaginaMessaggiClienti::modificato, this, &frmOpzioni::segnaModificato);

    cmdSave = nuovoPulsante(QStringLiteral("cmdSave"), QStringLiteral("Ok"));
    cmdApplica = nuovoPulsante(QStringLiteral("cmdApplica"), QStringLiteral("Applica"));
    cmdAnnulla = nuovoPulsante(QStringLiteral("cmdAnnulla"), QStringLiteral("Annulla"));
    // Applica starts disabled; only the changed mark enables it.
    cmdApplica->setEnabled(false);

    // The pages must be built before the connections below, which use the widgets they create.
    costruisciConfigurazione(pConfigurazione);
    costruisciVip(pVip);
    costruisciBlackList(pBlack);
    costruisciAmministrazione(pAmministrazione);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cmdSave);
    pulsanti->addWidget(cmdApplica);
    pulsanti->addWidget(cmdAnnulla);

    auto* principale = new QVBoxLayout(this);
    principale->addWidget(tabOpzioni);
    principale->addLayout(pulsanti);
    principale->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(px(7125), px(6885) - 30);

    connect(cmdSave, &QPushButton::clicked, this, &frmOpzioni::confermaOpzioni);
    connect(cmdApplica, &QPushButton::clicked, this, &frmOpzioni::applicaOpzioni);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmOpzioni::annulla);

    // Dependent controls follow their masters, also when the code sets them.
    for (QCheckBox* m : {ckCoperti, ckVip, ckCancSMS, ckAlert})
        connect(m, &QCheckBox::toggled, this, &frmOpzioni::applicaDipendenti);
    connect(cGiornoChiusura, &QComboBox::currentIndexChanged, this, &frmOpzioni::applicaChiusura);

    // Change marking: every edit, so that "Annulla" never drops one without
    // asking.
    for (QCheckBox* c : {ckCoperti, ckCopertiSMS, ckSMSattesa, ckCloseSMS, ckCancSMS, ckVip, ckVipSMS,
                         ckBlackList, ckAlert, ckStop, ckRestart, ckSupLimit, ckAscolto})
        connect(c, &QCheckBox::stateChanged, this, &frmOpzioni::segnaModificato);
    for (QComboBox* l : {GGcancSMSold, limitPranzoA, limitPranzoB, limitCenaA, limitCenaB, minInOut,
                         cGiornoChiusura, cPastoChiusura, GestoreTel})
        connect(l, &QComboBox::currentIndexChanged, this, &frmOpzioni::segnaModificato);
    for (QLineEdit* t : {tRistorante, tPIN, tDispCopertiF, tDispCopertiN, tMaxCopertiF, tMaxCopertiN})
        connect(t, &QLineEdit::textChanged, this, &frmOpzioni::segnaModificato);

    // The range buttons of both tabs lead to one slot, which keeps the two groups and the lists in
    // step.
    connect(gruppoIntervalliVIP, &QButtonGroup::idClicked, this, &frmOpzioni::sceltaIntervallo);
    connect(gruppoIntervalliListaNera, &QButtonGroup::idClicked, this, &frmOpzioni::sceltaIntervallo);

    const std::pair<const char*, void (frmOpzioni::*)()> spostamenti[] = {
        {"cmdAggiungiVIP", &frmOpzioni::aggiungiVIP},
        {"cmdTogliVIP", &frmOpzioni::togliVIP},
        {"cmdAggiungiTuttiVIP", &frmOpzioni::aggiungiTuttiVIP},
        {"cmdTogliTuttiVIP", &frmOpzioni::togliTuttiVIP},
        {"cmdAggiungiListaNera", &frmOpzioni::aggiungiListaNera},
        {"cmdTogliListaNera", &frmOpzioni::togliListaNera},
        {"cmdAggiungiTuttiListaNera", &frmOpzioni::aggiungiTuttiListaNera},
        {"cmdTogliTuttiListaNera", &frmOpzioni::togliTuttiListaNera},
    };
    // The move buttons are found by object name, so each name here must match one given in
    // costruisciVip or costruisciBlackList.
    for (const auto& [nome, metodo] : spostamenti)
        connect(findChild<QPushButton*>(QString::fromLatin1(nome)), &QPushButton::clicked, this, metodo);

    connect(cInsAdmin, &QPushButton::clicked, this, &frmOpzioni::inserisciAmministratore);
    connect(cDelAdmin, &QPushButton::clicked, this, &frmOpzioni::eliminaAmministratore);
    connect(grAdmin, &QTableWidget::cellClicked, this, &frmOpzioni::sceltaAmministratore);

    // Loading.
    riempiListeFisse();
    ImpostaGriglie();
    popolaListe();
    // Runs after the fixed lists are filled, because it selects the stored values among their
    // items.
    recuperaOpzioni();
    // Cleared last, because loading fires the change signals connected above.
    impostaModificato(false);
    tabOpzioni->setCurrentIndex(0);
}

void frmOpzioni::costruisciConfigurazione(QWidget* pagina)
{
    auto* l = new QVBoxLayout(pagina);

    tDispCopertiF = campoCoperti(QStringLiteral("tDispCopertiF"));
    tDispCopertiN = campoCoperti(QStringLiteral("tDispCopertiN"));
    // The availability and the auto-accept maxima share the zone columns, so
    // each box stands under its heading "Fumatori" or "Non fumatori".
    auto* griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Fumatori")), 0, 1, Qt::AlignHCenter);
    griglia->addWidget(new QLabel(QStringLiteral("Non fumatori")), 0, 2, Qt::AlignHCenter);
    griglia->addWidget(new QLabel(QStringLiteral("Disponibilità massima di coperti giornalieri")), 1, 0);
    griglia->addWidget(tDispCopertiF, 1, 1, Qt::AlignHCenter);
    griglia->addWidget(tDispCopertiN, 1, 2, Qt::AlignHCenter);

    ckCoperti = nuovaCasella(QStringLiteral("ckCoperti"), QStringLiteral("Accetta in automatico fino a"));
    tMaxCopertiF = campoCoperti(QStringLiteral("tMaxCopertiF"));
    tMaxCopertiN = campoCoperti(QStringLiteral("tMaxCopertiN"));
    tMaxCopertiF->setToolTip(QStringLiteral("Fumatori"));
    tMaxCopertiN->setToolTip(QStringLiteral("Non fumatori"));
    // The auto-accept maxima start disabled; applicaDipendenti keeps them in step with ckCoperti.
    tMaxCopertiF->setEnabled(false);
    tMaxCopertiN->setEnabled(false);
    auto* lCoperti = new QLabel(QStringLiteral("coperti"));
    lCoperti->setObjectName(QStringLiteral("lCoperti"));
    griglia->addWidget(ckCoperti, 2, 0);
    griglia->addWidget(tMaxCopertiF, 2, 1, Qt::AlignHCenter);
    griglia->addWidget(tMaxCopertiN, 2, 2, Qt::AlignHCenter);
    griglia->addWidget(lCoperti, 2, 3);
    for (QLineEdit* c : {tDispCopertiF, tDispCopertiN, tMaxCopertiF, tMaxCopertiN})
        c->setFixedWidth(70);
    // Column 4 takes the spare width, so the boxes keep their fixed 70 pixels.
    griglia->setColumnStretch(4, 1);
    l->addLayout(griglia);

    ckCopertiSMS = nuovaCasella(QStringLiteral("ckCopertiSMS"),
                                QStringLiteral("Invia anche la conferma dell'accettazione al cliente via SMS"));
    ckCopertiSMS->setEnabled(false);
    l->addWidget(rientrato(ckCopertiSMS));
    ckSMSattesa = nuovaCasella(QStringLiteral("ckSMSattesa"),
                               QStringLiteral("Invia SMS di conferma registrazione nella lista d'attesa"));
    l->addWidget(ckSMSattesa);
    l->addWidget(separatore());

    tRistorante = nuovoCampo(QStringLiteral("tRistorante"));
    tRistorante->setAlignment(Qt::AlignCenter);
    // At most 20 characters, typed through the kind "C" filter below.
    tRistorante->setMaxLength(20);
    filtra(tRistorante, QStringLiteral("C"));
    auto* rigaRistorante = new QHBoxLayout;
    rigaRistorante->addWidget(new QLabel(QStringLiteral("Nome del ristorante (firma degli SMS ai clienti)")));
    rigaRistorante->addWidget(tRistorante);
    l->addLayout(rigaRistorante);
    l->addWidget(separatore());

    cGiornoChiusura = new ListaConCodice;
    cGiornoChiusura->setObjectName(QStringLiteral("cGiornoChiusura"));
    cPastoChiusura = new ListaConCodice;
    cPastoChiusura->setObjectName(QStringLiteral("cPastoChiusura"));
    for (QComboBox* c : {cGiornoChiusura, cPastoChiusura}) {
        // The codes after the blanks stay out of sight.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // 16 characters are enough for the day and meal names, so the width does not follow the
        // long items with their codes.
        c->setMinimumContentsLength(16);
    }
    cPastoChiusura->setEnabled(false);
    l->addWidget(new QLabel(QStringLiteral("Chiusura settimanale")));
    auto* rigaChiusura = new QHBoxLayout;
    rigaChiusura->addWidget(cGiornoChiusura);
    rigaChiusura->addWidget(cPastoChiusura);
    rigaChiusura->addStretch();
    l->addLayout(rigaChiusura);
    ckCloseSMS = nuovaCasella(QStringLiteral("ckCloseSMS"),
                              QStringLiteral("Invia SMS di avviso per le prenotazioni nel turno di chiusura"));
    ckCloseSMS->setEnabled(false);
    l->addWidget(rientrato(ckCloseSMS));
    l->addWidget(separatore());

    limitPranzoA = nuovaLista(QStringLiteral("limitPranzoA"));
    limitPranzoB = nuovaLista(QStringLiteral("limitPranzoB"));
    limitCenaA = nuovaLista(QStringLiteral("limitCenaA"));
    limitCenaB = nuovaLista(QStringLiteral("limitCenaB"));
    // limitPranzoA covers the 18 blanks and limitPranzoB goes after "alle"; the supper row works
    // the same way with 20 blanks.
    const QString testoPranzo = QStringLiteral("Accetta le prenotazioni per il pranzo dalle")
        + QString(18, QLatin1Char(' ')) + QStringLiteral("alle");
    const QString testoCena = QStringLiteral("Accetta le prenotazioni per la cena dalle")
        + QString(20, QLatin1Char(' ')) + QStringLiteral("alle");
    l->addWidget(rigaConVuoti(new QLabel(testoPranzo), testoPranzo, {{limitPranzoA}}, limitPranzoB));
    l->addWidget(rigaConVuoti(new QLabel(testoCena), testoCena, {{limitCenaA}}, limitCenaB));

    // Here the caption is a check box, so rigaConVuoti moves the field past its indicator.
    const QString testoCanc = QStringLiteral("Elimina tutti gli SMS inviati e ricevuti più vecchi di")
        + QString(15, QLatin1Char(' ')) + QStringLiteral("giorni");
    ckCancSMS = nuovaCasella(QStringLiteral("ckCancSMS"), testoCanc);
    GGcancSMSold = nuovaLista(QStringLiteral("GGcancSMSold"));
    GGcancSMSold->setEnabled(false);
    l->addWidget(rigaConVuoti(ckCancSMS, testoCanc, {{GGcancSMSold}}));

    const QString testoInOut = QStringLiteral("Effettua Invia / Ricevi ogni") + QString(15, QLatin1Char(' '))
        + QStringLiteral("minuti");
    minInOut = nuovaLista(QStringLiteral("minInOut"));
    l->addWidget(rigaConVuoti(new QLabel(testoInOut), testoInOut, {{minInOut}}));
    // On: a gateway listens all day and every SMS is answered within
    // seconds; off: the exchange every so many minutes above.
    ckAscolto = nuovaCasella(QStringLiteral("ckAscolto"), QStringLiteral("Risposta immediata agli SMS"));
    l->addWidget(ckAscolto);
    // The polling interval matters only without immediate answers, so minInOut is disabled while
    // ckAscolto is checked.
    connect(ckAscolto, &QCheckBox::toggled, minInOut, [this](bool si) { minInOut->setEnabled(!si); });
    l->addStretch();
}

namespace {
// The two lists of a category tab with the move buttons between them and the
// range buttons below.
QButtonGroup* pannelloCategoria(QVBoxLayout* l, QWidget* pagina, QListWidget* registrati,
                                QListWidget* categoria, const QString& titoloCategoria,
                                const QList<QPushButton*>& pulsanti, const QString& prefissoIntervallo)
{
    auto* griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Clienti registrati")), 0, 0);
    griglia->addWidget(new QLabel(titoloCategoria), 0, 2);
    griglia->addWidget(registrati, 1, 0);
    auto* colonna = new QVBoxLayout;
    colonna->addStretch();
    for (QPushButton* b : pulsanti)
        colonna->addWidget(b);
    colonna->addStretch();
    griglia->addLayout(colonna, 1, 1);
    griglia->addWidget(categoria, 1, 2);
    l->addLayout(griglia, 1);

    auto* gruppo = new QButtonGroup(pagina);
    // Only one range button can be checked at a time. Each button's id is its index, which
    // idClicked passes to sceltaIntervallo.
    gruppo->setExclusive(true);
    auto* riga = new QHBoxLayout;
    for (int i = 0; i < kNumeroIntervalli; ++i) {
        auto* b = nuovoPulsante(prefissoIntervallo + QString::number(i), didascaliaIntervallo(i));
        b->setCheckable(true);
        gruppo->addButton(b, i);
        riga->addWidget(b);
    }
    // Range 0 starts checked.
    gruppo->button(0)->setChecked(true);
    l->addLayout(riga);
    return gruppo;
}
} // namespace

void frmOpzioni::costruisciVip(QWidget* pagina)
{
    auto* l = new QVBoxLayout(pagina);
    ckVip = nuovaCasella(QStringLiteral("ckVip"), QStringLiteral("Accetta in automatico i clienti V.I.P."));
    ckVipSMS = nuovaCasella(QStringLiteral("ckVipSMS"), QStringLiteral("Invia anche la conferma via SMS"));
    ckVipSMS->setEnabled(false);
    l->addWidget(ckVip);
    l->addWidget(rientrato(ckVipSMS));

    listRegistratiPerVIP = new QListWidget;
    listRegistratiPerVIP->setObjectName(QStringLiteral("listRegistratiPerVIP"));
    listVIP = new QListWidget;
    listVIP->setObjectName(QStringLiteral("listVIP"));
    // The buttons are listed top to bottom: add checked, remove checked, remove all, add all.
    gruppoIntervalliVIP = pannelloCategoria(
        l, pagina, listRegistratiPerVIP, listVIP, QStringLiteral("Clienti V.I.P"),
        {nuovoPulsante(QStringLiteral("cmdAggiungiVIP"), QStringLiteral("--->")),
         nuovoPulsante(QStringLiteral("cmdTogliVIP"), QStringLiteral("<---")),
         nuovoPulsante(QStringLiteral("cmdTogliTuttiVIP"), QStringLiteral("<<=")),
         nuovoPulsante(QStringLiteral("cmdAggiungiTuttiVIP"), QStringLiteral("=>>"))},
        QStringLiteral("cmdIntervalloVIP_"));
}

void frmOpzioni::costruisciBlackList(QWidget* pagina)
{
    auto* l = new QVBoxLayout(pagina);
    ckBlackList = nuovaCasella(QStringLiteral("ckBlackList"),
                               QStringLiteral("Scarta in automatico le prenotazioni dai numeri in lista nera"));
    // Checked until recuperaOpzioni sets the stored value.
    ckBlackList->setChecked(true);
    l->addWidget(ckBlackList);

    listRegistratiPerListaNera = new QListWidget;
    listRegistratiPerListaNera->setObjectName(QStringLiteral("listRegistratiPerListaNera"));
    listBlackList = new QListWidget;
    listBlackList->setObjectName(QStringLiteral("listBlackList"));
    // Same button order as the VIP tab; costruisciVip explains it.
    gruppoIntervalliListaNera = pannelloCategoria(
        l, pagina, listRegistratiPerListaNera, listBlackList, QStringLiteral("Clienti in lista nera"),
        {nuovoPulsante(QStringLiteral("cmdAggiungiListaNera"), QStringLiteral("--->")),
         nuovoPulsante(QStringLiteral("cmdTogliListaNera"), QStringLiteral("<---")),
         nuovoPulsante(QStringLiteral("cmdTogliTuttiListaNera"), QStringLiteral("<<=")),
         nuovoPulsante(QStringLiteral("cmdAggiungiTuttiListaNera"), QStringLiteral("=>>"))},
        QStringLiteral("cmdIntervalloListaNera_"));
}

void frmOpzioni::costruisciAmministrazione(QWidget* pagina)
{
    auto* l = new QVBoxLayout(pagina);
    l->addWidget(new QLabel(QStringLiteral("Cellulari abilitati all'amministrazione remota del sistema")));

    tNomeAdmin = nuovoCampo(QStringLiteral("tNomeAdmin"));
    filtra(tNomeAdmin, QStringLiteral("C"));
    tCelAdmin = nuovoCampo(QStringLiteral("tCelAdmin"));
    // The phone field also lets "+" through for the international prefix.
    filtra(tCelAdmin, QStringLiteral("I"), true);
    cInsAdmin = nuovoPulsante(QStringLiteral("cInsAdmin"), QStringLiteral("Inserisci"));
    cDelAdmin = nuovoPulsante(QStringLiteral("cDelAdmin"), QStringLiteral("Elimina"));
    // Elimina stays disabled until a row is clicked.
    cDelAdmin->setEnabled(false);
    grAdmin = new QTableWidget;
    grAdmin->setObjectName(QStringLiteral("grAdmin"));

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(new QLabel(QStringLiteral("Nome")));
    sinistra->addWidget(tNomeAdmin);
    sinistra->addWidget(new QLabel(QStringLiteral("Cellulare")));
    sinistra->addWidget(tCelAdmin);
    auto* rigaPulsanti = new QHBoxLayout;
    rigaPulsanti->addWidget(cInsAdmin);
    rigaPulsanti->addWidget(cDelAdmin);
    sinistra->addLayout(rigaPulsanti);
    sinistra->addStretch();
    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addWidget(grAdmin, 1);
    l->addLayout(alto, 1);
    l->addWidget(separatore());

    ckAlert = nuovaCasella(QStringLiteral("ckAlert"), QStringLiteral("Avvisa gli amministratori in caso di:"));
    ckStop = nuovaCasella(QStringLiteral("ckStop"), QStringLiteral("Disattivazione dell'accettazione automatica"));
    ckRestart = nuovaCasella(QStringLiteral("ckRestart"), QStringLiteral("Riattivazione dell'accettazione automatica"));
    ckSupLimit = nuovaCasella(
        QStringLiteral("ckSupLimit"),
        QStringLiteral("Raggiungimento del limite massimo giornaliero di accettazione automatica dei coperti"));
    l->addWidget(ckAlert);
    for (QCheckBox* c : {ckStop, ckRestart, ckSupLimit}) {
        c->setEnabled(false);
        l->addWidget(rientrato(c));
    }
    l->addWidget(separatore());

    tPIN = nuovoCampo(QStringLiteral("tPIN"));
    tPIN->setAlignment(Qt::AlignCenter);
    // At most four characters, with keys filtered as kind "I".
    tPIN->setMaxLength(4);
    tPIN->setFixedWidth(70);
    // Not to be read over the staff's shoulder.
    tPIN->setEchoMode(QLineEdit::Password);
    filtra(tPIN, QStringLiteral("I"));
    GestoreTel = nuovaLista(QStringLiteral("GestoreTel"));
    tUSSD = nuovoCampo(QStringLiteral("tUSSD"));
    tUSSD->setMaxLength(20);
    tUSSD->setPlaceholderText(QStringLiteral("es. *123#"));
    // Keys and pasted text are limited to digits, * and #; applicaMod checks the full shape with
    // eCodiceUSSD.
    tUSSD->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[*#0-9]*")), tUSSD));
    // tUSSD is enabled only while the operator is kGestoreAltro.
    connect(GestoreTel, &QComboBox::currentIndexChanged, this, &frmOpzioni::applicaGestore);
    connect(tUSSD, &QLineEdit::textChanged, this, &frmOpzioni::segnaModificato);
    auto* griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Codice PIN della scheda GSM")), 0, 0);
    griglia->addWidget(tPIN, 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Gestore radiomobile utilizzato")), 1, 0);
    griglia->addWidget(GestoreTel, 1, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Codice USSD per il credito residuo")), 2, 0);
    griglia->addWidget(tUSSD, 2, 1);
    griglia->setColumnStretch(2, 1);
    l->addLayout(griglia);
}

void frmOpzioni::riempiListeFisse()
{
    GGcancSMSold->addItems({QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("45"),
                            QStringLiteral("60"), QStringLiteral("75"), QStringLiteral("90")});
    // 45 days until the stored value replaces it.
    selezionaTesto(GGcancSMSold, QStringLiteral("45"));

    limitPranzoA->addItems(orariPranzoDalle());
    limitPranzoB->addItems(orariPranzoAlle());
    limitCenaA->addItems(orariCenaDalle());
    limitCenaB->addItems(orariCenaAlle());
    // A stored limit that is not an item leaves the usual one selected.
    const Opzioni predefinite;
    const Opzioni& o = opzioni();
    // Each limit list with its stored value and its default, so each list falls back on its own
    // default.
    const std::tuple<QComboBox*, QString, QString> limiti[] = {
        {limitPranzoA, o.OPZ_LIMIT_PA, predefinite.OPZ_LIMIT_PA},
        {limitPranzoB, o.OPZ_LIMIT_PB, predefinite.OPZ_LIMIT_PB},
        {limitCenaA, o.OPZ_LIMIT_CA, predefinite.OPZ_LIMIT_CA},
        {limitCenaB, o.OPZ_LIMIT_CB, predefinite.OPZ_LIMIT_CB},
    };
    for (const auto& [lista, valore, predefinito] : limiti) {
        selezionaTesto(lista, predefinito);
        selezionaTesto(lista, valore);
    }

    for (int m : {2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60})
        minInOut->addItem(QString::number(m));
    // 5 minutes until the stored interval replaces it.
    selezionaTesto(minInOut, QStringLiteral("5"));

    GestoreTel->addItems(
        {QString(), QStringLiteral("TIM"), QStringLiteral("VODAFONE"), QStringLiteral("WIND"), kGestoreAltro});
    GestoreTel->setCurrentIndex(0);

    // Weekday names as the Italian locale gives them (lower case), Monday first.
    const QLocale it = localeItaliano();
    // Index 0 means no closing day and day g sits at index g; recuperaOpzioni and SalvaOpzioni
    // both map OPZ_CLOSEG by this position.
    cGiornoChiusura->addItem(kTrentaSpazi + QStringLiteral("0"));
    for (int g = 1; g <= 7; ++g)
        cGiornoChiusura->addItem(it.dayName(g, QLocale::LongFormat) + kTrentaSpazi + QString::number(g));
    cGiornoChiusura->setCurrentIndex(0);

    // Index 0 holds only blanks and no code; indices 1 to 3 carry P, C and T, the codes
    // SalvaOpzioni writes for those positions.
    cPastoChiusura->addItems({QString(10, QLatin1Char(' ')), QStringLiteral(" a pranzo") + kTrentaSpazi + 'P',
                              QStringLiteral(" a cena") + kTrentaSpazi + 'C',
                              QStringLiteral(" a pranzo e a cena") + kTrentaSpazi + 'T'});
    cPastoChiusura->setCurrentIndex(0);
}

void frmOpzioni::recuperaOpzioni()
{
    const Opzioni& o = opzioni();
    tDispCopertiF->setText(zeroSeVuoto(o.OPZ_DISPCOPF));
    tDispCopertiN->setText(zeroSeVuoto(o.OPZ_DISPCOPN));

    const std::pair<QCheckBox*, QString> caselle[] = {
        {ckCoperti, o.OPZ_COPAUTO}, {ckCopertiSMS, o.OPZ_COPSMS}, {ckSMSattesa, o.OPZ_SMSATT},
        {ckCloseSMS, o.OPZ_CLOSESMS}, {ckCancSMS, o.OPZ_CANCSMS},     {ckVip, o.OPZ_VIP},
        {ckVipSMS, o.OPZ_VIPSMS},     {ckBlackList, o.OPZ_BLACK},     {ckAlert, o.OPZ_ALERT},
        {ckStop, o.OPZ_STOP},         {ckRestart, o.OPZ_START},       {ckSupLimit, o.OPZ_LIMIT},
        {ckAscolto, o.OPZ_ASCOLTO},
    };
    // A box is checked when its stored value reads as a nonzero number.
    for (const auto& [casella, valore] : caselle)
        casella->setChecked(comeIntero(valore) != 0);

    tMaxCopertiF->setText(o.OPZ_MAXCOPF);
    tMaxCopertiN->setText(o.OPZ_MAXCOPN);
    selezionaTesto(GGcancSMSold, o.OPZ_GGCANCSMS);

    bool ok = false;
    // The stored day must be a number from 0 to 7: "3" selects index 3, and anything else means no
    // closing day.
    const int giorno = o.OPZ_CLOSEG.toString().trimmed().toInt(&ok);
    cGiornoChiusura->setCurrentIndex(ok && giorno >= 0 && giorno <= 7 ? giorno : 0);
    const QString pasto = o.OPZ_CLOSEP.toString();
    int posPasto = 0;
    if (pasto == QLatin1String("P"))
        posPasto = 1;
    else if (pasto == QLatin1String("C"))
        posPasto = 2;
    else if (pasto == QLatin1String("T"))
        posPasto = 3;
    cPastoChiusura->setCurrentIndex(posPasto);
    // Runs after both indices are set, so the meal list and ckCloseSMS are enabled, or cleared, to
    // match the day.
    applicaChiusura();

    tPIN->setText(o.OPZ_PIN);
    tRistorante->setText(o.OPZ_DENOM);
    selezionaTesto(minInOut, o.OPZ_INOUT);
    // A blank stored operator keeps index 0; a name that is not in the list keeps the current
    // item.
    if (!o.OPZ_OPER.trimmed().isEmpty())
        selezionaTesto(GestoreTel, o.OPZ_OPER);
    tUSSD->setText(o.OPZ_USSD);
    // Also called by hand, because setChecked emits no toggled signal when a box keeps its state.
    applicaGestore();
    applicaDipendenti();
    paginaMessaggi->recupera(o);
}

// The changed mark is the text "1" or "0" in cmdAnnulla's "Tag" property.
QString frmOpzioni::flagModificato() const
{
    return cmdAnnulla->property("Tag").toString();
}

void frmOpzioni::impostaModificato(bool modificato)
{
    cmdAnnulla->setProperty("Tag", modificato ? QStringLiteral("1") : QStringLiteral("0"));
    // Applica is enabled exactly while changes are pending.
    cmdApplica->setEnabled(modificato);
}

// Each dependent control is enabled only while its master box is checked; a disabled dependent
// keeps its checked state.
void frmOpzioni::applicaDipendenti()
{
    const bool coperti = ckCoperti->isChecked();
    tMaxCopertiF->setEnabled(coperti);
    tMaxCopertiN->setEnabled(coperti);
    ckCopertiSMS->setEnabled(coperti);
    ckVipSMS->setEnabled(ckVip->isChecked());
    GGcancSMSold->setEnabled(ckCancSMS->isChecked());
    const bool avvisi = ckAlert->isChecked();
    ckStop->setEnabled(avvisi);
    ckRestart->setEnabled(avvisi);
    ckSupLimit->setEnabled(avvisi);
}

void frmOpzioni::applicaGestore()
{
    tUSSD->setEnabled(GestoreTel->currentText() == kGestoreAltro);
}

void frmOpzioni::applicaChiusura()
{
    // Without a closing day the meal goes back to blanks, and the closing SMS is unchecked as well
    // as disabled, so neither is saved for a day that is not set.
    if (cGiornoChiusura->currentIndex() > 0) {
        cPastoChiusura->setEnabled(true);
        ckCloseSMS->setEnabled(true);
    } else {
        cPastoChiusura->setCurrentIndex(0);
        cPastoChiusura->setEnabled(false);
        ckCloseSMS->setChecked(false);
        ckCloseSMS->setEnabled(false);
    }
}

bool frmOpzioni::applicaMod()
{
    // Shows the error, switches to the first tab, focuses the field and returns false.
    auto rifiuta = [this](const QString& testo, QWidget* campo) {
        prompter().messaggio(testo, QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        tabOpzioni->setCurrentIndex(0);
        campo->setFocus();
        return false;
    };
    if (ckCoperti->isChecked()) {
        // numeroIniziale reads the leading number of each box: an availability of 40 with an
        // auto-accept of 50 is refused.
        if (numeroIniziale(tMaxCopertiF->text()) > numeroIniziale(tDispCopertiF->text()))
            return rifiuta(QStringLiteral("La disponibilità massima dei coperti giornalieri "
                                          "della zona fumatori è inferiore al numero di coperti da "
                                          "accettare in automatico!"),
                           tDispCopertiF);
        if (numeroIniziale(tMaxCopertiN->text()) > numeroIniziale(tDispCopertiN->text()))
            return rifiuta(QStringLiteral("La disponibilità massima dei coperti giornalieri "
                                          "della zona non fumatori è inferiore al numero di coperti da "
                                          "accettare in automatico!"),
                           tDispCopertiN);
    }
    // A closing day needs a meal, and index 0 of the meal list is the blank one.
    if (cGiornoChiusura->currentIndex() > 0 && cPastoChiusura->currentIndex() == 0)
        return rifiuta(QStringLiteral("Per la chiusura settimanale è necessario indicare anche pranzo e/o cena!"),
                       cPastoChiusura);
    if (GestoreTel->currentText() == kGestoreAltro && !eCodiceUSSD(tUSSD->text().trimmed())) {
        rifiuta(QStringLiteral("Indicare il codice USSD del credito residuo: solo cifre, * e #, "
                               "dall'asterisco o dal cancelletto iniziale al cancelletto finale (es. *123#)!"),
                tUSSD);
        // rifiuta switched to the first tab, but the USSD field is on another page, so the tab
        // holding it is shown instead.
        tabOpzioni->setCurrentWidget(tUSSD->parentWidget());
        tUSSD->setFocus();
        return false;
    }
    if (const QString testoLungo = paginaMessaggi->controlla(); !testoLungo.isEmpty()) {
        prompter().messaggio(testoLungo, QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        // The tab shows the text that does not fit.
        tabOpzioni->setCurrentWidget(paginaMessaggi);
        return false;
    }

    // The mark is cleared before saving, so Applica is disabled at once.
    impostaModificato(false);
    SalvaOpzioni();
    return true;
}

void frmOpzioni::SalvaOpzioni()
{
    // The in-memory copy takes the new values only once they are in the
    // database; until then the engine keeps reading the old ones.
    Opzioni nuove = opzioni();

    // All or nothing: a failure or a crash halfway must not leave the
    // restaurant without part of its settings.
    Transazione transazione;

    // OPZ_COMTEL goes too: the gateway looks for the phone again.
    scriviSQL(QStringLiteral("delete from param where chiave like 'OPZ\\_%' escape '\\'"));

    // Maxima of 0 or less are stored as 0. If both end at 0, automatic acceptance is switched off,
    // since it would accept nothing.
    if (ckCoperti->isChecked()) {
        // The boxes show what is saved: no edit of the operator's.
        const QSignalBlocker muteF(tMaxCopertiF);
        const QSignalBlocker muteN(tMaxCopertiN);
        if (numeroIniziale(tMaxCopertiF->text()) <= 0)
            tMaxCopertiF->setText(QStringLiteral("0"));
        if (numeroIniziale(tMaxCopertiN->text()) <= 0)
            tMaxCopertiN->setText(QStringLiteral("0"));
        if (numeroIniziale(tMaxCopertiF->text()) + numeroIniziale(tMaxCopertiN->text()) <= 0)
            ckCoperti->setChecked(false);
    }

    // `inDatabase` is what is bound: the PIN goes as a secret, so that it
    // never reaches the error log, even if its insert fails.
    auto scrivi = [](const char* chiave, const QString& valore, auto& inMemoria,
                     const QVariant& inDatabase = QVariant()) {
        // Each key is inserted fresh after the delete above, and the shown value also goes into
        // the new in-memory options.
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                  {QString::fromLatin1(chiave), inDatabase.isValid() ? inDatabase : QVariant(valore)});
        inMemoria = valore;
    };

    scrivi("OPZ_DISPCOPF", tDispCopertiF->text(), nuove.OPZ_DISPCOPF);
    scrivi("OPZ_DISPCOPN", tDispCopertiN->text(), nuove.OPZ_DISPCOPN);
    // Decides the administrators' alert with the alert settings in force
    // before this save.
    impostaAutomatico(ckCoperti->isChecked() ? 1 : 0);
    scrivi("OPZ_SMSATT", comeSpunta(ckSMSattesa), nuove.OPZ_SMSATT);
    scrivi("OPZ_MAXCOPF", tMaxCopertiF->text(), nuove.OPZ_MAXCOPF);
    scrivi("OPZ_MAXCOPN", tMaxCopertiN->text(), nuove.OPZ_MAXCOPN);
    scrivi("OPZ_COPSMS", comeSpunta(ckCopertiSMS), nuove.OPZ_COPSMS);
    scrivi("OPZ_LIMIT_PA", limitPranzoA->currentText(), nuove.OPZ_LIMIT_PA);
    scrivi("OPZ_LIMIT_PB", limitPranzoB->currentText(), nuove.OPZ_LIMIT_PB);
    scrivi("OPZ_LIMIT_CA", limitCenaA->currentText(), nuove.OPZ_LIMIT_CA);
    scrivi("OPZ_LIMIT_CB", limitCenaB->currentText(), nuove.OPZ_LIMIT_CB);

    // Both closing lists map by position.
    scrivi("OPZ_CLOSEG", QString::number(qMax(0, cGiornoChiusura->currentIndex())), nuove.OPZ_CLOSEG);
    scrivi("OPZ_CLOSESMS", comeSpunta(ckCloseSMS), nuove.OPZ_CLOSESMS);
    static const QString codiciPasto[] = {QString(), QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("T")};
    const int posPasto = cPastoChiusura->currentIndex();
    // Index 0, or any index outside 0 to 3, saves an empty meal code.
    scrivi("OPZ_CLOSEP", posPasto >= 0 && posPasto <= 3 ? codiciPasto[posPasto] : QString(), nuove.OPZ_CLOSEP);

    scrivi("OPZ_CANCSMS", comeSpunta(ckCancSMS), nuove.OPZ_CANCSMS);
    scrivi("OPZ_GGCANCSMS", GGcancSMSold->currentText(), nuove.OPZ_GGCANCSMS);
    scrivi("OPZ_DENOM", tRistorante->text().trimmed(), nuove.OPZ_DENOM);
    scrivi("OPZ_INOUT", minInOut->currentText(), nuove.OPZ_INOUT);
    scrivi("OPZ_ASCOLTO", comeSpunta(ckAscolto), nuove.OPZ_ASCOLTO);
    scrivi("OPZ_VIP", comeSpunta(ckVip), nuove.OPZ_VIP);
    scrivi("OPZ_VIPSMS", comeSpunta(ckVipSMS), nuove.OPZ_VIPSMS);
    scrivi("OPZ_BLACK", comeSpunta(ckBlackList), nuove.OPZ_BLACK);
    scrivi("OPZ_ALERT", comeSpunta(ckAlert), nuove.OPZ_ALERT);
    scrivi("OPZ_STOP", comeSpunta(ckStop), nuove.OPZ_STOP);
    scrivi("OPZ_START", comeSpunta(ckRestart), nuove.OPZ_START);
    scrivi("OPZ_LIMIT", comeSpunta(ckSupLimit), nuove.OPZ_LIMIT);
    // segreto(...) is what gets bound for the PIN; the in-memory copy keeps the text as typed.
    scrivi("OPZ_PIN", tPIN->text(), nuove.OPZ_PIN, segreto(tPIN->text()));
    scrivi("OPZ_OPER", GestoreTel->currentText(), nuove.OPZ_OPER);
    scrivi("OPZ_USSD", tUSSD->text().trimmed(), nuove.OPZ_USSD);
    // The messages tab writes its own settings into nuove before the commit below.
    paginaMessaggi->salva(nuove);

    // Categories: only the customers of the shown range lose theirs; the
    // others were never on screen and keep it.
    QVariantList valori;
    // condizioneIntervallo gives the SQL that limits mittenti to the shown range and fills valori
    // with the values it binds; popolaListe reads with the same condition.
    const QString condizione = condizioneIntervallo(intervallo_, valori);
    // Every V or B customer in the range goes back to "0" first, so the lists as shown decide the
    // categories of that range.
    scriviSQL(QStringLiteral("update mittenti set tipo='0' where (tipo='V' or tipo='B')") + condizione, valori);
    const auto ids = [](const QListWidget* lista) {
        QList<qint64> out;
        for (int i = 0; i < lista->count(); ++i)
            out << idVoce(lista->item(i));
        return out;
    };
    // Then each customer still in the VIP list or the blacklist gets V or B again.
    impostaCategoria(ids(listVIP), QStringLiteral("V"));
    impostaCategoria(ids(listBlackList), QStringLiteral("B"));

    // Administrators are rewritten whole from the grid's name and phone columns. The hidden id
    // column is not used, so added rows need no id.
    scriviSQL(QStringLiteral("delete from mittenti where tipo='A'"));
    for (int r = 0; r < grAdmin->rowCount(); ++r) {
        const auto testo = [this, r](int c) {
            const QTableWidgetItem* it = grAdmin->item(r, c);
            return it ? it->text() : QString();
        };
        scriviSQL(QStringLiteral("insert into mittenti (nominativo, telefono, tipo) values (?, ?, 'A')"),
                  {testo(1), testo(2)});
    }

    // The in-memory copy changes only after this commit.
    transazione.conferma();

    // OPZ_COPAUTO is taken from the in-memory options as they stand now, after impostaAutomatico,
    // not from the copy made at the start.
    nuove.OPZ_COPAUTO = opzioni().OPZ_COPAUTO;
    opzioni() = nuove;
}

// Closes only when the checks pass and the save has run.
void frmOpzioni::confermaOpzioni()
{
    if (applicaMod())
        accept();
}

void frmOpzioni::applicaOpzioni()
{
    // Saves without closing; a failed check leaves the dialog on the field that caused it.
    applicaMod();
}

bool frmOpzioni::lasciaModifiche()
{
    // Asks only when the mark is "1"; with no changes the dialog closes at once.
    return flagModificato() != QLatin1String("1")
        || prompter().domanda(QStringLiteral("Vuoi chiudere le opzioni senza salvare le modifiche?"),
                              QStringLiteral("Opzioni"));
}

void frmOpzioni::annulla()
{
    if (lasciaModifiche())
        reject();
}

void frmOpzioni::closeEvent(QCloseEvent* evento)
{
    // The close box drops the changes as "Annulla" does: with the same question.
    if (lasciaModifiche())
        QDialog::closeEvent(evento);
    else
        evento->ignore();
}

void frmOpzioni::keyPressEvent(QKeyEvent* evento)
{
    // Esc presses "Annulla", with its question.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        cmdAnnulla->click();
        return;
    }
    // Other keys, and Esc with modifiers, get the dialog's usual handling.
    QDialog::keyPressEvent(evento);
}

// ---- Customer categories and administrators ------------------------------

void frmOpzioni::ImpostaGriglie()
{
    grAdmin->clear();
    grAdmin->setColumnCount(3);
    grAdmin->setRowCount(0);
    grAdmin->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("Nome"), QStringLiteral("Cellulare")});
    // Column 0 holds id_mittente and is hidden; name and phone are the visible columns 1 and 2.
    grAdmin->setColumnHidden(0, true);
    grAdmin->setColumnWidth(1, px(1800));
    grAdmin->setColumnWidth(2, px(1600));
    grAdmin->horizontalHeader()->setStretchLastSection(true);
    grAdmin->verticalHeader()->hide();
    grAdmin->horizontalHeader()->setSectionsClickable(false);
    // Read-only, so rows change only through Inserisci and Elimina.
    grAdmin->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grAdmin->setSelectionBehavior(QAbstractItemView::SelectRows);
    grAdmin->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Appends without sorting, as the category lists do. Each item is checkable and holds its mittenti
// id.
void frmOpzioni::aggiungiInCoda(QListWidget* lista, const QString& nome, qint64 id)
{
    auto* voce = new QListWidgetItem(nome);
    voce->setData(Qt::UserRole, id);
    voce->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    voce->setCheckState(Qt::Unchecked);
    lista->addItem(voce);
}

void frmOpzioni::aggiungiOrdinato(QListWidget* lista, const QString& nome, qint64 id)
{
    // Like a sorted list box: by name without regard to case, equal names by id.
    auto prima = [&](const QListWidgetItem* voce) {
        const int c = QString::compare(voce->text(), nome, Qt::CaseInsensitive);
        return c < 0 || (c == 0 && idVoce(voce) < id);
    };
    // A binary search for the first item that does not sort before the new one. In Anna(5),
    // bruno(2), Carla(9), "Bruno" with id 7 goes after bruno, whose id 2 is smaller, to index 2.
    int basso = 0;
    int alto = lista->count();
    while (basso < alto) {
        const int medio = (basso + alto) / 2;
        if (prima(lista->item(medio)))
            basso = medio + 1;
        else
            alto = medio;
    }
    auto* voce = new QListWidgetItem(nome);
    voce->setData(Qt::UserRole, id);
    voce->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    voce->setCheckState(Qt::Unchecked);
    lista->insertItem(basso, voce);
}

void frmOpzioni::popolaListe()
{
    QVariantList valori;
    const QString condizione = condizioneIntervallo(intervallo_, valori);

    listRegistratiPerVIP->clear();
    listRegistratiPerListaNera->clear();
    // Customers with no category (blank, null or "0") go into both registered lists in the same
    // sorted order; versoCategoria relies on this to remove them at a shared index.
    for (const Riga& rs :
         righeSQL(QStringLiteral("select * from mittenti where (tipo='' or tipo is null or tipo=' ' or tipo='0')")
                      + condizione,
                  valori)) {
        const QString nome = rs.testoCampo(QStringLiteral("nominativo"));
        const qint64 id = rs.campo(QStringLiteral("id_mittente")).toLongLong();
        aggiungiOrdinato(listRegistratiPerVIP, nome, id);
        aggiungiOrdinato(listRegistratiPerListaNera, nome, id);
    }

    // The category lists keep the database order. The tipo value is bound before the range values
    // because its placeholder comes first in the query.
    const std::pair<QListWidget*, const char*> categorie[] = {{listVIP, "V"}, {listBlackList, "B"}};
    for (const auto& [lista, tipo] : categorie) {
        lista->clear();
        for (const Riga& rs : righeSQL(QStringLiteral("select * from mittenti where tipo=?") + condizione,
                                       QVariantList{QString::fromLatin1(tipo)} + valori))
            aggiungiInCoda(lista, rs.testoCampo(QStringLiteral("nominativo")),
                           rs.campo(QStringLiteral("id_mittente")).toLongLong());
    }

    // Administrators are not limited by the range.
    grAdmin->setRowCount(0);
    for (const Riga& rs : righeSQL(QStringLiteral("select * from mittenti where tipo='A'"))) {
        const int r = grAdmin->rowCount();
        grAdmin->insertRow(r);
        grAdmin->setItem(r, 0, new QTableWidgetItem(rs.testoCampo(QStringLiteral("id_mittente"))));
        grAdmin->setItem(r, 1, new QTableWidgetItem(rs.testoCampo(QStringLiteral("nominativo"))));
        grAdmin->setItem(r, 2, new QTableWidgetItem(rs.testoCampo(QStringLiteral("telefono"))));
    }
    // The rebuilt grid has no selection, so Elimina is disabled again.
    cDelAdmin->setEnabled(false);
}

// Checks the same range button in both tabs, whichever tab was clicked.
void frmOpzioni::mostraIntervallo(int indice)
{
    for (QButtonGroup* g : {gruppoIntervalliVIP, gruppoIntervalliListaNera})
        if (QAbstractButton* b = g->button(indice))
            b->setChecked(true);
}

// Indices outside 0 to 3 are ignored, and a click on the range already shown changes nothing. Any
// other range reads every list again from the database.
void frmOpzioni::sceltaIntervallo(int indice)
{
    if (indice < 0 || indice > 3)
        return;
    mostraIntervallo(indice);
    if (indice == intervallo_)
        return;
    intervallo_ = indice;
    popolaListe();
}

// Moves the checked items, or all of them, from a registered list to a category. The twin list
// loses the item at the same index; this holds because both registered lists always receive the
// same customers through the same sorted insert.
void frmOpzioni::versoCategoria(QListWidget* registrati, QListWidget* gemella, QListWidget* categoria,
                                bool soloSpuntati)
{
    segnaModificato();
    int i = 0;
    while (i < registrati->count()) {
        QListWidgetItem* voce = registrati->item(i);
        // The index moves on only past skipped items, because removing an item shifts the next one
        // to i.
        if (soloSpuntati && voce->checkState() != Qt::Checked) {
            ++i;
            continue;
        }
        aggiungiInCoda(categoria, voce->text(), idVoce(voce));
        delete registrati->takeItem(i);
        delete gemella->takeItem(i);
    }
}

// Customers moved back are inserted sorted into both registered lists, which keeps the two lists
// twins.
void frmOpzioni::versoRegistrati(QListWidget* categoria, bool soloSpuntati)
{
    segnaModificato();
    int i = 0;
    while (i < categoria->count()) {
        QListWidgetItem* voce = categoria->item(i);
        if (soloSpuntati && voce->checkState() != Qt::Checked) {
            ++i;
            continue;
        }
        aggiungiOrdinato(listRegistratiPerVIP, voce->text(), idVoce(voce));
        aggiungiOrdinato(listRegistratiPerListaNera, voce->text(), idVoce(voce));
        delete categoria->takeItem(i);
    }
}

void frmOpzioni::aggiungiVIP()
{
    versoCategoria(listRegistratiPerVIP, listRegistratiPerListaNera, listVIP, true);
}
void frmOpzioni::togliVIP() { versoRegistrati(listVIP, true); }
void frmOpzioni::aggiungiTuttiVIP()
{
    versoCategoria(listRegistratiPerVIP, listRegistratiPerListaNera, listVIP, false);
}
void frmOpzioni::togliTuttiVIP() { versoRegistrati(listVIP, false); }

void frmOpzioni::aggiungiListaNera()
{
    versoCategoria(listRegistratiPerListaNera, listRegistratiPerVIP, listBlackList, true);
}
void frmOpzioni::togliListaNera() { versoRegistrati(listBlackList, true); }
void frmOpzioni::aggiungiTuttiListaNera()
{
    versoCategoria(listRegistratiPerListaNera, listRegistratiPerVIP, listBlackList, false);
}
void frmOpzioni::togliTuttiListaNera() { versoRegistrati(listBlackList, false); }

void frmOpzioni::inserisciAmministratore()
{
    QString cellulare = tCelAdmin->text().trimmed();
    // A 10-character number gets "+39", so 3331234567 becomes +393331234567; a 12-character one
    // such as 393331234567 gets only "+".
    if (cellulare.size() == 10)
        cellulare.prepend(QStringLiteral("+39"));
    else if (cellulare.size() == 12)
        cellulare.prepend(QLatin1Char('+'));
    // An administrator commands the restaurant by SMS: a row without a name,
    // or with a number that cannot send one, would be a hole in the list.
    const auto rifiuta = [](const QString& testo, QLineEdit* campo) {
        prompter().messaggio(testo, QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        campo->setFocus();
    };
    if (tNomeAdmin->text().trimmed().isEmpty())
        return rifiuta(QStringLiteral("Indicare il nome dell'amministratore!"), tNomeAdmin);
    if (!eNumeroTelefono(cellulare))
        return rifiuta(QStringLiteral("Il numero di cellulare dell'amministratore non è valido: "
                                      "indicare solo cifre, con il prefisso internazionale (es. +393331234567)!"),
                       tCelAdmin);
    segnaModificato();
    const int r = grAdmin->rowCount();
    grAdmin->insertRow(r);
    // A new administrator has no id yet, and saving does not need one.
    grAdmin->setItem(r, 0, new QTableWidgetItem(QString()));
    grAdmin->setItem(r, 1, new QTableWidgetItem(tNomeAdmin->text()));
    grAdmin->setItem(r, 2, new QTableWidgetItem(cellulare));
    tNomeAdmin->clear();
    tCelAdmin->clear();
}

// Elimina is enabled only while the current row is a real row of the grid.
void frmOpzioni::sceltaAmministratore()
{
    const int r = grAdmin->currentRow();
    cDelAdmin->setEnabled(r >= 0 && r < grAdmin->rowCount());
}

void frmOpzioni::eliminaAmministratore()
{
    const int r = grAdmin->currentRow();
    if (r < 0 || r >= grAdmin->rowCount())
        return;
    // Elimina is disabled afterwards whether or not the deletion was confirmed, until another row
    // is clicked.
    if (prompter().domanda(QStringLiteral("Sicuro di voler eliminare questo amministratore?"),
                           QStringLiteral("Attenzione"))) {
        segnaModificato();
        grAdmin->removeRow(r);
    }
    cDelAdmin->setEnabled(false);
}
