/*
 * Shows and edits the card of one customer, chosen by the global idClienteSel when the dialog is
 * built. The constructor builds the widgets, then carica reads the card with leggiScheda and the
 * customer's SMS with smsCliente, keyed by the phone that carica stores as the "tag" property of
 * the name box and telefono() reads back. confermaScheda checks the name, then stores the name,
 * the category and the opt-out flag inside one Transazione before closing. With no customer chosen
 * the boxes stay empty and exec returns without showing the window.
 */
#include "frmskcliente.h"

#include "archivioclienti.h"
#include "conversazione.h"
#include "globali.h"
#include "prompter.h"
#include "runner.h"
#include "telefono.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

int px(int twips)
{
    // Rounds to the nearest pixel instead of down: 6855 twips gives (6855 + 7) / 15 = 457, and 22
    // twips gives 1 while 23 gives 2.
    return (twips + 7) / 15;
}

// In twips, as the design: px(500) = 33 pixels for each SMS row.
constexpr int kAltezzaRigaSMS = 500;

// A caption with its bordered, centred box below it.
QLabel* casella(QGridLayout* g, int riga, int colonna, const QString& didascalia, const char* nome)
{
    // Caption and box both belong to the layout's widget; the box goes one row below its caption,
    // so each casella uses two grid rows.
    QWidget* genitore = g->parentWidget();
    g->addWidget(new QLabel(didascalia, genitore), riga, colonna);
    auto* l = new QLabel(genitore);
    l->setObjectName(QLatin1String(nome));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    // Archive values are shown as plain text, never read as rich text.
    l->setTextFormat(Qt::PlainText);
    g->addWidget(l, riga + 1, colonna);
    return l;
}

} // namespace

// The global is read once here; changing idClienteSel later does not change what this dialog shows
// or stores.
frmSkCliente::frmSkCliente(QWidget* parent) : QDialog(parent), idCliente_(idClienteSel)
{
    costruisci();
    // With id 0 nothing is read and the boxes stay empty; exec then refuses to show the dialog.
    if (idCliente_ != 0)
        carica();
    // The columns grow to show their texts whole; the grid keeps them side
    // by side with room for the scroll bar of a long history.
    gridSMS->setMinimumWidth(gridSMS->columnWidth(0) + gridSMS->columnWidth(1) + 2 * gridSMS->frameWidth()
                             + gridSMS->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The design's 6855 x 6600 twips are 457 x 440 pixels; a larger size hint wins, and the size
    // is then fixed.
    setFixedSize(QSize(px(6855), px(6600)).expandedTo(sizeHint()));
}

void frmSkCliente::costruisci()
{
    setObjectName(QStringLiteral("frmSkCliente"));
    setWindowTitle(QStringLiteral("Scheda cliente"));
    // Title bar and close button only: no resizing, minimising or maximising.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto* riquadro = new QGroupBox(this);
    auto* g = new QGridLayout(riquadro);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), riquadro), 0, 0);
    labCliente = new QLineEdit(riquadro);
    labCliente->setObjectName(QStringLiteral("labCliente"));
    // Every key passes and no length cuts the name: it is a bound value, so
    // "D'Amico" is kept as typed, and a long name is kept whole.
    g->addWidget(labCliente, 1, 0);
    // The number, to call the customer back; selectable to copy it.
    labTelefono = casella(g, 0, 1, QStringLiteral("Telefono"), "labTelefono");
    labTelefono->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Rows 2, 4 and 6 because each casella fills the given row and the one below it.
    labUltimaPren = casella(g, 2, 0, QStringLiteral("Ultima prenotazione"), "labUltimaPren");
    labTotPren = casella(g, 2, 1, QStringLiteral("Totale PREN"), "labTotPren");
    labTotCanc = casella(g, 4, 0, QStringLiteral("Totale CANC"), "labTotCanc");
    labTotModi = casella(g, 4, 1, QStringLiteral("Totale MODI"), "labTotModi");
    labTotAssenze = casella(g, 6, 0, QStringLiteral("Non presentato"), "labTotAssenze");
    // Equal stretch keeps the two columns of boxes the same width.
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);

    gridSMS = new QTableWidget(this);
    gridSMS->setObjectName(QStringLiteral("gridSMS"));
    gridSMS->verticalHeader()->setVisible(false);
    // Read-only history: one whole row is selected at a time and nothing is edited.
    gridSMS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridSMS->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridSMS->setSelectionMode(QAbstractItemView::SingleSelection);
    gridSMS->setWordWrap(true);
    // Gives the grid its headers and design widths even when carica never runs.
    impostaGriglia();

    optVip = new QRadioButton(QStringLiteral("V.I.P."), this);
    optVip->setObjectName(QStringLiteral("optVip"));
    optBlack = new QRadioButton(QStringLiteral("Lista nera"), this);
    optBlack->setObjectName(QStringLiteral("optBlack"));
    optNN = new QRadioButton(QStringLiteral("Nessuna"), this);
    optNN->setObjectName(QStringLiteral("optNN"));
    auto* categorie = new QButtonGroup(this);
    for (QRadioButton* b : {optVip, optBlack, optNN})
        categorie->addButton(b);
    // The default; carica moves it only for the codes "V" and "B", so any other stored category
    // shows as Nessuna.
    optNN->setChecked(true);
    ckNoPubblicita = new QCheckBox(QStringLiteral("Non vuole ricevere pubblicità (ha chiesto STOP)"), this);
    ckNoPubblicita->setObjectName(QStringLiteral("ckNoPubblicita"));
    // A customer without a phone number gets no promotion anyway.
    ckNoPubblicita->setEnabled(false);

    auto* rigaCategoria = new QHBoxLayout;
    rigaCategoria->addWidget(new QLabel(QStringLiteral("Categoria"), this));
    rigaCategoria->addWidget(optVip);
    rigaCategoria->addWidget(optBlack);
    rigaCategoria->addWidget(optNN);
    rigaCategoria->addStretch();

    cmdConferma = new QPushButton(QStringLiteral("Ok"), this);
    cmdConferma->setObjectName(QStringLiteral("cmdConferma"));
    // Enter confirms; Annulla never becomes the default, even when it has focus.
    cmdConferma->setDefault(true);
    cmdAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setAutoDefault(false);
    connect(cmdConferma, &QPushButton::clicked, this, &frmSkCliente::confermaScheda);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmSkCliente::annulla);
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(cmdConferma);
    bottoni->addWidget(cmdAnnulla);

    auto* l = new QVBoxLayout(this);
    l->addWidget(riquadro);
    // Stretch 1: the SMS history takes all the height the other rows leave.
    l->addWidget(gridSMS, 1);
    l->addLayout(rigaCategoria);
    l->addWidget(ckNoPubblicita);
    l->addLayout(bottoni);
}

void frmSkCliente::impostaGriglia()
{
    // clear() also drops the headers, so they and the widths are set again; each call leaves an
    // empty grid in its design state.
    gridSMS->clear();
    gridSMS->setRowCount(0);
    gridSMS->setColumnCount(2);
    gridSMS->setHorizontalHeaderLabels({QStringLiteral("Data/ora ricezione"), QStringLiteral("Messaggio")});
    gridSMS->setColumnWidth(0, px(1800));
    gridSMS->setColumnWidth(1, px(4500));
}

void frmSkCliente::carica()
{
    const SchedaCliente s = leggiScheda(idCliente_);
    if (s.trovata) {
        labCliente->setText(s.nominativo);
        // The raw phone is kept out of sight on the name box; the visible box shows
        // telefonoCliente's form of it.
        labCliente->setProperty("tag", s.telefono);
        labTelefono->setText(telefonoCliente(s.telefono));
        if (s.tipo == QLatin1String("V"))
            optVip->setChecked(true);
        else if (s.tipo == QLatin1String("B"))
            optBlack->setChecked(true);
        labUltimaPren->setText(s.ultimaPren);
        labTotPren->setText(s.totPren);
        labTotCanc->setText(s.totCanc);
        labTotModi->setText(s.totModi);
        labTotAssenze->setText(s.totAssenze);
        ckNoPubblicita->setChecked(s.senzaPubblicita);
        // Enabled only when eNumeroTelefono accepts the stored phone; confermaScheda writes the
        // flag only while it is enabled.
        ckNoPubblicita->setEnabled(eNumeroTelefono(s.telefono));
    }

    // Reset first, so the rows read next never pile up on earlier ones.
    impostaGriglia();
    const QList<SmsCliente> sms = smsCliente(telefono());
    gridSMS->setRowCount(int(sms.size()));
    for (int r = 0; r < sms.size(); ++r) {
        gridSMS->setItem(r, 0, new QTableWidgetItem(sms[r].ricevuto));
        auto* testo = new QTableWidgetItem(sms[r].messaggio);
        // The column may cut a long message; the tooltip shows it whole.
        testo->setToolTip(sms[r].messaggio);
        gridSMS->setItem(r, 1, testo);
        gridSMS->setRowHeight(r, px(kAltezzaRigaSMS));
    }
    // A day or month name wider than the design's column stays on one line.
    gridSMS->resizeColumnToContents(0);
    // Never narrower than the design: contents needing 95 pixels get px(1800) = 120, contents
    // needing 140 keep 140.
    gridSMS->setColumnWidth(0, qMax(gridSMS->columnWidth(0), px(1800)));
}

QString frmSkCliente::telefono() const
{
    return labCliente->property("tag").toString();
}

int frmSkCliente::exec()
{
    // Returned without the window ever appearing, so a caller sees a cancel.
    if (idCliente_ == 0)
        return QDialog::Rejected;
    return QDialog::exec();
}

void frmSkCliente::confermaScheda()
{
    // A name of blanks only counts as empty; the dialog stays open with the cursor on the name.
    if (labCliente->text().trimmed().isEmpty()) {
        prompter().messaggio(QStringLiteral("Indicare un nominativo per il cliente!"),
                             QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        labCliente->setFocus();
        return;
    }
    // "V" and "B" as read by carica; "0" stores no category.
    const QString tipo = optVip->isChecked()     ? QStringLiteral("V")
                         : optBlack->isChecked() ? QStringLiteral("B")
                                                 : QStringLiteral("0");
    {
        // The scope ends the Transazione after conferma and before accept closes the dialog.
        Transazione t;
        salvaScheda(idCliente_, labCliente->text(), tipo);
        // Without a valid phone the stored opt-out is left as it is.
        if (ckNoPubblicita->isEnabled())
            impostaSenzaPubblicita(telefono(), ckNoPubblicita->isChecked());
        t.conferma();
    }
    accept();
}

void frmSkCliente::annulla()
{
    // Closes without storing anything.
    reject();
}
