/*
 * Shows the gateway log in a read-only, non-wrapping text box. showEvent reads the log, jumps to
 * its newest line and starts a one-second timer. Each tick calls aggiorna again until hideEvent
 * stops the timer. aggiorna redraws only when the text has changed, and it keeps the reader's
 * scroll position.
 */
#include "registroterminale.h"

#include "ascolto.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

RegistroTerminale::RegistroTerminale(QWidget* genitore)
    : QDialog(genitore)
    , testo_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("registroTerminale"));
    setWindowTitle(QStringLiteral("Registro del terminale"));
    testo_->setObjectName(QStringLiteral("testoRegistro"));
    testo_->setReadOnly(true);
    testo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Close, this);
    pulsanti->button(QDialogButtonBox::Close)->setText(QStringLiteral("Chiudi"));
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* l = new QVBoxLayout(this);
    l->addWidget(testo_);
    l->addWidget(pulsanti);
    resize(640, 400);
    // The timer only runs between showEvent and hideEvent, so a hidden dialog does not read the
    // log.
    segui_.setInterval(1000);
    connect(&segui_, &QTimer::timeout, this, &RegistroTerminale::aggiorna);
}

void RegistroTerminale::aggiorna()
{
    // The log lines read with a limit of 500, one per line. Comparing them with the shown text
    // skips a redraw that would otherwise disturb the scroll bar every second.
    const QString nuovo = ultimeRigheRegistro(500).join(QLatin1Char('\n'));
    if (nuovo == testo_->toPlainText())
        return;
    QScrollBar* barra = testo_->verticalScrollBar();
    // Kept at the end while it was there; left where the reader put it else.
    const bool inFondo = barra->value() == barra->maximum();
    // These are taken before setPlainText, because replacing the document also resets the scroll
    // range.
    const int posizione = barra->value();
    testo_->setPlainText(nuovo.isEmpty() ? QStringLiteral("Nessuna attività del terminale registrata.") : nuovo);
    barra->setValue(inFondo ? barra->maximum() : posizione);
}

void RegistroTerminale::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    aggiorna();
    // The first look always starts at the end, even when aggiorna returned early because the text
    // had not changed.
    testo_->verticalScrollBar()->setValue(testo_->verticalScrollBar()->maximum());
    segui_.start();
}

void RegistroTerminale::hideEvent(QHideEvent* evento)
{
    segui_.stop();
    QDialog::hideEvent(evento);
}
