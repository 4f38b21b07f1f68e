#include "frminviaricevi.h"

#include "sessione.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStyle>

namespace {
int px(int twips)
{
    return (twips + 7) / 15;
}
} // namespace

frmInviaRicevi::frmInviaRicevi(QWidget* parent)
    : frmInviaRicevi(std::make_unique<Sessione>(), nullptr, parent)
{
}

frmInviaRicevi::frmInviaRicevi(Sessione& sessione, QWidget* parent)
    : frmInviaRicevi(nullptr, &sessione, parent)
{
}

frmInviaRicevi::~frmInviaRicevi() = default;

// A normal window, fixed in size, that never comes up active: the gateway
// starts at every exchange while the staff type in the booking manager.
frmInviaRicevi::frmInviaRicevi(std::unique_ptr<Sessione> propria, Sessione* sessione, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , propria_(std::move(propria))
    , sessione_(sessione ? sessione : propria_.get())
    , trasporto(sessione_->trasporto())
{
    setObjectName(QStringLiteral("frmInviaRicevi"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(px(6525), px(2685));
    const QFont verdana(QStringLiteral("Verdana"), 8);

    listLog = new QListWidget(this);
    listLog->setObjectName(QStringLiteral("listLog"));
    listLog->setGeometry(px(120), px(120), px(6255), px(1815));
    listLog->setFont(verdana);

    etichettaSegnale = new QLabel(QStringLiteral("Segnale"), this);
    etichettaSegnale->setObjectName(QStringLiteral("etichettaSegnale"));
    QFont grassetto = verdana;
    grassetto.setBold(true);
    etichettaSegnale->setFont(grassetto);
    etichettaSegnale->setStyleSheet(QStringLiteral("color: blue"));
    etichettaSegnale->move(px(120), px(2040));
    etichettaSegnale->adjustSize();

    avvisoSegnale = new QLabel(this);
    avvisoSegnale->setObjectName(QStringLiteral("avvisoSegnale"));
    avvisoSegnale->setGeometry(px(6120), px(2040), px(240), px(240));
    avvisoSegnale->setScaledContents(true);
    avvisoSegnale->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    avvisoSegnale->hide();

    barraSegnale = new QProgressBar(this);
    barraSegnale->setObjectName(QStringLiteral("barraSegnale"));
    barraSegnale->setGeometry(px(120), px(2280), px(6255), px(255));
    barraSegnale->setRange(0, 32);
    barraSegnale->setValue(0);
    barraSegnale->setTextVisible(false);

    connect(sessione_, &Sessione::rigaLog, this, &frmInviaRicevi::aggiungiRiga);
    connect(sessione_, &Sessione::segnale, this, &frmInviaRicevi::mostraSegnale);
    connect(sessione_, &Sessione::fine, this, &QWidget::close);
}

bool frmInviaRicevi::avviaSessione(const QStringList& argomenti)
{
    if (!sessione_->prepara(argomenti))
        return false;
    setWindowTitle(sessione_->titolo());
    show();
    // Behind the booking manager, not over the booking being typed: the run
    // is there to be looked at, not in the way.
    lower();
    QCoreApplication::processEvents();
    sessione_->avvia();
    return true;
}

void frmInviaRicevi::leggiSegnale(const QString& testo)
{
    sessione_->terminale().leggiSegnale(testo);
}

void frmInviaRicevi::aggiungiRiga(const QString& riga)
{
    listLog->addItem(riga);
    listLog->setCurrentRow(listLog->count() - 1);
    listLog->scrollToBottom();
}

void frmInviaRicevi::mostraSegnale(int livello, bool debole)
{
    avvisoSegnale->setVisible(debole);
    // 99 means "not known": an empty bar rather than a full one.
    barraSegnale->setValue(livello <= 32 ? livello : 0);
}

void frmInviaRicevi::closeEvent(QCloseEvent* evento)
{
    // Only the end of the run unloads the window; the user's close asks the
    // run to close the line first.
    if (!sessione_->conclusa()) {
        evento->ignore();
        sessione_->richiediChiusura();
        return;
    }
    evento->accept();
}
