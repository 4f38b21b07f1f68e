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

    // The years of the first and last day counted; 0 without bookings.
    int primoAnno = 0;
    int ultimoAnno = 0;

    int periodi() const { return numeroPeriodi(tipo); }
    // The chart's two series: covers of the bookings not cancelled.
    qint64 pranzo(int periodo) const { return numCoperti[catPranzo][periodo]; }
    qint64 cena(int periodo) const { return numCoperti[catCena][periodo]; }
    // The largest value of the two series, 0 without bookings.
    qint64 massimoSerie() const;
};

// Reads the totals of every booking. Cancelled bookings count nowhere; a
// meal other than 'P' counts as dinner, an area other than 'N' as smokers'
// area.
TotaliStatistica calcolaTotali(int tipo);

// What the statistics count and over which years: "per giorno della
// settimana, anno 2026", "per mese, dal 2024 al 2026", "per mese, nessuna
// prenotazione".
QString periodoStatistica(const TotaliStatistica& totali);

// The value axis follows the data: a grid line every `passo` covers (1, 2, 5,
// 10, 20, 50 ...: the least that needs at most 8 of them) and the top at the
// next line above the largest value (0 to 10 without bookings).
struct AsseValori {
    qint64 massimo = 10;
    qint64 passo = 2;
};
AsseValori asseValori(qint64 massimoSerie);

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
