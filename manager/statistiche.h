#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

// Covers booked per weekday or per month, summed over every booking ever
// received, and the detail report written as an HTML page. No widgets here:
// the statistics window shows what this unit computes.

// The kinds of statistics (tipoStatistica).
inline constexpr int kPerGiorno = 1;
inline constexpr int kPerMese = 2;

// Categories of the totals, in the order of the report's table.
enum Categoria { catTotale = 0, catPranzo, catCena, catFumatori, catNonFumatori };
inline constexpr int kCategorie = 5;

// 7 per weekday, 12 per month (any kind but the month counts as weekday).
int numeroPeriodi(int tipo);
// Period 1 is Monday or January: "Lunedì" ... "Domenica", "Gennaio" ...
QString nomePeriodo(int tipo, int periodo);
// Its first three letters: "Lun", "Gen".
QString etichettaPeriodo(int tipo, int periodo);

struct TotaliStatistica {
    int tipo = kPerGiorno;
    // [category][period], periods 1..numeroPeriodi(tipo); index 0 unused.
    std::array<std::array<qint64, 13>, kCategorie> numPren{};
    std::array<std::array<qint64, 13>, kCategorie> numCoperti{};

    int periodi() const { return numeroPeriodi(tipo); }
    // The chart's two series: covers of the bookings not cancelled.
    qint64 pranzo(int periodo) const { return numCoperti[catPranzo][periodo]; }
    qint64 cena(int periodo) const { return numCoperti[catCena][periodo]; }
    // The largest value of the two series, 0 without bookings.
    qint64 massimoSerie() const;
};

// Reads the totals of every booking (slot strSQL2). Cancelled bookings count
// nowhere; a meal other than 'P' counts as dinner, an area other than 'N' as
// smokers' area.
TotaliStatistica calcolaTotali(int tipo);

// The value axis: from 0 to `massimo`, the next multiple of 100 above the
// largest value; a grid line every `passo` covers (50 per weekday, 100 per
// month).
struct AsseValori {
    qint64 massimo = 100;
    qint64 passo = 50;
};
AsseValori asseValori(qint64 massimoSerie, int tipo);

// Where a label on every grid line would crowd the axis: a label on every
// 1st, 2nd, 5th, 10th, 20th ... line, the fewest that leaves at most
// `intervalli` spaces between labels.
qint64 lineePerEtichetta(const AsseValori& asse, qint64 intervalli);

// Height in pixels of a report bar for `coperti` when the chart's tallest
// value is `massimo`: 1 to 101.
int altezzaBarra(qint64 coperti, qint64 massimo);

// The report's file, relative to the program folder:
// "stat/stat_giornaliere-dd-mm-yyyy.htm" or "stat/stat_mensili-dd-mm-yyyy.htm".
QString fileDettaglio(int tipo, const QDate& giorno);

// The report's written lines (some hold line breaks of their own).
QStringList righeDettaglio(const TotaliStatistica& totali);

// Writes today's report, replacing one of the same day, and returns its
// path; an empty text when it cannot be written.
QString scriviDettaglio(const TotaliStatistica& totali);
