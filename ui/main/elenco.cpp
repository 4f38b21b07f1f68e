/*
 * Elenco is a tree widget for flat lists. When it has no rows it paints a placeholder line in its
 * middle, and its disabled palette copies the active one. Its columns are sized between the design
 * minimums and optional caps. A cell whose text is cut off shows the whole text as a tooltip. Call
 * impostaLarghezze before adattaColonne, because adattaColonne only visits columns that have a
 * minimum. RigaLista orders rows by the sort column's text, ignoring case.
 */
#include "elenco.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

Elenco::Elenco(QWidget* genitore)
    : QTreeWidget(genitore)
{
    // Disabled only so that an empty list takes no clicks: it must not look
    // greyed out and broken.
    QPalette p = palette();
    // Every colour role of the Disabled group takes the Active colour, so disabling the list
    // changes nothing on screen.
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto ruolo = QPalette::ColorRole(r);
        p.setColor(QPalette::Disabled, ruolo, p.color(QPalette::Active, ruolo));
    }
    setPalette(p);
}

void Elenco::impostaTestoVuoto(const QString& testo)
{
    testoVuoto_ = testo;
    // Repaints at once, so a new or cleared placeholder shows without waiting for another event.
    viewport()->update();
}

void Elenco::impostaLarghezze(const QList<int>& minime, const QList<int>& massime)
{
    minime_ = minime;
    massime_ = massime;
    // Only columns that have a minimum are resized; massime may be shorter and is read with a
    // bounds check.
    for (int c = 0; c < minime_.size(); ++c)
        setColumnWidth(c, minime_[c]);
}

void Elenco::adattaColonne()
{
    QStyleOptionViewItem opzione;
    initViewItemOption(&opzione);
    const int ultima = columnCount() - 1;
    for (int c = 0; c < columnCount() && c < minime_.size(); ++c) {
        // The header's hint is the starting point, so a title is never cut by narrower content.
        int contenuto = header()->sectionSizeHint(c);
        for (int r = 0; r < topLevelItemCount(); ++r) {
            const QModelIndex i = indexFromItem(topLevelItem(r), c);
            contenuto = std::max(contenuto, itemDelegateForIndex(i)->sizeHint(opzione, i).width());
        }
        // For example, minimum 80, cap 200 and content 260 give 200, and every row gets its full
        // text as tooltip; content 60 gives 80.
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
    // The placeholder appears only with no top-level rows and a non-empty text.
    if (topLevelItemCount() > 0 || testoVuoto_.isEmpty())
        return;
    QPainter p(viewport());
    // The Active group is read so the placeholder is not dimmed while the list is disabled.
    p.setPen(palette().color(QPalette::Active, QPalette::PlaceholderText));
    p.drawText(viewport()->rect(), Qt::AlignCenter, testoVuoto_);
}

QString Elenco::suggerimento(const QModelIndex& cella) const
{
    if (!cella.isValid())
        return {};
    // A tooltip stored on the cell, including one adattaColonne set, wins over the width test.
    const QString proprio = cella.data(Qt::ToolTipRole).toString();
    if (!proprio.isEmpty())
        return proprio;
    // The width the cell's text needs with its icon and margins.
    QStyleOptionViewItem opzione;
    initViewItemOption(&opzione);
    const int serve = itemDelegateForIndex(cella)->sizeHint(opzione, cella).width();
    // The cell gets a tooltip only if its delegate needs more width than the visible cell has.
    return serve > visualRect(cella).width() ? cella.data(Qt::DisplayRole).toString() : QString();
}

bool Elenco::viewportEvent(QEvent* evento)
{
    if (evento->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(evento);
    auto* aiuto = static_cast<QHelpEvent*>(evento);
    const QModelIndex i = indexAt(aiuto->pos());
    const QString testo = suggerimento(i);
    if (testo.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(aiuto->globalPos(), testo, viewport(), visualRect(i));
    // Returning true consumes every tooltip event; passing visualRect hides the tip once the
    // pointer leaves the cell.
    return true;
}

bool RigaLista::operator<(const QTreeWidgetItem& altra) const
{
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    // Without a tree, column 0 is compared. Numbers compare as text, so "10" sorts before "9".
    return text(c).compare(altra.text(c), Qt::CaseInsensitive) < 0;
}
