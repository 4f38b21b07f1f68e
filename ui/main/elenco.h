#pragma once

#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// A list row that sorts by the text of the cells as they are written.
class RigaLista : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& altra) const override;
};

// A list of the main window. While it has no rows it shows one line in its
// middle saying so; disabled (an empty list takes no clicks) it looks the
// same as enabled. Its columns keep at least their design widths and grow
// to show their content in the fonts of the platform.
class Elenco : public QTreeWidget {
    Q_OBJECT
public:
    explicit Elenco(QWidget* genitore);
    void impostaTestoVuoto(const QString& testo);
    QString testoVuoto() const { return testoVuoto_; }
    // Design widths in pixels; `massimi` caps a column's growth (0: none).
    void impostaLarghezze(const QList<int>& minime, const QList<int>& massime);
    // Widens the columns to their content; never narrower than the design,
    // nor than a width the operator gave a column by dragging.
    void adattaColonne();
    // The tooltip of a cell: its whole text when the column cuts it short,
    // else nothing (or the tooltip the row set itself).
    QString suggerimento(const QModelIndex& cella) const;

protected:
    void paintEvent(QPaintEvent* evento) override;
    // A cell cut short shows its whole text as a tooltip.
    bool viewportEvent(QEvent* evento) override;

private:
    QString testoVuoto_;
    QList<int> minime_;
    QList<int> massime_;
};
