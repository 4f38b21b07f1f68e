/*
 * Builds a fixed band holding an information icon, a wrapping notice and a button whose click is
 * re-emitted as impostaChiesto.
 */
#include "avvisoimpostazione.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

AvvisoImpostazione::AvvisoImpostazione(QWidget* genitore) : QToolBar(genitore)
{
    setObjectName(QStringLiteral("avvisoImpostazione"));
    setMovable(false);
    // Neither movable nor floatable, so the band stays where the window puts it.
    setFloatable(false);
    // The selector names this object alone, so the label and button do not take on the tinted
    // background or the border.
    setStyleSheet(QStringLiteral("QToolBar#avvisoImpostazione { background: rgb(255, 243, 196);"
                                 " border-bottom: 1px solid rgb(220, 190, 90); }"));

    auto* riquadro = new QWidget(this);
    auto* l = new QHBoxLayout(riquadro);
    l->setContentsMargins(8, 4, 8, 4);
    auto* icona = new QLabel(riquadro);
    icona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
    testo_ = new QLabel(QStringLiteral("Il ristorante non è ancora impostato: indicare il nome, i coperti "
                                       "disponibili, gli orari dei pasti e la chiusura settimanale."),
                        riquadro);
    testo_->setObjectName(QStringLiteral("testoAvvisoImpostazione"));
    testo_->setWordWrap(true);
    pulsante_ = new QPushButton(QStringLiteral("Imposta il ristorante..."), riquadro);
    pulsante_->setObjectName(QStringLiteral("cmdImpostaRistorante"));
    pulsante_->setAutoDefault(false);
    l->addWidget(icona);
    // Stretch 1 gives the text the spare width to wrap in, which keeps the button at the right
    // edge.
    l->addWidget(testo_, 1);
    l->addWidget(pulsante_);
    // The holder widget keeps the three parts in one layout inside the toolbar.
    addWidget(riquadro);
    connect(pulsante_, &QPushButton::clicked, this, &AvvisoImpostazione::impostaChiesto);
}
