/*
 * Shows the SMS queue in a table that reads the database a page at a time, with filters and
 * actions on the selected rows. ModelloCoda keeps the current filter and the rows read so far.
 * aggiorna builds a FiltroCoda from the filter widgets, resets the model with it, fetches the
 * first page, recounts the matching SMS and sets the buttons again. The buttons are enabled from
 * the states of the selected rows, and the context menu copies their enabled state. Each action
 * asks first, calls the queue functions, then reads the table again so the states shown are
 * current.
 */
#include "frmcodasms.h"

#include "iconelista.h"
#include "italiano.h"
#include "orologio.h"
#include "prompter.h"
#include "statosms.h"
#include "tiposms.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Converts twips to pixels at 15 twips a pixel, rounding to the nearest: 2200 gives (2200 + 7) /
// 15 = 147, where plain division would truncate 146.67 to 146.
int px(int twips)
{
    return (twips + 7) / 15;
}

// Rows read from the database at a time: a screen and more, never the whole queue.
constexpr int kRighePagina = 200;

const QString kTitolo = QStringLiteral("Coda SMS");

enum Colonna { Tipo, Destinatario, Cliente, Testo, Stato, Accodato, Inviato, NumeroColonne };

// Picks the iconaLista index for an SMS state. Sending and unknown outcome share one icon, and any
// state not listed gets index 0.
int iconaStato(int stato)
{
    switch (stato) {
    case kSmsDaInviare: return 5;
    case kSmsInviato: return 4;
    case kSmsEsitoIgnoto:
    case kSmsInInvio: return 8;
    case kSmsAnnullato: return 3;
    case kSmsNonInviato: return 2;
    default: return 0;
    }
}

} // namespace

// The rows of the queue, read a page at a time as the view asks for more.
class ModelloCoda : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Swaps in the new filter and drops every row read so far inside a model reset, so the view
    // forgets its rows. It reads nothing itself; the next fetchMore starts again from the first
    // page.
    void impostaFiltro(const FiltroCoda& f)
    {
        beginResetModel();
        filtro_ = f;
        righe_.clear();
        finite_ = false;
        endResetModel();
    }
    // Row r of those read so far, so r must be below rowCount.
    const RigaCoda& riga(int r) const { return righe_.at(r); }

    // A flat table: only the invisible root has rows, and only as many as the pages fetched so
    // far.
    int rowCount(const QModelIndex& genitore = {}) const override
    {
        return genitore.isValid() ? 0 : int(righe_.size());
    }
    int columnCount(const QModelIndex& genitore = {}) const override { return genitore.isValid() ? 0 : NumeroColonne; }

    // True until a page comes back short, which lets the view ask for more as it scrolls to the
    // end.
    bool canFetchMore(const QModelIndex& genitore) const override { return !genitore.isValid() && !finite_; }
    void fetchMore(const QModelIndex& genitore) override
    {
        if (genitore.isValid() || finite_)
            return;
        // The last row's id is the cursor for the next page, and 0 before any row is read. With
        // 450 matching rows the pages hold 200, 200 and 50, and the short third page sets finite_.
        const QList<RigaCoda> nuove = paginaCoda(filtro_, righe_.isEmpty() ? 0 : righe_.last().id, kRighePagina);
        // A full page leaves finite_ false. With exactly 400 rows, a third call reads an empty
        // page, which sets finite_ and returns before any insert.
        finite_ = nuove.size() < kRighePagina;
        if (nuove.isEmpty())
            return;
        // The insert notice must bracket the append so the view learns the range of the new rows,
        // e.g. 200 to 399 for the second page.
        beginInsertRows({}, int(righe_.size()), int(righe_.size() + nuove.size()) - 1);
        righe_.append(nuove);
        endInsertRows();
    }

    QVariant data(const QModelIndex& i, int ruolo) const override
    {
        // An invalid index, or a row past those read, gives an empty value.
        if (!i.isValid() || i.row() >= righe_.size())
            return {};
        const RigaCoda& r = righe_.at(i.row());
        if (ruolo == Qt::DisplayRole) {
            switch (i.column()) {
            case Tipo: return nomeTipoSMS(r.tipo);
            case Destinatario: return r.dest;
            case Cliente: return r.nome;
            case Testo: return r.testo;
            case Stato: return nomeStatoSMS(r.stato);
            case Accodato: return r.accodato;
            case Inviato: return r.inviato;
            default: return {};
            }
        }
        // The full text is also shown as a tooltip, because the table does not wrap and may cut
        // it.
        if (ruolo == Qt::ToolTipRole && i.column() == Testo)
            return r.testo;
        if (ruolo == Qt::DecorationRole && i.column() == Stato)
            return iconaLista(iconaStato(r.stato));
        // Every column answers UserRole with the SMS's id.
        if (ruolo == Qt::UserRole)
            return r.id;
        return {};
    }

    QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override
    {
        // Titles are in Colonna order; any other section, orientation or role has none.
        static const char* const titoli[NumeroColonne] = {"Tipo",  "Destinatario", "Cliente", "Testo",
                                                          "Stato", "Accodato",     "Inviato"};
        if (o == Qt::Horizontal && ruolo == Qt::DisplayRole && sezione >= 0 && sezione < NumeroColonne)
            return QString::fromLatin1(titoli[sezione]);
        return {};
    }

private:
    FiltroCoda filtro_;
    QList<RigaCoda> righe_;
    bool finite_ = false;
};

// Builds the filters, the table and the buttons and wires them. The campaigns are filled before
// the first aggiorna, so the campaign filter has its items when the filter is first read.
frmCodaSMS::frmCodaSMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCodaSMS"));
    setWindowTitle(kTitolo);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::CustomizeWindowHint);
    setModal(true);

    auto lista = [this](const char* nome) {
        auto* l = new QComboBox(this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    listaStato = lista("listaStato");
    // -1 means no filter on state; listaTipo uses the same value for "Tutti".
    listaStato->addItem(QStringLiteral("Tutti"), -1);
    for (int s : {kSmsDaInviare, kSmsInInvio, kSmsInviato, kSmsEsitoIgnoto, kSmsNonInviato, kSmsAnnullato})
        listaStato->addItem(iconaLista(iconaStato(s)), nomeStatoSMS(s), s);
    listaTipo = lista("listaTipo");
    listaTipo->addItem(QStringLiteral("Tutti"), -1);
    // Every kind from 1 to kUltimoTipoSMS, then kTipoAltro after them.
    for (int t = 1; t <= kUltimoTipoSMS; ++t)
        listaTipo->addItem(nomeTipoSMS(t), t);
    listaTipo->addItem(nomeTipoSMS(kTipoAltro), kTipoAltro);
    ckGiorno = new QCheckBox(QStringLiteral("Giorno"), this);
    ckGiorno->setObjectName(QStringLiteral("ckGiorno"));
    dataGiorno = new QDateEdit(oggi(), this);
    dataGiorno->setObjectName(QStringLiteral("dataGiorno"));
    dataGiorno->setLocale(localeItaliano());
    dataGiorno->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dataGiorno->setCalendarPopup(true);
    // The day filter starts disabled and counts only while ckGiorno is checked.
    dataGiorno->setEnabled(false);
    listaCampagna = lista("listaCampagna");

    auto* filtri = new QHBoxLayout;
    filtri->addWidget(new QLabel(QStringLiteral("Stato"), this));
    filtri->addWidget(listaStato);
    filtri->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    filtri->addWidget(listaTipo);
    filtri->addWidget(ckGiorno);
    filtri->addWidget(dataGiorno);
    filtri->addWidget(new QLabel(QStringLiteral("Campagna"), this));
    filtri->addWidget(listaCampagna, 1);

    labConteggio = new QLabel(this);
    labConteggio->setObjectName(QStringLiteral("labConteggio"));

    modello_ = new ModelloCoda(this);
    tabellaCoda = new QTableView(this);
    tabellaCoda->setObjectName(QStringLiteral("tabellaCoda"));
    tabellaCoda->setModel(modello_);
    tabellaCoda->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabellaCoda->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabellaCoda->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabellaCoda->setWordWrap(false);
    tabellaCoda->verticalHeader()->setVisible(false);
    // Rows are as tall as the font plus a margin, because they are not sized to their content.
    tabellaCoda->verticalHeader()->setDefaultSectionSize(tabellaCoda->fontMetrics().height() + 6);
    tabellaCoda->setContextMenuPolicy(Qt::CustomContextMenu);
    // Column widths in twips, in Colonna order, converted by px.
    const int larghezze[NumeroColonne] = {2200, 1900, 1900, 5200, 1700, 2300, 2300};
    for (int c = 0; c < NumeroColonne; ++c)
        tabellaCoda->setColumnWidth(c, px(larghezze[c]));
    tabellaCoda->horizontalHeader()->setStretchLastSection(true);

    auto pulsante = [this](const char* nome, const QString& testo) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        // Not auto-default, so a focused action button does not become the default one that Enter
        // presses.
        b->setAutoDefault(false);
        return b;
    };
    cmdAnnullaInvio = pulsante("cmdAnnullaInvio", QStringLiteral("Annulla l'invio"));
    cmdAnnullaCampagna = pulsante("cmdAnnullaCampagna", QStringLiteral("Annulla la campagna"));
    cmdInviaDiNuovo = pulsante("cmdInviaDiNuovo", QStringLiteral("Invia di nuovo"));
    cmdAggiorna = pulsante("cmdAggiorna", QStringLiteral("Aggiorna"));
    cmdChiudi = pulsante("cmdChiudi", QStringLiteral("Chiudi"));
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : {cmdAnnullaInvio, cmdAnnullaCampagna, cmdInviaDiNuovo})
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    pulsanti->addWidget(cmdAggiorna);
    pulsanti->addWidget(cmdChiudi);

    auto* l = new QVBoxLayout(this);
    l->addLayout(filtri);
    l->addWidget(labConteggio);
    l->addWidget(tabellaCoda, 1);
    l->addLayout(pulsanti);

    menuCoda = new QMenu(this);
    menuCoda->setObjectName(QStringLiteral("menuCoda"));
    // One menu entry per action button, in the same order. Each entry presses its button, so the
    // menu goes through the same slot and checks. "cmdAnnullaInvio" gives the entry name
    // "voceAnnullaInvio".
    for (QPushButton* b : {cmdAnnullaInvio, cmdAnnullaCampagna, cmdInviaDiNuovo}) {
        QAction* a = menuCoda->addAction(b->text());
        a->setObjectName(QStringLiteral("voce") + b->objectName().mid(3));
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    connect(tabellaCoda, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right-click outside any row shows no menu.
        if (!tabellaCoda->indexAt(p).isValid())
            return;
        const QList<QAction*> voci = menuCoda->actions();
        const QPushButton* fonti[3] = {cmdAnnullaInvio, cmdAnnullaCampagna, cmdInviaDiNuovo};
        // Entries copy the enabled state of their buttons by position. This works because the menu
        // was filled from the same three buttons in this order.
        for (int i = 0; i < voci.size(); ++i)
            voci[i]->setEnabled(fonti[i]->isEnabled());
        menuCoda->exec(tabellaCoda->viewport()->mapToGlobal(p));
    });

    connect(cmdAnnullaInvio, &QPushButton::clicked, this, &frmCodaSMS::annullaInvio);
    connect(cmdAnnullaCampagna, &QPushButton::clicked, this, &frmCodaSMS::annullaCampagna);
    connect(cmdInviaDiNuovo, &QPushButton::clicked, this, &frmCodaSMS::inviaDiNuovo);
    connect(cmdAggiorna, &QPushButton::clicked, this, &frmCodaSMS::aggiorna);
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of filter reads the table again.
    for (QComboBox* c : {listaStato, listaTipo, listaCampagna})
        connect(c, &QComboBox::currentIndexChanged, this, &frmCodaSMS::aggiorna);
    connect(ckGiorno, &QCheckBox::toggled, this, [this](bool si) {
        dataGiorno->setEnabled(si);
        aggiorna();
    });
    connect(dataGiorno, &QDateEdit::dateChanged, this, &frmCodaSMS::aggiorna);

    riempiCampagne();
    aggiorna();
    // At least 18000 by 8000 twips, or larger if the layout needs it.
    resize(QSize(px(18000), px(8000)).expandedTo(sizeHint()));
}

// Refills the campaign filter and keeps the chosen campaign by id. Signals are blocked, so
// clearing and refilling does not run aggiorna for every item. If the chosen campaign is no longer
// listed, "Tutte", the first item added, stays current.
void frmCodaSMS::riempiCampagne()
{
    const qint64 scelta = listaCampagna->currentData().toLongLong();
    const QSignalBlocker silenzio(listaCampagna);
    listaCampagna->clear();
    listaCampagna->addItem(QStringLiteral("Tutte"), qint64(0));
    for (const Campagna& c : campagne()) {
        listaCampagna->addItem(descrizioneCampagna(c), c.id);
        if (c.id == scelta)
            listaCampagna->setCurrentIndex(listaCampagna->count() - 1);
    }
}

// State and kind carry -1 for "Tutti" and the campaign carries 0 for "Tutte". The day is set only
// while ckGiorno is checked; otherwise FiltroCoda keeps its own value for it.
FiltroCoda frmCodaSMS::filtro() const
{
    FiltroCoda f;
    f.stato = listaStato->currentData().toInt();
    f.tipo = listaTipo->currentData().toInt();
    if (ckGiorno->isChecked())
        f.giorno = dataGiorno->date();
    f.campagna = listaCampagna->currentData().toLongLong();
    return f;
}

void frmCodaSMS::aggiorna()
{
    const FiltroCoda f = filtro();
    modello_->impostaFiltro(f);
    // The first page is read at once, without waiting for the view, so the table and the button
    // states have rows straight away.
    if (modello_->canFetchMore({}))
        modello_->fetchMore({});
    // The label counts every matching SMS in the database, not only the rows read so far.
    const qint64 n = contaCoda(f);
    labConteggio->setText(n == 1 ? QStringLiteral("1 SMS") : QString::number(n) + QStringLiteral(" SMS"));
    // The selection model exists only once the table has a model. UniqueConnection keeps repeated
    // calls of aggiorna from connecting the same slot twice.
    connect(tabellaCoda->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmCodaSMS::abilitaAzioni,
            Qt::UniqueConnection);
    connect(tabellaCoda->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmCodaSMS::abilitaAzioni,
            Qt::UniqueConnection);
    // The model reset emptied the selection, so the buttons are set again here.
    abilitaAzioni();
}

// Ids of the selected rows whose state is stato1 or, when stato2 is not negative, stato2. Rows in
// other states are skipped, so a mixed selection acts only on the rows that fit.
QList<qint64> frmCodaSMS::selezionati(int stato1, int stato2) const
{
    QList<qint64> ids;
    for (const QModelIndex& i : tabellaCoda->selectionModel()->selectedRows()) {
        const RigaCoda& r = modello_->riga(i.row());
        if (r.stato == stato1 || (stato2 >= 0 && r.stato == stato2))
            ids << r.id;
    }
    return ids;
}

// A nonzero campaign in the filter wins. Otherwise the current row's campaign is used, or 0 when
// there is no current row.
qint64 frmCodaSMS::campagnaScelta() const
{
    if (const qint64 c = listaCampagna->currentData().toLongLong())
        return c;
    const QModelIndex corrente = tabellaCoda->currentIndex();
    return corrente.isValid() ? modello_->riga(corrente.row()).campagna : 0;
}

// Each button is enabled only when its action has something to act on: a pending SMS, a failed or
// unknown one, or a campaign id above 0.
void frmCodaSMS::abilitaAzioni()
{
    cmdAnnullaInvio->setEnabled(!selezionati(kSmsDaInviare).isEmpty());
    cmdInviaDiNuovo->setEnabled(!selezionati(kSmsNonInviato, kSmsEsitoIgnoto).isEmpty());
    cmdAnnullaCampagna->setEnabled(campagnaScelta() > 0);
}

void frmCodaSMS::annullaInvio()
{
    const QList<qint64> ids = selezionati(kSmsDaInviare);
    if (ids.isEmpty())
        return;
    if (!prompter().domanda(QStringLiteral("Annullare l'invio di ") + QString::number(ids.size())
                                + QStringLiteral(" SMS in attesa?"),
                            kTitolo))
        return;
    const int annullati = annullaSMS(ids);
    // The gateway may have taken some meanwhile: those went, and say so.
    if (annullati < ids.size())
        prompter().messaggio(QStringLiteral("Annullati ") + QString::number(annullati) + QStringLiteral(" SMS; ")
                                 + QString::number(ids.size() - annullati)
                                 + QStringLiteral(" erano già stati presi per l'invio."),
                             kTitolo, Prompter::Icona::Informazione);
    // Campaign items are rebuilt from campagne(), so they follow the queue after the cancellation.
    riempiCampagne();
    aggiorna();
}

void frmCodaSMS::annullaCampagna()
{
    const qint64 id = campagnaScelta();
    if (id <= 0)
        return;
    // The last campaign whose id matches is taken. It supplies the pending count, and the creation
    // text and message shown in the question.
    Campagna scelta;
    for (const Campagna& c : campagne())
        if (c.id == id)
            scelta = c;
    // With nothing left to cancel, the user is told so and no question is asked.
    if (scelta.inAttesa == 0) {
        prompter().messaggio(QStringLiteral("Nessun SMS di questa campagna è ancora in attesa di invio."), kTitolo,
                             Prompter::Icona::Informazione);
        return;
    }
    if (!prompter().domanda(QStringLiteral("Annullare i ") + QString::number(scelta.inAttesa)
                                + QStringLiteral(" SMS ancora in attesa della campagna del ") + scelta.creata
                                + QStringLiteral(" (\"") + scelta.testo + QStringLiteral("\")?"),
                            kTitolo))
        return;
    // Calls the global function, not this slot of the same name.
    const int annullati = ::annullaCampagna(id);
    prompter().messaggio(QStringLiteral("Annullati ") + QString::number(annullati) + QStringLiteral(" SMS."), kTitolo,
                         Prompter::Icona::Informazione);
    riempiCampagne();
    aggiorna();
}

void frmCodaSMS::inviaDiNuovo()
{
    const QList<qint64> ids = selezionati(kSmsNonInviato, kSmsEsitoIgnoto);
    if (ids.isEmpty())
        return;
    // An outcome unknown may mean the SMS did arrive: the customer could get it twice.
    const bool ignoti = !selezionati(kSmsEsitoIgnoto).isEmpty();
    if (!prompter().domanda(QStringLiteral("Inviare di nuovo ") + QString::number(ids.size()) + QStringLiteral(" SMS?")
                                + (ignoti ? QStringLiteral("\nGli SMS con esito sconosciuto potrebbero essere già "
                                                           "arrivati: il cliente li riceverebbe due volte.")
                                          : QString()),
                            kTitolo))
        return;
    // Every failed or unknown id in the selection is queued again, and the table is read again to
    // show their new state.
    inviaDiNuovoSMS(ids);
    aggiorna();
}
