#include "barrastato.h"

#include "ciclo.h"
#include "codasms.h"
#include "disegno.h"
#include "ascolto.h"
#include "italiano.h"
#include "orologio.h"
#include "opzioni.h"
#include "pagine.h"
#include "scambio.h"

#include <QLabel>

BarraStato::BarraStato(CicloScambio& ciclo, QWidget* genitore)
    : QStatusBar(genitore), ciclo_(ciclo)
{
    setObjectName(QStringLiteral("StatusBar"));
    const char* const nomi[5] = {"pannelloConto", "pannelloRicevuti", "pannelloCredito", "pannelloSegnale",
                                 "pannelloUltimi"};
    const int larghezze[5] = {4600, 3000, 1800, 1300, 2600};
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(QLatin1String(nomi[i]));
        p->setMinimumWidth(px(larghezze[i]));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        // Permanent: a passing message (showMessage, a menu's hint) hides
        // the ordinary widgets of a status bar, never these.
        addPermanentWidget(p, i == 0 ? 1 : 0);
        pannelli_[i] = p;
    }

    // Beside the panels, in view whatever passing message the bar shows.
    coda_ = new QLabel(this);
    coda_->setObjectName(QStringLiteral("pannelloCoda"));
    coda_->setFrameShape(QFrame::Panel);
    coda_->setFrameShadow(QFrame::Sunken);
    coda_->setToolTip(QStringLiteral("SMS in attesa di essere inviati: il pulsante \"Coda SMS\" li mostra"));
    // On a small screen a long count may be cut, rather than widen the bar
    // past the screen; the bar grows for it wherever there is room.
    coda_->setMinimumWidth(coda_->fontMetrics().horizontalAdvance(QStringLiteral("In coda: 0"))
                           + 2 * coda_->frameWidth());
    addPermanentWidget(coda_);

    // While the gateway works the first panel says what it does; the
    // countdown comes back when it has done.
    impostaAvanzamentoScambio([this](const QString& t) {
        avanzamento_ = t;
        pannelli_[0]->setText(t.isEmpty() ? ciclo_.testoContoRovescia() : t);
    });
    // The desktop may take a page and show no browser: the status bar says
    // where the page was written.
    impostaAvvisoPagina([this](const QString& percorso) {
        showMessage(QStringLiteral("Pagina salvata in ") + percorso, 60000);
    });
}

BarraStato::~BarraStato()
{
    impostaAvanzamentoScambio({});
    impostaAvvisoPagina({});
}

QLabel* BarraStato::pannello(int n) const
{
    return (n >= 1 && n <= int(pannelli_.size())) ? pannelli_[n - 1] : nullptr;
}

void BarraStato::scriviConto(const QString& testo)
{
    // A refresh or a minute's tick while the gateway works does not hide
    // what the exchange is doing.
    if (avanzamento_.isEmpty())
        pannelli_[0]->setText(testo);
}

void BarraStato::scriviRicevuti(const QString& testo)
{
    pannelli_[1]->setText(testo);
}

void BarraStato::mostraTerminale(const StatoTerminale& stato)
{
    scriviConto(ciclo_.testoContoRovescia());
    pannelli_[3]->setText(stato.testoSegnale());
    pannelli_[4]->setText(stato.testoUltimi(oggi()));
}

void BarraStato::mostraCredito()
{
    const double credito = leggiNumero(opzioni().VAL_CREDIT).value_or(0);
    pannelli_[2]->setText(credito > 0 ? QStringLiteral("Credito: ") + opzioni().VAL_CREDIT + QStringLiteral(" euro")
                                      : QStringLiteral("Credito: - - euro"));
}

void BarraStato::mostraCoda()
{
    const qint64 n = smsInAttesa();
    // Short: the bar must still fit a 1024-pixel screen; the tip says more.
    coda_->setText(QStringLiteral("In coda: ") + QString::number(n));
}
