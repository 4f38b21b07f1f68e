#include "barrastato.h"

#include "ciclo.h"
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
