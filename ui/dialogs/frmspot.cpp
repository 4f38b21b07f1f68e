/*
 * Composes one SMS text and queues it for a group of customers. A CasellaSMS edits and measures
 * the text, with the promotion's closing text counted in its room, and the dialog exposes its
 * inner widgets as its own members. preparaSMS checks the text against kMassimoPromozione, turns
 * the chosen option into a Destinatari value, asks destinatariPromozione for the phones and the
 * excluded counts, and asks for confirmation. accodaPromozione then queues the SMS under a
 * progress window, and the user may send them at once through inviaRicevi("OUT").
 */
#include "frmspot.h"

#include "casellasms.h"
#include "orologio.h"
#include "promozioni.h"
#include "prompter.h"
#include "scambio.h"
#include "testosms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Sizes of the design are in twips, 15 to a pixel.
int px(int twips)
{
    // Nearest pixel: 1100 twips give (1100 + 7) / 15 = 73.
    return (twips + 7) / 15;
}

// The progress window appears as soon as the queuing looks like lasting at
// least this long (thousands of customers); a handful of SMS shows none.
constexpr int kAttesaAvanzamentoMs = 100;
// How often the progress bar moves and the window handles its events.
constexpr int kPassoAvanzamentoMs = 30;
} // namespace

frmSpot::frmSpot(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSpot"));
    setWindowTitle(QStringLiteral("Pubblicità / Avvisi"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    QFont grassetto = font();
    grassetto.setBold(true);

    // The box applies the promotion limit kMassimoPromozione; its label and text widgets are
    // reached below through these aliases.
    casella = new CasellaSMS(kMassimoPromozione, QStringLiteral("M"), true, this);
    infoCar = casella->infoCar;
    testoSMS = casella->testoSMS;
    testoSMS->setMinimumHeight(px(1100));

    // Below the text: how it will travel, or what cannot travel.
    labCaratteri = casella->labCaratteri;
    // Every promotion ends with how to stop them, counted in the text's room.
    casella->impostaFinale(chiusuraPromozione());
    // The same closing text that impostaFinale adds, trimmed and shown between angle quotes.
    labChiusura = new QLabel(QStringLiteral("In fondo a ogni SMS: \u00AB") + chiusuraPromozione().trimmed()
                                 + QStringLiteral("\u00BB"),
                             this);
    labChiusura->setObjectName(QStringLiteral("labChiusura"));
    labChiusura->setWordWrap(true);
    labChiusura->setTextFormat(Qt::PlainText);

    labDestinatari = new QLabel(QStringLiteral("Destinatari"), this);
    labDestinatari->setObjectName(QStringLiteral("labDestinatari"));
    labDestinatari->setFont(grassetto);

    // Creates one radio button named for lookup; the QButtonGroup below makes the four exclusive.
    auto opzione = [this](const char* nome, const QString& testo) {
        auto* o = new QRadioButton(testo, this);
        o->setObjectName(QLatin1String(nome));
        return o;
    };
    optVip = opzione("optVip", QStringLiteral("Clienti V.I.P."));
    optNeraLista = opzione("optNeraLista", QStringLiteral("Clienti in lista nera"));
    optAssenti = opzione("optAssenti", QStringLiteral("Clienti assenti da più di"));
    optTutti = opzione("optTutti", QStringLiteral("Tutti i clienti"));
    auto* gruppo = new QButtonGroup(this);
    for (QRadioButton* o : {optVip, optNeraLista, optAssenti, optTutti})
        gruppo->addButton(o);
    // V.I.P. is the starting group.
    optVip->setChecked(true);
    // Promotions never go to the black list: the choice stays in sight,
    // saying why it cannot be made.
    optNeraLista->setEnabled(false);
    optNeraLista->setToolTip(QStringLiteral("I clienti in lista nera non ricevono pubblicità né avvisi"));

    // The list shows the period; each item keeps the design's text (period,
    // 30 blanks, days) from which the days are read back.
    listAssenti = new QComboBox(this);
    listAssenti->setObjectName(QStringLiteral("listAssenti"));
    for (const PeriodoAssenza& p : periodiAssenza()) {
        listAssenti->addItem(p.testo, voceAssenza(p));
        // The 30-day period starts selected; if none has 30 days the first item, which QComboBox
        // makes current on insertion, stays.
        if (p.giorni == 30)
            listAssenti->setCurrentIndex(listAssenti->count() - 1);
    }
    // activated fires only on a choice by the user, so picking a period also picks the "assenti"
    // option.
    connect(listAssenti, &QComboBox::activated, this, [this] { optAssenti->setChecked(true); });

    cmdPreparaSMS = new QPushButton(QStringLiteral("Prepara SMS"), this);
    cmdPreparaSMS->setObjectName(QStringLiteral("cmdPreparaSMS"));
    cmdAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    connect(cmdPreparaSMS, &QPushButton::clicked, this, &frmSpot::preparaSMS);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmSpot::annulla);

    auto* assenti = new QHBoxLayout;
    assenti->addWidget(optAssenti);
    assenti->addWidget(listAssenti, 1);

    auto* bottoni = new QHBoxLayout;
    bottoni->addWidget(cmdPreparaSMS);
    bottoni->addWidget(cmdAnnulla);

    auto* tutto = new QVBoxLayout(this);
    // Stretch 1: the text box takes the spare height.
    tutto->addWidget(casella, 1);
    tutto->addWidget(labChiusura);
    tutto->addSpacing(px(120));
    tutto->addWidget(labDestinatari);
    tutto->addWidget(optVip);
    tutto->addWidget(optNeraLista);
    tutto->addLayout(assenti);
    tutto->addWidget(optTutti);
    tutto->addSpacing(px(120));
    tutto->addLayout(bottoni);

    // At least 4440 x 4740 twips, that is 296 x 316 pixels, or the size hint if larger; then
    // fixed.
    setFixedSize(sizeHint().expandedTo(QSize(px(4440), px(4740))));
    testoSMS->setFocus();
}

void frmSpot::preparaSMS()
{
    // A text of blanks only counts as empty.
    const QString testo = casella->testo().trimmed();
    if (testo.isEmpty()) {
        prompter().messaggio(QStringLiteral("Indicare un testo da inviare!"), QStringLiteral("Attenzione!"),
                             Prompter::Icona::Errore);
        testoSMS->setFocus();
        return;
    }

    // Measured against the promotion limit; any non-empty warning stops here with the text still
    // open for editing.
    const QString nonInviabili = avvisoNonInviabili(misuraSMS(testo, kMassimoPromozione));
    if (!nonInviabili.isEmpty()) {
        prompter().messaggio(nonInviabili, QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        testoSMS->setFocus();
        return;
    }

    // Tutti is the fallback, so optTutti needs no branch of its own.
    Destinatari scelta = Destinatari::Tutti;
    if (optVip->isChecked())
        scelta = Destinatari::Vip;
    else if (optNeraLista->isChecked())
        scelta = Destinatari::NeraLista;
    else if (optAssenti->isChecked())
        scelta = Destinatari::Assenti;
    // One day for both choosing the customers and queuing their SMS.
    const QDate giorno = oggi();
    EsclusiPromozione esclusi;
    // The period's days are read from the current item's data and passed whichever group is
    // chosen.
    const QStringList telefoni =
        destinatariPromozione(scelta, giorniAssenza(listAssenti->currentData().toString()), giorno, &esclusi);
    // Who was left out of the group and why, on its own line.
    const QString perche = esclusi.totale() > 0 ? QLatin1Char('\n') + testoEsclusi(esclusi) : QString();
    // Nothing is queued and the dialog stays open, with the reasons for the exclusions when there
    // are any.
    if (telefoni.isEmpty()) {
        prompter().messaggio(QStringLiteral("Nessun cliente individuato") + perche, QStringLiteral("Ristavo"),
                             Prompter::Icona::Informazione);
        return;
    }

    const QString quanti = QString::number(telefoni.size());
    // With no exclusions the question reads "Verranno inviati 12 SMS. Vuoi continuare?"; with
    // them, the reasons and the question each take a line of their own.
    if (!prompter().domanda(QStringLiteral("Verranno inviati ") + quanti + QStringLiteral(" SMS.") + perche
                                + (perche.isEmpty() ? QStringLiteral(" ") : QStringLiteral("\n"))
                                + QStringLiteral("Vuoi continuare?"),
                            QStringLiteral("Attenzione!")))
        return;
    // The label given to the queued SMS: the chosen option's text, or for absent customers the
    // option and the period, as "Clienti assenti da più di" followed by the period text.
    QString gruppo = optVip->isChecked() ? optVip->text() : optTutti->text();
    if (optAssenti->isChecked())
        gruppo = optAssenti->text() + QLatin1Char(' ') + listAssenti->currentText();

    {
        // A null cancel text gives the window no cancel button; the range runs from 0 to the
        // number of phones.
        QProgressDialog avanzamento(QStringLiteral("Preparazione degli SMS in corso..."), QString(), 0,
                                    int(telefoni.size()), this);
        avanzamento.setObjectName(QStringLiteral("avanzamento"));
        avanzamento.setWindowTitle(windowTitle());
        // Blocks only this dialog's window while the queuing runs.
        avanzamento.setWindowModality(Qt::WindowModal);
        avanzamento.setMinimumDuration(kAttesaAvanzamentoMs);
        avanzamento.setValue(0);
        QElapsedTimer passo;
        passo.start();
        accodaPromozione(
            testo, telefoni, giorno,
            [&](int fatti) {
                // The callback comes for each customer; the bar and the event loop move at most
                // once every 30 ms.
                if (passo.elapsed() < kPassoAvanzamentoMs)
                    return;
                passo.restart();
                avanzamento.setValue(fatti);
                // Paint and timers go on; clicks and keys wait for the end, so
                // nothing starts a second queuing half-way.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            gruppo);
        // Reaching the maximum ends the progress window if it appeared.
        avanzamento.setValue(int(telefoni.size()));
    }

    // The SMS are already queued, so the dialog closes whether they are sent now or at the next
    // exchange.
    if (prompter().domandaConIcona(quanti + QStringLiteral(" SMS preparati per il prossimo invio.")
                                       + QStringLiteral("\n\nVuoi inviarli adesso?"),
                                   QStringLiteral("Pubblicità"), Prompter::Icona::Informazione))
        inviaRicevi(QStringLiteral("OUT"));
    accept();
}

void frmSpot::annulla()
{
    // Closes with nothing queued.
    reject();
}
