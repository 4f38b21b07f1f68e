/*
 * Shows the day's lists on the main window's surface: a grey title band with two labels, and four
 * list widgets stacked in the same rectangle, of which only the current one is visible.
 * `mostraArea` saves the current list's selection, current row and scroll, then calls one fill
 * method; each fill queries the database, shows its list alone through `mostraLista`, builds the
 * rows and applies any saved sort. If the same widget was refilled, the selection is put back by
 * the key kept under `Qt::UserRole` of each row. Header clicks store the sort in dynamic
 * properties of the list, which `riordina` reads after every fill. The event filter, the
 * double-click and the context-menu request turn input on a list into signals that carry the list.
 */
#include "elenchi.h"

#include "conversazione.h"
#include "database.h"
#include "disegno.h"
#include "elenco.h"
#include "iconelista.h"
#include "italiano.h"
#include "menuoperatore.h"
#include "orologio.h"
#include "runner.h"
#include "telefono.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {
// Lets the window handle its events during a long fill, but not after every
// row: a repaint per row would cost more than the fill itself.
class Respiro {
public:
    // The timer starts when the fill creates its Respiro, so the first pass through the event loop
    // comes about 40 ms into the fill.
    Respiro() { t_.start(); }
    void forse()
    {
        // With rows costing about 1 ms each, events are processed once every forty rows or so.
        if (t_.elapsed() >= 40) {
            QCoreApplication::processEvents();
            t_.restart();
        }
    }

private:
    QElapsedTimer t_;
};

QString coperti(const QVariant& v)
{
    // Covers get at least two digits, zero-padded: 4 becomes "04" and 12 stays "12". A null field
    // leaves the cell empty rather than showing "00".
    return v.isNull() ? QString() : QStringLiteral("%1").arg(v.toLongLong(), 2, 10, QLatin1Char('0'));
}


// Kind "V" gives icon 6, "B" icon 2, and any other kind gives 0, which callers take as no icon.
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
    // A text that `leggiDataOra` cannot read is shown as it stands.
    const auto dt = leggiDataOra(testo);
    return dt ? dataOraGenerale(*dt) : testo;
}

// The customer's name for a phone number, the number itself for a stranger.
QString nomeOTelefono(const QString& telefono)
{
    // The result "-1" is taken here as no customer with that number.
    const QString nome = valoreSQL(QStringLiteral("select nominativo from mittenti where telefono = ?"), {telefono});
    return nome == QLatin1String("-1") ? telefono : nome;
}

QString dataOraElenco(const QString& testo)
{
    const auto dt = leggiDataOra(testo);
    // The zero-padded year-first format makes a text sort of the column match the time order.
    return dt ? dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : testo;
}

// A booking row with what both booking lists share: key, customer, state
// icon, name with the customer-kind icon, covers, time and area.
RigaLista* rigaPrenotazione(QTreeWidget* lista, const Riga& rs, int icona)
{
    auto* r = new RigaLista(lista);
    // The key is "id" followed by the booking id. `mostraArea` matches rows by this key when it
    // restores a selection after a refill.
    r->setData(0, Qt::UserRole, QStringLiteral("id") + rs.testoCampo(QStringLiteral("id_book")));
    // The customer id and the state icon's number are kept on the row beside the icon itself.
    r->setData(0, Qt::UserRole + 1, rs.campo(QStringLiteral("id_mittente")).toInt());
    r->setData(0, Qt::UserRole + 2, icona);
    r->setIcon(0, iconaLista(icona));
    r->setText(2, rs.testoCampo(QStringLiteral("nominativo")));
    r->setText(3, coperti(rs.campo(QStringLiteral("coperti"))));
    r->setText(4, orarioMostrato(rs.testoCampo(QStringLiteral("ora"))));
    r->setText(5, rs.testoCampo(QStringLiteral("zona")));
    // A customer without a phone (a manual booking taken without one) gets
    // no SMS: the menu offers none.
    r->setData(0, Qt::UserRole + 3, eNumeroTelefono(rs.testoCampo(QStringLiteral("telefono"))));
    const int cliente = iconaCliente(rs.testoCampo(QStringLiteral("tipo")));
    // Column 2 keeps the customer-kind icon number, 0 when there is none.
    r->setData(2, Qt::UserRole + 2, cliente);
    if (cliente)
        r->setIcon(2, iconaLista(cliente));
    // Column 1 (table or received time) and the covers, time and area columns are centred; the
    // name and notes stay left-aligned.
    for (int c : {1, 3, 4, 5})
        r->setTextAlignment(c, Qt::AlignCenter);
    return r;
}

// An accepted booking: not come (9), confirmed by the customer's SI (7), its
// reminder not answered by its time (8), else with a confirmation SMS (4) or
// without (1).
int iconaAccettata(bool conferma, bool assente, StatoPromemoria promemoria)
{
    // The order of the tests sets precedence. A booking the customer confirmed but then did not
    // come to shows 9, and one with a reminder state other than these two falls back to 4 or 1.
    if (assente)
        return 9;
    if (promemoria == StatoPromemoria::Confermata)
        return 7;
    if (promemoria == StatoPromemoria::SenzaRisposta)
        return 8;
    return conferma ? 4 : 1;
}

// A refilled list keeps the sort its header clicks chose.
void riordina(QTreeWidget* lista)
{
    // Until a header is clicked, rows keep the order the query returned them in.
    if (lista->property("ordinata").toBool())
        lista->sortItems(lista->property("colonnaOrdine").toInt(),
                         Qt::SortOrder(lista->property("ordine").toInt()));
}
} // namespace

// ---- Construction -------------------------------------------------------------

ElenchiGiorno::ElenchiGiorno(QWidget* superficie)
    : QObject(superficie)
{
    // `setAutoFillBackground` is needed for the palette's Window grey to be painted behind the
    // labels.
    sfondoTitolo_ = new QLabel(superficie);
    sfondoTitolo_->setObjectName(QStringLiteral("sfondoTitolo"));
    sfondoTitolo_->setAutoFillBackground(true);
    {
        QPalette p = sfondoTitolo_->palette();
        p.setColor(QPalette::Window, kGrigioTitolo);
        sfondoTitolo_->setPalette(p);
    }
    // Design coordinates count the toolbar: top 840 less 810 is 30 twips, and px(30) = (30 + 7) /
    // 15 = 2 pixels.
    mettiSottoToolbar(sfondoTitolo_, 3360, 840, 9015, 495);
    lNodoSel_ = new QLabel(superficie);
    lNodoSel_->setObjectName(QStringLiteral("lNodoSel"));
    lNodoSel_->setFont(carattere("Tahoma", 12, true));
    coloreTesto(lNodoSel_, Qt::white);
    mettiSottoToolbar(lNodoSel_, 3480, 960, 4500, 285);
    lGiorno_ = new QLabel(superficie);
    lGiorno_->setObjectName(QStringLiteral("lGiorno"));
    lGiorno_->setFont(carattere("Tahoma", 9.75, true));
    lGiorno_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    coloreTesto(lGiorno_, Qt::white);
    // Wide enough for the longest day with its meal.
    mettiSottoToolbar(lGiorno_, 7260, 1080, 5040, 240);

    const auto C = Qt::AlignHCenter;
    const auto L = Qt::AlignLeft;
    lvAccConf_ = creaLista(superficie, QStringLiteral("lvAccConf"),
                           {{QString(), 350, L}, {QStringLiteral("Tavolo"), 800, C},
                            {QStringLiteral("Nominativo"), 2000, L}, {QStringLiteral("Coperti"), 1000, C},
                            {QStringLiteral("Orario"), 800, C}, {QStringLiteral("Zona"), 650, C},
                            {QStringLiteral("Note"), 3100, L}});
    lvListaCanc_ = creaLista(superficie, QStringLiteral("lvListaCanc"),
                             {{QString(), 350, L}, {QStringLiteral("Data ricezione"), 2000, C},
                              {QStringLiteral("Nominativo"), 1600, L}, {QStringLiteral("Coperti"), 1000, C},
                              {QStringLiteral("Orario"), 800, C}, {QStringLiteral("Zona"), 650, C},
                              {QStringLiteral("Note"), 2500, L}});
    lvSMSok_ = creaLista(superficie, QStringLiteral("lvSMSok"),
                         {{QString(), 350, L}, {QStringLiteral("Data invio"), 1850, C},
                          {QStringLiteral("Destinatario"), 1440, C}, {QStringLiteral("Messaggio"), 5000, L}});
    LvSMSko_ = creaLista(superficie, QStringLiteral("LvSMSko"),
                         {{QString(), 350, L}, {QStringLiteral("Data ricezione"), 1850, C},
                          {QStringLiteral("Mittente"), 1440, C}, {QStringLiteral("Messaggio"), 5000, L},
                          {QStringLiteral("Motivo di scarto"), 1440, L}});
    // All four lists share one rectangle and start hidden. `mostraLista` later makes only the
    // chosen one visible.
    for (QTreeWidget* l : tutte()) {
        mettiSottoToolbar(l, 3360, 1320, 9015, 4605);
        l->hide();
    }
    for (QTreeWidget* l : tutte()) {
        l->installEventFilter(this);
        // The signal carries the list, not the clicked item.
        connect(l, &QTreeWidget::itemDoubleClicked, this, [this, l] { emit apriChiesto(l); });
    }
}

QList<QTreeWidget*> ElenchiGiorno::tutte() const
{
    // `disponi`, the event filter and `mostraLista` all walk the lists in this order.
    return {lvAccConf_, lvListaCanc_, lvSMSok_, LvSMSko_};
}

bool ElenchiGiorno::prenotazioni(const QTreeWidget* lista) const
{
    // `lvListaCanc_` holds both waiting and cancelled bookings, so both count as booking lists.
    return lista == lvAccConf_ || lista == lvListaCanc_;
}

bool ElenchiGiorno::conferme(const QTreeWidget* lista) const
{
    return lista == lvSMSok_;
}

bool ElenchiGiorno::scartati(const QTreeWidget* lista) const
{
    return lista == LvSMSko_;
}

Elenco* ElenchiGiorno::creaLista(QWidget* genitore, const QString& nome,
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
        // Widths in the column table are twips: "Nominativo" at 2000 twips becomes (2000 + 7) / 15
        // = 133 pixels.
        minime << px(std::get<1>(colonne[i]));
        // A long SMS text must not push the reason of a discarded SMS out of sight.
        massime << (titolo == QLatin1String("Messaggio") && i < colonne.size() - 1 ? 2 * minime.last() : 0);
        l->headerItem()->setTextAlignment(i, std::get<2>(colonne[i]) | Qt::AlignVCenter);
    }
    l->impostaLarghezze(minime, massime);
    // The default sort state is column 0, ascending, not yet sorted. `ordinaColonna` writes these
    // properties and `riordina` reads them.
    l->setProperty("colonnaOrdine", 0);
    l->setProperty("ordine", int(Qt::AscendingOrder));
    l->setProperty("ordinata", false);
    l->header()->setSectionsClickable(true);
    connect(l->header(), &QHeaderView::sectionClicked, this, [this, l](int c) { ordinaColonna(l, c); });
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request goes out as a signal with the list and the position the widget reported.
    connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint& p) { emit menuChiesto(l, p); });
    // Tracking on the viewport delivers mouse moves without a button held down.
    l->viewport()->setMouseTracking(true);
    return l;
}

// ---- Title and layout ---------------------------------------------------------

void ElenchiGiorno::scriviTitolo(const QString& titolo)
{
    lNodoSel_->setText(titolo);
}

void ElenchiGiorno::scriviGiorno(const QDate& giorno)
{
    lGiorno_->setText(dataLunga(giorno));
}

QString ElenchiGiorno::giornoMostrato() const
{
    return lGiorno_->text();
}

void ElenchiGiorno::disponi(int larghezza, int fondo)
{
    // The title band widens with the lists; its two labels keep their sizes.
    for (QWidget* l : {static_cast<QWidget*>(lvAccConf_), static_cast<QWidget*>(lvListaCanc_),
                       static_cast<QWidget*>(lvSMSok_), static_cast<QWidget*>(LvSMSko_),
                       static_cast<QWidget*>(sfondoTitolo_)})
        l->resize(larghezza, l->height());
    // Each list reaches to 60 twips (4 pixels) above `fondo`, but never less than px(600) = 40
    // pixels. For example, a top at 88 and a bottom at 500 give 408.
    const int altLista = fondo - lvAccConf_->y() - px(60);
    for (QTreeWidget* l : tutte())
        l->resize(l->width(), std::max(altLista, px(600)));
    // The day label is right-aligned 4 pixels inside the band. With the band's initial x of 224
    // and width of 601, and a label width of 336, it lands at 224 + 601 − 4 − 336 = 485.
    lGiorno_->move(sfondoTitolo_->x() + sfondoTitolo_->width() - px(60) - lGiorno_->width(), lGiorno_->y());
}

bool ElenchiGiorno::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Objects other than the four lists pass through to the default handling.
    auto* lista = qobject_cast<QTreeWidget*>(oggetto);
    if (!lista || !tutte().contains(lista))
        return QObject::eventFilter(oggetto, evento);
    const QEvent::Type tipo = evento->type();
    const int tasto = (tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease)
        ? static_cast<QKeyEvent*>(evento)->key()
        : 0;
    // Delete acts on its release, and the release is consumed even when nothing is emitted. A
    // disabled (empty) list or an empty selection sends no signal.
    if (tipo == QEvent::KeyRelease && tasto == Qt::Key_Delete) {
        if (lista->isEnabled() && !lista->selectedItems().isEmpty()) {
            if (lista == LvSMSko_)
                emit eliminaScartatiChiesto(LvSMSko_);
            else
                emit eliminaChiesto(lista);
        }
        return true;
    }
    // Return and Enter are consumed on press, so the list's own handling of them never runs.
    if (tipo == QEvent::KeyPress && (tasto == Qt::Key_Return || tasto == Qt::Key_Enter)) {
        if (lista->isEnabled() && lista->currentItem())
            emit apriChiesto(lista);
        return true;
    }
    return QObject::eventFilter(oggetto, evento);
}

// ---- Filling ------------------------------------------------------------------

void ElenchiGiorno::mostraArea(int area, const QDate& giorno, const QString& pasto)
{
    // The band says what the list holds.
    lGiorno_->setText(area == 4 ? QStringLiteral("tutti i giorni")
                                : dataLunga(giorno) + (pasto == QLatin1String("P") ? QStringLiteral(" · pranzo")
                                                                                   : QStringLiteral(" · cena")));
    // The same list filled again (a refresh after an SMS came in) keeps the
    // rows the staff selected, the current one and where it was scrolled.
    QTreeWidget* prima = corrente_;
    QStringList selezionate;
    QString attuale;
    int scorrimento = 0;
    // The state must be read before the fill, because `mostraLista` clears the list.
    if (prima) {
        for (QTreeWidgetItem* r : prima->selectedItems())
            selezionate << r->data(0, Qt::UserRole).toString();
        if (prima->currentItem())
            attuale = prima->currentItem()->data(0, Qt::UserRole).toString();
        scorrimento = prima->verticalScrollBar()->value();
    }
    // Area 0 is waiting ("L"), 1 is accepted, 2 is confirmation SMS, 3 is cancelled ("C") and 4 is
    // discarded SMS. Any other number leaves the lists and `corrente_` as they were, though the
    // band text has already changed.
    switch (area) {
    case 0: mostraAttesaOCancellate(QStringLiteral("L"), giorno, pasto); break;
    case 1: mostraAccettate(giorno, pasto); break;
    case 2: mostraConferme(giorno, pasto); break;
    case 3: mostraAttesaOCancellate(QStringLiteral("C"), giorno, pasto); break;
    case 4: mostraScartati(); break;
    default: break;
    }
    // Restoring happens only when the same widget was refilled and there is something to restore.
    // Areas 0 and 3 share `lvListaCanc_`, so moving between them also counts as the same list
    // here.
    if (!prima || corrente_ != prima || (selezionate.isEmpty() && attuale.isEmpty() && scorrimento == 0))
        return;
    for (int i = 0; i < prima->topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = prima->topLevelItem(i);
        const QString chiave = r->data(0, Qt::UserRole).toString();
        if (chiave == attuale)
            prima->setCurrentItem(r, 0, QItemSelectionModel::NoUpdate);
        if (selezionate.contains(chiave))
            r->setSelected(true);
    }
    // The scroll bar keeps the value within the range of the new rows.
    prima->verticalScrollBar()->setValue(scorrimento);
}

void ElenchiGiorno::mostraLista(Elenco* lista)
{
    // Clearing before switching `corrente_` makes a refill of the same widget start empty.
    lista->clear();
    corrente_ = lista;
    for (QTreeWidget* l : tutte())
        l->setVisible(l == lista);
}

void ElenchiGiorno::mostraAccettate(const QDate& giorno, const QString& pasto)
{
    // "A" is the accepted state in `bookings.stato`.
    const QString stato = QStringLiteral("A");
    // The hourglass lasts until the function returns, covering both the query and the fill.
    Clessidra clessidra;
    const Righe righe = righeSQL(
        QStringLiteral("select id_book, tavolo, zona, mittenti.id_mittente, bookings.nominativo, coperti, ora, "
                       "nota, id_smsout_rif, mittenti.tipo, mittenti.telefono, promemoria, non_presentato "
                       "from bookings, mittenti "
                       "where giorno = ? and stato = ? and mittenti.id_mittente = bookings.id_mittente "
                       "and pasto = ?"),
        {dataISO(giorno), stato, pasto});
    // A single "now" is taken, so every row's reminder is judged against the same moment.
    const QDateTime ora = adesso();
    Respiro respiro;
    mostraLista(lvAccConf_);
    // An empty list is disabled, which makes the event filter ignore Delete and Enter on it.
    lvAccConf_->setEnabled(!righe.isEmpty());
    for (const Riga& rs : righe) {
        // A nonzero `id_smsout_rif` means the booking refers to an outgoing SMS. That choice picks
        // icon 4 over icon 1.
        const bool conferma = rs.campo(QStringLiteral("id_smsout_rif")).toLongLong() != 0;
        const bool assente = rs.campo(QStringLiteral("non_presentato")).toInt() != 0;
        RigaLista* r = rigaPrenotazione(
            lvAccConf_, rs,
            iconaAccettata(conferma, assente,
                           statoPromemoria(rs.campo(QStringLiteral("promemoria")).toInt(), giorno,
                                           rs.testoCampo(QStringLiteral("ora")), ora)));
        r->setData(0, kRuoloConferma, conferma);
        r->setData(0, kRuoloNonPresentato, assente);
        r->setText(1, rs.testoCampo(QStringLiteral("tavolo")));
        r->setText(6, rs.testoCampo(QStringLiteral("nota")));
        respiro.forse();
    }
    lvAccConf_->impostaTestoVuoto(QStringLiteral("Nessuna prenotazione accettata"));
    lvAccConf_->adattaColonne();
    riordina(lvAccConf_);
    lvAccConf_->update();
}

void ElenchiGiorno::mostraAttesaOCancellate(const QString& stato, const QDate& giorno, const QString& pasto)
{
    Clessidra clessidra;
    const Righe righe = righeSQL(
        QStringLiteral("select id_book, dt_ricezione, mittenti.id_mittente, bookings.nominativo, coperti, ora, "
                       "zona, nota, msg_scarto, id_smsout_rif, mittenti.tipo, mittenti.telefono from bookings, mittenti "
                       "where giorno = ? and stato = ? and mittenti.id_mittente = bookings.id_mittente "
                       "and pasto = ?"),
        {dataISO(giorno), stato, pasto});
    Respiro respiro;
    mostraLista(lvListaCanc_);
    lvListaCanc_->setEnabled(!righe.isEmpty());
    const bool cancellate = stato == QLatin1String("C");
    for (const Riga& rs : righe) {
        // Cancelled rows get icon 3 and waiting rows get icon 5.
        RigaLista* r = rigaPrenotazione(lvListaCanc_, rs, cancellate ? 3 : 5);
        r->setText(1, dataOraMostrata(rs.testoCampo(QStringLiteral("dt_ricezione"))));
        // Under the "Note" header, cancelled rows show the reason for their discard and waiting
        // rows show their note.
        r->setText(6, rs.testoCampo(cancellate ? QStringLiteral("msg_scarto") : QStringLiteral("nota")));
        respiro.forse();
    }
    lvListaCanc_->impostaTestoVuoto(cancellate ? QStringLiteral("Nessuna prenotazione cancellata")
                                              : QStringLiteral("Nessuna prenotazione in attesa"));
    lvListaCanc_->adattaColonne();
    riordina(lvListaCanc_);
    lvListaCanc_->update();
}

void ElenchiGiorno::mostraConferme(const QDate& giorno, const QString& pasto)
{
    mostraLista(lvSMSok_);
    // The list is enabled first and disabled below if the query is empty, which ends in the same
    // state as the other fills.
    lvSMSok_->setEnabled(true);
    const Righe righe = righeSQL(QStringLiteral("select * from smsout where giorno = ? and id_book_rif > 0 and pasto = ? "
                                                "order by data_invio desc"),
                                 {dataISO(giorno), pasto});
    Respiro respiro;
    Clessidra clessidra;
    if (righe.isEmpty())
        lvSMSok_->setEnabled(false);
    for (const Riga& rs : righe) {
        auto* r = new RigaLista(lvSMSok_);
        const int s = rs.campo(QStringLiteral("stato")).toInt();
        // Sending state 0 gives icon 5, state 1 gives icon 4, and any other state gives icon 2.
        const int icona = s == 0 ? 5 : (s == 1 ? 4 : 2);
        r->setData(0, Qt::UserRole, QStringLiteral("id") + rs.testoCampo(QStringLiteral("id_smsout")));
        r->setData(0, Qt::UserRole + 2, icona);
        r->setIcon(0, iconaLista(icona));
        // A null send time leaves column 1 empty rather than showing the raw value.
        if (!rs.campo(QStringLiteral("data_invio")).isNull())
            r->setText(1, dataOraElenco(rs.testoCampo(QStringLiteral("data_invio"))));
        r->setText(2, nomeOTelefono(rs.testoCampo(QStringLiteral("dest"))));
        r->setText(3, rs.testoCampo(QStringLiteral("messaggio")).trimmed());
        r->setTextAlignment(1, Qt::AlignCenter);
        r->setTextAlignment(2, Qt::AlignCenter);
        respiro.forse();
    }
    lvSMSok_->impostaTestoVuoto(QStringLiteral("Nessun SMS di conferma"));
    lvSMSok_->adattaColonne();
    riordina(lvSMSok_);
    lvSMSok_->update();
}

void ElenchiGiorno::mostraScartati()
{
    mostraLista(LvSMSko_);
    // Discarded SMS (state 9) are not filtered by day or meal, which is why the band reads "tutti
    // i giorni". They come oldest first.
    const Righe righe = righeSQL(QStringLiteral("select * from smsin where stato = ? order by data_ricez"), {9});
    Respiro respiro;
    Clessidra clessidra;
    LvSMSko_->setEnabled(!righe.isEmpty());
    for (const Riga& rs : righe) {
        auto* r = new RigaLista(LvSMSko_);
        r->setData(0, Qt::UserRole, QStringLiteral("id") + rs.testoCampo(QStringLiteral("id_smsin")));
        // Every discarded row carries icon 2.
        r->setData(0, Qt::UserRole + 2, 2);
        r->setIcon(0, iconaLista(2));
        r->setText(1, dataOraElenco(rs.testoCampo(QStringLiteral("data_ricez"))));
        r->setText(2, nomeOTelefono(rs.testoCampo(QStringLiteral("mitt"))));
        r->setText(3, rs.testoCampo(QStringLiteral("messaggio")).trimmed());
        r->setText(4, rs.testoCampo(QStringLiteral("msg_scarto")).trimmed());
        r->setTextAlignment(1, Qt::AlignCenter);
        r->setTextAlignment(2, Qt::AlignCenter);
        respiro.forse();
    }
    LvSMSko_->impostaTestoVuoto(QStringLiteral("Nessun SMS scartato"));
    LvSMSko_->adattaColonne();
    riordina(LvSMSko_);
    LvSMSko_->update();
}

void ElenchiGiorno::ordinaColonna(QTreeWidget* lista, int colonna)
{
    // Example: a list sorted on column 2 ascending turns descending when column 2 is clicked
    // again. Clicking column 4 next sorts on column 4, still descending.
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
