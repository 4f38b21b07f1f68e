/*
 * ZonaCoperti is a group box for one zone. It holds a bar and a label for each of four booking
 * states, plus an optional bar of seats taken below a separator. The constructor creates the
 * widgets, disponi places them in design units across the box's width, and mostra fills them and
 * sets the box's height. The four-entry arrays are indexed in the same state order as the counts
 * passed to mostra.
 */
#include "figuregiorno.h"

#include "disegno.h"
#include "icone.h"
#include "opzioni.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {
// State names appended to each label, one per index of coperti.
const char* const kNomiStati[4] = {" in attesa", " accettati", " confermati", " cancellati"};
} // namespace

ZonaCoperti::ZonaCoperti(const QString& lettera, const QString& titolo, QWidget* genitore)
    : QGroupBox(titolo, genitore)
{
    setObjectName(QStringLiteral("FrameProgress") + lettera);
    setFont(carattere("Verdana", 8.25, true));
    // Mouse moves without a pressed button reach the window's event filter, which turns off
    // highlighted areas.
    setMouseTracking(true);
    const QFont piccolo = carattere("Verdana", 6.75);
    for (int i = 0; i < 4; ++i) {
        icone_[i] = new QLabel(this);
        icone_[i]->setObjectName(QStringLiteral("imgStatCoperti%1%2").arg(lettera).arg(i));
        icone_[i]->setPixmap(immagineLista(iconaArea(i)));
        barre_[i] = new QProgressBar(this);
        barre_[i]->setObjectName(QStringLiteral("progTotCoperti%1%2").arg(lettera).arg(i));
        barre_[i]->setTextVisible(false);
        // A provisional range and a placeholder text hold until the first mostra.
        barre_[i]->setRange(0, 10);
        barre_[i]->setValue(0);
        etichette_[i] = new QLabel(QStringLiteral("<<tot coperti>>"), this);
        etichette_[i]->setObjectName(QStringLiteral("lStatCoperti%1%2").arg(lettera).arg(i));
        etichette_[i]->setFont(piccolo);
    }
    separatore_ = new QFrame(this);
    separatore_->setObjectName(QStringLiteral("sepProgress") + lettera);
    separatore_->setFrameShape(QFrame::HLine);
    separatore_->setFrameShadow(QFrame::Sunken);
    disponibilita_ = new QProgressBar(this);
    disponibilita_->setObjectName(QStringLiteral("progDisponibilita") + lettera);
    disponibilita_->setTextVisible(false);
    etichettaDisponibilita_ = new QLabel(QStringLiteral("Disponibilità di coperti"), this);
    etichettaDisponibilita_->setObjectName(QStringLiteral("lStatCoperti%1%2").arg(lettera).arg(4));
    etichettaDisponibilita_->setFont(piccolo);
}

void ZonaCoperti::disponi()
{
    const int fw = tw(width());
    // With a width of 4455, barra = 1927. The columns sit at x 120 and 2407. Indices 0 and 2 go on
    // the row at 300, and 1 and 3 on the row at 840.
    const int barra = (fw - 600) / 2;
    const int colonne[2] = {120, 120 + barra + 360};
    for (int i = 0; i < 4; ++i) {
        const int x = colonne[i / 2];
        const int y = (i % 2) ? 840 : 300;
        metti(icone_[i], x, y, 240, 240);
        metti(etichette_[i], x + 360, y, barra - 360, 240);
        metti(barre_[i], x, y + 255, barra, 210);
    }
    metti(separatore_, 120, 1380, fw - 240, 60);
    metti(etichettaDisponibilita_, 120, 1455, fw - 240, 240);
    metti(disponibilita_, 120, 1710, fw - 240, 210);
}

void ZonaCoperti::mostra(const int (&coperti)[4], const QString& disponibili)
{
    const qint64 a = comeIntero(disponibili);
    // s counts accepted plus confirmed covers (indices 1 and 2), the ones that take seats.
    const qint64 s = qint64(coperti[1]) + coperti[2];
    qint64 massimo;
    if (a > 0) {
        massimo = a;
        disponibilita_->setRange(0, int(a));
        disponibilita_->setValue(int(std::min(s, a)));
        // The label shows the seats left as a minus s out of the zone's total.
        etichettaDisponibilita_->setText(QStringLiteral("Disponibilità di coperti (") + QString::number(a - s)
                                         + QStringLiteral(" su ") + disponibili + QStringLiteral(" liberi)"));
        // The height of 2055 reaches below the seats bar, and 1455 ends just after the separator,
        // which is hidden anyway.
        resize(width(), px(2055));
    } else {
        // Without seats the bars share the scale of s. Zero falls back to 10 so the range is never
        // 0 to 0.
        massimo = s > 0 ? s : 10;
        resize(width(), px(1455));
    }
    separatore_->setVisible(a > 0);
    disponibilita_->setVisible(a > 0);
    etichettaDisponibilita_->setVisible(a > 0);
    for (int i = 0; i < 4; ++i) {
        // Negative counts are read as 0.
        const qint64 c = std::max(0, coperti[i]);
        barre_[i]->setRange(0, int(massimo));
        // Over its maximum a bar is drawn full.
        barre_[i]->setValue(int(std::min(c, massimo)));
        // The property keeps the uncapped count, which the bar's value may not.
        barre_[i]->setProperty("coperti", c);
        // Without the zone's covers set, a percentage would be of nothing
        // the staff chose ("24 cop. (240%)"): the covers alone.
        const QString percentuale = a > 0 ? QStringLiteral(" (") + QString::number(c * 100 / massimo) + QStringLiteral("%)")
                                          : QString();
        etichette_[i]->setText(QString::number(c) + QStringLiteral(" cop.") + percentuale
                               + QString::fromLatin1(kNomiStati[i]));
    }
}
