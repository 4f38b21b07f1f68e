/*
 * Counts the bookings of one meal for the seven days from today and lists them in a table. Each
 * day gets its waiting and accepted counts, and a total row comes last. A hidden fourth column
 * keeps each day's ISO date, so a clicked row can be turned back into a day. When the frame is too
 * short for every row, sistemaTotale hides the grid's last row and shows a copy of it in a one-row
 * table placed just under the grid. disponi and aggiorna both end by calling sistemaTotale.
 */
#include "settimana.h"

#include "database.h"
#include "disegno.h"
#include "italiano.h"
#include "orologio.h"
#include "runner.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

GrigliaSettimana::GrigliaSettimana(QWidget* genitore)
    : QGroupBox(QStringLiteral("Prenotazioni della settimana"), genitore)
{
    setObjectName(QStringLiteral("corniceSettimana"));
    setFont(carattere("Verdana", 8.25));
    griglia_ = new QTableWidget(this);
    griglia_->setObjectName(QStringLiteral("grSettimana"));
    griglia_->setFont(carattere("Verdana", 8.25));
    metti(griglia_, 120, 360, 2775, 2295);
    griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
    griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia_->verticalHeader()->hide();
    // A week and its total fit without scrolling.
    griglia_->verticalHeader()->setDefaultSectionSize(QFontMetrics(griglia_->font()).height() + 4);
    griglia_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the row number leaves the widget; giornoDellaRiga turns it into a day and refuses the
    // total row.
    connect(griglia_, &QTableWidget::cellClicked, this, [this](int riga, int) { emit rigaScelta(riga); });
    // This is the room the grid has inside the frame, and disponi recomputes it. sistemaTotale
    // shrinks the grid below this height or restores it.
    altezzaGriglia_ = griglia_->height();

    // Only the three visible columns; it stays hidden until sistemaTotale finds the grid too
    // short.
    totale_ = new QTableWidget(1, 3, this);
    totale_->setObjectName(QStringLiteral("grTotaleSettimana"));
    totale_->setFont(griglia_->font());
    totale_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    totale_->setSelectionMode(QAbstractItemView::NoSelection);
    totale_->setFocusPolicy(Qt::NoFocus);
    // Right under the grid's own border: one line more of the same table.
    totale_->setFrameShape(QFrame::NoFrame);
    totale_->horizontalHeader()->hide();
    totale_->verticalHeader()->hide();
    // Using the same row height lets the detached total line up like one more row of the grid.
    totale_->verticalHeader()->setDefaultSectionSize(griglia_->verticalHeader()->defaultSectionSize());
    totale_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totale_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totale_->hide();
}

void GrigliaSettimana::prepara()
{
    griglia_->clear();
    griglia_->setColumnCount(4);
    griglia_->setHorizontalHeaderLabels(
        {QStringLiteral("Giorno"), QStringLiteral("Attesa"), QStringLiteral("Ok"), QString()});
    griglia_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    griglia_->setColumnWidth(0, px(1300));
    griglia_->setColumnWidth(1, px(750));
    griglia_->setColumnWidth(2, px(650));
    // The day of each row, read back by the click.
    griglia_->setColumnHidden(3, true);
    griglia_->setRowCount(0);
    for (int c = 0; c < 3; ++c)
        totale_->setColumnWidth(c, griglia_->columnWidth(c));
    // With no rows, this shows no separate total and gives the grid back its full height.
    sistemaTotale();
}

void GrigliaSettimana::aggiungiRiga(const QString& giorno, const QString& attesa, const QString& ok,
                                    const QString& data)
{
    const int r = griglia_->rowCount();
    griglia_->insertRow(r);
    const QString testi[4] = {giorno, attesa, ok, data};
    for (int i = 0; i < 4; ++i) {
        auto* cella = new QTableWidgetItem(testi[i]);
        if (i == 1 || i == 2)
            cella->setTextAlignment(Qt::AlignCenter);
        griglia_->setItem(r, i, cella);
    }
}

void GrigliaSettimana::aggiorna(const QString& pasto)
{
    // The week runs from today to today plus six days, both ends included, so seven days in all.
    const QDate primo = oggi();
    // Rows with stato 'C' are left out. The query gives one count per day and state, ordered so
    // that the states of a day come together.
    const Righe righe = righeSQL(QStringLiteral("select giorno, stato, count(*) as totCop from bookings "
                                                "where giorno >= ? and giorno <= ? and stato <> 'C' and pasto = ? "
                                                "group by giorno, stato order by giorno, stato"),
                                 {dataISO(primo), dataISO(primo.addDays(6)), pasto});
    griglia_->setRowCount(0);

    struct Voce {
        QDate giorno;
        QString attesa;
        QString ok;
    };
    QList<Voce> voci;
    qint64 totAttesa = 0;
    qint64 totOk = 0;
    for (const Riga& rs : righe) {
        const auto giorno = leggiData(rs.testoCampo(QStringLiteral("giorno")));
        // A row whose day cannot be read is dropped, and its count is left out of the totals.
        if (!giorno)
            continue;
        // The rows come ordered by day, so a new entry starts only when the day changes.
        if (voci.isEmpty() || voci.last().giorno != *giorno)
            voci.append({*giorno, QString(), QString()});
        const QString stato = rs.testoCampo(QStringLiteral("stato"));
        const qint64 n = rs.campo(QStringLiteral("totCop")).toLongLong();
        // Only L and A are counted. Another state still opens the day's entry, which the check
        // below then drops if nothing was counted. For example, L 3 and A 2 fill the cells with 3
        // and 2 and add them to the totals.
        if (stato == QLatin1String("L")) {
            voci.last().attesa = QString::number(n);
            totAttesa += n;
        } else if (stato == QLatin1String("A")) {
            voci.last().ok = QString::number(n);
            totOk += n;
        }
    }

    for (const Voce& v : voci) {
        if (v.attesa.isEmpty() && v.ok.isEmpty())
            continue;
        aggiungiRiga(formattaData(v.giorno, QStringLiteral("dddd d")), v.attesa, v.ok, dataISO(v.giorno));
    }
    // The total row comes whenever the query gave rows, even if every day was dropped. With no
    // rows, a blank row is added, so the last row is always the one giornoDellaRiga refuses.
    if (!righe.isEmpty())
        aggiungiRiga(QStringLiteral("TOTALE"), QString::number(totAttesa), QString::number(totOk), QString());
    else
        aggiungiRiga(QString(), QString(), QString(), QString());
    sistemaTotale();
}

void GrigliaSettimana::sistemaTotale()
{
    const int righe = griglia_->rowCount();
    const int altezzaRiga = griglia_->verticalHeader()->defaultSectionSize();
    const int cornice = 2 * griglia_->frameWidth();
    // For example, a 20 px header, 8 rows of 17 px and a 1 px frame need 20 + 136 + 2 = 158. A
    // grid 150 high is then too short, and the total is split off.
    const int serve = griglia_->horizontalHeader()->sizeHint().height() + righe * altezzaRiga + cornice;
    const bool stretta = righe > 1 && altezzaGriglia_ < serve;
    for (int r = 0; r < righe; ++r)
        griglia_->setRowHidden(r, stretta && r == righe - 1);
    totale_->setVisible(stretta);
    if (!stretta) {
        // This undoes the shrinking done by an earlier tight layout.
        griglia_->resize(griglia_->width(), altezzaGriglia_);
        return;
    }
    for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem* cella = griglia_->item(righe - 1, c);
        // Fresh items are built on each call, and setItem deletes the ones they replace.
        auto* copia = new QTableWidgetItem(cella ? cella->text() : QString());
        copia->setTextAlignment(cella ? Qt::Alignment(cella->textAlignment()) : Qt::AlignLeft);
        totale_->setItem(0, c, copia);
        totale_->setColumnWidth(c, griglia_->columnWidth(c));
    }
    const int altezzaTotale = altezzaRiga;
    // The grid gives up one row height and the total fills it, so together they keep to
    // altezzaGriglia_.
    griglia_->resize(griglia_->width(), altezzaGriglia_ - altezzaTotale);
    totale_->setGeometry(griglia_->x(), griglia_->y() + griglia_->height(), griglia_->width(), altezzaTotale);
}

std::optional<GrigliaSettimana::GiornoDellaRiga> GrigliaSettimana::giornoDellaRiga(int riga) const
{
    // The total row (the last) and anything outside the rows stand for no day.
    if (riga < 0 || riga >= griglia_->rowCount() - 1)
        return std::nullopt;
    // An empty or unreadable waiting cell counts as 0, so inAttesa is true only for a count above
    // zero.
    const auto attesa = leggiIntero(griglia_->item(riga, 1) ? griglia_->item(riga, 1)->text() : QString());
    const auto giorno = leggiData(griglia_->item(riga, 3) ? griglia_->item(riga, 3)->text() : QString());
    if (!giorno)
        return std::nullopt;
    return GiornoDellaRiga{*giorno, attesa.value_or(0) > 0};
}

int GrigliaSettimana::altezzaDisegno()
{
    return px(2895);
}

int GrigliaSettimana::altezzaMinima() const
{
    // The frame's caption, the grid's header, a day and the total under it;
    // the other days scroll.
    const int griglia = griglia_->horizontalHeader()->sizeHint().height()
        + 2 * griglia_->verticalHeader()->defaultSectionSize() + 2 * griglia_->frameWidth();
    // The grid starts px(360) below the frame's top, as in disponi, and px(60) is the smaller
    // bottom margin.
    return px(360) + griglia + px(60);
}

void GrigliaSettimana::disponi(int cima, int altezza)
{
    setGeometry(x(), cima, width(), altezza);
    // Below the design height, the bottom margin drops from px(240) to px(60), leaving the grid
    // more room.
    const int margineSotto = altezza < altezzaDisegno() ? px(60) : px(240);
    altezzaGriglia_ = height() - px(360) - margineSotto;
    sistemaTotale();
}
