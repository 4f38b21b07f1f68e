/*
 * Sums the bookings that are not cancelled into weekday or month totals by category, and writes
 * them as an HTML report with two bar charts and a table. calcolaTotali asks the database for
 * per-day groups and folds each day into its period, adding it to the total, its meal and its
 * area. righeDettaglio reads that TotaliStatistica for the charts (scriviGrafico, with bar heights
 * from altezzaBarra) and for the table. scriviDettaglio writes the page under stat. asseValori and
 * lineePerEtichetta derive a value axis from a series maximum; the report itself does not use
 * them. Periods count from 1, and index 0 of each array stays at zero.
 */
#include "statistiche.h"

#include "italiano.h"
#include "orologio.h"
#include "pagine.h"
#include "runner.h"

#include <QDir>

#include <algorithm>

namespace {
// The pictures are in "img" beside "stat": referred to from the page's own
// folder, so the page shows them wherever the program folder lies.
const QString kImg = QStringLiteral("../img/");

// Line breaks placed inside a single righe entry.
const QString kCrLf = QStringLiteral("\r\n");

// Any tipo other than kPerMese is treated as weekdays.
bool perMese(int tipo)
{
    return tipo == kPerMese;
}

// Only the first character is raised. An empty text is returned as it is.
QString maiuscola(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// One bar chart of the report: two categories side by side per period.
struct Grafico {
    // In every period a is drawn to the left of b; both index numCoperti.
    Categoria a;
    Categoria b;
    QString sa; // picture references, quoted
    QString sb;
    // titolo closes the title cell that scriviGrafico leaves open, and legendaB closes the legend
    // row, so these fragments must end with their closing tags.
    QString titolo;
    QString legendaA;
    QString legendaB;
};

// For example, immagine("barBlue.jpg") gives "'../img/barBlue.jpg'", ready to follow src=.
QString immagine(const char* nome)
{
    return QStringLiteral("'") + kImg + QString::fromLatin1(nome) + QStringLiteral("'");
}

void scriviGrafico(QStringList& righe, const TotaliStatistica& t, const Grafico& g)
{
    // Each period takes four columns: bar a, white gap, bar b, divider. So colonne is 28 for
    // weekdays and 48 for months. The table is 560 px for 7 days and 720 px for 12 months.
    const int n = t.periodi();
    const QString larghezzaBarra = QString::number(perMese(t.tipo) ? 20 : 30);
    const QString larghezzaTabella = QString::number(n * (perMese(t.tipo) ? 60 : 80));
    const QString colonne = QString::number(4 * n);

    // Both series share one scale, set by their tallest value. When d is 0, every bar comes out 1
    // px through altezzaBarra.
    qint64 d = 0;
    for (int p = 1; p <= n; ++p)
        d = std::max({d, t.numCoperti[g.a][p], t.numCoperti[g.b][p]});

    righe << QStringLiteral("<table border=0 width=") + larghezzaTabella
                 + QStringLiteral(" height=200 cellspacing=0 cellpadding=0>");
    // The title cell is left open; g.titolo ends it.
    righe << QStringLiteral("<tr><td colspan=") + colonne + QStringLiteral(" align=center><font size=2 face=verdana>")
                 + g.titolo + QStringLiteral("<tr><td colspan=") + colonne + QStringLiteral("><hr height=1></td></tr>")
                 + kCrLf;

    QString barre = QStringLiteral("<tr>");
    for (int p = 1; p <= n; ++p) {
        // The two spacer images are 100 px high, matching the top bar height of 101.
        barre += QStringLiteral("<td valign=bottom><img src=") + g.sa + QStringLiteral(" height=")
                 + QString::number(altezzaBarra(t.numCoperti[g.a][p], d)) + QStringLiteral(" width=") + larghezzaBarra
                 + QStringLiteral("></td>") + QStringLiteral("<td><img src='") + kImg
                 + QStringLiteral("barWhite.jpg' height=100 width=10></td>") + kCrLf
                 + QStringLiteral("<td valign=bottom><img src=") + g.sb + QStringLiteral(" height=")
                 + QString::number(altezzaBarra(t.numCoperti[g.b][p], d)) + QStringLiteral(" width=") + larghezzaBarra
                 + QStringLiteral("></td>") + QStringLiteral("<td valign=bottom><img src='") + kImg
                 + QStringLiteral("barDiv.jpg' height=100 width=10></td>") + kCrLf;
    }
    righe << barre + QStringLiteral("</tr>");

    // The numbers under the bars, one cell per bar, with blank cells in the gap and divider
    // columns.
    QString valori = QStringLiteral("<tr>");
    for (int p = 1; p <= n; ++p) {
        valori += QStringLiteral("<td align='center' height=20><font face='Verdana' size='1'>")
                  + QString::number(t.numCoperti[g.a][p]) + QStringLiteral("</font></td>")
                  + QStringLiteral("<td>&nbsp;</td>")
                  + QStringLiteral("<td align='center' height=20><font face='Verdana' size='1'>")
                  + QString::number(t.numCoperti[g.b][p]) + QStringLiteral("</font></td>")
                  + QStringLiteral("<td>&nbsp;</td>");
    }
    righe << valori + QStringLiteral("</tr>") + kCrLf;

    QString nomi = QStringLiteral("<tr><td colspan=") + colonne + QStringLiteral("><hr height=1></td></tr><tr>") + kCrLf;
    for (int p = 1; p <= n; ++p) {
        // The months are too many for their whole names under the bars.
        const QString nome = perMese(t.tipo) ? etichettaPeriodo(t.tipo, p) : nomePeriodo(t.tipo, p);
        nomi += QStringLiteral("<td colspan='4' align='center'><font face='Verdana' size='2'>") + nome
                + QStringLiteral("</font></td>") + kCrLf;
    }
    righe << nomi + QStringLiteral("</tr><tr><td colspan=") + colonne + QStringLiteral("><hr height=1></td></tr>")
                 + kCrLf;

    // The legend: a 10 px swatch of each bar image followed by its label fragment; the chart table
    // closes here.
    righe << QStringLiteral("<tr><td align=center valign=middle><img src=") + g.sa
                 + QStringLiteral(" height=10 width=10></td>") + kCrLf + g.legendaA + kCrLf
                 + QStringLiteral("<td align=center valign=middle><img src=") + g.sb
                 + QStringLiteral(" height=10 width=10></td>") + kCrLf + g.legendaB + kCrLf
                 + QStringLiteral("</table><br><br>") + kCrLf;
}

// The attributes come first, then the background; every table cell of the report uses the same
// font and color.
QString cella(const char* attributi, const QString& sfondo, const QString& testo)
{
    return QStringLiteral("   <td ") + QString::fromLatin1(attributi) + QStringLiteral(" bgcolor='") + sfondo
           + QStringLiteral("'><font face=verdana size=2 color=#000077>") + testo + QStringLiteral("</td>");
}

// Category columns alternate between the two shades, starting light at catTotale.
const QString kChiaro = QStringLiteral("#eeeeee");
const QString kScuro = QStringLiteral("#dddddd");
} // namespace

int numeroPeriodi(int tipo)
{
    // The arrays have 13 slots, so periods 1..12 fit with index 0 left unused.
    return perMese(tipo) ? 12 : 7;
}

QString nomePeriodo(int tipo, int periodo)
{
    const QLocale it = localeItaliano();
    // Qt numbers months from 1 as January and weekdays from 1 as Monday, which matches period 1.
    return maiuscola(perMese(tipo) ? it.monthName(periodo, QLocale::LongFormat)
                                   : it.dayName(periodo, QLocale::LongFormat));
}

QString etichettaPeriodo(int tipo, int periodo)
{
    return nomePeriodo(tipo, periodo).left(3);
}

qint64 TotaliStatistica::massimoSerie() const
{
    // Only the lunch and dinner series are compared, never catTotale.
    qint64 m = 0;
    for (int p = 1; p <= periodi(); ++p)
        m = std::max({m, pranzo(p), cena(p)});
    return m;
}

namespace {
// The period of a day stored as "yyyy-mm-dd": its weekday (1 = Monday) or
// its month; 0 for a text that is not a day.
int periodoDi(int tipo, const QString& giornoISO)
{
    // An invalid text gives 0, which calcolaTotali skips. dayOfWeek runs from 1 (Monday) to 7
    // (Sunday), matching nomePeriodo.
    const QDate giorno = QDate::fromString(giornoISO, Qt::ISODate);
    if (!giorno.isValid())
        return 0;
    return perMese(tipo) ? giorno.month() : giorno.dayOfWeek();
}
} // namespace

TotaliStatistica calcolaTotali(int tipo)
{
    TotaliStatistica t;
    // The kind is normalized, so any value but kPerMese is stored as kPerGiorno.
    t.tipo = perMese(tipo) ? kPerMese : kPerGiorno;
    // The grouping follows the index on (giorno, pasto, stato, zona,
    // coperti), so a million bookings are summed without sorting; the few
    // thousand days are folded into periods here, the same on every engine.
    const Righe gruppi =
        righeSQL(QStringLiteral("select giorno, case when pasto = 'P' then 1 else 0 end as pranzo,"
                                " case when zona = 'N' then 1 else 0 end as nonfumatori,"
                                " count(*) as prenotazioni, coalesce(sum(coperti), 0) as coperti"
                                " from bookings where stato <> 'C' group by giorno, pasto, stato, zona"));
    const int n = t.periodi();
    // A day can have several rows, one for each meal, state and zone; each row adds on its own.
    for (const Riga& s : gruppi) {
        // A day that is not a date belongs to no period.
        const int p = periodoDi(t.tipo, s.testoCampo(QStringLiteral("giorno")));
        if (p < 1 || p > n)
            continue;
        const qint64 pren = s.campo(QStringLiteral("prenotazioni")).toLongLong();
        const qint64 coperti = s.campo(QStringLiteral("coperti")).toLongLong();
        // The SQL maps only 'P' to 1, so any other meal, null included, counts as dinner; zone
        // works the same with 'N'.
        const Categoria pasto = s.campo(QStringLiteral("pranzo")).toInt() == 1 ? catPranzo : catCena;
        const Categoria zona = s.campo(QStringLiteral("nonfumatori")).toInt() == 1 ? catNonFumatori : catFumatori;
        // Each group adds to three categories. A Tuesday lunch group of 3 bookings and 10 covers
        // in zone N adds 3 and 10 at period 2 to catTotale, catPranzo and catNonFumatori. So
        // catTotale equals lunch plus dinner, and also smokers plus non-smokers.
        for (Categoria c : {catTotale, pasto, zona}) {
            t.numPren[c][p] += pren;
            t.numCoperti[c][p] += coperti;
        }
    }
    // The years the totals span, for the titles.
    if (const auto anni = rigaSQL(QStringLiteral("select min(giorno), max(giorno) from bookings where stato <> 'C'"))) {
        const auto primo = leggiData(anni->testoCampo(0));
        const auto ultimo = leggiData(anni->testoCampo(1));
        // If either end cannot be read as a date, both years stay 0 and periodoStatistica reports
        // no bookings.
        if (primo && ultimo) {
            t.primoAnno = primo->year();
            t.ultimoAnno = ultimo->year();
        }
    }
    return t;
}

AsseValori asseValori(qint64 massimoSerie)
{
    AsseValori a;
    // A maximum of 0 or less keeps the defaults: top 10, step 2.
    if (massimoSerie <= 0)
        return a;
    constexpr qint64 kLinee = 8;
    // Steps run 1, 2, 5, 10, 20, 50 and so on. The first step whose rounded-up count of lines is
    // at most 8 wins. For 37: step 1 needs 37 lines, step 2 needs 19, step 5 needs 8, so passo is
    // 5 and massimo is (7+1)*5 = 40. The loop ends once the step reaches the maximum, since that
    // needs one line.
    for (qint64 decina = 1;; decina *= 10) {
        for (qint64 k : {1, 2, 5}) {
            const qint64 passo = k * decina;
            if ((massimoSerie + passo - 1) / passo <= kLinee) {
                a.passo = passo;
                // The top is always above the maximum: 40 with step 5 gives (8+1)*5 = 45, not 40.
                a.massimo = (massimoSerie / passo + 1) * passo;
                return a;
            }
        }
    }
}

QString periodoStatistica(const TotaliStatistica& t)
{
    const QString tipo = perMese(t.tipo) ? QStringLiteral("per mese") : QStringLiteral("per giorno della settimana");
    if (t.primoAnno <= 0)
        return tipo + QStringLiteral(", nessuna prenotazione");
    if (t.primoAnno == t.ultimoAnno)
        return tipo + QStringLiteral(", anno ") + QString::number(t.primoAnno);
    return tipo + QStringLiteral(", dal ") + QString::number(t.primoAnno) + QStringLiteral(" al ")
        + QString::number(t.ultimoAnno);
}

// For massimo 45 and passo 5 there are 9 lines. With 4 intervals, a label every line gives 9 > 4,
// every 2nd gives 4 ≤ 4, so the result is 2. Fewer than 1 interval is treated as 1.
qint64 lineePerEtichetta(const AsseValori& asse, qint64 intervalli)
{
    const qint64 linee = asse.massimo / asse.passo;
    intervalli = std::max<qint64>(intervalli, 1);
    for (qint64 decina = 1;; decina *= 10) {
        for (qint64 k : {1, 2, 5}) {
            if (linee / (k * decina) <= intervalli)
                return k * decina;
        }
    }
}

int altezzaBarra(qint64 coperti, qint64 massimo)
{
    if (massimo < 1)
        return 1;
    // Whole numbers: 29 of 100 is 29 pixels, where floating point says 28.99.
    const qint64 centesimi = coperti * 100;
    // For example, 29 of 100 gives 29 here, and the +1 makes 30 px; the largest value gives 101 px
    // and 0 gives 1 px.
    qint64 parteIntera = centesimi / massimo;
    // C++ division truncates toward zero, so a negative inexact quotient is moved down one step to
    // make a floor. For -1 of 3: -100/3 is -33, which becomes -34, then -33 px after the +1.
    if (centesimi % massimo != 0 && centesimi < 0)
        --parteIntera;
    return int(parteIntera + 1);
}

QString fileDettaglio(int tipo, const QDate& giorno)
{
    // The name holds only the kind and the day, so a second report of the same kind on the same
    // day gets the same path.
    return QStringLiteral("stat/") + (perMese(tipo) ? QStringLiteral("stat_mensili-") : QStringLiteral("stat_giornaliere-"))
           + giorno.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".htm");
}

QStringList righeDettaglio(const TotaliStatistica& t)
{
    QStringList righe;
    // Declared UTF-8, the encoding the page is written in ("Lunedì").
    righe << QStringLiteral("<html><meta charset=utf-8><title>Ristavo - Statistiche delle prenotazioni ricevute</title> "
                            "<table border=0 width=100%>"
                            "<tr>"
                            "<td width=125><img src='")
                 + kImg
                 + QStringLiteral("ristavo.jpg' border=0 width=125></td>"
                                  "<td align=center><font size=3 face=verdana color=#000077><b>Ristavo<br>"
                                  "Statistiche delle prenotazioni ricevute<br>")
                 + maiuscola(periodoStatistica(t))
                 + QStringLiteral("<br><br></font>"
                                  "</td>"
                                  "<td width=125>&nbsp;</td>"
                                  "</tr>"
                                  "</table><center>");

    // The first chart compares lunch and dinner (blue, green); the second compares smokers and
    // non-smokers (gray, red).
    scriviGrafico(righe, t,
                  {catPranzo, catCena, immagine("barBlue.jpg"), immagine("barGreen.jpg"),
                   QStringLiteral("<b>Numero dei coperti divisi per pasto, ") + periodoStatistica(t)
                       + QStringLiteral("</td></tr>"),
                   QStringLiteral("<td></td><td colspan=4><font face=verdana size=1>Pranzo</td>"),
                   QStringLiteral("<td></td><td colspan=7><font face=verdana size=1>Cena</td></tr>")});
    scriviGrafico(righe, t,
                  {catFumatori, catNonFumatori, immagine("barGray.jpg"), immagine("barRed.jpg"),
                   QStringLiteral("<b>Numero dei coperti divisi per zone, ") + periodoStatistica(t)
                       + QStringLiteral("</td></tr>"),
                   QStringLiteral("<td></td><td colspan=4><font face=verdana size=1>Fumatori</td>"),
                   QStringLiteral("<td></td><td colspan=7><font face=verdana size=1>Non fumatori</td></tr>")});

    // 11 columns: the period, plus SMS and covers for each of the 5 categories.
    const QString separatore = QStringLiteral("<tr><td colspan=11><hr height=1></td></tr>");

    // The first column names the periods: days or months.
    QString testata = QStringLiteral("<table border=0 width=100% cellspacing=1 cellpadding=0>");
    // The period cell spans both header rows, and each category spans its two columns below, in
    // Categoria order.
    for (const QString& pezzo :
         {separatore, QStringLiteral("<tr>"),
          cella("rowspan=2 align=center valign=middle", kScuro, perMese(t.tipo) ? QStringLiteral("<b>Mese") : QStringLiteral("<b>Giorno")),
          cella("colspan=2 align=center valign=middle", kChiaro, QStringLiteral("<b>Totale ricezione")),
          cella("colspan=2 align=center valign=middle", kScuro, QStringLiteral("<b>pranzo")),
          cella("colspan=2 align=center valign=middle", kChiaro, QStringLiteral("<b>cena")),
          cella("colspan=2 align=center valign=middle", kScuro, QStringLiteral("<b>fumatori")),
          cella("colspan=2 align=center valign=middle", kChiaro, QStringLiteral("<b>non fumatori")),
          QStringLiteral("</tr>")})
        testata += kCrLf + pezzo;
    righe << testata + kCrLf;

    QString sotto = QStringLiteral("<tr>");
    // The shades follow the same i % 2 rule as the category headers, so each pair lines up under
    // its heading.
    for (int i = 0; i < kCategorie; ++i) {
        const QString& sfondo = i % 2 == 0 ? kChiaro : kScuro;
        if (i > 0)
            sotto += kCrLf;
        sotto += cella("align=center valign=middle", sfondo, QStringLiteral("<b>SMS")) + kCrLf
                 + QStringLiteral("        ") + cella("align=center valign=middle", sfondo, QStringLiteral("<b>coperti"));
    }
    righe << sotto + kCrLf + QStringLiteral("</tr>") + kCrLf + separatore + kCrLf;

    for (int p = 1; p <= t.periodi(); ++p) {
        QString riga = QStringLiteral("<tr>")
                       + QStringLiteral("   <td valign=middle bgcolor='#dddddd'><font face=verdana size=2 color=#000077>")
                       + nomePeriodo(t.tipo, p) + QStringLiteral("</td>");
        for (int c = 0; c < kCategorie; ++c) {
            const QString& sfondo = c % 2 == 0 ? kChiaro : kScuro;
            // numPren fills the "SMS" column and numCoperti fills "coperti", category by category
            // as in the header.
            riga += cella("align=center valign=middle", sfondo, QString::number(t.numPren[c][p])) + kCrLf;
            riga += cella("align=center valign=middle", sfondo, QString::number(t.numCoperti[c][p])) + kCrLf;
        }
        righe << riga + QStringLiteral("</tr>") + kCrLf;
    }

    righe << separatore + QStringLiteral("</table></center></html>");
    return righe;
}

QString scriviDettaglio(const TotaliStatistica& totali)
{
    // The stat folder is made if it is missing.
    QDir().mkpath(QStringLiteral("stat"));
    const QString percorso = fileDettaglio(totali.tipo, oggi());
    // On failure the result is an empty text instead of the path.
    return scriviPagina(percorso, righeDettaglio(totali)) ? percorso : QString();
}
