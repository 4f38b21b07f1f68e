/*
 * Lets the operator enter a booking by hand, change an existing one, or turn a received SMS into a
 * booking. The constructor copies the globals idBookSel and modoCorreggi once: with the correction
 * flag the id names an smsin row, otherwise a nonzero id names a booking and zero means a new one.
 * registraPrenotazione checks day, time, meal, name and covers in that order, may ask about the
 * black list and the cover limit, then writes inside one Transazione. That write is either an
 * update through the view read at load time plus the customer's totals, or an insert plus the
 * customer's registration. A booking changed by another operator in the meantime drops the
 * transaction and rejects the dialog.
 */
#include "frmprenman.h"

#include "avvertenze.h"
#include "decisioni.h"

#include "calendario.h"
#include "concorrenza.h"
#include "filtri.h"
#include "globali.h"
#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"
#include "validatorefiltro.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <optional>

namespace {

// Title of the error boxes and of the accept questions; the changed-elsewhere notice in
// cambiataAltrove uses its own title.
const QString kTitolo = QStringLiteral("Attenzione!");

// Small pictures beside the state choices: envelope (waiting), push-pin
// (accepted), person with a letter (confirmed), as in the main lists.
QIcon iconaStato(int stato)
{
    // Drawn on a transparent 16x16 pixmap, the same size set as icon size on the state buttons;
    // any stato other than 0 or 1 gets the confirmed picture.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (stato) {
    case 0:
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(QColor(255, 250, 220));
        p.drawRect(1, 4, 14, 9);
        p.drawLine(1, 4, 8, 10);
        p.drawLine(15, 4, 8, 10);
        break;
    case 1:
        p.setPen(QPen(Qt::darkGray, 1.5));
        p.drawLine(8, 8, 4, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 20, 20));
        p.drawEllipse(QPointF(9, 5.5), 4.5, 4.5);
        break;
    default:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 90, 170));
        p.drawEllipse(QPointF(5, 4), 3, 3);
        p.drawRoundedRect(QRectF(1.5, 8, 7, 7), 2, 2);
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::white);
        p.drawRect(8, 7, 7, 6);
        p.drawLine(8, 7, 11, 10);
        p.drawLine(15, 7, 11, 10);
        break;
    }
    return QIcon(pm);
}

// Takes the string by value, so remove() never touches the caller's text. The meal limits are
// compared with the time as text, so they lose their colon first: "12:00" becomes "1200".
QString senzaDuePunti(QString s)
{
    return s.remove(QLatin1Char(':'));
}

// An empty text goes in as '' and never as Null.
QString nonNullo(const QString& s)
{
    // Tests isNull, not isEmpty, so only a null string is replaced and the bound SQL value is
    // always a string.
    return s.isNull() ? QStringLiteral("") : s;
}

// What came by SMS may hold more than a box lets one type (a long name,
// 120 covers, a long sender number): shown whole, or "Ok" would store it cut.
void mostraIntero(QLineEdit* t, const QString& testo)
{
    // The limit only grows: a box limited to 17 that receives 20 characters takes 20, while one
    // that receives 10 stays at 17.
    t->setMaxLength(qMax(t->maxLength(), int(testo.size())));
    t->setText(testo);
}

} // namespace

frmPRENman::frmPRENman(QWidget* parent) : QDialog(parent)
{
    // Copied at construction, so changing the globals while the dialog is open has no effect on
    // it. In correction mode idBook_ holds an smsin id, not a booking id.
    idBook_ = idBookSel;
    correggi_ = modoCorreggi;
    costruisci();

    // Starting day; a loaded booking replaces it with its stored day when that day can be read.
    mvGiorno->setSelectedDate(giornoCalendario());
    if (correggi_ && idBook_ != 0)
        caricaSMS();
    else if (idBook_ != 0)
        caricaPrenotazione();
    // The first label uses the long weekday format; once the day is changed, the lambda below
    // switches it to "dd mmm yy".
    labGiorno->setText(formattaData(mvGiorno->selectedDate(), QStringLiteral("dddd dd mmm")));

    // Set after the load, so that a stored text the operator does not touch
    // is written back exactly as it was.
    tNominativo->setValidator(new ValidatoreFiltro(QStringLiteral("C"), false, tNominativo));
    tNote->setValidator(new ValidatoreFiltro(QStringLiteral("C"), false, tNote));
    tCoperti->setValidator(new ValidatoreFiltro(QStringLiteral("I"), false, tCoperti));
    // Only digits, colon and dot get in; whether they form a time is checked by orarioDaScrivere
    // on focus out and at Ok.
    tOrario->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:.]*")), tOrario));
    tTelefono->setValidator(new ValidatoreFiltro(QStringLiteral("I"), true, tTelefono));

    auto mostraGiorno = [this] {
        labGiorno->setText(formattaData(mvGiorno->selectedDate(), QStringLiteral("dd mmm yy")));
    };
    // Both signals are connected: clicked covers a click on the day already selected,
    // selectionChanged covers moves made with the keyboard.
    connect(mvGiorno, &QCalendarWidget::clicked, this, mostraGiorno);
    connect(mvGiorno, &QCalendarWidget::selectionChanged, this, mostraGiorno);
}

// Builds the widgets and layouts only; their values are set afterwards by the constructor's loads.
void frmPRENman::costruisci()
{
    setObjectName(QStringLiteral("frmPRENman"));
    setWindowTitle(QStringLiteral("Prenotazione manuale"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto testo = [this](const char* nome, int massimo) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nome));
        t->setMaxLength(massimo);
        // This dialog filters every line edit, so eventFilter sees their keys and the focus
        // leaving the time box.
        t->installEventFilter(this);
        return t;
    };
    auto etichetta = [this](const QString& s) { return new QLabel(s, this); };

    mvGiorno = new QCalendarWidget(this);
    mvGiorno->setObjectName(QStringLiteral("mvGiorno"));
    impostaCalendario(mvGiorno);

    labGiorno = new QLabel(this);
    labGiorno->setObjectName(QStringLiteral("labGiorno"));
    labGiorno->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    labGiorno->setAlignment(Qt::AlignCenter);

    // Names and notes take what is typed, whatever its length: a box that
    // stopped at 30 or 120 characters cut them without a word. The covers
    // take one digit more than the largest number accepted, so that a slip
    // is refused with its reason instead of being cut.
    tNominativo = testo("tNominativo", 32767);
    tTelefono = testo("tTelefono", 17); // "00" and the 15 digits of the longest number
    // Shares grid row 3 with tTelefono, and only one of the two is shown. After caricaSMS the
    // hidden box still holds the number that registraPrenotazione reads.
    lTelefono = new QLabel(this);
    lTelefono->setObjectName(QStringLiteral("lTelefono"));
    lTelefono->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lTelefono->setVisible(false);
    // If kMassimoCoperti were 120, the limit would be 3 + 1 = 4 characters, so "1200" can be typed
    // and is refused with its reason at Ok.
    tCoperti = testo("tCoperti", int(QString::number(kMassimoCoperti).size()) + 1);
    tCoperti->setAlignment(Qt::AlignCenter);
    // "2030" or "20:30": the staff write a time either way.
    tOrario = testo("tOrario", 5);
    tOrario->setAlignment(Qt::AlignCenter);
    tNote = testo("tNote", 32767);


    ckFumatori = new QRadioButton(QStringLiteral("Fumatori"), this);
    ckFumatori->setObjectName(QStringLiteral("ckFumatori"));
    ckNonFumatori = new QRadioButton(QStringLiteral("Non fumatori"), this);
    ckNonFumatori->setObjectName(QStringLiteral("ckNonFumatori"));
    auto* gruppoZona = new QButtonGroup(this);
    gruppoZona->addButton(ckFumatori);
    gruppoZona->addButton(ckNonFumatori);
    // Most tables are for non-smokers: a booking taken by phone starts there.
    ckNonFumatori->setChecked(true);

    const QString nomiStato[3] = {QStringLiteral("Lista d'attesa"), QStringLiteral("Accettata"),
                                  QStringLiteral("Confermata")};
    auto* gruppoStato = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        oStato[i] = new QRadioButton(nomiStato[i], this);
        oStato[i]->setObjectName(QStringLiteral("oStato%1").arg(i));
        oStato[i]->setIcon(iconaStato(i));
        oStato[i]->setIconSize(QSize(16, 16));
        // Button ids 0 to 2 match the oStato indexes. At Ok, oStato[0] means state L, the other
        // two mean A, and oStato[2] also adds the reply reference.
        gruppoStato->addButton(oStato[i], i);
    }
    oStato[0]->setChecked(true);

    cmdConferma = new QPushButton(QStringLiteral("Ok"), this);
    cmdConferma->setObjectName(QStringLiteral("cmdConferma"));
    cmdConferma->setDefault(true);
    cmdConferma->setAutoDefault(true);
    cmdAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    // Not auto-default, so Enter pressed while Annulla has focus does not cancel by itself; Ok
    // stays the default button.
    cmdAnnulla->setAutoDefault(false);
    connect(cmdConferma, &QPushButton::clicked, this, &frmPRENman::registraPrenotazione);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmPRENman::annulla);

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(mvGiorno);
    sinistra->addWidget(etichetta(QStringLiteral("Giorno")));
    sinistra->addWidget(labGiorno);
    sinistra->addStretch();

    auto* campi = new QGridLayout;
    campi->addWidget(etichetta(QStringLiteral("Nominativo")), 0, 0, 1, 2);
    campi->addWidget(tNominativo, 1, 0, 1, 2);
    campi->addWidget(etichetta(QStringLiteral("Telefono")), 2, 0, 1, 2);
    campi->addWidget(tTelefono, 3, 0, 1, 2);
    // Same cell as tTelefono: the read-only number takes the place of the box when a booking or
    // SMS supplies it.
    campi->addWidget(lTelefono, 3, 0, 1, 2);
    campi->addWidget(etichetta(QStringLiteral("Coperti")), 4, 0);
    campi->addWidget(etichetta(QStringLiteral("Orario")), 4, 1);
    campi->addWidget(tCoperti, 5, 0);
    campi->addWidget(tOrario, 5, 1);
    campi->addWidget(etichetta(QStringLiteral("Note")), 6, 0, 1, 2);
    campi->addWidget(tNote, 7, 0, 1, 2);

    auto* zone = new QHBoxLayout;
    zone->addWidget(ckFumatori);
    zone->addWidget(ckNonFumatori);
    zone->addStretch();
    campi->addLayout(zone, 8, 0, 1, 2);

    auto* stati = new QVBoxLayout;
    for (auto* o : oStato)
        stati->addWidget(o);
    campi->addLayout(stati, 9, 0, 1, 2);
    campi->setRowStretch(10, 1);

    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addLayout(campi);

    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(cmdConferma);
    bottoni->addWidget(cmdAnnulla);

    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(alto);
    tutto->addLayout(bottoni);
    // Fixed size: the dialog follows its layout and cannot be resized.
    tutto->setSizeConstraint(QLayout::SetFixedSize);
}

void frmPRENman::caricaPrenotazione()
{
    // Read before the fields; aggiornaPrenotazioneVista later uses it, and a false result there is
    // handled as a booking changed elsewhere.
    vista_ = leggiPrenotazioneVista(idBook_);
    // The inner join on mittenti means a booking without its sender row returns no row, and every
    // field keeps its default.
    const auto s = rigaSQL(QStringLiteral("select a.nominativo, a.coperti, a.ora, a.nota, "
                                          " a.giorno, a.stato, a.id_mittente, b.telefono, "
                                          " a.id_smsin_rif, a.id_smsout_rif, a.zona "
                                          " from bookings as a, mittenti as b where a.id_book = ?"
                                          " and a.id_mittente=b.id_mittente"),
                           {idBook_});
    if (s) {
        mostraIntero(tNominativo, s->testoCampo(QStringLiteral("nominativo")));
        // The old customer, covers, time, day, state and SMS references are kept for the update's
        // statistics and for comunicaModifica.
        idClienteTag_ = s->campo(QStringLiteral("id_mittente")).toLongLong();
        tTelefono->setVisible(false);
        lTelefono->setText(s->testoCampo(QStringLiteral("telefono")));
        lTelefono->setVisible(true);
        copertiTag_ = s->campo(QStringLiteral("coperti")).toLongLong();
        mostraIntero(tCoperti, s->testoCampo(QStringLiteral("coperti")));
        oraTag_ = s->testoCampo(QStringLiteral("ora"));
        // oraTag_ keeps the stored text; only the box shows the display form.
        mostraIntero(tOrario, orarioMostrato(oraTag_));
        mostraIntero(tNote, s->testoCampo(QStringLiteral("nota")));
        // An unreadable day keeps the starting calendar day and leaves giornoTag_ invalid, so
        // stessoMomento is false and the past-time check applies.
        if (const auto giorno = leggiData(s->testoCampo(QStringLiteral("giorno")))) {
            mvGiorno->setSelectedDate(*giorno);
            giornoTag_ = *giorno;
        }
        idSmsinTag_ = s->campo(QStringLiteral("id_smsin_rif")).toLongLong();
        idSmsoutTag_ = s->campo(QStringLiteral("id_smsout_rif")).toLongLong();
        const QString stato = s->testoCampo(QStringLiteral("stato")).trimmed();
        statoTag_ = stato;
        // L is the waiting list; A without a reply SMS is accepted, A with one is confirmed. Any
        // other state keeps the oStato[0] set in costruisci.
        if (stato == QLatin1String("L"))
            oStato[0]->setChecked(true);
        else if (stato == QLatin1String("A"))
            oStato[idSmsoutTag_ == 0 ? 1 : 2]->setChecked(true);
        // Any zone other than F loads as non-smokers.
        if (s->testoCampo(QStringLiteral("zona")).trimmed() == QLatin1String("F"))
            ckFumatori->setChecked(true);
        else
            ckNonFumatori->setChecked(true);
    }
}

void frmPRENman::caricaSMS()
{
    // Only a message in state 9 is loaded; otherwise every field keeps its default.
    if (const auto s = rigaSQL(QStringLiteral("select mitt, messaggio from smsin where id_smsin = ? and stato = 9"),
                               {idBook_})) {
        const QString numero = s->testoCampo(QStringLiteral("mitt"));
        const QString messaggio = s->testoCampo(QStringLiteral("messaggio"));
        mostraIntero(tTelefono, numero);
        tTelefono->setVisible(false);
        lTelefono->setText(numero);
        lTelefono->setVisible(true);
        // The whole message goes into the notes for the operator to read and rewrite.
        tNote->setText(messaggio);
        oStato[0]->setChecked(true);
        const QString nome =
            valoreSQL(QStringLiteral("select nominativo from mittenti where telefono = ?"), {numero});
        // A result of "-1" means no registered name, and the box is left empty.
        tNominativo->setText(nome == QLatin1String("-1") ? QString() : nome);
    }
}

QString frmPRENman::tipoFiltro(QObject* oggetto) const
{
    if (oggetto == tNominativo || oggetto == tNote)
        return QStringLiteral("C");
    if (oggetto == tCoperti)
        return QStringLiteral("I");
    if (oggetto == tTelefono)
        return QStringLiteral("T");
    return {};
}

bool frmPRENman::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut && oggetto == tOrario) {
        // Leaving the time box rewrites it at once in the form that will be read.
        completaOrario();
    } else if (evento->type() == QEvent::KeyPress) {
        const QString tipo = tipoFiltro(oggetto);
        auto* tasto = static_cast<QKeyEvent*>(evento);
        const QString testo = tasto->text();
        // Keys without a character (arrows, Delete, shortcuts) are not filtered.
        const bool comando = tasto->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Only printable characters are filtered: codes below 32 are control keys and 127 is
        // Delete.
        if (!tipo.isEmpty() && !testo.isEmpty() && !comando && testo.at(0).unicode() >= 32
            && testo.at(0).unicode() != 127) {
            QString risultato;
            for (const QChar c : testo) {
                // The phone box lets '+' through unchanged and sends every other character through
                // the integer filter.
                if (tipo == QLatin1String("T") && c == QLatin1Char('+')) {
                    risultato += c;
                    continue;
                }
                // A result of 0 drops the character; any other result is the character to insert,
                // possibly changed.
                const int r = filtraCarattere(tipo == QLatin1String("T") ? QStringLiteral("I") : tipo,
                                              c.unicode());
                if (r != 0)
                    risultato += QChar(r);
            }
            // When the filter changes nothing, the key goes on as usual. Otherwise the filtered
            // text is inserted by hand and the key is eaten; if every character was dropped,
            // nothing is inserted.
            if (risultato != testo) {
                if (!risultato.isEmpty())
                    static_cast<QLineEdit*>(oggetto)->insert(risultato);
                return true;
            }
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void frmPRENman::completaOrario()
{
    // Shown as it will be read: "20" and "2000" become "20:00".
    if (const auto ora = orarioDaScrivere(tOrario->text()))
        tOrario->setText(orarioMostrato(*ora));
}

void frmPRENman::registraPrenotazione()
{
    const Opzioni& o = opzioni();
    auto errore = [](const QString& testo, QWidget* fuoco) {
        prompter().messaggio(testo, kTitolo, Prompter::Icona::Errore);
        fuoco->setFocus();
    };

    // Normalized first, so the box shows the time that the checks below use.
    completaOrario();
    const QString scritto = tOrario->text().trimmed();
    // A text orarioDaScrivere cannot read is kept as typed, so the validity check below can refuse
    // it.
    const QString ora = orarioDaScrivere(scritto).value_or(scritto);
    const QDate giorno = mvGiorno->selectedDate();

    if (giorno < oggi())
        return errore(QStringLiteral("Impossibile effettuare una prenotazione per i giorni già passati!"),
                      mvGiorno);

    // An empty time is left to the meal check.
    if (!ora.isEmpty() && !orarioDaScrivere(ora))
        return errore(QStringLiteral("L'orario indicato non è valido!"), tOrario);

    // Today at a time already gone is refused like a past day. A booking
    // being changed keeps its own day and time without this check: its
    // table may be seated already.
    const bool stessoMomento = idBook_ != 0 && !correggi_ && giorno == giornoTag_
        && ora == orarioDaScrivere(oraTag_).value_or(oraTag_.trimmed());
    if (!ora.isEmpty() && !stessoMomento && orarioGiaPassato(giorno, ora, adesso()))
        return errore(QStringLiteral("Impossibile effettuare una prenotazione per un orario già passato!"), tOrario);

    QString pasto;
    // Lunch is tried first, so a time inside both ranges counts as lunch. An empty time falls
    // through to the error, which lists all four limits.
    if (!ora.isEmpty() && senzaDuePunti(o.OPZ_LIMIT_PA) <= ora && ora <= senzaDuePunti(o.OPZ_LIMIT_PB))
        pasto = QStringLiteral("P");
    else if (!ora.isEmpty() && senzaDuePunti(o.OPZ_LIMIT_CA) <= ora
             && ora <= senzaDuePunti(o.OPZ_LIMIT_CB))
        pasto = QStringLiteral("C");
    else
        return errore(QStringLiteral("L'orario indicato non rientra nell'intervallo impostato per i pasti!")
                          + QStringLiteral("\nPranzo dalle ") + o.OPZ_LIMIT_PA + QStringLiteral(" alle ")
                          + o.OPZ_LIMIT_PB + QStringLiteral("\nCena dalle ") + o.OPZ_LIMIT_CA
                          + QStringLiteral(" alle ") + o.OPZ_LIMIT_CB,
                      tOrario);

    const QString nome = nonNullo(tNominativo->text());
    if (nome.trimmed().isEmpty())
        return errore(QStringLiteral("Indicare un nominativo per la prenotazione!"), tNominativo);

    // Only a whole number above zero is a number of covers.
    const auto coperti = leggiIntero(tCoperti->text().trimmed());
    if (!coperti || *coperti <= 0)
        return errore(QStringLiteral("Indicare il numero di coperti per la prenotazione!"), tCoperti);
    if (*coperti > kMassimoCoperti)
        return errore(QStringLiteral("Il numero di coperti non può superare ") + QString::number(kMassimoCoperti)
                          + QStringLiteral("!"),
                      tCoperti);

    // True only when an existing booking is being changed; a correction always inserts a new
    // booking.
    const bool cambio = !correggi_ && idBook_ != 0;
    // A number typed with dashes ("333-1234567") is the same phone.
    QString numero = tTelefono->text().trimmed();
    // In correction mode the sender number from the SMS is kept as received, dashes included.
    if (!correggi_)
        numero.remove(QLatin1Char('-'));
    if (!cambio && !correggi_ && numero.isEmpty())
        numero = adesso().toString(QStringLiteral("yyyyMMddhhmmss"));

    const QString zona = ckFumatori->isChecked() ? QStringLiteral("F") : QStringLiteral("N");
    const QString stato = oStato[0]->isChecked() ? QStringLiteral("L") : QStringLiteral("A");
    const bool confermata = oStato[2]->isChecked();
    // 0 for a waiting or accepted booking; for a confirmed one, the stored reply SMS id, or -1
    // when there is none.
    const qint64 rifRisposta = confermata ? (idSmsoutTag_ != 0 ? idSmsoutTag_ : -1) : 0;
    const QString iso = dataISO(giorno);
    const QString nota = nonNullo(tNote->text());

    // An accepted booking of a black-listed customer, or one that takes its
    // zone over the covers, is asked about (No by default), not refused.
    if (stato == QLatin1String("A")) {
        // Both questions are built before either is asked; an empty text means nothing to ask. A
        // change is checked by its booking id, a new booking by its number.
        const QString avvertenze[] = {
            cambio ? domandaListaNeraPrenotazioni({idBook_}) : domandaListaNeraNumero(numero),
            domandaOltreMassimo({Accettazione{cambio ? idBook_ : 0, giorno, pasto, zona, *coperti}}),
        };
        for (const QString& domanda : avvertenze) {
            // No leaves everything unsaved and puts the focus back on the states.
            if (!domanda.isEmpty() && !prompter().domandaPredefinitaNo(domanda, kTitolo)) {
                oStato[0]->setFocus();
                return;
            }
        }
    }

    // Ended early, before the operator is told, when another operator
    // changed the booking (or corrected the SMS) while the dialog was open.
    std::optional<Transazione> t(std::in_place);
    if (cambio) {
        QString assegnazioni = QStringLiteral("nominativo = ?, coperti = ?, ora = ?, nota = ?,"
                                              " zona = ?, giorno = ?, pasto = ?, stato = ?");
        QVariantList valori{nome, *coperti, ora, nota, zona, iso, pasto, stato};
        // The reply reference is written only when confirming; in the other states id_smsout_rif
        // keeps its stored value.
        if (confermata) {
            assegnazioni += QStringLiteral(", id_smsout_rif = ?");
            valori << rifRisposta;
        }
        if (!aggiornaPrenotazioneVista(vista_, assegnazioni, valori))
            return cambiataAltrove(t);
        // Adds the difference in covers: going from 4 to 6 adds 6 - 4 = 2 to the customer's total,
        // and the booking count stays the same.
        scriviSQL(QStringLiteral("update stat_mittenti set tot_coperti = tot_coperti + ? - ?,"
                                 " ultima_pren = ? where id_mittente = ?"),
                  {*coperti, copertiTag_, iso, idClienteTag_});
        // Gets the old day, time, covers and state read at load time, so the change can be
        // compared with them.
        comunicaModifica(idBook_, {giornoTag_, oraTag_, copertiTag_, statoTag_});
    } else {
        // Correction mode: if the SMS cannot be marked corrected, it is treated as handled
        // elsewhere.
        if (correggi_ && !segnaCorrettoSeScartato(idBook_))
            return cambiataAltrove(t);
        bloccaFinoAllaConferma(QStringLiteral("mittente ") + numero);
        const Cliente cliente = trovaORegistraCliente(numero, nome);
        const qint64 idCliente = cliente.id;
        const QString categoria = cliente.categoria;
        // id_smsin_rif points to the corrected SMS only in correction mode; tipo stores the
        // customer's category.
        scriviSQL(QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti,"
                                 " giorno, ora, nota, zona, pasto, stato, id_smsin_rif, id_smsout_rif,"
                                 " tipo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {dataOraISO(adesso()), idCliente, nome, *coperti, iso, ora, nota, zona, pasto, stato,
                   correggi_ ? idBook_ : 0, rifRisposta, categoria});
        // The statistics row is updated only for a customer id above zero.
        if (idCliente > 0)
            scriviSQL(QStringLiteral("update stat_mittenti set tot_pren = tot_pren + 1,"
                                     " tot_coperti = tot_coperti + ?, ultima_pren = ?"
                                     " where id_mittente = ?"),
                      {*coperti, iso, idCliente});
    }
    // The transaction is confirmed before the dialog closes, so accept() is reached only after a
    // committed save.
    t->conferma();
    accept();
}

void frmPRENman::cambiataAltrove(std::optional<Transazione>& transazione)
{
    // Resetting destroys the transaction without conferma, so none of the dialog's writes are
    // committed.
    transazione.reset(); // nothing of this dialog is kept
    prompter().messaggio(testoPrenotazioneCambiata(), QStringLiteral("Ristavo"), Prompter::Icona::Avviso);
    reject();
}

void frmPRENman::annulla()
{
    // Closes without asking, whatever has been typed.
    reject();
}
