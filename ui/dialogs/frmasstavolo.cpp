/*
 * Dialog that assigns a table and a smoking zone to the booking in idBookSel and accepts it. The
 * constructor builds a fixed-size grid and, for a nonzero id, reads the booking row. From it come
 * the label, the table and the zone shown, plus the day, meal and covers kept for the warnings.
 * exec returns Rejected without showing anything when the id is 0. Ok asks about each likely
 * mistake, then writes table, zone and stato 'A' through aggiornaPrenotazioneVista against the
 * view read at construction.
 */
#include "frmasstavolo.h"

#include "avvertenze.h"
#include "globali.h"
#include "italiano.h"
#include "prompter.h"
#include "runner.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

frmAssTavolo::frmAssTavolo(QWidget* parent) : QDialog(parent), idBook_(idBookSel)
{
    setObjectName(QStringLiteral("frmAssTavolo"));
    setWindowTitle(QStringLiteral("Assegnazione del tavolo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    setFixedSize(5910 / 15, 2025 / 15);

    imgTavolo = new QLabel(this);
    imgTavolo->setObjectName(QStringLiteral("imgTavolo"));
    imgTavolo->setFixedSize(32, 32);
    imgTavolo->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));

    // The placeholder text stays visible when no booking row is found.
    lEtichetta = new QLabel(QStringLiteral("<<nominativo>> per <<num>> persone"), this);
    lEtichetta->setObjectName(QStringLiteral("lEtichetta"));
    lEtichetta->setAlignment(Qt::AlignCenter);
    // Plain text, so a name containing markup shows exactly as typed.
    lEtichetta->setTextFormat(Qt::PlainText);
    QFont corsivo = lEtichetta->font();
    corsivo.setItalic(true);
    lEtichetta->setFont(corsivo);
    // Room for two lines, since the filled-in label breaks before the time.
    lEtichetta->setMinimumHeight(2 * lEtichetta->fontMetrics().lineSpacing() + 4);

    QFont grassetto = font();
    grassetto.setBold(true);
    labTavolo = new QLabel(QStringLiteral("Tavolo"), this);
    labTavolo->setObjectName(QStringLiteral("labTavolo"));
    labTavolo->setFont(grassetto);

    tTavolo = new QLineEdit(this);
    tTavolo->setObjectName(QStringLiteral("tTavolo"));
    tTavolo->setAlignment(Qt::AlignCenter);
    tTavolo->setMaxLength(10);

    ckFumatori = new QRadioButton(QStringLiteral("Fumatori"), this);
    ckFumatori->setObjectName(QStringLiteral("ckFumatori"));
    ckFumatori->setFont(grassetto);
    ckNonFumatori = new QRadioButton(QStringLiteral("Non fumatori"), this);
    ckNonFumatori->setObjectName(QStringLiteral("ckNonFumatori"));
    ckNonFumatori->setFont(grassetto);
    auto* zona = new QButtonGroup(this);
    zona->addButton(ckFumatori);
    zona->addButton(ckNonFumatori);
    // Non-smoking is the default, replaced below only when the booking's zone reads F.
    ckNonFumatori->setChecked(true);

    cmdConferma = new QPushButton(QStringLiteral("Ok"), this);
    cmdConferma->setObjectName(QStringLiteral("cmdConferma"));
    cmdConferma->setDefault(true);
    cmdEsci = new QPushButton(QStringLiteral("Esci"), this);
    cmdEsci->setObjectName(QStringLiteral("cmdEsci"));
    // Only Ok is the default button, so Enter confirms and never leaves the dialog.
    cmdEsci->setAutoDefault(false);
    connect(cmdConferma, &QPushButton::clicked, this, &frmAssTavolo::assegnaTavolo);
    connect(cmdEsci, &QPushButton::clicked, this, &frmAssTavolo::esci);

    auto* griglia = new QGridLayout(this);
    griglia->addWidget(imgTavolo, 0, 0, 2, 1, Qt::AlignTop);
    griglia->addWidget(lEtichetta, 0, 1, 1, 4);
    griglia->addWidget(labTavolo, 1, 1);
    griglia->addWidget(tTavolo, 1, 2);
    griglia->addWidget(ckFumatori, 1, 3);
    griglia->addWidget(ckNonFumatori, 1, 4);
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(cmdConferma);
    bottoni->addWidget(cmdEsci);
    griglia->addLayout(bottoni, 2, 0, 1, 5);

    // With no booking the form stays empty; exec then refuses to show it.
    if (idBook_ == 0)
        return;
    // The view is read before the row and passed unchanged to the update in assegnaTavolo.
    vista_ = leggiPrenotazioneVista(idBook_);
    if (const auto s = rigaSQL(QStringLiteral("select * from bookings where id_book = ?"), {idBook_})) {
        QString giorno = s->testoCampo(QStringLiteral("giorno"));
        // When the stored day parses, giorno_ is set and the label shows the long form of the
        // date; otherwise the raw text is shown and giorno_ keeps its default.
        if (const auto d = leggiData(giorno)) {
            giorno_ = *d;
            giorno = dataLunga(*d);
        }
        pasto_ = s->testoCampo(QStringLiteral("pasto")).trimmed();
        coperti_ = s->campo(QStringLiteral("coperti")).toLongLong();
        lEtichetta->setText(s->testoCampo(QStringLiteral("nominativo")) + QStringLiteral(" per ")
                            + s->testoCampo(QStringLiteral("coperti")) + QStringLiteral(" persone")
                            + QStringLiteral("\n alle ore ") + orarioMostrato(s->testoCampo(QStringLiteral("ora")))
                            + QStringLiteral(" di ") + giorno);
        tTavolo->setText(s->testoCampo(QStringLiteral("tavolo")));
        // Only a trimmed "F" selects smokers; any other value, empty included, selects
        // non-smokers.
        if (s->testoCampo(QStringLiteral("zona")).trimmed() == QLatin1String("F"))
            ckFumatori->setChecked(true);
        else
            ckNonFumatori->setChecked(true);
    }
}

int frmAssTavolo::exec()
{
    if (idBook_ == 0)
        return QDialog::Rejected;
    return QDialog::exec();
}

void frmAssTavolo::assegnaTavolo()
{
    // Saving accepts the booking: the likely mistakes are asked about first
    // (No by default), the table given twice first of all.
    const QString zona = ckFumatori->isChecked() ? QStringLiteral("F") : QStringLiteral("N");
    const QString avvertenze[] = {
        domandaTavoloOccupato(idBook_, tTavolo->text(), giorno_, pasto_),
        domandaListaNeraPrenotazioni({idBook_}),
        domandaOltreMassimo({Accettazione{idBook_, giorno_, pasto_, zona, coperti_}}),
    };
    for (const QString& domanda : avvertenze) {
        // Each non-empty warning needs an explicit Yes; a No puts the focus back on the table and
        // stops without saving or showing the later warnings.
        if (!domanda.isEmpty() && !prompter().domandaPredefinitaNo(domanda, QStringLiteral("Attenzione!"))) {
            tTavolo->setFocus();
            return;
        }
    }
    // The table goes in as typed: a bound value, so an apostrophe is harmless.
    if (!aggiornaPrenotazioneVista(vista_, QStringLiteral("tavolo = ?, zona = ?, stato = 'A'"),
                                   {tTavolo->text().isNull() ? QStringLiteral("") : tTavolo->text(), zona})) {
        // A failed update shows the changed-booking message and closes the dialog as rejected.
        prompter().messaggio(testoPrenotazioneCambiata(), QStringLiteral("Ristavo"), Prompter::Icona::Avviso);
        reject();
        return;
    }
    accept();
}

void frmAssTavolo::esci()
{
    // Leaving writes nothing to the booking.
    reject();
}
