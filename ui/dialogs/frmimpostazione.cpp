/*
 * Builds the first-start settings form from impostazioneAttuale(), one widget per field. On
 * "Salva" it collects the widgets back into an ImpostazioneRistorante, validates it with
 * controllaImpostazione and stores it with salvaImpostazione. The closing meal list is tied to the
 * closing day through applicaChiusura, so a meal can be chosen only when a day is set.
 */
#include "frmimpostazione.h"

#include "impostazioneiniziale.h"
#include "italiano.h"
#include "prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A combo box holding voci with scelta selected. A scelta that is not among the voci (indexOf
// gives -1) falls back to the first item.
QComboBox* lista(QWidget* genitore, const char* nome, const QStringList& voci, const QString& scelta)
{
    auto* c = new QComboBox(genitore);
    c->setObjectName(QLatin1String(nome));
    c->addItems(voci);
    c->setCurrentIndex(std::max(0, int(voci.indexOf(scelta))));
    return c;
}

// A spin box for one zone's covers, from 0 to 9999, where 0 shows as "nessun limite". A stored
// value outside the range is clamped: 12000 shows as 9999 and -3 as 0.
QSpinBox* coperti(QWidget* genitore, const char* nome, qint64 valore)
{
    auto* s = new QSpinBox(genitore);
    s->setObjectName(QLatin1String(nome));
    s->setRange(0, 9999);
    s->setSpecialValueText(QStringLiteral("nessun limite"));
    s->setValue(int(std::clamp<qint64>(valore, 0, 9999)));
    s->setAlignment(Qt::AlignCenter);
    return s;
}

// Meal labels and their stored codes, matched by position: index 2 shows "a cena" and saves "C",
// and index 0 means no meal.
const char* const kPastiChiusura[] = {"", "a pranzo", "a cena", "a pranzo e a cena"};
const QString kCodiciPasto[] = {QString(), QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("T")};

} // namespace

frmImpostazione::frmImpostazione(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImpostazione"));
    setWindowTitle(QStringLiteral("Impostazione del ristorante"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    const ImpostazioneRistorante i = impostazioneAttuale();

    auto* introduzione = new QLabel(
        QStringLiteral("Poche cose per cominciare. Ogni voce parte dal valore consueto "
                       "e si può cambiare in seguito dalle Opzioni."),
        this);
    introduzione->setWordWrap(true);

    tNome = new QLineEdit(i.nome, this);
    tNome->setObjectName(QStringLiteral("tNome"));
    tNome->setMaxLength(kLunghezzaNomeRistorante);
    tNome->setPlaceholderText(QStringLiteral("es. Trattoria Da Mario"));
    tNome->setToolTip(QStringLiteral("Firma gli SMS di risposta ai clienti"));

    tCopertiFumatori = coperti(this, "tCopertiFumatori", i.copertiFumatori);
    tCopertiNonFumatori = coperti(this, "tCopertiNonFumatori", i.copertiNonFumatori);

    cPranzoDalle = lista(this, "cPranzoDalle", orariPranzoDalle(), i.pranzoDalle);
    cPranzoAlle = lista(this, "cPranzoAlle", orariPranzoAlle(), i.pranzoAlle);
    cCenaDalle = lista(this, "cCenaDalle", orariCenaDalle(), i.cenaDalle);
    cCenaAlle = lista(this, "cCenaAlle", orariCenaAlle(), i.cenaAlle);

    // Index 0 is "nessuna" and 1 to 7 are the weekdays from Monday to Sunday as the locale names
    // them, so the stored giornoChiusura is used directly as the index.
    QStringList giorni{QStringLiteral("nessuna")};
    for (int g = 1; g <= 7; ++g)
        giorni << localeItaliano().dayName(g, QLocale::LongFormat);
    cGiornoChiusura = lista(this, "cGiornoChiusura", giorni, QString());
    cGiornoChiusura->setCurrentIndex(i.giornoChiusura);
    QStringList pasti;
    for (const char* p : kPastiChiusura)
        pasti << QString::fromUtf8(p);
    cPastoChiusura = lista(this, "cPastoChiusura", pasti, QString());
    // Only codes 1 to 3 are looked up; any other stored code leaves the meal at index 0.
    for (int p = 1; p < 4; ++p)
        if (kCodiciPasto[p] == i.pastoChiusura)
            cPastoChiusura->setCurrentIndex(p);
    connect(cGiornoChiusura, &QComboBox::currentIndexChanged, this, &frmImpostazione::applicaChiusura);
    // Called once here so the meal list starts in the state the day implies; the connection above
    // covers only later changes.
    applicaChiusura();

    auto riga = [this](QWidget* a, const QString& tra, QWidget* b) {
        auto* l = new QHBoxLayout;
        l->addWidget(a);
        if (!tra.isEmpty())
            l->addWidget(new QLabel(tra, this));
        l->addWidget(b);
        l->addStretch();
        return l;
    };
    auto* modulo = new QFormLayout;
    modulo->addRow(QStringLiteral("Nome del ristorante"), tNome);
    auto* rigaCoperti = new QHBoxLayout;
    rigaCoperti->addWidget(tCopertiFumatori);
    rigaCoperti->addWidget(new QLabel(QStringLiteral("fumatori,"), this));
    rigaCoperti->addWidget(tCopertiNonFumatori);
    rigaCoperti->addWidget(new QLabel(QStringLiteral("non fumatori"), this));
    rigaCoperti->addStretch();
    modulo->addRow(QStringLiteral("Coperti disponibili"), rigaCoperti);
    modulo->addRow(QStringLiteral("Pranzo dalle"), riga(cPranzoDalle, QStringLiteral("alle"), cPranzoAlle));
    modulo->addRow(QStringLiteral("Cena dalle"), riga(cCenaDalle, QStringLiteral("alle"), cCenaAlle));
    modulo->addRow(QStringLiteral("Chiusura settimanale"), riga(cGiornoChiusura, QString(), cPastoChiusura));

    cmdSalva = new QPushButton(QStringLiteral("Salva"), this);
    cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    cmdSalva->setDefault(true);
    cmdPiuTardi = new QPushButton(QStringLiteral("Più tardi"), this);
    cmdPiuTardi->setObjectName(QStringLiteral("cmdPiuTardi"));
    cmdPiuTardi->setAutoDefault(false);
    connect(cmdSalva, &QPushButton::clicked, this, &frmImpostazione::salva);
    connect(cmdPiuTardi, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(cmdSalva);
    bottoni->addWidget(cmdPiuTardi);

    auto* tutto = new QVBoxLayout(this);
    tutto->addWidget(introduzione);
    tutto->addLayout(modulo);
    tutto->addLayout(bottoni);
    tutto->setSizeConstraint(QLayout::SetFixedSize);
}

// With no closing day, the meal is cleared and disabled. When a day is chosen and no meal is set
// yet, index 3 (lunch and dinner) is picked, so the form starts each closing day with a meal.
void frmImpostazione::applicaChiusura()
{
    const bool chiusura = cGiornoChiusura->currentIndex() > 0;
    cPastoChiusura->setEnabled(chiusura);
    if (!chiusura)
        cPastoChiusura->setCurrentIndex(0);
    else if (cPastoChiusura->currentIndex() == 0)
        cPastoChiusura->setCurrentIndex(3);
}

void frmImpostazione::salva()
{
    ImpostazioneRistorante i;
    i.nome = tNome->text().trimmed();
    i.copertiFumatori = tCopertiFumatori->value();
    i.copertiNonFumatori = tCopertiNonFumatori->value();
    i.pranzoDalle = cPranzoDalle->currentText();
    i.pranzoAlle = cPranzoAlle->currentText();
    i.cenaDalle = cCenaDalle->currentText();
    i.cenaAlle = cCenaAlle->currentText();
    // Both indices are clamped, so an empty list (-1) maps to 0 instead of falling outside
    // kCodiciPasto.
    i.giornoChiusura = std::max(0, cGiornoChiusura->currentIndex());
    i.pastoChiusura = kCodiciPasto[std::clamp(cPastoChiusura->currentIndex(), 0, 3)];
    // An empty text means the settings are valid; otherwise the text is shown and the dialog stays
    // open.
    const QString errore = controllaImpostazione(i);
    if (!errore.isEmpty()) {
        prompter().messaggio(errore, QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        return;
    }
    salvaImpostazione(i);
    accept();
}
