/*
 * Turns the accepted bookings of one day and meal into place cards and shows them as a printable
 * report. stampaSegnaposto first rewrites the work table through riempiSegnaposto, reads it back
 * as rows through leggiSegnaposto, and lets the preview's paint request run disegnaSegnaposto. For
 * each row, disegnaSegnaposto sets the painter so one unit is one twip and calls
 * disegnaRigaSegnaposto, which draws one card per Scheda through disegnaScheda. The card layout is
 * a fixed table of boxes, and the right card is the left one shifted sideways. The background
 * picture is drawn once from shapes built once and kept as a cached image.
 */
#include "segnaposto.h"

#include "italiano.h"
#include "prompter.h"
#include "runner.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// Shared by the insert and the select, so its order fixes the field indices leggiSegnaposto reads:
// 0 to 4 are the left card and 5 to 9 the right one.
const QString kColonne = QStringLiteral("nome1, cop1, dataora1, tav1, zona1, nome2, cop2, dataora2, tav2, zona2");

// When the row's giorno cannot be read, the card uses the chosen day. Only a zona of "N" after
// trimming gives "(non fumatori)"; any other value, including empty, gives "(fumatori)".
Segnaposto daPrenotazione(const Riga& s, const QDate& giornoScelto)
{
    Segnaposto c;
    c.nome = s.testoCampo(QStringLiteral("nominativo"));
    c.cop = s.testoCampo(QStringLiteral("coperti"));
    const QDate giorno = leggiData(s.testoCampo(QStringLiteral("giorno"))).value_or(giornoScelto);
    c.dataora = formattaData(giorno, QStringLiteral("dddd dd mmmm")) + QStringLiteral(", ore ")
        + orarioMostrato(s.testoCampo(QStringLiteral("ora")));
    c.tav = s.testoCampo(QStringLiteral("tavolo"));
    c.zona = s.testoCampo(QStringLiteral("zona")).trimmed() == QLatin1String("N") ? QStringLiteral("(non fumatori)")
                                                                                 : QStringLiteral("(fumatori)");
    return c;
}

// The order must match each half of kColonne: nome, cop, dataora, tav, zona.
QVariantList valori(const Segnaposto& c)
{
    return {c.nome, c.cop, c.dataora, c.tav, c.zona};
}

// ---- Report layout (twips, within a row) ---------------------------------------

enum class Cosa { Etichetta, Nome, Coperti, DataOra, Tavolo, Zona };

// One box of a card, in twips from the row's top-left corner; testo is read only for
// Cosa::Etichetta.
struct Elemento {
    Cosa cosa;
    int sinistra, alto, larghezza, altezza;
    Qt::Alignment allineamento;
    const char* testo; // labels only
};

// Four labels and five fields, drawn in this order by disegnaScheda.
struct Scheda {
    Elemento elementi[9];
    QLineF sottolineatura; // under the table number
    int sinistra;          // left edge of the card
};

// With the right card starting at 4755, it ends at 8970, inside kLarghezzaReport of 8985.
constexpr int kLarghezzaScheda = 4215;

// The left card; the right one is the same card moved to its column.
const Scheda kSchedaSinistra = {
    {
        {Cosa::Etichetta, 0, 285, 4215, 375, Qt::AlignHCenter, "Tavolo prenotato a nome di"},
        {Cosa::Nome, 0, 720, 4215, 420, Qt::AlignHCenter, nullptr},
        {Cosa::Etichetta, 900, 1260, 540, 300, Qt::AlignRight, "per"},
        {Cosa::Coperti, 1485, 1260, 855, 300, Qt::AlignHCenter, nullptr},
        {Cosa::Etichetta, 2385, 1260, 1005, 300, Qt::AlignLeft, "persone"},
        {Cosa::DataOra, 0, 1770, 4215, 345, Qt::AlignHCenter, nullptr},
        {Cosa::Etichetta, 495, 2220, 1065, 300, Qt::AlignHCenter, "Tavolo"},
        {Cosa::Tavolo, 1695, 2130, 1575, 405, Qt::AlignHCenter | Qt::AlignBottom, nullptr},
        {Cosa::Zona, 0, 2700, 4215, 300, Qt::AlignHCenter, nullptr},
    },
    QLineF(1710, 2580, 1710 + 1575, 2580),
    0};

// Where the right card's column starts.
constexpr int kSinistraDestra = 4755;

// Only horizontal positions move: every element, the underline and the card's left edge are
// shifted by dx, and all heights stay the same.
Scheda spostata(const Scheda& s, int dx)
{
    Scheda r = s;
    for (Elemento& e : r.elementi)
        e.sinistra += dx;
    r.sottolineatura.translate(dx, 0);
    r.sinistra += dx;
    return r;
}

// Index 0 is the left card and 1 is the right card. Both are built at static initialisation from
// kSchedaSinistra, which is defined above it in this file.
const Scheda kSchede[2] = {kSchedaSinistra, spostata(kSchedaSinistra, kSinistraDestra)};

// The picture: about 3150 x 3225 twips, centred on its card.
constexpr int kLarghezzaDecoro = 3150;
// Centring puts the picture (4215 − 3150) / 2 = 532.5 twips into the card and (3420 − 3225) / 2 =
// 97.5 twips below the row's top.
constexpr int kAltezzaDecoro = 3225;

// Used for every text and for the table underline.
const QColor kBluScuro(0, 0, 128);

// Font sizes in twips (20 to a point): labels 11.25 pt italic, fields 12 pt bold.
QFont nuovoCarattere(bool campo)
{
    // Pixel size is in painter units, and these are twips once disegnaSegnaposto has scaled the
    // painter. So 240 is 12 pt and 225 is 11.25 pt.
    QFont f(QStringLiteral("Verdana"));
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(campo ? 240 : 225);
    f.setBold(campo);
    f.setItalic(!campo);
    return f;
}

// Each font is built on the first call and then shared by every card.
const QFont& carattere(bool campo)
{
    static const QFont etichette = nuovoCarattere(false);
    static const QFont campi = nuovoCarattere(true);
    return campo ? campi : etichette;
}

QString testoDi(const Elemento& e, const Segnaposto& c)
{
    switch (e.cosa) {
    case Cosa::Etichetta: return QString::fromUtf8(e.testo);
    case Cosa::Nome: return c.nome;
    case Cosa::Coperti: return c.cop;
    case Cosa::DataOra: return c.dataora;
    case Cosa::Tavolo: return c.tav;
    case Cosa::Zona: return c.zona;
    }
    // Reached only for a value outside the enum.
    return {};
}

// A text wider than its box is drawn smaller rather than cut: a long name
// must still be read whole on the table.
void scrivi(QPainter& p, const QRectF& box, const QString& testo, QFont f, Qt::Alignment allineamento)
{
    // An empty field, such as a table not yet assigned, draws nothing.
    if (testo.isEmpty())
        return;
    QFontMetricsF fm(f, p.device());
    // The font shrinks by a tenth per step, in whole units, while the text is too wide. Starting
    // from 240 it goes 216, 194, 174, 156, 140, 126, 113, and it stops at 113 because that is not
    // above 120. Text still too wide is then cut with an ellipsis.
    while (fm.horizontalAdvance(testo) > box.width() && f.pixelSize() > 120) {
        f.setPixelSize(f.pixelSize() * 9 / 10);
        fm = QFontMetricsF(f, p.device());
    }
    p.setFont(f);
    // With no vertical flag the text sits at the top of its box. The table number uses AlignBottom
    // so it sits just above its underline.
    if (!(allineamento & Qt::AlignVertical_Mask))
        allineamento |= Qt::AlignTop;
    p.drawText(box, int(allineamento | Qt::TextSingleLine),
               fm.elidedText(testo, Qt::ElideRight, box.width()));
}

// The picture drawn once at three times its 246-pixel size: a PDF then holds
// it once for all the cards, and prints it sharp.
const QImage& immagineDecoro()
{
    // Rendered once at 738 × 738 pixels on a transparent background, with disegnaDecoro scaling
    // its 246 grid by 3.
    static const QImage img = [] {
        QImage i(246 * 3, 246 * 3, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        QPainter p(&i);
        disegnaDecoro(p, QRectF(0, 0, i.width(), i.height()));
        return i;
    }();
    return img;
}

void disegnaScheda(QPainter& p, const Scheda& s, const Segnaposto& c)
{
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is drawn first so the text and the underline lie on top of it.
    p.drawImage(QRectF(s.sinistra + (kLarghezzaScheda - kLarghezzaDecoro) / 2.0,
                       (kAltezzaRiga - kAltezzaDecoro) / 2.0, kLarghezzaDecoro, kAltezzaDecoro),
                immagineDecoro());
    p.setPen(kBluScuro);
    for (const Elemento& e : s.elementi) {
        scrivi(p, QRectF(e.sinistra, e.alto, e.larghezza, e.altezza), testoDi(e, c),
               carattere(e.cosa != Cosa::Etichetta), e.allineamento);
    }
    // A 15-twip pen is 0.75 pt.
    p.setPen(QPen(kBluScuro, 15));
    p.drawLine(s.sottolineatura);
}

// Holds the preview runner. It is empty until impostaAnteprima sets it.
std::function<void(QPrintPreviewDialog&)>& anteprima()
{
    static std::function<void(QPrintPreviewDialog&)> f;
    return f;
}
} // namespace

int riempiSegnaposto(const QDate& giorno, const QString& pasto)
{
    // The delete and every insert become final together at t.conferma().
    Transazione t;
    scriviSQL(QStringLiteral("delete from segnaposto"));
    // Only bookings in state "A" that have a matching mittenti row are listed, in id_book order.
    const Righe accettate =
        righeSQL(QStringLiteral("select id_book, tavolo, zona, giorno, bookings.nominativo, coperti, ora"
                                " from bookings, mittenti where stato = ?"
                                " and mittenti.id_mittente = bookings.id_mittente"
                                " and giorno = ? and pasto = ? order by id_book"),
                 {QStringLiteral("A"), dataISO(giorno), pasto});
    const int carte = accettate.conteggio();
    // Cards are paired as (0,1), (2,3) and so on. With 5 cards the last row holds only card 4, and
    // its right columns stay NULL.
    for (int i = 0; i < carte; i += 2) {
        const Segnaposto primo = daPrenotazione(accettate.at(i), giorno);
        if (i + 1 == carte) {
            scriviSQL(QStringLiteral("insert into segnaposto (nome1, cop1, dataora1, tav1, zona1)"
                                     " values (?, ?, ?, ?, ?)"),
                      valori(primo));
            break;
        }
        scriviSQL(QStringLiteral("insert into segnaposto (") + kColonne
                      + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  valori(primo) + valori(daPrenotazione(accettate.at(i + 1), giorno)));
    }
    t.conferma();
    // This is the number of cards, not rows: 5 cards make 3 rows.
    return carte;
}

QList<RigaSegnaposto> leggiSegnaposto()
{
    const Righe lette =
        righeSQL(QStringLiteral("select ") + kColonne + QStringLiteral(" from segnaposto order by rowid"));
    QList<RigaSegnaposto> righe;
    righe.reserve(lette.conteggio());
    for (const Riga& s : lette) {
        RigaSegnaposto r;
        r.sinistro = {s.testoCampo(0), s.testoCampo(1), s.testoCampo(2), s.testoCampo(3), s.testoCampo(4)};
        // The right card is absent only when all five right columns are NULL; an empty string
        // still counts as a card.
        bool vuoto = true;
        for (int i = 5; i < 10; ++i)
            vuoto = vuoto && s.campo(i).isNull();
        if (!vuoto)
            r.destro = Segnaposto{s.testoCampo(5), s.testoCampo(6), s.testoCampo(7), s.testoCampo(8),
                                  s.testoCampo(9)};
        righe << r;
    }
    return righe;
}

namespace {
// The picture's shapes on a 246 x 246 grid, built once: a report of many
// cards draws them again and again.
struct FormeDecoro {
    // All four shapes are on a 246 × 246 grid centred at (123, 123).
    QPainterPath piatto, cerchioInterno, foglie, posate;

    FormeDecoro()
    {
        const QPointF centro(123, 123);
        piatto.addEllipse(centro, 100, 100);
        cerchioInterno.addEllipse(centro, 76, 76);

        // A ring of small leaves on the rim.
        QPainterPath foglia;
        // A lens from y −94 to −82 above the centre, which places it between the inner circle
        // (radius 76) and the rim (radius 100). It is repeated 24 times, every 15°.
        foglia.moveTo(0, -94);
        foglia.quadTo(3.2, -88, 0, -82);
        foglia.quadTo(-3.2, -88, 0, -94);
        for (int i = 0; i < 24; ++i) {
            QTransform t;
            t.translate(centro.x(), centro.y());
            t.rotate(i * 15.0);
            foglie.addPath(t.map(foglia));
        }

        // Fork on the left.
        const double xf = 10;
        // The fork has a handle from y 128 to 194, a neck from 92 to 130 and four tines from 60 to
        // 94, each 3.9 apart.
        posate.addRoundedRect(QRectF(xf - 2.2, 128, 4.4, 66), 2.2, 2.2);
        QPainterPath collo;
        collo.moveTo(xf - 6.5, 92);
        collo.lineTo(xf + 6.5, 92);
        collo.quadTo(xf + 6.5, 116, xf + 2.2, 130);
        collo.lineTo(xf - 2.2, 130);
        collo.quadTo(xf - 6.5, 116, xf - 6.5, 92);
        posate.addPath(collo);
        for (int d = 0; d < 4; ++d)
            posate.addRoundedRect(QRectF(xf - 6.5 + d * 3.9, 60, 1.7, 34), 0.85, 0.85);
        // Knife on the right.
        const double xc = 236;
        // The knife is at 236, mirroring the fork's 10 about the centre 123.
        posate.addRoundedRect(QRectF(xc - 2.2, 128, 4.4, 66), 2.2, 2.2);
        QPainterPath lama;
        lama.moveTo(xc - 2.6, 130);
        lama.lineTo(xc - 2.6, 62);
        lama.quadTo(xc + 6, 72, xc + 4.5, 110);
        lama.lineTo(xc + 2.6, 130);
        lama.closeSubpath();
        posate.addPath(lama);
        // WindingFill keeps the overlap between handle and neck (y 128 to 130) filled. An odd-even
        // fill would leave a gap there.
        posate.setFillRule(Qt::WindingFill);
    }
};
} // namespace

void disegnaDecoro(QPainter& p, const QRectF& area)
{
    // Light tints that the dark blue text stands out from: a plate between
    // fork and knife.
    static const FormeDecoro forme;
    static const QColor bordo(196, 205, 236);
    static const QColor tenue(214, 220, 243);
    static const QColor piatto(243, 245, 252);

    // save and restore leave the caller's pen, brush and transform as they were.
    p.save();
    p.translate(area.topLeft());
    // Maps the 246 grid onto area. For the 738-pixel image this is a factor of 3.
    p.scale(area.width() / 246.0, area.height() / 246.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(bordo, 1.6));
    p.setBrush(piatto);
    p.drawPath(forme.piatto);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tenue, 0.9));
    p.drawPath(forme.cerchioInterno);
    p.setPen(Qt::NoPen);
    p.setBrush(tenue);
    p.drawPath(forme.foglie);
    p.setBrush(bordo);
    p.drawPath(forme.posate);
    p.restore();
}

void disegnaRigaSegnaposto(QPainter& p, const RigaSegnaposto& riga)
{
    // The right card is drawn only when the row has one.
    disegnaScheda(p, kSchede[0], riga.sinistro);
    if (riga.destro)
        disegnaScheda(p, kSchede[1], *riga.destro);
    // Cutting mark between the cards at the bottom of the row.
    p.setPen(QPen(Qt::black, 15));
    // A cross between the two cards near the bottom of the row: a vertical stroke from 3015 down
    // to the row's end, and a horizontal one at 3315.
    p.drawLine(QLineF(4545, 3015, 4545, kAltezzaRiga));
    p.drawLine(QLineF(4245, 3315, 4245 + 675, 3315));
}

int righePerPagina(const QPagedPaintDevice& dispositivo)
{
    // fullRect ignores the device's margins, so both margins are taken off here. For A4: 11.69 in
    // × 1440 ≈ 16838 twips, minus 2880 is 13958, and 13958 / 3420 truncates to 4 rows.
    const double altezza = dispositivo.pageLayout().fullRect(QPageLayout::Inch).height() * 1440;
    return std::max(1, int((altezza - 2 * kMargineTwips) / kAltezzaRiga));
}

int disegnaSegnaposto(QPagedPaintDevice& dispositivo, const QList<RigaSegnaposto>& righe)
{
    const double pollice = kMargineTwips / 1440.0;
    // The margins are set before begin() so that the painted page uses them.
    dispositivo.setPageMargins(QMarginsF(pollice, pollice, pollice, pollice), QPageLayout::Inch);
    QPainter p;
    if (!p.begin(&dispositivo))
        return 0;
    // Device units per twip. At 1200 dpi this is 1200 / 1440 ≈ 0.833.
    const double kx = dispositivo.logicalDpiX() / 1440.0;
    const double ky = dispositivo.logicalDpiY() / 1440.0;
    const int perPagina = righePerPagina(dispositivo);
    int pagine = 1;
    for (int i = 0; i < righe.size(); ++i) {
        // A new page starts at each multiple of perPagina after the first row. With 4 rows per
        // page, 9 rows give 3 pages; an empty list gives 1.
        if (i > 0 && i % perPagina == 0) {
            dispositivo.newPage();
            ++pagine;
        }
        // The transform is rebuilt for each row, so earlier offsets never add up.
        p.resetTransform();
        p.scale(kx, ky);
        p.translate(0, double(i % perPagina) * kAltezzaRiga);
        disegnaRigaSegnaposto(p, righe.at(i));
    }
    p.end();
    return pagine;
}

void stampaSegnaposto(const QDate& giorno, const QString& pasto, QWidget* genitore)
{
    // Nothing to print: said at once, not shown as a blank page.
    if (riempiSegnaposto(giorno, pasto) == 0) {
        prompter().messaggio(QStringLiteral("Nessuna prenotazione accettata: non ci sono segnaposto da stampare"),
                             QStringLiteral("Ristavo"), Prompter::Icona::Informazione);
        return;
    }
    const QList<RigaSegnaposto> righe = leggiSegnaposto();

    // A4, as in the righePerPagina example.
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setPageSize(QPageSize(QPageSize::A4));
    stampante.setDocName(QStringLiteral("Segnaposto"));
    stampante.setCreator(QStringLiteral("Ristavo"));
    QPrintPreviewDialog anteprimaStampa(&stampante, genitore);
    anteprimaStampa.setWindowTitle(QStringLiteral("Segnaposto per tavoli"));
    // The lambda holds righe by reference. This stays valid because the preview is run before this
    // function returns, and the connection ends with the dialog.
    QObject::connect(&anteprimaStampa, &QPrintPreviewDialog::paintRequested, &anteprimaStampa,
                     [&righe](QPrinter* s) { disegnaSegnaposto(*s, righe); });
    // When a runner has been set, it replaces the maximised modal exec().
    if (anteprima()) {
        anteprima()(anteprimaStampa);
    } else {
        anteprimaStampa.setWindowState(anteprimaStampa.windowState() | Qt::WindowMaximized);
        anteprimaStampa.exec();
    }
}

void impostaAnteprima(std::function<void(QPrintPreviewDialog&)> esegui)
{
    // An empty function makes anteprima() false again, which brings back the default.
    anteprima() = std::move(esegui);
}
