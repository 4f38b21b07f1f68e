/*
 * Builds the "Statistiche" dialog: a bar chart of lunch and dinner covers for each period, a
 * button that writes and opens the detail report, and a close button. The constructor reads the
 * totals once and fills the two bar sets period by period. It fixes the value axis range from
 * asseValori and follows plotAreaChanged, so the label spacing and minor grid lines track the
 * plot's height. resizeEvent places the widgets from the design's twip measures instead of a
 * layout, so the sizes set at the end of the constructor drive it.
 */
#include "frmstatsms.h"

#include "globali.h"
#include "orologio.h"
#include "pagine.h"
#include "prompter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFontMetricsF>
#include <QPushButton>
#include <QResizeEvent>
#include <QValueAxis>

namespace {
// The design is in twips, 15 to a pixel.
int px(int twips)
{
    // Rounds to the nearest pixel: 22 twips give 29 / 15 = 1 px, and 23 twips give 30 / 15 = 2 px.
    return (twips + 7) / 15;
}

// The design measured the window with its frame: the client area is 120
// twips narrower and 405 twips shorter than the sizes it speaks of.
constexpr int kCorniceLarga = 120;
constexpr int kCorniceAlta = 405;
constexpr int kSinistraGrafico = 90;
constexpr int kAltoGrafico = 120;
constexpr int kLargoDettaglio = 1575;
constexpr int kLargoChiudi = 1005;
constexpr int kAltoPulsanti = 375;
// Pixels between two grid lines below which they merge into a grey band.
constexpr qreal kMinimoTraLinee = 5;
// Label heights from one label to the next, at least.
constexpr qreal kRigheTraEtichette = 1.5;
} // namespace

// totali_ is taken from tipoStatistica as it is at construction, so changing tipoStatistica
// afterwards does not change an open window.
frmStatSMS::frmStatSMS(QWidget* parent) : QDialog(parent), totali_(calcolaTotali(tipoStatistica))
{
    setObjectName(QStringLiteral("frmStatSMS"));
    setWindowTitle(QStringLiteral("Statistiche"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setModal(true);

    auto* pranzo = new QBarSet(QStringLiteral("Pranzo"));
    auto* cena = new QBarSet(QStringLiteral("Cena"));
    pranzo->setColor(QColor(0x1e, 0x4f, 0xc8));
    cena->setColor(QColor(0x2e, 0x9e, 0x3e));
    QStringList etichette;
    // Periods are numbered from 1, and each one adds one label and one value to each set, so
    // labels and bars stay aligned index by index.
    for (int p = 1; p <= totali_.periodi(); ++p) {
        etichette << etichettaPeriodo(totali_.tipo, p);
        *pranzo << qreal(totali_.pranzo(p));
        *cena << qreal(totali_.cena(p));
    }
    auto* serie = new QBarSeries;
    serie->append(pranzo);
    serie->append(cena);

    auto* grafico = new QChart;
    grafico->addSeries(serie);
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->legend()->setAlignment(Qt::AlignBottom);
    grafico->setMargins(QMargins(4, 4, 4, 4));
    grafico->setTitle(QStringLiteral("Coperti prenotati ") + periodoStatistica(totali_));

    auto* periodi = new QBarCategoryAxis;
    periodi->setObjectName(QStringLiteral("assePeriodi"));
    periodi->append(etichette);
    grafico->addAxis(periodi, Qt::AlignBottom);
    serie->attachAxis(periodi);

    // a.massimo is the top of the axis and a.passo the unit that both the tick interval and the
    // minor lines are multiples of.
    const AsseValori a = asseValori(totali_.massimoSerie());
    auto* coperti = new QValueAxis;
    coperti->setObjectName(QStringLiteral("asseCoperti"));
    coperti->setRange(0, qreal(a.massimo));
    coperti->setLabelFormat(QStringLiteral("%d"));
    coperti->setTitleText(QStringLiteral("Coperti"));
    coperti->setTickType(QValueAxis::TicksDynamic);
    coperti->setTickAnchor(0);
    // Until the plot area is known, the interval assumes room for 10 labels; the plotAreaChanged
    // handler corrects it.
    coperti->setTickInterval(qreal(a.passo * lineePerEtichetta(a, 10)));
    grafico->addAxis(coperti, Qt::AlignLeft);
    serie->attachAxis(coperti);

    // As many labels as the axis' height holds without cutting them; the
    // grid lines between them only where they can be told apart: on a tall
    // axis thousands of lines would fill the chart grey and take seconds to
    // draw.
    connect(grafico, &QChart::plotAreaChanged, this, [coperti, a](const QRectF& area) {
        // One label takes its font height times 1.5. With an area 300 px high and a font 16 px
        // high, a row is 24 px and room is asked for 12 labels.
        const qreal rigaEtichetta = QFontMetricsF(coperti->labelsFont()).height() * kRigheTraEtichette;
        const qint64 k = lineePerEtichetta(a, qint64(area.height() / rigaEtichetta));
        // With k - 1 minor lines, one line falls on every a.passo, but only where a.passo spans at
        // least 5 px. For example, 300 px, passo 10 and massimo 1000 give 3 px, so no minor lines
        // are drawn.
        const int minori = area.height() * qreal(a.passo) / qreal(a.massimo) >= kMinimoTraLinee ? int(k - 1) : 0;
        // The axis is set only when the value differs, so a repeated plotAreaChanged with the same
        // height leaves it untouched.
        if (coperti->tickInterval() != qreal(a.passo * k))
            coperti->setTickInterval(qreal(a.passo * k));
        if (coperti->minorTickCount() != minori)
            coperti->setMinorTickCount(minori);
    });

    grafSMS = new QChartView(grafico, this);
    grafSMS->setObjectName(QStringLiteral("grafSMS"));
    grafSMS->setRenderHint(QPainter::Antialiasing);

    cmdDettaglio = new QPushButton(QStringLiteral("Dettaglio..."), this);
    cmdDettaglio->setObjectName(QStringLiteral("cmdDettaglio"));
    cmdDettaglio->setDefault(true);
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setAutoDefault(false);
    connect(cmdDettaglio, &QPushButton::clicked, this, &frmStatSMS::apriDettaglio);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmStatSMS::chiudi);
    setTabOrder(cmdDettaglio, cmdChiudi);

    // The minimum is 300 x 200 px. The first size is 8655 x 4410 twips of client area, which is
    // 577 x 294 px.
    setMinimumSize(px(4500), px(3000));
    resize(px(8775 - kCorniceLarga), px(4815 - kCorniceAlta));
    cmdDettaglio->setFocus();
}

void frmStatSMS::resizeEvent(QResizeEvent* evento)
{
    QDialog::resizeEvent(evento);
    // Turns the pixel size back into the design's frame size in twips, so the offsets below read
    // as in the design; 577 px wide gives 8775.
    const int larghezza = width() * 15 + kCorniceLarga;
    const int altezza = height() * 15 + kCorniceAlta;
    // The chart starts 90 twips from the left and 120 from the top, is 300 twips narrower than the
    // frame, and leaves 1000 twips below it for the buttons.
    grafSMS->setGeometry(px(kSinistraGrafico), px(kAltoGrafico), px(larghezza - 300),
                         px(altezza - kAltoGrafico - 1000));
    // Chiudi sits 1215 twips from the frame's right edge and Dettaglio 1680 twips further left;
    // both sit 915 twips above the frame's bottom.
    const int sinistraChiudi = larghezza - 1215;
    cmdChiudi->setGeometry(px(sinistraChiudi), px(altezza - 915), px(kLargoChiudi), px(kAltoPulsanti));
    cmdDettaglio->setGeometry(px(sinistraChiudi - 1680), px(altezza - 915), px(kLargoDettaglio), px(kAltoPulsanti));
}

void frmStatSMS::apriDettaglio()
{
    // An empty path means the report was not written. The message then rebuilds the expected file
    // name for today, made absolute against the current directory.
    const QString percorso = scriviDettaglio(totali_);
    if (percorso.isEmpty()) {
        prompter().messaggio(QStringLiteral("Non è stato possibile scrivere il file:\n")
                                 + QDir::toNativeSeparators(QDir::current().absoluteFilePath(
                                     fileDettaglio(totali_.tipo, oggi()))),
                             QStringLiteral("Attenzione!"), Prompter::Icona::Avviso);
        return;
    }
    apriPagina(percorso);
}

void frmStatSMS::chiudi()
{
    // Closing always ends the dialog as rejected.
    reject();
}
