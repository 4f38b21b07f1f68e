/*
 * Builds and drives the frame of five areas, the lunch/dinner switch and the "oggi" and hidden
 * buttons, placing every widget with metti. Each area is a stack of widgets: a Rettangolo
 * background, a picture and a count that let the mouse through, an invisible area_ widget, and a
 * caption label. Both area_ and the caption feed eventFilter, which turns a move into evidenzia, a
 * press into premi and a release into scegli. scegli bolds the caption and emits areaScelta. The
 * bold font is the only record of the chosen area, and both selezionata and spegniEvidenziate read
 * it.
 */
#include "aree.h"

#include "disegno.h"
#include "icone.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {
// Captions in area order; the "\n" splits each into two lines, and titolo turns it back into a
// space.
const QString kRigaTesto[CorniceAree::kAree] = {
    QStringLiteral("Prenotazioni\nin attesa"),  QStringLiteral("Prenotazioni\naccettate"),
    QStringLiteral("SMS di\nconferma"),         QStringLiteral("Prenotazioni\ncancellate"),
    QStringLiteral("SMS\nscartati"),
};
} // namespace

// ---- Rettangolo ---------------------------------------------------------------

void Rettangolo::impostaColori(const QColor& riempimento, const QColor& bordo)
{
    riempimento_ = riempimento;
    bordo_ = bordo;
    // update only schedules a repaint, so several colour changes in a row cost one paint.
    update();
}

void Rettangolo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(bordo_);
    p.setBrush(riempimento_);
    // Shrinking the rect by one pixel on the right and bottom keeps the pen's last row and column
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- Construction -------------------------------------------------------------

CorniceAree::CorniceAree(QWidget* genitore)
    : QWidget(genitore)
{
    setObjectName(QStringLiteral("corniceAree"));
    // With tracking on, moves arrive with no button held, so the pointer passing over the bare
    // frame reaches mouseMoveEvent.
    setMouseTracking(true);
    creaAree();
    creaPulsanti();
    creaSceltaPasto();
}

void CorniceAree::creaAree()
{
    // Tops of the five areas, 720 apart; each area is 615 tall, which leaves a gap of 105 between
    // them.
    const int cime[kAree] = {0, 720, 1440, 2160, 2880};
    for (int i = 0; i < kAree; ++i) {
        // Area 4 is 960 wider (2895 against 1935), the same 960 its caption gets in posiziona
        // (2175 against 1215).
        const int larg = i == 4 ? 2895 : 1935;
        sfondo_[i] = new Rettangolo(this);
        sfondo_[i]->setObjectName(QStringLiteral("sfondo%1").arg(i));
        metti(sfondo_[i], 120, cime[i], larg, 615);
        // The background, picture and count let mouse events through, so the pointer reaches
        // area_, the caption or the frame.
        sfondo_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

        area_[i] = new QWidget(this);
        area_[i]->setObjectName(QStringLiteral("Area%1").arg(i));
        metti(area_[i], 120, cime[i], larg, 615);
        area_[i]->setMouseTracking(true);
        // area_ sits above its background and reports its moves to eventFilter.
        area_[i]->installEventFilter(this);

        immagine_[i] = new QLabel(this);
        immagine_[i]->setObjectName(QStringLiteral("imgArea%1").arg(i));
        immagine_[i]->setPixmap(immagineLista(iconaArea(i)));
        immagine_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

        testo_[i] = new QLabel(this);
        testo_[i]->setObjectName(QStringLiteral("testo%1").arg(i));
        testo_[i]->setAlignment(Qt::AlignCenter);
        testo_[i]->setFont(carattere("Verdana", 8.25));
        testo_[i]->setMouseTracking(true);
        // The caption reports moves, presses and releases; only a caption can choose an area.
        testo_[i]->installEventFilter(this);

        // Shows "#" until mostraConteggi writes the day's numbers.
        conteggio_[i] = new QLabel(QStringLiteral("#"), this);
        conteggio_[i]->setObjectName(QStringLiteral("labCont%1").arg(i));
        conteggio_[i]->setAlignment(Qt::AlignCenter);
        conteggio_[i]->setFont(carattere("Verdana", 8.25));
        conteggio_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

        // Placed at rest with no offset, as scegli leaves it.
        posiziona(i, 0);
        aRiposo(i);
    }
}

void CorniceAree::creaPulsanti()
{
    cmdOggi_ = new QPushButton(QStringLiteral("oggi"), this);
    cmdOggi_->setObjectName(QStringLiteral("cmdOggi"));
    cmdOggi_->setFont(carattere("Verdana", 8.25));
    metti(cmdOggi_, 2280, 0, 735, 495);
    cmdOggi_->installEventFilter(this);
    connect(cmdOggi_, &QPushButton::clicked, this, &CorniceAree::oggiPremuto);

    cmdCaricaEsempi_ = new QPushButton(QStringLiteral("load sms"), this);
    cmdCaricaEsempi_->setObjectName(QStringLiteral("cmdCaricaEsempi"));
    // Both hidden buttons are reached only through click() from eventFilter, on the keys "l" and
    // "r" pressed on "oggi".
    cmdCaricaEsempi_->hide();
    connect(cmdCaricaEsempi_, &QPushButton::clicked, this, &CorniceAree::caricaEsempiPremuto);
    cmdAzzeraArchivio_ = new QPushButton(QStringLiteral("reset DB"), this);
    cmdAzzeraArchivio_->setObjectName(QStringLiteral("cmdAzzeraArchivio"));
    cmdAzzeraArchivio_->hide();
    connect(cmdAzzeraArchivio_, &QPushButton::clicked, this, &CorniceAree::azzeraArchivioPremuto);
}

void CorniceAree::creaSceltaPasto()
{
    gruppoPasto_ = new QButtonGroup(this);
    // With an exclusive group, checking one meal unchecks the other, and the checked one cannot be
    // unchecked by a click.
    gruppoPasto_->setExclusive(true);
    const char* const didascalie[2] = {"Pranzo", "Cena"};
    const QColor soli[2] = {QColor(250, 210, 0), QColor(150, 70, 200)};
    // The chosen meal is seen at a glance: bold, tinted and framed in the
    // colour of its sun; the other one stays plain and grey.
    const QString stili[2] = {
        QStringLiteral("QToolButton:checked { background: rgb(255, 232, 140); font-weight: bold;"
                       " border: 3px solid rgb(220, 150, 0); }"),
        QStringLiteral("QToolButton:checked { background: rgb(228, 208, 248); font-weight: bold;"
                       " border: 3px solid rgb(120, 50, 170); }"),
    };
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(didascalie[i]));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setObjectName(QStringLiteral("ckPasto%1").arg(i));
        b->setCheckable(true);
        b->setIcon(iconaSole(soli[i]));
        b->setIconSize(QSize(28, 28));
        b->setFont(carattere("Verdana", 8.25));
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid rgb(150, 150, 150); border-radius: 3px;"
                                        " background: palette(button); color: rgb(90, 90, 90); }")
                         + stili[i]);
        // The two buttons stand one under the other, with tops at 960 and 1920.
        metti(b, 2280, 960 + i * 960, 735, 855);
        // Ids follow the array: 0 lunch, 1 dinner, as pasto() reads them.
        gruppoPasto_->addButton(b, i);
        ckPasto_[i] = b;
        // Connected to clicked, so only a user's click emits pastoCambiato, not the setChecked
        // below.
        connect(b, &QToolButton::clicked, this, &CorniceAree::pastoCambiato);
    }
    // Dinner is the meal at start.
    ckPasto_[1]->setChecked(true);
}

// ---- What the window reads and shows ----------------------------------------

int CorniceAree::selezionata() const
{
    for (int i = 0; i < kAree; ++i) {
        // The first bold caption wins; none bold gives -1.
        if (testo_[i]->font().bold())
            return i;
    }
    return -1;
}

QString CorniceAree::titolo(int area) const
{
    // text() returns a copy, so replace changes only the returned string and the label keeps its
    // two lines.
    return testo_[area]->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString CorniceAree::pasto() const
{
    // With the exclusive group, anything other than lunch checked means dinner.
    return ckPasto_[0]->isChecked() ? QStringLiteral("P") : QStringLiteral("C");
}

void CorniceAree::preparaAree()
{
    for (int i = 0; i < kAree; ++i) {
        // Captions are rewritten and every background returns to rest each time.
        testo_[i]->setText(kRigaTesto[i]);
        aRiposo(i);
    }
    // Area 0 becomes the chosen one here without areaScelta being emitted.
    impostaGrassetto(0);
}

void CorniceAree::mostraConteggi(const std::array<int, kAree>& conteggi)
{
    for (int i = 0; i < kAree; ++i)
        conteggio_[i]->setText(QString::number(conteggi[i]));
}

// ---- The pointer over the areas ---------------------------------------------

void CorniceAree::aRiposo(int area)
{
    // At rest the fill is the window's own colour with a grey border, so the area looks flat.
    sfondo_[area]->impostaColori(palette().color(QPalette::Window), kGrigioBordo);
}

void CorniceAree::posiziona(int area, int spostamento)
{
    // Both offsets come from the area widget's position. spostamento moves the picture, caption
    // and count together right and down: premi passes 20 and scegli 0, so a release undoes the
    // sink.
    const int l = tw(area_[area]->x()) + spostamento;
    const int t = tw(area_[area]->y()) + spostamento;
    metti(immagine_[area], l + 240, t + 120, 240, 240);
    metti(testo_[area], l + 600, t + 120, area == 4 ? 2175 : 1215, 495);
    metti(conteggio_[area], l, t + 360, 615, 255);
}

void CorniceAree::impostaGrassetto(int scelta)
{
    for (int k = 0; k < kAree; ++k) {
        QFont f = testo_[k]->font();
        // Caption and count go bold only for the chosen area and plain for every other.
        f.setBold(k == scelta);
        testo_[k]->setFont(f);
        QFont fc = conteggio_[k]->font();
        fc.setBold(k == scelta);
        conteggio_[k]->setFont(fc);
    }
}

void CorniceAree::evidenzia(int area)
{
    // Every background is reset first, so only one area is lit at a time.
    for (int k = 0; k < kAree; ++k)
        aRiposo(k);
    coloreTesto(testo_[area], Qt::black);
    sfondo_[area]->impostaColori(Qt::white, Qt::black);
}

void CorniceAree::spegniEvidenziate()
{
    for (int i = 0; i < kAree; ++i) {
        // Areas with a bold caption keep their current fill.
        if (!testo_[i]->font().bold())
            aRiposo(i);
    }
}

void CorniceAree::premi(int area)
{
    posiziona(area, 20);
    // The area sinks, with a dark fill and white text, keeping its current border.
    sfondo_[area]->impostaColori(kGrigioTitolo, sfondo_[area]->bordo());
    coloreTesto(testo_[area], Qt::white);
    coloreTesto(conteggio_[area], Qt::white);
}

void CorniceAree::scegli(int area)
{
    posiziona(area, 0);
    coloreTesto(testo_[area], Qt::black);
    coloreTesto(conteggio_[area], Qt::black);
    sfondo_[area]->impostaColori(Qt::white, sfondo_[area]->bordo());
    // The bold font is set before the signal, so a listener calling selezionata sees the new area.
    impostaGrassetto(area);
    emit areaScelta(area);
}

void CorniceAree::mouseMoveEvent(QMouseEvent* evento)
{
    // The frame's own surface, between the areas.
    spegniEvidenziate();
    // The base class still receives the move.
    QWidget::mouseMoveEvent(evento);
}

bool CorniceAree::eventFilter(QObject* oggetto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    // On "oggi", "l" and "r" click the hidden buttons and the key is consumed; any other key
    // returns false and reaches the button as usual.
    if (oggetto == cmdOggi_ && tipo == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(evento)->text();
        if (t == QLatin1String("l")) {
            cmdCaricaEsempi_->click();
            return true;
        }
        if (t == QLatin1String("r")) {
            cmdAzzeraArchivio_->click();
            return true;
        }
        return false;
    }
    // A move over an area is used up there: passed on to the frame below it,
    // it would put the area back to rest at once.
    for (int i = 0; i < kAree; ++i) {
        if (oggetto == testo_[i]) {
            if (tipo == QEvent::MouseMove) {
                evidenzia(i);
                return true;
            }
            if (tipo == QEvent::MouseButtonPress) {
                premi(i);
                return true;
            }
            if (tipo == QEvent::MouseButtonRelease) {
                scegli(i);
                return true;
            }
            // Other caption events, painting for one, go on to the label.
            return false;
        }
        // Only moves are handled for area_: a press beside the caption does not choose the area.
        if (oggetto == area_[i] && tipo == QEvent::MouseMove) {
            evidenzia(i);
            return true;
        }
    }
    // Events of every other object take the base class's path.
    return QWidget::eventFilter(oggetto, evento);
}
