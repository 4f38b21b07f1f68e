/*
 * Tests the operator's context menus built by MenuOperatore: which entries each booking, day and
 * customer kind shows, what each action writes to the database, which questions it asks, and how
 * often the view is rebuilt. FintaFinestra plays the main window: it fills four tree lists from
 * SQL with the per-row data roles the menu reads, and it records timer stops and view rebuilds. A
 * test creates customers and bookings, fills and selects rows with seleziona, prepares a menu for
 * that list and then runs one action with esegui. The scripted prompter in BancoDialoghi answers
 * the questions and records each request, and eseguiDialogo replaces the run of a modal dialog.
 */
#include "../dialoghi/banco_dialoghi.h"
#include "frmasstavolo.h"
#include "frmprenman.h"
#include "frmskcliente.h"
#include "menuoperatore.h"
#include "prenotazionevista.h"
#include "motore.h"
#include "statosms.h"
#include "telefono.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// A window with the four lists filled as the main window fills them: key,
// customer, state icon and customer-kind icon per row.
class FintaFinestra : public QWidget, public FinestraPrenotazioni {
public:
    // Builds the four lists in a vertical layout. Extended selection lets tests select several
    // rows at once, and the loop over the members' addresses gives each list the same setup.
    FintaFinestra()
    {
        auto* l = new QVBoxLayout(this);
        for (QTreeWidget** t : {&lvAccConf, &lvListaCanc, &lvSMSok, &LvSMSko}) {
            *t = new QTreeWidget(this);
            (*t)->setSelectionMode(QAbstractItemView::ExtendedSelection);
            (*t)->setColumnCount(7);
            l->addWidget(*t);
        }
    }

    // Filled for area 1, the accepted bookings of the day.
    QTreeWidget* lvAccConf;
    // Filled for every area other than 1, 2 and 4, so both the waiting (0) and the cancelled (3)
    // bookings land here.
    QTreeWidget* lvListaCanc;
    // Filled for area 2: the outgoing SMS tied to a booking of the selected day.
    QTreeWidget* lvSMSok;
    // Filled for area 4: incoming SMS with stato 9, whatever the day.
    QTreeWidget* LvSMSko;
    // Day handed to the menu through giornoSelezionato; tests move it with addDays to reach past
    // and future days.
    QDate giorno = oggiProva();
    // Chooses the list riempi fills. Only the values 0, 1 and 3 reach the stati lookup, giving the
    // booking states "L", "A" and "C".
    int area = 0;
    // Counts CreaVista calls, so a test can check that an action rebuilt the view once, or not at
    // all when it was refused.
    int viste = 0;
    // Set false by the stop call and true by the start call; tests check it is false while a
    // dialog is open and true again afterwards.
    bool timerAttivo = true;
    // Null until the first riempi, which points it at the list it has just filled.
    QTreeWidget* corrente = nullptr;

    QDate giornoSelezionato() const override { return giorno; }
    int areaSelezionata() const override { return area; }
    void fermaTimerInviaRicevi() override { timerAttivo = false; }
    void avviaTimerInviaRicevi() override { timerAttivo = true; }
    QTreeWidget* listaCorrente() const override { return corrente; }
    QWidget* finestra() override { return this; }
    // The menu calls this to rebuild the view. The count goes up before the list is refilled, and
    // the refill clears every item the menu may have read before.
    void CreaVista() override
    {
        ++viste;
        riempi();
    }

    // Each branch sets corrente and runs a query with the same column order: key, customer id,
    // icon number, customer kind and, for bookings only, the phone. For example, area 3 gives icon
    // "3" and the state stati[3] = "C".
    void riempi()
    {
        // Indexed by area. Entry 2 is never read, because area 2 takes its own branch.
        static const char* stati[] = {"L", "A", "", "C"};
        if (area == 4) {
            corrente = LvSMSko;
            // SMS rows carry no customer, a fixed icon 2 and an empty kind, and have only four
            // columns, so no phone role is set.
            carica(LvSMSko, "select id_smsin, 0, 2, '' from smsin where stato = 9 order by id_smsin", {});
        } else if (area == 2) {
            corrente = lvSMSok;
            // The icon comes from the SMS stato: 0 gives 5, 1 gives 4, anything else gives 2. Only
            // SMS tied to a booking (id_book_rif > 0) on the selected day are shown.
            carica(lvSMSok,
                   "select id_smsout, 0, case stato when 0 then 5 when 1 then 4 else 2 end, ''"
                   " from smsout where id_book_rif > 0 and giorno = ? order by id_smsout",
                   {dataISO(giorno)});
        } else {
            corrente = area == 1 ? lvAccConf : lvListaCanc;
            // On the accepted list the icon is 4 when the booking already points at a confirmation
            // SMS and 1 otherwise. The waiting list always gets 5 and the cancelled list 3.
            const char* icona = area == 1 ? "case when b.id_smsout_rif <> 0 then 4 else 1 end"
                                          : (area == 0 ? "5" : "3");
            carica(corrente,
                   QStringLiteral("select b.id_book, m.id_mittente, %1, m.tipo, m.telefono from bookings b, mittenti m"
                                  " where b.giorno = ? and b.stato = ? and m.id_mittente = b.id_mittente"
                                  " order by b.id_book")
                       .arg(QLatin1String(icona)),
                   {dataISO(giorno), QLatin1String(stati[area])});
        }
    }

    // Rebuilds list t from the query. Every row gets its key as "id" plus the first column (key 17
    // gives "id17") and the icon number. Booking rows also get the customer id and the result of
    // eNumeroTelefono on the phone, and column 2 gets the kind icon.
    void carica(QTreeWidget* t, const QString& sql, const QVariantList& valori)
    {
        t->clear();
        for (const Riga& s : righeSQL(sql, valori)) {
            auto* it = new QTreeWidgetItem(t);
            it->setData(0, Qt::UserRole, QStringLiteral("id") + s.testoCampo(0));
            // The SMS lists get no customer role, since their second column is always 0.
            if (t != lvSMSok && t != LvSMSko)
                it->setData(0, Qt::UserRole + 1, s.campo(1).toInt());
            it->setData(0, Qt::UserRole + 2, s.campo(2).toInt());
            // Only the booking queries have a fifth column, so only booking rows get the phone
            // role.
            if (s.numeroCampi() > 4)
                it->setData(0, Qt::UserRole + 3, eNumeroTelefono(s.testoCampo(4)));
            // The kind is trimmed before comparing, so "V" gives icon 6, "B" gives 2, and an empty
            // or other kind gives 0.
            const QString tipo = s.testoCampo(3).trimmed();
            it->setData(2, Qt::UserRole + 2, tipo == "V" ? 6 : (tipo == "B" ? 2 : 0));
        }
        // An empty list is disabled. nessunMenu relies on this to check that no menu is prepared
        // on an empty list.
        t->setEnabled(t->topLevelItemCount() > 0);
    }

    // Shows `area` and selects its rows `righe` (list order), the first current.
    QTreeWidget* seleziona(int nuovaArea, QList<int> righe)
    {
        // Refills the list for the new area, so row indices refer to query order, which is
        // ascending by key.
        area = nuovaArea;
        riempi();
        // Drops any selection left from earlier, so only the rows given here end up selected.
        corrente->clearSelection();
        for (int i = 0; i < righe.size(); ++i) {
            QTreeWidgetItem* it = corrente->topLevelItem(righe[i]);
            // The first index listed becomes the current row even when it is not the lowest one.
            // {3, 0, 2} makes row 3 current and selects rows 0, 2 and 3.
            if (i == 0)
                corrente->setCurrentItem(it);
            it->setSelected(true);
        }
        return corrente;
    }
};

namespace {

// Returns the object names of the visible actions in menu order. Separators are actions too, so
// named separators such as trattoCliente and trattoScheda appear in the list, while hidden entries
// are left out.
QStringList vociVisibili(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions())
        if (a->isVisible())
            out << a->objectName();
    return out;
}

// Reads one booking's state letter as text for the comparisons.
QString stato(qint64 id)
{
    return val("select stato from bookings where id_book = ?", {id});
}

// Runs `durante` while a question is on screen, as the minute timer of the
// automatic exchange may do behind a real message box.
class PrompterConRinfresco : public PrompterScriptato {
public:
    // Optional side effect, left empty unless a test assigns it.
    std::function<void()> durante;
    // Only yes/no questions trigger the side effect. It runs before the scripted answer is taken,
    // so the menu sees the change while its question is still open.
    bool domanda(const QString& testo, const QString& titolo) override
    {
        if (durante)
            durante();
        return PrompterScriptato::domanda(testo, titolo);
    }
};

} // namespace

// QtTest runs each private slot as a test, and each *_data slot feeds rows to the slot of the same
// name. Every test builds its own BancoDialoghi, window and MenuOperatore, so no selection or menu
// state carries over from one test to the next.
class TestMenuOperatore : public QObject {
    Q_OBJECT
private slots:
    // Columns: area to show, day offset from oggiProva, booking state, confirmation-SMS reference,
    // customer kind ("" plain, "V", "B", or "-" for a customer without a phone), and the expected
    // visible entry names in menu order.
    void vociDelMenu_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("giorni");
        QTest::addColumn<QString>("statoPren");
        QTest::addColumn<int>("rif");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("voci");
        const QStringList cliente{"voceAggiungiVIP", "voceAggiungiListaNera"};
        QTest::newRow("attesa di domani")
            << 0 << 1 << "L" << 0 << ""
            << QStringList{"voceAccetta", "voceRifiuta", "voceSMSPersonalizzato", "voceAssegnaTavolo",
                           "trattoCliente", "voceAggiungiVIP", "voceAggiungiListaNera", "trattoScheda",
                           "voceSchedaCliente", "voceModificaPrenotazione"};
        // With a non-zero confirmation reference (5) the booking counts as confirmed, so
        // voceInviaConferma is hidden. The next row, with 0, shows it.
        QTest::newRow("confermata di oggi")
            << 1 << 0 << "A" << 5 << ""
            << QStringList{"voceCancellaPrenotazione", "voceSMSPersonalizzato", "voceRimettiInAttesa",
                           "voceAssegnaTavolo", "voceNonPresentato", "trattoCliente", "voceAggiungiVIP", "voceAggiungiListaNera",
                           "trattoScheda", "voceSchedaCliente", "voceModificaPrenotazione"};
        QTest::newRow("accettata senza conferma")
            << 1 << 0 << "A" << 0 << ""
            << QStringList{"voceCancellaPrenotazione", "voceSMSPersonalizzato", "voceRimettiInAttesa",
                           "voceAssegnaTavolo", "voceInviaConferma", "voceNonPresentato", "trattoCliente", "voceAggiungiVIP",
                           "voceAggiungiListaNera", "trattoScheda", "voceSchedaCliente", "voceModificaPrenotazione"};
        QTest::newRow("cancellata di oggi")
            << 3 << 0 << "C" << 0 << ""
            << QStringList{"voceAccetta", "voceSMSPersonalizzato", "voceRimettiInAttesa", "trattoCliente",
                           "voceAggiungiVIP", "voceAggiungiListaNera", "trattoScheda", "voceSchedaCliente",
                           "voceModificaPrenotazione"};
        // On a past day the entries that change the booking disappear, together with the
        // trattoCliente separator. Only the custom SMS, the list entries and the customer card
        // remain.
        QTest::newRow("attesa di ieri")
            << 0 << -1 << "L" << 0 << ""
            << QStringList{"voceSMSPersonalizzato", "voceAggiungiVIP", "voceAggiungiListaNera", "trattoScheda",
                           "voceSchedaCliente"};
        QTest::newRow("cancellata di ieri")
            << 3 << -1 << "C" << 0 << ""
            << QStringList{"voceSMSPersonalizzato", "voceAggiungiVIP", "voceAggiungiListaNera", "trattoScheda",
                           "voceSchedaCliente"};
        // An accepted booking of yesterday still offers the table and the no-show entries, which a
        // waiting or cancelled booking of yesterday does not.
        QTest::newRow("accettata di ieri: tavolo")
            << 1 << -1 << "A" << 0 << ""
            << QStringList{"voceSMSPersonalizzato", "voceAssegnaTavolo", "voceNonPresentato", "voceAggiungiVIP", "voceAggiungiListaNera",
                           "trattoScheda", "voceSchedaCliente"};
        // A V.I.P. customer sees "remove from V.I.P." in place of "add". The black-list row
        // further down swaps the black-list pair the same way.
        QTest::newRow("cliente V.I.P.")
            << 0 << -1 << "L" << 0 << "V"
            << QStringList{"voceSMSPersonalizzato", "voceTogliVIP", "voceAggiungiListaNera", "trattoScheda",
                           "voceSchedaCliente"};
        // Taken at the counter without a phone: no SMS can confirm it.
        QTest::newRow("accettata senza telefono")
            << 1 << 0 << "A" << 0 << "-"
            << QStringList{"voceCancellaPrenotazione", "voceSMSPersonalizzato", "voceRimettiInAttesa",
                           "voceAssegnaTavolo", "voceNonPresentato", "trattoCliente", "voceAggiungiVIP", "voceAggiungiListaNera",
                           "trattoScheda", "voceSchedaCliente", "voceModificaPrenotazione"};
        QTest::newRow("cliente in black list")
            << 0 << -1 << "L" << 0 << "B"
            << QStringList{"voceSMSPersonalizzato", "voceAggiungiVIP", "voceTogliListaNera", "trattoScheda",
                           "voceSchedaCliente"};
    }
    // Creates one customer and one booking for the row's day and state, shows the area, and
    // compares the visible entries with the expected list.
    void vociDelMenu()
    {
        QFETCH(int, area);
        QFETCH(int, giorni);
        QFETCH(QString, statoPren);
        QFETCH(int, rif);
        QFETCH(QString, tipo);
        QFETCH(QStringList, voci);
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        // "-": a customer whose number is the time stamp of a manual booking.
        const qint64 c = tipo == QLatin1String("-") ? nuovoCliente("20261215093000", "ROSSI")
                                                    : nuovoCliente("+393331112222", "ROSSI", tipo);
        // The offset is applied to the fixed test day, so -1 is always the day before oggiProva,
        // whatever the clock says.
        f.giorno = oggiProva().addDays(giorni);
        ::nuovaPrenotazione({.cliente = c, .giorno = f.giorno, .stato = statoPren, .smsoutRif = rif});
        // Row 0 is the only booking, and it also becomes the current row.
        QTreeWidget* l = f.seleziona(area, {0});
        // Preparing returns true only when there is a row to act on. nessunMenu checks the false
        // cases.
        QVERIFY(m.preparaMenuPrenotazioni(l, area));
        QCOMPARE(vociVisibili(m.menuPrenotazioni), voci);
    }

    // Checks every entry's text in menu order, with separators shown as "-". The first separator
    // stands for trattoCliente and the second for trattoScheda.
    void menuNomiETesti()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        QStringList testi;
        for (QAction* a : m.menuPrenotazioni->actions())
            testi << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(testi, (QStringList{"Accetta", "Rifiuta", "Cancella prenotazione", "Invia SMS personalizzato",
                                     "Rimetti in lista di attesa", "Assegna il tavolo", "Invia SMS di conferma",
                                     "Non presentato", "-", "Lista V.I.P.", "Togli dalla lista V.I.P.", "Lista nera",
                                     "Togli dalla lista nera", "-", "Scheda cliente", "Modifica prenotazione"}));
        QCOMPARE(m.menuPrenotazioni->objectName(), QStringLiteral("menuPrenotazioni"));
        // These actions are found by searching the window, so they sit in the window's object
        // tree. This is why other tests look an action up on m first and then on f.
        QVERIFY(f.findChild<QAction*>("trattoScheda"));
        QCOMPARE(f.findChild<QAction*>("voceEliminaDefinitivamente")->text(),
                 QStringLiteral("Elimina definitivamente"));
        QCOMPARE(f.findChild<QAction*>("voceInviaDiNuovo")->text(), QStringLiteral("Effettua di nuovo l'invio"));
    }

    // A past day hides entries; the next menu on today shows them again.
    void ieriPoiOggi()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        ::nuovaPrenotazione({.cliente = c, .giorno = oggiProva().addDays(-1)});
        ::nuovaPrenotazione({.cliente = c, .giorno = oggiProva()});
        // On yesterday, row 0 is the booking of that day.
        f.giorno = oggiProva().addDays(-1);
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(0, {0}), 0));
        QVERIFY(!m.voceModificaPrenotazione->isVisible());
        QVERIFY(!m.voceAssegnaTavolo->isVisible());
        // Same menu object, prepared again on today's booking: the entries hidden for the past day
        // must be visible again, so preparing resets visibility each time.
        f.giorno = oggiProva();
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(0, {0}), 0));
        QVERIFY(m.voceModificaPrenotazione->isVisible());
        QVERIFY(m.voceAssegnaTavolo->isVisible());
    }

    // Covers every case where preparing must refuse: an empty booking list, an empty scarti list,
    // and a filled list with no current row.
    void nessunMenu()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        f.area = 1;
        // No bookings exist yet, so the accepted list is left empty and disabled.
        f.riempi();
        QVERIFY(!f.lvAccConf->isEnabled());
        QVERIFY(!m.preparaMenuPrenotazioni(f.lvAccConf, 1));
        QVERIFY(!m.preparaMenuScartati(f.LvSMSko));
        ::nuovaPrenotazione({.cliente = nuovoCliente("+393331112222", "ROSSI"), .stato = "A"});
        f.riempi();
        // Rows exist but none is current. Preparing still refuses, so the menu works from the
        // current row and not only from the selection.
        f.lvAccConf->setCurrentItem(nullptr);
        QVERIFY(!m.preparaMenuPrenotazioni(f.lvAccConf, 1));
        // Opening the menu goes through the same preparation and simply returns when it refuses,
        // without showing anything.
        m.apriMenuPrenotazioni(f.lvAccConf, 1, QPoint(10, 10)); // returns: no menu to show
    }

    void accettaTreConUnaDomanda_data()
    {
        QTest::addColumn<bool>("si");
        QTest::newRow("sì") << true;
        QTest::newRow("no") << false;
    }
    // Four bookings for tomorrow, with rows 3, 0 and 2 selected. One question covers the whole
    // selection; a yes accepts exactly those three and a no changes nothing.
    void accettaTreConUnaDomanda()
    {
        QFETCH(bool, si);
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids << ::nuovaPrenotazione({.cliente = c, .giorno = oggiProva().addDays(1)});
        f.giorno = oggiProva().addDays(1);
        // ids[i] is row i, because rows are ordered by key and the bookings were created in order.
        QTreeWidget* l = f.seleziona(0, {3, 0, 2});
        QVERIFY(m.preparaMenuPrenotazioni(l, 0));
        b.prompter.risposteDomanda = {si};
        // Resets the counter so that only the refresh caused by the action is counted.
        f.viste = 0;
        m.esegui(m.voceAccetta);
        QCOMPARE(b.prompter.richieste.size(), 1);
        QCOMPARE(b.prompter.richieste[0].testo, QStringLiteral("Vuoi accettare le prenotazioni selezionate?"));
        QCOMPARE(b.prompter.richieste[0].titolo, QStringLiteral("Accettazione"));
        const QString dopo = si ? "A" : "L";
        QCOMPARE((QStringList{stato(ids[0]), stato(ids[1]), stato(ids[2]), stato(ids[3])}),
                 (QStringList{dopo, "L", dopo, dopo}));
        // One rebuild after a yes; no rebuild when the operator says no.
        QCOMPARE(f.viste, si ? 1 : 0);
        // After the rebuild area 0 is still shown, so the waiting list holds only the booking that
        // was not selected.
        if (si)
            QCOMPARE(f.lvListaCanc->topLevelItemCount(), 1);
    }

    // One selected row, one action: question, statement, refresh.
    void azioniPerRiga_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("statoPrima");
        QTest::addColumn<QString>("tipoPrima");
        QTest::addColumn<QString>("azione");
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<QStringList>("dopo"); // booking stato, msg_scarto, customer tipo
        const QString acc = QStringLiteral("Accettazione");
        const QString att = QStringLiteral("Attenzione!");
        // Refusing sets "C" but leaves msg_scarto null, while cancelling writes the operator text
        // in the next row.
        QTest::newRow("rifiuta") << 0 << "L" << "" << "voceRifiuta"
                                 << "Vuoi rifiutare le richieste di prenotazione selezionate?" << "Rifiuto"
                                 << QStringList{"C", "<null>", ""};
        QTest::newRow("cancella") << 1 << "A" << "" << "voceCancellaPrenotazione"
                                  << "Vuoi cancellare le prenotazioni selezionate?" << acc
                                  << QStringList{"C", "CANCELLATO MANUALMENTE DA OPERATORE", ""};
        QTest::newRow("rimetti in attesa") << 3 << "C" << "" << "voceRimettiInAttesa"
                                           << "Vuoi rimettere di nuovo le prenotazioni selezionate in lista di attesa?"
                                           << acc << QStringList{"L", "<null>", ""};
        QTest::newRow("accetta cancellata") << 3 << "C" << "" << "voceAccetta"
                                            << "Vuoi accettare le prenotazioni selezionate?" << acc
                                            << QStringList{"A", "<null>", ""};
        QTest::newRow("V.I.P.") << 0 << "L" << "" << "voceAggiungiVIP"
                                << "Sicuro di voler inserire i clienti selezionati nella lista V.I.P.?" << att
                                << QStringList{"L", "<null>", "V"};
        QTest::newRow("V.I.P. diventa black list") << 0 << "L" << "V" << "voceAggiungiListaNera"
                                                   << "Sicuro di voler inserire il cliente nella lista nera?"
                                                   << att << QStringList{"L", "<null>", "B"};
        // Removing a customer from a list asks nothing and sets the kind back to "0".
        QTest::newRow("togli V.I.P.") << 0 << "L" << "V" << "voceTogliVIP" << "" << ""
                                      << QStringList{"L", "<null>", "0"};
        QTest::newRow("togli black list") << 0 << "L" << "B" << "voceTogliListaNera" << "" << ""
                                          << QStringList{"L", "<null>", "0"};
    }
    // A second customer and booking are created but not selected. They must stay untouched, which
    // shows the action works only on the selected row.
    void azioniPerRiga()
    {
        QFETCH(int, area);
        QFETCH(QString, statoPrima);
        QFETCH(QString, tipoPrima);
        QFETCH(QString, azione);
        QFETCH(QString, domanda);
        QFETCH(QString, titolo);
        QFETCH(QStringList, dopo);
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI", tipoPrima);
        const qint64 altro = nuovoCliente("+393339998888", "ALTRO");
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .stato = statoPrima});
        const qint64 intatta = ::nuovaPrenotazione({.cliente = altro, .stato = statoPrima});
        // Row 0 is the first booking, the one of customer c.
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(area, {0}), area));
        // Every question is answered yes, however many are asked.
        b.prompter.rispostaDomandaPredefinita = true;
        m.esegui(m.findChild<QAction*>(azione) ? m.findChild<QAction*>(azione) : f.findChild<QAction*>(azione));
        QCOMPARE(b.prompter.testi(), domanda.isEmpty() ? QStringList{} : QStringList{domanda});
        if (!domanda.isEmpty())
            QCOMPARE(b.prompter.richieste[0].titolo, titolo);
        QCOMPARE((QStringList{stato(id), riga("select msg_scarto from bookings where id_book = ?", {id}).value(0),
                              val("select tipo from mittenti where id_mittente = ?", {c})}),
                 (QStringList{dopo[0], dopo[1], dopo[2] == "" ? "0" : dopo[2]}));
        QCOMPARE(stato(intatta), statoPrima);
        QCOMPARE(val("select tipo from mittenti where id_mittente = ?", {altro}), QStringLiteral("0"));
        // Exactly one rebuild, even for the actions that ask nothing.
        QCOMPARE(f.viste, 1);
    }

    // Taking customers off one list leaves the selected customers of the
    // other list where they are.
    void togliSoloDallaPropriaLista_data()
    {
        QTest::addColumn<QString>("azione");
        QTest::addColumn<QString>("corrente"); // category of the focused row
        QTest::addColumn<QString>("altro");    // category of the other selected row
        QTest::newRow("togli V.I.P., la black list resta") << "voceTogliVIP" << "V" << "B";
        QTest::newRow("togli black list, i V.I.P. restano") << "voceTogliListaNera" << "B" << "V";
    }
    // Both rows are selected and the focused row is customer c. Removing c's kind must leave
    // customer d's other kind as it was.
    void togliSoloDallaPropriaLista()
    {
        QFETCH(QString, azione);
        QFETCH(QString, corrente);
        QFETCH(QString, altro);
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI", corrente);
        const qint64 d = nuovoCliente("+393339998888", "BIANCHI", altro);
        ::nuovaPrenotazione({.cliente = c, .stato = "L"});
        ::nuovaPrenotazione({.cliente = d, .stato = "L"});
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(0, {0, 1}), 0));
        m.esegui(m.findChild<QAction*>(azione) ? m.findChild<QAction*>(azione) : f.findChild<QAction*>(azione));
        QCOMPARE(val("select tipo from mittenti where id_mittente = ?", {c}), QStringLiteral("0"));
        QCOMPARE(val("select tipo from mittenti where id_mittente = ?", {d}), altro);
    }

    // Two operators on the same list: the booking the other one accepted
    // meanwhile is left as it is, the other selected one is refused, and
    // the operator is told once, with the list refreshed.
    void prenotazioneCambiataAltrove()
    {
        // Simulates a second operator: the booking is changed in the database after the menu was
        // prepared, and before the action runs.
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        const qint64 d = nuovoCliente("+393339998888", "BIANCHI");
        const qint64 presa = ::nuovaPrenotazione({.cliente = c, .stato = "L"});
        const qint64 libera = ::nuovaPrenotazione({.cliente = d, .stato = "L"});
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(0, {0, 1}), 0));
        // Written directly, so the list and the menu still show the booking as waiting.
        scriviSQL(QStringLiteral("update bookings set stato = 'A' where id_book = ?"), {presa});
        b.prompter.rispostaDomandaPredefinita = true;
        m.esegui(m.voceRifiuta);
        QCOMPARE(stato(presa), QStringLiteral("A"));
        QCOMPARE(stato(libera), QStringLiteral("C"));
        // Two texts: the refusal question and then a notice about the changed booking.
        QCOMPARE(b.prompter.testi().size(), 2);
        // The notice must match what testoPrenotazioneCambiata gives for the value 1.
        QCOMPARE(b.prompter.testi().last(), testoPrenotazioneCambiata(1));
        QCOMPARE(f.viste, 1);
    }

    // Two accepted bookings are selected, one of them for a customer whose number is only "761". A
    // single SMS is queued, only for the customer with a full number, and the booking is linked to
    // it.
    void smsDiConferma()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        const qint64 corto = nuovoCliente("761", "CORTO");
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .stato = "A"});
        const qint64 senza = ::nuovaPrenotazione({.cliente = corto, .stato = "A"});
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(1, {0, 1}), 1));
        QVERIFY(m.voceInviaConferma->isVisible());
        b.prompter.risposteDomanda = {true};
        m.esegui(m.voceInviaConferma);
        QCOMPARE(b.prompter.testi(),
                 QStringList{"Confermi l'invio di SMS per confermare le prenotazioni selezionate?"});
        QCOMPARE(val("select count(*) from smsout"), QStringLiteral("1"));
        // The new SMS goes to the customer's number, refers to the booking and starts in stato 0.
        QCOMPARE(riga("select dest, id_book_rif, stato from smsout"),
                 (QStringList{"+393331112222", QString::number(id), "0"}));
        QVERIFY(val("select messaggio from smsout").startsWith("Conferma prenotazione a nome di ROSSI"));
        // The booking's link equals the new SMS key; the booking with the short number keeps 0.
        QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {id}),
                 val("select id_smsout from smsout"));
        QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {senza}), QStringLiteral("0"));
        QCOMPARE(f.viste, 1);
        // Now confirmed: the entry is no longer offered.
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(1, {0}), 1));
        QVERIFY(!m.voceInviaConferma->isVisible());
    }

    // The list may be rebuilt while the question is open (a new booking comes
    // in): the action still applies to the rows the operator had selected.
    void listaRinfrescataDuranteLaDomanda_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("azione");
        QTest::newRow("accetta") << 0 << "voceAccetta";
        QTest::newRow("SMS di conferma") << 1 << "voceInviaConferma";
    }
    // The prompter installed here adds a booking and rebuilds the view while the question is open.
    // The action must still use the key of the row selected when the menu was prepared, and not
    // whatever the rebuilt list holds.
    void listaRinfrescataDuranteLaDomanda()
    {
        QFETCH(int, area);
        QFETCH(QString, azione);
        BancoDialoghi b;
        PrompterConRinfresco p;
        // Swaps the shared prompter for the one with the side effect, so the menu's questions go
        // through it.
        impostaPrompter(&p);
        FintaFinestra f;
        MenuOperatore m(&f);
        const QString statoPrima = area == 0 ? "L" : "A";
        QList<qint64> ids;
        for (const char* tel : {"+393331110001", "+393331110002", "+393331110003"})
            ids << ::nuovaPrenotazione({.cliente = nuovoCliente(tel, "ROSSI"), .stato = statoPrima});
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(area, {0}), area));
        p.rispostaDomandaPredefinita = true;
        p.durante = [&] {
            ::nuovaPrenotazione({.cliente = nuovoCliente("+393331110004", "NUOVO"), .stato = statoPrima});
            f.CreaVista();
        };
        m.esegui(m.findChild<QAction*>(azione) ? m.findChild<QAction*>(azione) : f.findChild<QAction*>(azione));
        // Installs the bench prompter again before p, declared after b, is destroyed at the end of
        // the test.
        impostaPrompter(&b.prompter);
        if (area == 0) {
            // Only the first booking is accepted. The booking added during the question stays
            // waiting, so exactly one "A" exists.
            QCOMPARE((QStringList{stato(ids[0]), stato(ids[1]), stato(ids[2])}), (QStringList{"A", "L", "L"}));
            QCOMPARE(val("select count(*) from bookings where stato = 'A'"), QStringLiteral("1"));
        } else {
            // A single SMS, for the first booking only: neither the other accepted bookings nor
            // the new one got one.
            QCOMPARE(elenco("select id_book_rif from smsout order by id_smsout"), QString::number(ids[0]));
        }
    }

    // Columns: the scripted input answers (std::nullopt means the input was cancelled), the
    // expected warnings, the default text offered at each input, and the text expected to be sent
    // ("" means nothing is sent).
    void smsPersonalizzato_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("risposte");
        QTest::addColumn<QStringList>("avvisi");
        QTest::addColumn<QStringList>("predefiniti");
        QTest::addColumn<QString>("inviato");
        const QString lungo(136, QLatin1Char('a'));
        const QString avviso = QStringLiteral("La lunghezza del messaggio (136) è superiore ai 135 caratteri consentiti!");
        // A rejected text is offered again as the default of the next input. The answer is trimmed
        // before it is sent, so "  Vi aspettiamo!  " goes out as "Vi aspettiamo!".
        QTest::newRow("136 poi buono") << QList<std::optional<QString>>{lungo, QStringLiteral("  Vi aspettiamo!  ")}
                                        << QStringList{avviso} << QStringList{"", lungo} << "Vi aspettiamo!";
        // 135 characters plus a space on each side pass once trimmed, with no warning.
        QTest::newRow("135 con spazi") << QList<std::optional<QString>>{" " + lungo.left(135) + " "}
                                        << QStringList{} << QStringList{""} << lungo.left(135);
        // " x " trims to one character and is dropped silently: no question, no SMS and no
        // rebuild.
        QTest::newRow("un carattere") << QList<std::optional<QString>>{QStringLiteral(" x ")} << QStringList{}
                                       << QStringList{""} << "";
        QTest::newRow("annullato") << QList<std::optional<QString>>{std::nullopt} << QStringList{}
                                    << QStringList{""} << "";
        // Counted as the SMS alphabet counts: "[", "]" and "€" take two each.
        const QString segni = QString(130, QLatin1Char('a')) + QStringLiteral("[]€");
        // 130 plain letters plus three characters counted as two each make 130 + 3 × 2 = 136, over
        // the 135 limit, so the same warning as for 136 letters is shown.
        QTest::newRow("133 caratteri che ne contano 136")
            << QList<std::optional<QString>>{segni, QStringLiteral("Vi aspettiamo!")} << QStringList{avviso}
            << QStringList{"", segni} << "Vi aspettiamo!";
        const QString tutto = QStringLiteral("Stasera: 20% di sconto all'ingresso & dolce (offerto) 😀");
        // Every character is accepted and sent as written, the symbols and the emoji included.
        QTest::newRow("ogni carattere scritto") << QList<std::optional<QString>>{tutto} << QStringList{}
                                                << QStringList{""} << tutto;
        const QString nonViaggia = QStringLiteral("Ci") + QChar(0x85) + QStringLiteral("ao");
        // The rejected character is named by its code point in the warning, and the text is
        // offered again for editing.
        QTest::newRow("carattere che nessun SMS porta")
            << QList<std::optional<QString>>{nonViaggia, QStringLiteral("Ciao")}
            << QStringList{"Il testo contiene caratteri che non possono essere inviati via SMS (U+0085). "
                           "Toglierli e riprovare."}
            << QStringList{"", nonViaggia} << "Ciao";
    }
    // One accepted booking is selected. Recorded requests are sorted by kind: warnings, which must
    // use the "Attenzione!" title and warning icon; SMS inputs, which must show the 135 limit; and
    // yes/no questions.
    void smsPersonalizzato()
    {
        QFETCH(QList<std::optional<QString>>, risposte);
        QFETCH(QStringList, avvisi);
        QFETCH(QStringList, predefiniti);
        QFETCH(QString, inviato);
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .stato = "A"});
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(1, {0}), 1));
        b.prompter.risposteInput = risposte;
        b.prompter.risposteDomanda = {true};
        m.esegui(m.voceSMSPersonalizzato);
        QStringList visti, vistiPredefiniti, domande;
        for (const auto& r : b.prompter.richieste) {
            if (r.tipo == PrompterScriptato::Tipo::Messaggio) {
                visti << r.testo;
                QCOMPARE(r.titolo, QStringLiteral("Attenzione!"));
                QCOMPARE(r.icona, Prompter::Icona::Avviso);
            } else if (r.tipo == PrompterScriptato::Tipo::InputSMS) {
                QCOMPARE(r.testo, QStringLiteral("Inserire il testo del messaggio (max 135 caratteri)"));
                QCOMPARE(r.massimo, 135);
                QCOMPARE(r.titolo, QStringLiteral("Testo SMS"));
                vistiPredefiniti << r.predefinito;
            } else {
                domande << r.testo;
            }
        }
        QCOMPARE(visti, avvisi);
        QCOMPARE(vistiPredefiniti, predefiniti);
        // With nothing to send, the action ends quietly: no question, no SMS and no rebuild.
        if (inviato.isEmpty()) {
            QVERIFY(domande.isEmpty());
            QCOMPARE(val("select count(*) from smsout"), QStringLiteral("0"));
            QCOMPARE(f.viste, 0);
        } else {
            QCOMPARE(domande, QStringList{"Confermi l'invio del messaggio personalizzato alle prenotazioni selezionate?"});
            QCOMPARE(riga("select messaggio, id_book_rif from smsout"),
                     (QStringList{inviato, QString::number(id)}));
            // The custom SMS is tied to the booking but changes neither its state nor its
            // confirmation link.
            QCOMPARE(stato(id), QStringLiteral("A"));
            // Whatever it says ("siamo al completo"), a text of the staff
            // confirms nothing.
            QCOMPARE(val("select id_smsout_rif from bookings where id_book = ?", {id}), QStringLiteral("0"));
            QCOMPARE(f.viste, 1);
        }
    }

    // A refresh while the menu is open rebuilds the list, and the view makes
    // its first row current when the focus comes back: the dialog still opens
    // on the row that was right-clicked.
    void dialogoSullaRigaCliccataDopoUnRinfresco_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("azione");
        QTest::newRow("assegna il tavolo") << 1 << "voceAssegnaTavolo";
        QTest::newRow("modifica") << 1 << "voceModificaPrenotazione";
        QTest::newRow("correggi") << 4 << "voceCorreggi";
    }
    // Two rows, the second right-clicked (selected and current). After the menu is prepared the
    // view is rebuilt and row 0 made current, as the real view does. The dialog must still open on
    // the second row's key, read from idBookSel while the dialog runs.
    void dialogoSullaRigaCliccataDopoUnRinfresco()
    {
        QFETCH(int, area);
        QFETCH(QString, azione);
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        QList<qint64> ids;
        for (const char* tel : {"+393331110001", "+393331110002"}) {
            if (area == 4) {
                scriviSQL("insert into smsin (mitt, messaggio, stato) values (?, 'x', 9)", {tel});
                // The largest key right after the insert is the row just added.
                ids << val("select max(id_smsin) from smsin").toLongLong();
            } else {
                ids << ::nuovaPrenotazione({.cliente = nuovoCliente(tel, "ROSSI"), .stato = "A"});
            }
        }
        QTreeWidget* l = f.seleziona(area, {1});
        // The scarti list has its own preparation, which takes no area.
        QVERIFY(area == 4 ? m.preparaMenuScartati(l) : m.preparaMenuPrenotazioni(l, area));
        f.CreaVista();
        // NoUpdate moves the current row without changing the selection, so only the current row
        // changes.
        l->setCurrentItem(l->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        int aperto = -1;
        // Replaces the modal run: the global subject is recorded and the dialog rejected, so
        // nothing is written.
        m.eseguiDialogo = [&](QDialog&) {
            aperto = idBookSel;
            return int(QDialog::Rejected);
        };
        m.esegui(m.findChild<QAction*>(azione) ? m.findChild<QAction*>(azione) : f.findChild<QAction*>(azione));
        QCOMPARE(aperto, int(ids[1]));
    }

    // Goes through the life of a confirmation SMS: cancelled while waiting, queued again, then
    // sent or being sent. After each step it checks whether the booking offers "send
    // confirmation".
    void smsDiConfermaAnnullaERipeti()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .stato = "A"});
        // Queues a confirmation for the booking, so area 2 shows one SMS row.
        accodaConferma(QString::number(id), QString());
        b.prompter.rispostaDomandaPredefinita = true;

        // Waiting: cancelled, and the booking no longer counts as confirmed.
        QVERIFY(m.preparaMenuSMSok(f.seleziona(2, {0})));
        m.esegui(m.voceAnnullaInvio);
        // The cancel action asks its question under the "Nuovo invio di SMS" title.
        QCOMPARE(b.prompter.richieste.last().titolo, QStringLiteral("Nuovo invio di SMS"));
        QCOMPARE(val("select stato from smsout"), QString::number(kSmsAnnullato));
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(1, {0}), 1));
        // Once the SMS is cancelled, the booking offers "send confirmation" again.
        QVERIFY(m.voceInviaConferma->isVisible());

        QVERIFY(m.preparaMenuSMSok(f.seleziona(2, {0})));
        m.esegui(m.voceInviaDiNuovo);
        QCOMPARE(b.prompter.testi().last(),
                 QStringLiteral("Confermi la ripetizione dell'invio degli SMS selezionati per confermare la prenotazione?"));
        // Sending again puts the same row back in stato 0 with no send time; no new row is added.
        QCOMPARE(riga("select stato, data_invio from smsout"), (QStringList{"0", "<null>"}));
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(1, {0}), 1));
        QVERIFY(!m.voceInviaConferma->isVisible());

        // Sent (or being sent) it stays so: cancelling cannot call it back.
        for (const int stato : {kSmsInviato, kSmsInInvio}) {
            scriviSQL("update smsout set stato = ?, data_invio = '2026-12-15 09:00:00'", {stato});
            QVERIFY(m.preparaMenuSMSok(f.seleziona(2, {0})));
            m.esegui(m.voceAnnullaInvio);
            // In these two states cancelling leaves the SMS as it is, and the booking keeps
            // counting as confirmed.
            QCOMPARE(val("select stato from smsout"), QString::number(stato));
            QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(1, {0}), 1));
            QVERIFY(!m.voceInviaConferma->isVisible());
        }
    }

    // Three scarti, with rows 0 and 2 selected. The first answer is no and deletes nothing. The
    // selection survives, so the second call with yes deletes those two and leaves only the middle
    // row, key 2.
    void eliminaScartati()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        for (int i = 0; i < 3; ++i)
            scriviSQL("insert into smsin (mitt, messaggio, stato) values ('+39333', 'bla', 9)");
        f.seleziona(4, {0, 2});
        b.prompter.risposteDomanda = {false, true};
        // Called directly, with no menu prepared first.
        m.eliminaScartati(f.LvSMSko);
        QCOMPARE(val("select count(*) from smsin"), QStringLiteral("3"));
        m.eliminaScartati(f.LvSMSko);
        QCOMPARE(b.prompter.testi(), (QStringList{"Sicuro di voler eliminare gli SMS selezionati?",
                                                  "Sicuro di voler eliminare gli SMS selezionati?"}));
        QCOMPARE(elenco("select id_smsin from smsin order by id_smsin"), QStringLiteral("2"));
        // The list was rebuilt after the deletion and now shows the one remaining SMS.
        QCOMPARE(f.LvSMSko->topLevelItemCount(), 1);
    }

    // The dialogs get their subject through the globals, the exchange timer
    // is stopped while they are open, and everything is back afterwards.
    void assegnaIlTavolo()
    {
        // Two bookings for one customer, with the second selected, so the dialog must get that
        // booking's key and not the first one's.
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        ::nuovaPrenotazione({.cliente = c});
        const qint64 id = ::nuovaPrenotazione({.cliente = c});
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(0, {1}), 0));
        bool aperto = false;
        m.eseguiDialogo = [&](QDialog& d) {
            aperto = true;
            auto* t = qobject_cast<frmAssTavolo*>(&d);
            // The checks sit in a void lambda because QVERIFY and QCOMPARE return from the
            // enclosing function on failure, and eseguiDialogo must return an int.
            [&] {
                QVERIFY(t);
                QCOMPARE(idBookSel, int(id));
                QVERIFY(!f.timerAttivo);
            }();
            // A quote in the table name checks that it is stored exactly as typed.
            t->tTavolo->setText("L'8");
            t->assegnaTavolo();
            return t->result();
        };
        m.esegui(m.voceAssegnaTavolo);
        QVERIFY(aperto);
        // Assigning a table also accepts the booking.
        QCOMPARE(riga("select stato, tavolo from bookings where id_book = ?", {id}), (QStringList{"A", "L'8"}));
        // The global subject is cleared once the dialog has closed.
        QCOMPARE(idBookSel, 0);
        QVERIFY(f.timerAttivo);
        QCOMPARE(f.viste, 1);
    }

    // Runs the booking dialog twice. As "modify" it edits the selected booking with modoCorreggi
    // cleared, even though it was set before. As "correct" it starts from a scarti SMS with
    // modoCorreggi set and the SMS number shown.
    void modificaECorreggi()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        const qint64 c = nuovoCliente("+393331112222", "ROSSI", "", 1, 4);
        const qint64 id = ::nuovaPrenotazione({.cliente = c, .coperti = 4});
        scriviSQL("insert into smsin (mitt, messaggio, stato) values ('+393470001111', 'ciao', 9)");
        const int sms = val("select max(id_smsin) from smsin").toInt();

        // Set before the modify action, so the check inside the dialog shows the menu clears it.
        modoCorreggi = true;
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(0, {0}), 0));
        m.eseguiDialogo = [&](QDialog& d) {
            auto* p = qobject_cast<frmPRENman*>(&d);
            [&] {
                QVERIFY(p);
                QCOMPARE(idBookSel, int(id));
                QVERIFY(!modoCorreggi);
                QVERIFY(!f.timerAttivo);
            }();
            p->tCoperti->setText("6");
            p->registraPrenotazione();
            return p->result();
        };
        m.esegui(m.voceModificaPrenotazione);
        QCOMPARE(val("select coperti from bookings where id_book = ?", {id}), QStringLiteral("6"));
        // The customer's tot_coperti reads 6 after the change of covers.
        QCOMPARE(val("select tot_coperti from stat_mittenti where id_mittente = ?", {c}), QStringLiteral("6"));
        QCOMPARE(idBookSel, 0);
        QVERIFY(f.timerAttivo);

        QVERIFY(m.preparaMenuScartati(f.seleziona(4, {0})));
        m.eseguiDialogo = [&](QDialog& d) {
            auto* p = qobject_cast<frmPRENman*>(&d);
            [&] {
                QVERIFY(p);
                QCOMPARE(idBookSel, sms);
                QVERIFY(modoCorreggi);
                QCOMPARE(p->lTelefono->text(), QStringLiteral("+393470001111"));
            }();
            p->tNominativo->setText("Blu");
            p->tCoperti->setText("2");
            p->tOrario->setText("2000");
            p->registraPrenotazione();
            return p->result();
        };
        m.esegui(m.voceCorreggi);
        // Correcting marks the scarti SMS with stato 1 and links the new booking to it through
        // id_smsin_rif.
        QCOMPARE(val("select stato from smsin where id_smsin = ?", {sms}), QStringLiteral("1"));
        QCOMPARE(val("select id_smsin_rif from bookings where nominativo = 'Blu'"), QString::number(sms));
        QCOMPARE(idBookSel, 0);
        // One rebuild per action, two in all. After the second one the scarti list is empty.
        QCOMPARE(f.viste, 2);
        QCOMPARE(f.LvSMSko->topLevelItemCount(), 0);
    }

    // Two customers, with the second customer's booking selected, so the card must open on that
    // customer's id and name.
    void schedaCliente()
    {
        BancoDialoghi b;
        FintaFinestra f;
        MenuOperatore m(&f);
        ::nuovaPrenotazione({.cliente = nuovoCliente("+393330000001", "BIANCHI")});
        const qint64 c = nuovoCliente("+393331112222", "ROSSI");
        ::nuovaPrenotazione({.cliente = c});
        QVERIFY(m.preparaMenuPrenotazioni(f.seleziona(0, {1}), 0));
        bool aperta = false;
        m.eseguiDialogo = [&](QDialog& d) {
            aperta = true;
            auto* s = qobject_cast<frmSkCliente*>(&d);
            [&] {
                QVERIFY(s);
                QCOMPARE(idClienteSel, int(c));
                QVERIFY(!f.timerAttivo);
                QCOMPARE(s->labCliente->text(), QStringLiteral("ROSSI"));
            }();
            // Ticking V.I.P. and confirming stores kind "V".
            s->optVip->setChecked(true);
            s->confermaScheda();
            return s->result();
        };
        m.esegui(m.voceSchedaCliente);
        QVERIFY(aperta);
        QCOMPARE(val("select tipo from mittenti where id_mittente = ?", {c}), QStringLiteral("V"));
        QCOMPARE(idClienteSel, 0);
        QVERIFY(f.timerAttivo);
        QCOMPARE(f.viste, 1);
        // After the rebuild, row 1 of the waiting list carries kind icon 6, the value carica gives
        // to "V".
        QCOMPARE(f.lvListaCanc->topLevelItem(1)->data(2, Qt::UserRole + 2).toInt(), 6);
    }
};

// Builds the test program's main around this class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestMenuOperatore)
#include "test_menuoperatore.moc"
