/*
 * Lists the archive's customers for a chosen range, with sorting by column and a context menu that
 * marks them V.I.P. or black list, opens their card or deletes them. ModelloClienti holds the rows
 * and sorts them itself; VistaClienti shows "Nessun cliente" once a fill has ended with no rows.
 * popolaListaCliente runs after the first show and after every action: it saves the chosen ids,
 * lets riempi query interrogaClienti and add rows in timed batches while events keep flowing, then
 * chooses the same customers again. riempiendo_ and daRifare_ make a refill asked for during a
 * fill restart it instead of nesting. preparaMenu sets segnoVip_ and segnoNera_ from the current
 * row before the menu's actions read them.
 */
#include "frmstatclienti.h"

#include "archivioclienti.h"
#include "frmskcliente.h"
#include "globali.h"
#include "iconelista.h"
#include "prompter.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace {

int px(int twips)
{
    // Nearest pixel: 6015 twips give (6015 + 7) / 15 = 401.
    return (twips + 7) / 15;
}

// Title of every confirmation in the context menu.
const QString kTitolo = QStringLiteral("Attenzione!");

} // namespace

// The rows of lvStatClienti. A model rather than one item per row: the
// archive may hold a hundred thousand customers.
class ModelloClienti : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& genitore = {}) const override
    {
        // A flat table: no index has children.
        return genitore.isValid() ? 0 : int(righe_.size());
    }
    int columnCount(const QModelIndex& genitore = {}) const override
    {
        return genitore.isValid() ? 0 : kColonneClienti;
    }

    QVariant data(const QModelIndex& i, int ruolo) const override
    {
        // A stale index past the rows gets an empty value instead of reading out of range.
        if (!i.isValid() || i.row() >= righe_.size())
            return {};
        const RigaCliente& r = righe_.at(i.row());
        switch (ruolo) {
        case Qt::DisplayRole:
            // Each row's texts are indexed by column, kColonneClienti of them.
            return r.testi[i.column()];
        case Qt::TextAlignmentRole:
            return allineamento(i.column());
        case Qt::DecorationRole:
            // Only the name column carries the category picture.
            return i.column() == 0 ? icona(r.icona) : QVariant();
        default:
            break;
        }
        // The data roles below exist on column 0 only.
        if (i.column() != 0)
            return {};
        // As the main window's rows: key, customer id, category icon.
        if (ruolo == Qt::UserRole)
            return QStringLiteral("id") + QString::number(r.id);
        if (ruolo == Qt::UserRole + 1)
            return r.id;
        if (ruolo == Qt::UserRole + 2)
            return r.icona;
        return {};
    }

    QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override
    {
        static const char* const titoli[kColonneClienti] = {"Cliente", "PREN",        "Coperti", "CANC",
                                                            "MODI",    "Ultima PREN", "Assenze", "Telefono"};
        // Vertical headers and sections outside the eight titles get nothing.
        if (o != Qt::Horizontal || sezione < 0 || sezione >= kColonneClienti)
            return {};
        if (ruolo == Qt::DisplayRole)
            return QString::fromLatin1(titoli[sezione]);
        if (ruolo == Qt::TextAlignmentRole)
            return allineamento(sezione);
        return {};
    }

    void svuota()
    {
        // A reset makes views drop their rows, selection and current index.
        beginResetModel();
        righe_.clear();
        endResetModel();
    }

    void aggiungi(QList<RigaCliente>& nuove)
    {
        // An empty batch sends no signals: beginInsertRows needs at least one row.
        if (nuove.isEmpty())
            return;
        const int primo = int(righe_.size());
        // With 100 rows and a batch of 25 the new rows are 100 to 124.
        beginInsertRows({}, primo, primo + int(nuove.size()) - 1);
        righe_.append(std::move(nuove));
        endInsertRows();
        // The caller's list is left empty so riempi can fill it again with the next batch.
        nuove.clear();
    }

    const RigaCliente& riga(int r) const { return righe_.at(r); }

    // Sorts by the text shown in a column, keeping the selection and the
    // current row on the same customers.
    void sort(int colonna, Qt::SortOrder ordine) override
    {
        // An out-of-range column leaves the order as it is.
        if (colonna < 0 || colonna >= kColonneClienti)
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Texts compare without regard to case; folded once, not per comparison.
        QList<QString> chiavi;
        chiavi.reserve(righe_.size());
        for (const RigaCliente& r : righe_)
            chiavi.append(colonna == kColonnaUltimaPren ? r.ultimaPrenISO : r.testi[colonna].toCaseFolded());
        QList<int> ordineNuovo(righe_.size());
        std::iota(ordineNuovo.begin(), ordineNuovo.end(), 0);
        // The rows' indexes are sorted, not the rows; being stable, equal keys keep their previous
        // order both ascending and descending.
        std::stable_sort(ordineNuovo.begin(), ordineNuovo.end(), [&](int a, int b) {
            const int c = chiavi.at(a).compare(chiavi.at(b));
            return ordine == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        QList<int> nuovaPosizione(righe_.size());
        QList<RigaCliente> riordinate;
        riordinate.reserve(righe_.size());
        for (int i = 0; i < ordineNuovo.size(); ++i) {
            // Maps old row to new: an order of [2, 0, 1] gives row 2 position 0, row 0 position 1
            // and row 1 position 2.
            nuovaPosizione[ordineNuovo[i]] = i;
            riordinate.append(std::move(righe_[ordineNuovo[i]]));
        }
        righe_ = std::move(riordinate);
        // Selection and current index are persistent indexes; moving them keeps them on the same
        // customers.
        const QModelIndexList vecchi = persistentIndexList();
        QModelIndexList nuovi;
        nuovi.reserve(vecchi.size());
        for (const QModelIndex& v : vecchi)
            nuovi.append(index(nuovaPosizione.at(v.row()), v.column()));
        changePersistentIndexList(vecchi, nuovi);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    static QVariant allineamento(int colonna)
    {
        // Names left-aligned, all other columns centred.
        return int(colonna == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }
    // A blank picture for ordinary customers keeps all names in one column.
    static QIcon icona(int indice)
    {
        // Built once on first use; 6 and 2 are the row values that pick these two pictures, and
        // any other value gets the blank one.
        static const QIcon vip = iconaLista(6);
        static const QIcon nera = iconaLista(2);
        static const QIcon nessuna(immagineLista(0));
        return indice == 6 ? vip : (indice == 2 ? nera : nessuna);
    }

    QList<RigaCliente> righe_;
};

namespace {
// The list, with a line in place of the rows when there are none.
class VistaClienti : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Kept false while filling, so the line never flashes before the rows arrive.
    bool mostraVuota = false;

protected:
    void paintEvent(QPaintEvent* evento) override
    {
        QTreeView::paintEvent(evento);
        // Drawn over the empty viewport only when a fill has ended and no row exists.
        if (!mostraVuota || (model() && model()->rowCount() > 0))
            return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Nessun cliente"));
    }
};
} // namespace

frmStatClienti::frmStatClienti(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStatClienti"));
    setWindowTitle(QStringLiteral("Clienti"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    // apriScheda runs the card through this member, so a different way of running it can be set in
    // its place.
    eseguiDialogo = [](QDialog& d) { return d.exec(); };

    modello_ = new ModelloClienti(this);
    auto* vista = new VistaClienti(this);
    lvStatClienti = vista;
    lvStatClienti->setObjectName(QStringLiteral("lvStatClienti"));
    lvStatClienti->setModel(modello_);
    lvStatClienti->setRootIsDecorated(false);
    lvStatClienti->setItemsExpandable(false);
    // Equal heights let the view skip measuring each of many rows.
    lvStatClienti->setUniformRowHeights(true);
    lvStatClienti->setAllColumnsShowFocus(true);
    lvStatClienti->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvStatClienti->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvStatClienti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The right click goes to apriMenu instead of a default menu.
    lvStatClienti->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* intestazione = lvStatClienti->header();
    intestazione->setStretchLastSection(false);
    intestazione->setSectionsClickable(true);
    intestazione->setSectionsMovable(false);
    // Twips: the name column's 3000 become 200 pixels.
    const int larghezze[kColonneClienti] = {3000, 1000, 1000, 1000, 1000, 1750, 1000, 2000};
    for (int c = 0; c < kColonneClienti; ++c)
        intestazione->resizeSection(c, px(larghezze[c]));
    // Header clicks go to ordinaColonna, which sorts the model and keeps the header's indicator in
    // step.
    connect(intestazione, &QHeaderView::sectionClicked, this, &frmStatClienti::ordinaColonna);
    connect(lvStatClienti, &QWidget::customContextMenuRequested, this, &frmStatClienti::apriMenu);
    connect(lvStatClienti, &QAbstractItemView::doubleClicked, this, &frmStatClienti::apriScheda);

    gruppoIntervalli = new QButtonGroup(this);
    gruppoIntervalli->setExclusive(true);
    auto* riga = new QHBoxLayout;
    // One checkable button per range, with its index as its id in the exclusive group.
    for (int i = 0; i < kNumeroIntervalli; ++i) {
        auto* b = new QPushButton(didascaliaIntervallo(i), this);
        b->setObjectName(QStringLiteral("cmdIntervallo_%1").arg(i));
        b->setCheckable(true);
        b->setAutoDefault(false);
        gruppoIntervalli->addButton(b, i);
        riga->addWidget(b);
    }
    gruppoIntervalli->button(0)->setChecked(true);
    connect(gruppoIntervalli, &QButtonGroup::idClicked, this, &frmStatClienti::sceltaIntervallo);
    riga->addStretch();
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setAutoDefault(false);
    // Closing is a reject; the list stores nothing itself.
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::reject);
    riga->addWidget(cmdChiudi);

    auto* l = new QVBoxLayout(this);
    l->addWidget(lvStatClienti, 1);
    l->addLayout(riga);

    mnuStatClienti = new QMenu(this);
    mnuStatClienti->setObjectName(QStringLiteral("mnuStatClienti"));
    // Adds one menu entry with a lookup name and connects it to its action.
    auto voce = [this](const char* nome, const QString& testo, void (frmStatClienti::*azione)()) {
        QAction* a = mnuStatClienti->addAction(testo);
        a->setObjectName(QLatin1String(nome));
        connect(a, &QAction::triggered, this, azione);
        return a;
    };
    mnuVIPlist = voce("mnuVIPlist", QStringLiteral("Lista V.I.P."), &frmStatClienti::commutaVIP);
    // Checkable so the entry can show the current row's category, set by preparaMenu.
    mnuVIPlist->setCheckable(true);
    mnuBlackList = voce("mnuBlackList", QStringLiteral("Lista nera"), &frmStatClienti::commutaListaNera);
    mnuBlackList->setCheckable(true);
    mnuSkCliente = voce("mnuSkCliente", QStringLiteral("Scheda del cliente"), &frmStatClienti::apriScheda);
    mnuStatClienti->addSeparator();
    mnuDelCliente = voce("mnuDelCliente", QStringLiteral("Elimina dall'archivio"),
                         &frmStatClienti::eliminaSelezionati);

    // The design's width and the phone's column.
    const QSize progetto(px(9495 + 2000), px(6015));
    setFixedSize(progetto.expandedTo(sizeHint()));

    // Opens in the order staff look a customer up: by name.
    ordinaColonna(0);
}

frmStatClienti::~frmStatClienti() = default;

void frmStatClienti::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Only the first show starts a fill; later shows keep the rows already loaded.
    if (primaApertura_) {
        primaApertura_ = false;
        // After the window has appeared: it paints at once and stays alive
        // while a large archive fills in.
        QMetaObject::invokeMethod(this, &frmStatClienti::popolaListaCliente, Qt::QueuedConnection);
    }
}

void frmStatClienti::popolaListaCliente()
{
    // A refill asked for while one runs (a click handled between two batches
    // of rows) starts it again from the top instead of running inside it.
    if (riempiendo_) {
        // The running fill sees this flag, stops, and the loop below starts again.
        daRifare_ = true;
        return;
    }
    riempiendo_ = true;
    // Paired with the restore below, after every pass has ended.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // After an action on customers far down a long list, they stay chosen
    // and in sight instead of the list jumping back to its top.
    const QList<qint64> scelti = idSelezionati();
    const qint64 corrente = idCorrente();
    // One pass per request: a range click during a batch sets daRifare_, riempi returns early, and
    // the loop fills again with the new intervallo_.
    do {
        daRifare_ = false;
        riempi();
    } while (daRifare_);
    // Done once, after the last pass, against the final rows.
    riprendiScelta(scelti, corrente);
    QApplication::restoreOverrideCursor();
    riempiendo_ = false;
}

void frmStatClienti::riprendiScelta(const QList<qint64>& scelti, qint64 corrente)
{
    // Nothing was chosen before, so the fresh list keeps no selection.
    if (scelti.isEmpty() && corrente == 0)
        return;
    const QSet<qint64> cercati(scelti.cbegin(), scelti.cend());
    QItemSelection selezione;
    int rigaCorrente = -1;
    int inizio = -1;
    const int righe = modello_->rowCount();
    // The extra pass at r == righe closes a range that reaches the last row: rows 3 to 5 chosen
    // out of 6 close at r = 6 as one range.
    for (int r = 0; r <= righe; ++r) {
        const bool scelta = r < righe && cercati.contains(modello_->riga(r).id);
        if (r < righe && modello_->riga(r).id == corrente)
            rigaCorrente = r;
        // Neighbouring rows go in as one range.
        if (scelta && inizio < 0)
            inizio = r;
        if (!scelta && inizio >= 0) {
            selezione.select(modello_->index(inizio, 0), modello_->index(r - 1, kColonneClienti - 1));
            inizio = -1;
        }
    }
    QItemSelectionModel* s = lvStatClienti->selectionModel();
    // Replaces the whole selection; ids no longer in the list are simply not chosen.
    s->select(selezione, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (rigaCorrente >= 0) {
        const QModelIndex i = modello_->index(rigaCorrente, 0);
        // Moves the current row without touching the selection just made.
        s->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        lvStatClienti->scrollTo(i);
    }
}

void frmStatClienti::riempi()
{
    // Queried before the model is emptied, so the old rows stay on screen during the query.
    const Righe clienti = interrogaClienti(intervallo_);
    auto* vista = static_cast<VistaClienti*>(lvStatClienti);
    vista->mostraVuota = false;
    modello_->svuota();
    // Read once: a hidden dialog adds all rows in one batch at the end.
    const bool visibile = isVisible();
    QList<RigaCliente> blocco;
    QElapsedTimer respiro;
    respiro.start();
    for (const Riga& r : clienti) {
        blocco.append(rigaCliente(r));
        // Every 40 ms the batch so far is added and events run, so the window paints and responds.
        if (visibile && respiro.elapsed() >= 40) {
            modello_->aggiungi(blocco);
            QCoreApplication::processEvents();
            // Closed meanwhile, or another range chosen: stop here.
            if (!isVisible() || daRifare_)
                return;
            respiro.restart();
        }
    }
    modello_->aggiungi(blocco);
    // Rows arrive in the query's order; the chosen sort is applied again once they are all in.
    if (colonnaOrdine_ >= 0)
        modello_->sort(colonnaOrdine_, ordine_);
    // Only a fill that ran to the end allows the empty-list line; the update paints it at once.
    vista->mostraVuota = true;
    vista->viewport()->update();
}

void frmStatClienti::sceltaIntervallo(int indice)
{
    // An index outside the ranges is ignored.
    if (indice < 0 || indice >= kNumeroIntervalli)
        return;
    // Keeps the buttons in step when the range is chosen from code.
    if (QAbstractButton* b = gruppoIntervalli->button(indice))
        b->setChecked(true);
    intervallo_ = indice;
    popolaListaCliente();
}

void frmStatClienti::ordinaColonna(int colonna)
{
    // The same column again reverses the order; another column keeps it.
    if (colonna == colonnaOrdine_)
        ordine_ = ordine_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Column 0 ascending clicked again turns descending; clicking column 3 next keeps descending.
    colonnaOrdine_ = colonna;
    QHeaderView* h = lvStatClienti->header();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(colonna, ordine_);
    modello_->sort(colonna, ordine_);
}

// ---- Context menu -------------------------------------------------------------

bool frmStatClienti::preparaMenu()
{
    // An empty list opens no menu.
    if (modello_->rowCount() == 0)
        return false;
    const QModelIndex corrente = lvStatClienti->currentIndex();
    // The check marks follow the current row; the same flags later decide whether the actions add
    // or remove.
    const int icona = corrente.isValid() ? modello_->riga(corrente.row()).icona : 0;
    segnoVip_ = icona == iconaCategoria(QStringLiteral("V"));
    segnoNera_ = icona == iconaCategoria(QStringLiteral("B"));
    mnuVIPlist->setChecked(segnoVip_);
    mnuBlackList->setChecked(segnoNera_);
    return true;
}

void frmStatClienti::apriMenu(const QPoint& pos)
{
    if (preparaMenu())
        mnuStatClienti->exec(lvStatClienti->viewport()->mapToGlobal(pos));
}

QList<qint64> frmStatClienti::idSelezionati() const
{
    // selectedRows comes in selection order; sorting by row gives the ids from top to bottom.
    QModelIndexList scelte = lvStatClienti->selectionModel()->selectedRows();
    std::sort(scelte.begin(), scelte.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<qint64> ids;
    ids.reserve(scelte.size());
    for (const QModelIndex& i : scelte)
        ids.append(modello_->riga(i.row()).id);
    return ids;
}

qint64 frmStatClienti::idCorrente() const
{
    const QModelIndex corrente = lvStatClienti->currentIndex();
    // 0 stands for no current row.
    return corrente.isValid() ? modello_->riga(corrente.row()).id : 0;
}

void frmStatClienti::categoria(bool togliere, const QString& tipo, const QString& domandaTogli,
                               const QString& domandaInserisci)
{
    const QList<qint64> ids = idSelezionati();
    if (ids.isEmpty())
        return;
    // The flag picks both the question and the action, and every selected customer gets the same
    // one.
    if (!prompter().domanda(togliere ? domandaTogli : domandaInserisci, kTitolo))
        return;
    if (togliere)
        togliCategoria(ids, tipo);
    else
        impostaCategoria(ids, tipo);
    // The refill shows the new category pictures while keeping the same customers chosen.
    popolaListaCliente();
}

void frmStatClienti::commutaVIP()
{
    categoria(segnoVip_, QStringLiteral("V"),
              QStringLiteral("Sicuro di voler togliere i clienti selezionati dalla lista dei V.I.P.?"),
              QStringLiteral("Sicuro di voler inserire i clienti selezionati nella lista dei V.I.P.?"));
}

void frmStatClienti::commutaListaNera()
{
    categoria(segnoNera_, QStringLiteral("B"),
              QStringLiteral("Sicuro di voler togliere i clienti selezionati dalla lista nera?"),
              QStringLiteral("Sicuro di voler inserire i clienti selezionati nella lista nera?"));
}

void frmStatClienti::apriScheda()
{
    const qint64 id = idCorrente();
    if (id == 0)
        return;
    // frmSkCliente reads the global in its constructor; it is set just before and cleared after.
    idClienteSel = int(id);
    {
        // The scope destroys the card before the global is cleared and the list refilled.
        frmSkCliente scheda(this);
        eseguiDialogo(scheda);
    }
    idClienteSel = 0;
    // Refilled so changes made in the card show in the list.
    popolaListaCliente();
}

void frmStatClienti::eliminaSelezionati()
{
    const QList<qint64> ids = idSelezionati();
    if (ids.isEmpty())
        return;
    // Nothing comes back from here: a stray Enter answers No.
    if (!prompter().domandaConIconaPredefinitaNo(
            QStringLiteral("Sicuro di voler eliminare tutti i dati dall'archivio dei clienti selezionati?"), kTitolo,
            Prompter::Icona::Errore))
        return;
    // A second question, again with No as the default, before anything is deleted.
    if (!prompter().domandaConIconaPredefinitaNo(
            QStringLiteral("Verranno eliminate anche tutte le prenotazioni passate e future! Vuoi continuare?"),
            kTitolo, Prompter::Icona::Errore))
        return;
    eliminaClienti(ids);
    // The refill drops the deleted customers; the others stay chosen.
    popolaListaCliente();
}
