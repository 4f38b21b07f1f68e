/*
 * Settings page for the SMS sent to customers. It covers the day-before reminder and its hour, the
 * alert when a customer answers NO, which staff decisions are texted, the help reply, and an
 * editable text for each kind listed by testiClienti. recupera loads an Opzioni into the widgets
 * and into testi_, a working copy of every text keyed by chiave; the editor changes only the entry
 * named by chiaveMostrata_. modificato is emitted for user changes but not while caricando_ is
 * set. controlla must pass before salva, which writes every setting to param and into the given
 * Opzioni.
 */
#include "paginamessaggi.h"

#include "testiclienti.h"

#include "opzioni.h"
#include "runner.h"
#include "testosms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox* casella(QWidget* padre, const char* nome, const QString& testo)
{
    auto* c = new QCheckBox(testo, padre);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// The hint that ends every promotion leaves the staff at least this much of
// the 135 characters.
constexpr int kMassimoChiusura = 50;
// Characters in one SMS, used for every measure on this page.
constexpr int kCaratteriSMS = 160;

QString spunta(const QCheckBox* c)
{
    // Switches are stored as "1" or "0".
    return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

PaginaMessaggiClienti::PaginaMessaggiClienti(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paginaMessaggi"));

    auto* promemoria = new QGroupBox(QStringLiteral("Promemoria"), this);
    ckPromemoria = casella(promemoria, "ckPromemoria",
                           QStringLiteral("Il giorno prima invia un promemoria alle prenotazioni accettate, alle ore"));
    oraPromemoria = new QComboBox(promemoria);
    oraPromemoria->setObjectName(QStringLiteral("oraPromemoria"));
    // From 09:00 to 21:30 in half hours: 26 zero-padded entries.
    for (int ora = 9; ora <= 21; ++ora)
        for (int minuti : {0, 30})
            oraPromemoria->addItem(QStringLiteral("%1:%2").arg(ora, 2, 10, QLatin1Char('0')).arg(minuti, 2, 10,
                                                                                                   QLatin1Char('0')));
    ckAvvisoDisdetta = casella(promemoria, "ckAvvisoDisdetta",
                               QStringLiteral("Avvisa gli amministratori quando un cliente disdice rispondendo NO"));
    auto* rigaOra = new QHBoxLayout;
    rigaOra->addWidget(ckPromemoria);
    rigaOra->addWidget(oraPromemoria);
    rigaOra->addStretch();
    auto* lp = new QVBoxLayout(promemoria);
    lp->addLayout(rigaOra);
    lp->addWidget(ckAvvisoDisdetta);

    auto* decisioni = new QGroupBox(QStringLiteral("Comunica al cliente per SMS le decisioni dello staff"), this);
    ckDiciAccetta = casella(decisioni, "ckDiciAccetta",
                            QStringLiteral("Accettazione di una prenotazione in attesa (SMS di conferma)"));
    ckDiciRifiuta = casella(decisioni, "ckDiciRifiuta", QStringLiteral("Rifiuto di una prenotazione in attesa"));
    ckDiciCancella = casella(decisioni, "ckDiciCancella", QStringLiteral("Cancellazione di una prenotazione"));
    ckDiciModifica =
        casella(decisioni, "ckDiciModifica", QStringLiteral("Modifica del giorno, dell'orario o dei coperti"));
    auto* ld = new QVBoxLayout(decisioni);
    for (QCheckBox* c : {ckDiciAccetta, ckDiciRifiuta, ckDiciCancella, ckDiciModifica})
        ld->addWidget(c);

    ckAiuto = casella(this, "ckAiuto",
                      QStringLiteral("Rispondi agli SMS non compresi spiegando come prenotare (una volta al giorno)"));

    auto* testi = new QGroupBox(QStringLiteral("Testi degli SMS"), this);
    listaTesti = new QComboBox(testi);
    listaTesti->setObjectName(QStringLiteral("listaTesti"));
    for (const DescrizioneTesto& d : testiClienti())
        listaTesti->addItem(d.titolo, d.chiave);
    testoMessaggio = new QPlainTextEdit(testi);
    testoMessaggio->setObjectName(QStringLiteral("testoMessaggio"));
    testoMessaggio->setTabChangesFocus(true);
    testoMessaggio->setFixedHeight(testoMessaggio->fontMetrics().lineSpacing() * 4 + 12);
    labLunghezza = new QLabel(testi);
    labLunghezza->setObjectName(QStringLiteral("labLunghezza"));
    labLunghezza->setWordWrap(true);
    labCampi = new QLabel(testi);
    labCampi->setObjectName(QStringLiteral("labCampi"));
    labCampi->setWordWrap(true);
    labCampi->setTextFormat(Qt::PlainText);
    cmdTestoOriginale = new QPushButton(QStringLiteral("Testo originale"), testi);
    cmdTestoOriginale->setObjectName(QStringLiteral("cmdTestoOriginale"));
    cmdTestoOriginale->setAutoDefault(false);
    auto* lt = new QVBoxLayout(testi);
    auto* rigaScelta = new QHBoxLayout;
    rigaScelta->addWidget(listaTesti, 1);
    rigaScelta->addWidget(cmdTestoOriginale);
    lt->addLayout(rigaScelta);
    lt->addWidget(testoMessaggio);
    lt->addWidget(labLunghezza);
    lt->addWidget(labCampi);

    auto* l = new QVBoxLayout(this);
    l->addWidget(promemoria);
    l->addWidget(decisioni);
    l->addWidget(ckAiuto);
    l->addWidget(testi);
    l->addStretch();

    // Every one of the seven switches marks the page changed, except while loading.
    for (QCheckBox* c : {ckPromemoria, ckAvvisoDisdetta, ckDiciAccetta, ckDiciRifiuta, ckDiciCancella,
                         ckDiciModifica, ckAiuto})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!caricando_)
                emit modificato();
        });
    // The hour can be chosen only while the reminder is on.
    connect(ckPromemoria, &QCheckBox::toggled, oraPromemoria, &QWidget::setEnabled);
    connect(oraPromemoria, &QComboBox::currentIndexChanged, this, [this] {
        if (!caricando_)
            emit modificato();
    });
    connect(listaTesti, &QComboBox::currentIndexChanged, this, &PaginaMessaggiClienti::mostraTesto);
    connect(testoMessaggio, &QPlainTextEdit::textChanged, this, &PaginaMessaggiClienti::testoCambiato);
    // Puts the shipped text back into the editor; textChanged then stores it in testi_ and emits
    // modificato.
    connect(cmdTestoOriginale, &QPushButton::clicked, this, [this] {
        const int i = listaTesti->currentIndex();
        if (i >= 0 && i < testiClienti().size())
            testoMessaggio->setPlainText(testiClienti().at(i).predefinito);
    });
}

void PaginaMessaggiClienti::recupera(const Opzioni& o)
{
    // Set for the whole load, so that filling the widgets does not count as a user change.
    caricando_ = true;
    const std::pair<QCheckBox*, QString> caselle[] = {
        {ckPromemoria, o.OPZ_PROMEMORIA},   {ckAvvisoDisdetta, o.OPZ_AVVISODISDETTA},
        {ckDiciAccetta, o.OPZ_DICIACCETTA}, {ckDiciRifiuta, o.OPZ_DICIRIFIUTA},
        {ckDiciCancella, o.OPZ_DICICANCELLA}, {ckDiciModifica, o.OPZ_DICIMODIFICA},
        {ckAiuto, o.OPZ_AIUTO},
    };
    for (const auto& [c, valore] : caselle)
        c->setChecked(comeBooleano(valore));
    // An hour written by hand in param, not in the list, is shown as it is.
    if (oraPromemoria->findText(o.OPZ_ORAPROMEMORIA.trimmed()) < 0)
        oraPromemoria->addItem(o.OPZ_ORAPROMEMORIA.trimmed());
    oraPromemoria->setCurrentText(o.OPZ_ORAPROMEMORIA.trimmed());
    // Set explicitly because setChecked with an unchanged value emits no toggled.
    oraPromemoria->setEnabled(ckPromemoria->isChecked());
    testi_.clear();
    // o is const, so opzioneCliente works on a modifiable copy.
    Opzioni copia = o;
    for (const DescrizioneTesto& d : testiClienti()) {
        const QString* scelto = opzioneCliente(copia, d.chiave);
        // A key that opzioneCliente does not know, or a blank setting, gets the shipped text; any
        // other value is kept trimmed.
        testi_.insert(d.chiave, scelto && !scelto->trimmed().isEmpty() ? scelto->trimmed() : d.predefinito);
    }
    // Cleared so that, if no valid text is shown, typing in the editor is ignored rather than
    // written under the previous key.
    chiaveMostrata_.clear();
    mostraTesto(listaTesti->currentIndex());
    caricando_ = false;
}

QString PaginaMessaggiClienti::testo(const QString& chiave) const
{
    // An unknown key gives an empty string.
    return testi_.value(chiave);
}

void PaginaMessaggiClienti::mostraTesto(int indice)
{
    // The index is -1 when the list is empty.
    if (indice < 0 || indice >= testiClienti().size())
        return;
    const DescrizioneTesto& d = testiClienti().at(indice);
    chiaveMostrata_ = d.chiave;
    {
        // Blocked so that switching from one text to another does not pass through testoCambiato
        // and emit modificato.
        const QSignalBlocker silenzio(testoMessaggio);
        testoMessaggio->setPlainText(testi_.value(d.chiave));
    }
    labCampi->setText(d.campi.isEmpty() ? QStringLiteral("Nessun campo: il testo va inviato così com'è.")
                                        : QStringLiteral("Campi utilizzabili: ") + d.campi.join(QLatin1Char(' ')));
    misura();
}

void PaginaMessaggiClienti::testoCambiato()
{
    // With no text shown, edits are not stored anywhere.
    if (chiaveMostrata_.isEmpty())
        return;
    // One line, as every SMS of the restaurant.
    QString t = testoMessaggio->toPlainText();
    // A typed or pasted newline becomes a space. The text is rewritten without signals to avoid
    // re-entering here, and the cursor goes back to the end because setPlainText leaves it at the
    // start.
    if (t.contains(QLatin1Char('\n'))) {
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QSignalBlocker silenzio(testoMessaggio);
        testoMessaggio->setPlainText(t);
        testoMessaggio->moveCursor(QTextCursor::End);
    }
    testi_[chiaveMostrata_] = t;
    misura();
    if (!caricando_)
        emit modificato();
}

void PaginaMessaggiClienti::misura()
{
    const QString t = testi_.value(chiaveMostrata_);
    // The text is measured twice: as written, and with each field replaced by its longest content.
    const MisuraSMS adesso = misuraSMS(t, kCaratteriSMS);
    const MisuraSMS lungo = misuraSMS(testoPiuLungo(t), kCaratteriSMS);
    QString testo = QStringLiteral("Lunghezza: ") + QString::number(adesso.caratteri)
        + QStringLiteral(" caratteri; con i campi più lunghi ") + QString::number(lungo.caratteri)
        + QStringLiteral(" (") + descrizioneInvio(lungo) + QStringLiteral(")");
    const QString avviso = avvisoNonInviabili(adesso);
    // A warning about characters that cannot be sent replaces the length line.
    if (!avviso.isEmpty())
        testo = avviso;
    labLunghezza->setText(testo);
    QPalette p = labLunghezza->palette();
    // Red when the longest form needs more than one SMS or a warning is shown; otherwise the
    // page's own text colour.
    p.setColor(QPalette::WindowText, lungo.sms > 1 || !avviso.isEmpty() ? QColor(192, 0, 0)
                                                                        : palette().color(QPalette::WindowText));
    labLunghezza->setPalette(p);
}

QString PaginaMessaggiClienti::controlla()
{
    // Runs in testiClienti order, so the first faulty text is the one reported.
    for (int i = 0; i < testiClienti().size(); ++i) {
        const DescrizioneTesto& d = testiClienti().at(i);
        const QString t = testi_.value(d.chiave).trimmed();
        QString problema;
        // Each text is checked in its longest form.
        const MisuraSMS m = misuraSMS(testoPiuLungo(t), kCaratteriSMS);
        if (!m.nonInviabili.isEmpty())
            problema = avvisoNonInviabili(m);
        else if (d.testo == TestoCliente::Pubblicita
                 && misuraSMS(QLatin1Char(' ') + t, kCaratteriSMS).caratteri > kMassimoChiusura)
            problema = QStringLiteral("Il testo \"") + d.titolo + QStringLiteral("\" supera i ")
                + QString::number(kMassimoChiusura) + QStringLiteral(" caratteri: ridurlo per lasciare spazio al "
                                                                     "messaggio pubblicitario.");
        else if (m.sms > 1)
            problema = QStringLiteral("Il testo \"") + d.titolo
                + QStringLiteral("\" non sta in un solo SMS quando i campi sono lunghi (") + QString::number(m.caratteri)
                + QStringLiteral(" caratteri): ridurlo.");
        if (!problema.isEmpty()) {
            // Selecting the row shows the faulty text through mostraTesto. An empty return means
            // every text passed.
            listaTesti->setCurrentIndex(i);
            testoMessaggio->setFocus();
            return problema;
        }
    }
    return {};
}

void PaginaMessaggiClienti::salva(Opzioni& nuove)
{
    // Each value goes to the param table, and into nuove when opzioneCliente knows the key.
    auto scrivi = [&nuove](const QString& chiave, const QString& valore) {
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"), {chiave, valore});
        if (QString* inMemoria = opzioneCliente(nuove, chiave))
            *inMemoria = valore;
    };
    scrivi(QStringLiteral("OPZ_PROMEMORIA"), spunta(ckPromemoria));
    scrivi(QStringLiteral("OPZ_ORAPROMEMORIA"), oraPromemoria->currentText());
    scrivi(QStringLiteral("OPZ_AVVISODISDETTA"), spunta(ckAvvisoDisdetta));
    scrivi(QStringLiteral("OPZ_DICIACCETTA"), spunta(ckDiciAccetta));
    scrivi(QStringLiteral("OPZ_DICIRIFIUTA"), spunta(ckDiciRifiuta));
    scrivi(QStringLiteral("OPZ_DICICANCELLA"), spunta(ckDiciCancella));
    scrivi(QStringLiteral("OPZ_DICIMODIFICA"), spunta(ckDiciModifica));
    scrivi(QStringLiteral("OPZ_AIUTO"), spunta(ckAiuto));
    // The text shipped is kept as an empty setting: a later version's
    // better wording reaches the restaurants that never changed it.
    for (const DescrizioneTesto& d : testiClienti()) {
        const QString t = testi_.value(d.chiave).trimmed();
        // recupera turns the empty value back into the shipped text, so the round trip shows the
        // same wording.
        scrivi(d.chiave, t == d.predefinito ? QString() : t);
    }
}
