/*
 * Drives the booking window, frmPrenotazioni, through Qt Test on a real SQLite archive that is
 * created for each test in a temporary folder used as the working directory. The clock is fixed at
 * noon of kOggi, message boxes are answered by a scripted prompter, gateway launches are recorded
 * rather than run, and toolbar dialogs are handed to a hook that records their class names. init
 * installs all these hooks and creates the archive before each test, and cleanup removes them in
 * reverse order afterwards. Each test seeds rows through mittente, prenota or raw SQL before
 * calling carica, because the window reads the archive as it starts. passa moves the injectable
 * clock and runs the exchange timer's handler wherever it would have expired, so exchange cycles
 * that last many minutes run at once.
 */
#include "ciclo.h"
#include "database.h"
#include "frmprenman.h"
#include "elenco.h"
#include "frmprenotazioni.h"
#include "avvisoimpostazione.h"
#include "menuoperatore.h"
#include "frmstatclienti.h"
#include "frmstatsms.h"
#include "globali.h"
#include "impostazioneiniziale.h"
#include "icone.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"
#include "statosms.h"

#include <QApplication>
#include <QDialog>
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

// The main window on a real database in a temporary folder, offscreen, with
// scripted message boxes and a fixed clock (Wednesday 20 May 2026, noon).
class TestFinestra : public QObject {
    Q_OBJECT

    QTemporaryDir* cartella = nullptr;
    // Scripted answers and a record of every question or notice shown: tests put the answers into
    // risposteDomanda beforehand and read richieste, or testi(), afterwards.
    PrompterScriptato domande;
    frmPrenotazioni* w = nullptr;
    // One entry per gateway launch, holding its arguments joined by spaces, so a run reads as
    // "|IN", "|OUT", "|ON" or "|CRE".
    QStringList lanci;
    // Counts calls of the exit hook that init installs, so chiusura can see whether the program
    // would really have quit.
    int uscite = 0;
    // Class names of the dialogs handed to the toolbar's dialog hook, in the order they were
    // opened.
    QStringList dialoghiAperti;
    // The same day as the clock that init fixes, so every booking placed relative to kOggi falls
    // on "today" for the window.
    const QDate kOggi{2026, 5, 20};

    // Looks up a child of the window by object name and type, and aborts the whole run with qFatal
    // when it is absent, so a renamed control fails loudly instead of crashing later on a null
    // pointer.
    template <class T> T* trova(const QString& nome)
    {
        T* c = w->findChild<T*>(nome);
        if (!c)
            qFatal("control %s missing", qPrintable(nome));
        return c;
    }
    // Text of a named QLabel of the window; goes through trova, so a missing label also aborts the
    // run.
    QString testo(const QString& nome) { return trova<QLabel>(nome)->text(); }

    // Inserts a customer and returns the new id_mittente that inserisciConChiave reports; an empty
    // tipo stands for an ordinary customer, while the tests use "V" and "B" for the two special
    // kinds.
    static int mittente(const QString& tel, const QString& nome, const QString& tipo = QString())
    {
        return int(inserisciConChiave(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"),
                                      {tel, nome, tipo}, QStringLiteral("id_mittente")));
    }
    // Inserts a booking received at 10:00 the day before kOggi, with its name copied from the
    // customer row, and returns its id_book. The defaults put it in zone "F" at dinner ("C") at
    // "2030"; a nonzero smsRif links it to an outgoing SMS, which the lists show as confirmed
    // rather than merely accepted.
    static int prenota(int idM, const QDate& g, const QString& stato, int coperti, const QString& zona = "F",
                       const QString& pasto = "C", int smsRif = 0, const QString& ora = "2030",
                       const QString& nota = QString(), const QString& scarto = QString())
    {
        return int(inserisciConChiave(
            QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, zona, "
                           "pasto, nota, msg_scarto, stato, id_smsout_rif) values "
                           "('2026-05-19 10:00:00', ?, (select nominativo from mittenti where id_mittente = ?), "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {idM, idM, coperti, g.toString(Qt::ISODate), ora, zona, pasto, nota, scarto, stato, smsRif},
            QStringLiteral("id_book")));
    }

    // The window after its load, with the exchange timers quiet.
    void carica()
    {
        // Needs the archive that init opened; avviaProgramma returns false when the start fails,
        // as databaseIllegibile shows.
        w = new frmPrenotazioni;
        QVERIFY(w->avviaProgramma());
        // Both timers are stopped at once so that nothing runs behind a test's back; tests that
        // need the exchange arm it again with avviaTimerInviaRicevi or call the handlers directly.
        w->ciclo()->TimerFirstTime->stop();
        w->ciclo()->TimerInviaRicevi->stop();
    }

    // Lets `secondi` pass on the injectable clock; whenever the armed minute
    // timer would have run out meanwhile, the clock stops there and the
    // timer's handler runs, as the real timer would have made it.
    void passa(int secondi)
    {
        // Example: from time T with 20 s left on an armed timer, passa(30) sets the clock to T+20
        // s and runs the handler; if the handler re-arms the timer for 60 s, the next expiry T+80
        // s lies past T+30 s, so the loop stops and the clock ends at T+30 s.
        const QDateTime fine = adesso().addSecs(secondi);
        QTimer* t = w->ciclo()->TimerInviaRicevi;
        // The loop ends as soon as the handler leaves the timer stopped, or when the next expiry
        // lies beyond the end time.
        while (t->isActive()) {
            const QDateTime scatto = adesso().addMSecs(t->remainingTime());
            if (scatto > fine)
                break;
            impostaAdesso(scatto);
            // The handler is called directly, not through the event loop, so the tick runs with
            // the clock set exactly to its expiry.
            w->ciclo()->TimerInviaRicevi_Timer();
        }
        // The clock always finishes at the requested end, even when no tick fell inside the
        // interval.
        impostaAdesso(fine);
    }
    // The cell of a day of the month shown by the calendar's table.
    static QModelIndex cellaDelGiorno(const QTableView* giorni, int giorno)
    {
        // Scans the calendar's table row by row and returns the first cell whose text is the day's
        // number, or an invalid index when none matches; callers check isValid before clicking.
        for (int r = 0; r < giorni->model()->rowCount(); ++r)
            for (int k = 0; k < giorni->model()->columnCount(); ++k)
                if (giorni->model()->index(r, k).data().toString() == QString::number(giorno))
                    return giorni->model()->index(r, k);
        return {};
    }
    static QString conto(int minuti)
    {
        // Rebuilds the countdown text of status-bar panel 1, using the singular word for one
        // minute: conto(1) gives "... tra 1 minuto", conto(20) gives "... tra 20 minuti".
        return QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra %1 %2")
            .arg(minuti)
            .arg(minuti == 1 ? QStringLiteral("minuto") : QStringLiteral("minuti"));
    }

private slots:
    void init()
    {
        // A new temporary folder per test, so the archive, its copies and the marker files of one
        // test never reach the next.
        cartella = new QTemporaryDir;
        // Relative names such as "Ristavo.db", "primavolta.txt" and "bak" now resolve inside the
        // temporary folder.
        QDir::setCurrent(cartella->path());
        impostaProgramma(Programma::Ristavo);
        impostaPrompter(&domande);
        domande.svuota();
        domande.risposteDomanda.clear();
        // Noon of kOggi, a Wednesday as lGiorno shows; the tests of the backup and the emptying
        // copy depend on this moment through the file names they expect.
        impostaAdesso(QDateTime(kOggi, QTime(12, 0)));
        QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
        // An empty marker file next to the new archive; the first-start tests remove both this
        // file and the archive, and archivioEsistenteNonChiede shows that with both present no
        // set-up notice appears.
        QFile f(QStringLiteral("primavolta.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(apriDatabase());
        leggiOpzioni();
        lanci.clear();
        uscite = 0;
        // Quitting only increments uscite, so closing the window leaves the test process running.
        frmPrenotazioni::impostaUscita([this] { ++uscite; });
        dialoghiAperti.clear();
        // Toolbar dialogs are only recorded here; tests that need to work inside a dialog install
        // their own hook.
        BarraComandi::impostaEsecuzioneDialoghi(
            [this](QDialog& d) { dialoghiAperti << d.metaObject()->className(); });
        // An empty file whose path is handed to impostaPercorsoTelvara; the tests never write to
        // it.
        QFile t(cartella->filePath(QStringLiteral("telvara")));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.close();
        impostaPercorsoTelvara(t.fileName());
        impostaAttesaScambio(10, 300);
        impostaLanciatore([this](const QString&, const QStringList& a, const QString&) {
            lanci << a.join(QLatin1Char(' '));
            scriviSQL(QStringLiteral("delete from param where chiave = 'WORK_SMSG'"));
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', 'STOP')"));
            return true;
        });
    }
    void cleanup()
    {
        // The window is deleted before the database is closed, and the hooks are cleared, because
        // several tests install lambdas that capture their own local variables by reference.
        delete w;
        w = nullptr;
        // Cleared hooks mean no lambda of a finished test can run in the next one.
        impostaLanciatore({});
        impostaPercorsoTelvara({});
        impostaPrompter(nullptr);
        BarraComandi::impostaEsecuzioneDialoghi({});
        chiudiDatabase();
        ripristinaOrologio();
        // The working directory leaves the temporary folder before that folder is deleted with
        // everything in it.
        QDir::setCurrent(QDir::tempPath());
        delete cartella;
    }

    // ---- Day status ----------------------------------------------------------

    void statusVuoto()
    {
        // With an empty archive every counter, cover label and bar shows its empty state.
        carica();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(testo(QStringLiteral("labCont%1").arg(i)), QStringLiteral("0"));
        const char* parole[4] = {"in attesa", "accettati", "confermati", "cancellati"};
        // The two zones "F" and "N", each with four cover labels and bars, in the order waiting,
        // accepted, confirmed and cancelled.
        for (const char* z : {"F", "N"}) {
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(testo(QStringLiteral("lStatCoperti%1%2").arg(z).arg(i)),
                         QStringLiteral("0 cop. ") + QString::fromLatin1(parole[i]));
                // With no covers each bar gets a maximum of 10.
                QCOMPARE(trova<QProgressBar>(QStringLiteral("progTotCoperti%1%2").arg(z).arg(i))->maximum(), 10);
            }
            auto* g = trova<QGroupBox>(QStringLiteral("FrameProgress%1").arg(z));
            // Twips are converted at 15 per pixel: 1455 / 15 = 97.
            QCOMPARE(g->height(), 97); // 1455 twips
            QVERIFY(!trova<QProgressBar>(QStringLiteral("progDisponibilita%1").arg(z))->isVisible());
        }
        // No VAL_CREDIT row is stored, and the panel shows dashes in place of the amount.
        QCOMPARE(w->pannello(3)->text(), QStringLiteral("Credito: - - euro"));
        // Twenty minutes is the countdown when no OPZ_INOUT row is stored.
        QCOMPARE(w->pannello(1)->text(), QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra 20 minuti"));
        QCOMPARE(testo("lNodoSel"), QStringLiteral("Prenotazioni in attesa"));
        // The title shows the clock's day and dinner, and the dinner button ckPasto1 is checked at
        // the start.
        QCOMPARE(testo("lGiorno"), QStringLiteral("mercoledì 20 maggio 2026 · cena"));
        QVERIFY(trova<QToolButton>("ckPasto1")->isChecked());
        QCOMPARE(w->windowTitle(), QStringLiteral("Ristavo"));
    }

    void statusDisponibilitaSuperata()
    {
        // Zone "F" offers 50 covers; the credit is stored as text with a comma and shown as it is.
        scriviParametro(QStringLiteral("OPZ_DISPCOPF"), QStringLiteral("50"));
        scriviParametro(QStringLiteral("VAL_CREDIT"), QStringLiteral("12,50"));
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "A", 30, "F");
        // The same customer books again with smsRif 99, so this 25-cover booking is confirmed
        // while the 30-cover one stays accepted.
        prenota(m, kOggi, "A", 25, "F", "C", 99);
        carica();
        auto* disp = trova<QProgressBar>("progDisponibilitaF");
        // 30 + 25 = 55 covers against 50 available: the bar is capped at its maximum of 50 and is
        // shown.
        QCOMPARE(disp->maximum(), 50);
        QCOMPARE(disp->value(), 50);
        QVERIFY(disp->isVisible());
        // Free covers may go negative: 50 - (30 + 25) = -5.
        QCOMPARE(testo("lStatCopertiF4"), QStringLiteral("Disponibilità di coperti (-5 su 50 liberi)"));
        // The percentage is taken on the available covers: 30 / 50 = 60%.
        QCOMPARE(testo("lStatCopertiF1"), QStringLiteral("30 cop. (60%) accettati"));
        // 2055 / 15 = 137 pixels; zone "F" grows by 40 pixels to make room for its availability
        // bar, while zone "N", with no availability set, stays at 97.
        QCOMPARE(trova<QGroupBox>("FrameProgressF")->height(), 137); // 2055 twips
        QCOMPARE(trova<QGroupBox>("FrameProgressN")->height(), 97);
        QCOMPARE(testo("labCont1"), QStringLiteral("2"));
        QCOMPARE(w->pannello(3)->text(), QStringLiteral("Credito: 12,50 euro"));
    }

    void statusPercentualiSenzaDisponibilita()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "A", 8, "N");
        prenota(m, kOggi, "A", 12, "N", "C", 5);
        prenota(m, kOggi, "L", 30, "N");
        prenota(m, kOggi, "L", 4, "N", "P"); // lunch: not counted at dinner
        carica();
        // In zone "N": 8 accepted plus 12 confirmed at dinner, 30 waiting at dinner and 4 waiting
        // at lunch.
        QCOMPARE(trova<QProgressBar>("progTotCopertiN0")->maximum(), 20);
        QCOMPARE(trova<QProgressBar>("progTotCopertiN0")->value(), 20); // drawn full
        // No zone's covers set: no percentage of them ("150%" of nothing chosen).
        QCOMPARE(testo("lStatCopertiN0"), QStringLiteral("30 cop. in attesa"));
        QCOMPARE(testo("lStatCopertiN1"), QStringLiteral("8 cop. accettati"));
        QCOMPARE(testo("lStatCopertiN2"), QStringLiteral("12 cop. confermati"));
        QCOMPARE(testo("labCont0"), QStringLiteral("1"));
        // Switching to lunch recounts everything for that meal: one waiting booking, now the
        // 4-cover one.
        trova<QToolButton>("ckPasto0")->click();
        QCOMPARE(testo("labCont0"), QStringLiteral("1"));
        QCOMPARE(testo("lStatCopertiN0"), QStringLiteral("4 cop. in attesa"));
    }

    void contoRovesciaAccorciato()
    {
        carica();
        // A count of minutes past the 20-minute interval, as it would be after the interval became
        // shorter.
        w->ciclo()->minutiTrascorsi = 25;
        w->CreaVista();
        // The refresh pulls the count back to one below the interval: 20 - 19 leaves 1 minute on
        // the countdown.
        QCOMPARE(w->ciclo()->minutiTrascorsi, 19);
        QCOMPARE(w->pannello(1)->text(), QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra 1 minuto"));
    }

    // ---- Lists ---------------------------------------------------------------

    void listaAccettate()
    {
        // A customer of tipo "V" and one of tipo "B", so that both kinds of customer icon appear.
        const int vip = mittente("3330000001", "Bianchi", "V");
        const int nero = mittente("3330000002", "Neri", "B");
        // Time "20" becomes "20:00" and "2030" becomes "20:30" in the list; smsRif 12 marks b1 as
        // confirmed.
        const int b1 = prenota(vip, kOggi, "A", 3, "F", "C", 12, "20");
        const int b2 = prenota(nero, kOggi, "A", 10, "N", "C", 0, "2030");
        carica();
        // Area 1 is the accepted list, lvAccConf, which takes the place of the list shared by
        // areas 0 and 3.
        w->scegliArea(1);
        auto* l = trova<QTreeWidget>("lvAccConf");
        QCOMPARE(w->listaCorrente(), l);
        QVERIFY(l->isVisible() && l->isEnabled());
        QVERIFY(!trova<QTreeWidget>("lvListaCanc")->isVisible());
        QCOMPARE(l->topLevelItemCount(), 2);
        QTreeWidgetItem* r1 = nullptr;
        QTreeWidgetItem* r2 = nullptr;
        // The row order is not assumed; rows are matched by the key in UserRole, which is "id"
        // followed by id_book.
        for (int i = 0; i < 2; ++i) {
            auto* r = l->topLevelItem(i);
            (r->data(0, Qt::UserRole).toString() == QStringLiteral("id%1").arg(b1) ? r1 : r2) = r;
        }
        QVERIFY(r1 && r2);
        QCOMPARE(r2->data(0, Qt::UserRole).toString(), QStringLiteral("id%1").arg(b2));
        // UserRole + 1 carries the customer id, and UserRole + 2 carries a numeric icon code for
        // the column it is set on.
        QCOMPARE(r1->data(0, Qt::UserRole + 1).toInt(), vip);
        QCOMPARE(r1->data(0, Qt::UserRole + 2).toInt(), 4); // confirmed
        QCOMPARE(r2->data(0, Qt::UserRole + 2).toInt(), 1); // push-pin
        // Icon codes for the customer column: 6 for the tipo "V" customer, 2 for the tipo "B" one.
        QCOMPARE(r1->data(2, Qt::UserRole + 2).toInt(), 6);
        QCOMPARE(r2->data(2, Qt::UserRole + 2).toInt(), 2);
        QVERIFY(!r1->icon(0).isNull() && !r1->icon(2).isNull());
        // Covers are padded to two digits, which also makes text sorting match numeric order.
        QCOMPARE(r1->text(3), QStringLiteral("03"));
        QCOMPARE(r1->text(4), QStringLiteral("20:00"));
        QCOMPARE(r2->text(4), QStringLiteral("20:30"));
        QCOMPARE(r2->text(2), QStringLiteral("Neri"));
        QCOMPARE(testo("lNodoSel"), QStringLiteral("Prenotazioni accettate"));
    }

    void listaInAttesaECancellate()
    {
        const int m = mittente("3330000001", "Rossi");
        // A waiting booking with a note, and a cancelled one with both a note and a discard
        // reason.
        prenota(m, kOggi, "L", 2, "F", "C", 0, "21", "tavolo vicino alla finestra");
        // The second booking is cancelled and so is listed only in area 3.
        prenota(m, kOggi, "C", 4, "F", "C", 0, "21", "nota", "CANCELLATO MANUALMENTE DA OPERATORE");
        carica();
        auto* l = trova<QTreeWidget>("lvListaCanc");
        QCOMPARE(l->topLevelItemCount(), 1);
        QCOMPARE(l->topLevelItem(0)->text(6), QStringLiteral("tavolo vicino alla finestra"));
        // Icon code 5 for a waiting booking; column 6 shows its note.
        QCOMPARE(l->topLevelItem(0)->data(0, Qt::UserRole + 2).toInt(), 5);
        // The receipt time is shown day first, with seconds.
        QCOMPARE(l->topLevelItem(0)->text(1), QStringLiteral("19/05/2026 10:00:00"));
        w->scegliArea(3);
        QCOMPARE(l->topLevelItemCount(), 1);
        // For a cancelled booking column 6 shows the discard reason in place of the note, and the
        // icon code is 3.
        QCOMPARE(l->topLevelItem(0)->text(6), QStringLiteral("CANCELLATO MANUALMENTE DA OPERATORE"));
        QCOMPARE(l->topLevelItem(0)->data(0, Qt::UserRole + 2).toInt(), 3);
        w->scegliArea(1);
        QVERIFY(!trova<QTreeWidget>("lvAccConf")->isEnabled()); // empty: no clicks, no menu
    }

    void ordinamentoPerColonna()
    {
        const int m = mittente("3330000001", "Rossi");
        // Covers 4, 12 and 2, all accepted, inserted out of order.
        for (int c : {4, 12, 2})
            prenota(m, kOggi, "A", c);
        carica();
        w->scegliArea(1);
        auto* l = trova<QTreeWidget>("lvAccConf");
        auto colonna = [&] {
            QStringList t;
            for (int i = 0; i < l->topLevelItemCount(); ++i)
                t << l->topLevelItem(i)->text(3);
            return t;
        };
        // The header's click signal is emitted directly: the first click on a column sorts
        // ascending, the second descending.
        emit l->header()->sectionClicked(3);
        QCOMPARE(colonna(), (QStringList{"02", "04", "12"}));
        emit l->header()->sectionClicked(3);
        QCOMPARE(colonna(), (QStringList{"12", "04", "02"}));
        // The order lasts across refreshes.
        w->CreaVista();
        QCOMPARE(colonna(), (QStringList{"12", "04", "02"}));
    }

    void listeSMS()
    {
        mittente("3330000001", "Rossi");
        // Four outgoing SMS for kOggi at dinner: sent and linked to booking 5, queued, cancelled
        // (stato 9), and one with id_book_rif 0.
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, data_invio) values "
                                 "('3330000001', ' conferma ', 1, 5, ?, 'C', '2026-05-20 11:00:00'),"
                                 "('3339999999', 'in coda', 0, 6, ?, 'C', null),"
                                 "('3339999999', 'annullato', 9, 7, ?, 'C', '2026-05-20 10:00:00'),"
                                 "('3339999999', 'stato admin', 0, 0, ?, 'C', null)"),
                  {kOggi.toString(Qt::ISODate), kOggi.toString(Qt::ISODate), kOggi.toString(Qt::ISODate),
                   kOggi.toString(Qt::ISODate)});
        // Two discarded incoming SMS (stato 9), with reasons, and one handled SMS (stato 1) that
        // the discarded list leaves out.
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_ricez, stato, msg_scarto) values "
                                 "('3330000001', 'boh', '2026-05-10 08:00:00', 9, 'FORMATO ERRATO'),"
                                 "('3337777777', 'mah', '2026-05-18 08:00:00', 9, 'DATA ERRATA'),"
                                 "('3337777777', 'ok', '2026-05-01 08:00:00', 1, null)"));
        carica();
        w->scegliArea(2);
        auto* ok = trova<QTreeWidget>("lvSMSok");
        QCOMPARE(ok->topLevelItemCount(), 3);
        QMap<QString, QTreeWidgetItem*> per;
        // Rows are looked up by message text, column 3, so the check does not depend on their
        // order.
        for (int i = 0; i < 3; ++i)
            per[ok->topLevelItem(i)->text(3)] = ok->topLevelItem(i);
        // Icon codes: 4 for sent, 5 for queued, 2 for cancelled; the message is trimmed, and a
        // recipient that is a known customer shows the customer's name.
        QCOMPARE(per["conferma"]->data(0, Qt::UserRole + 2).toInt(), 4);
        QCOMPARE(per["conferma"]->text(2), QStringLiteral("Rossi"));
        QCOMPARE(per["conferma"]->text(1), QStringLiteral("2026-05-20 11:00:00"));
        QCOMPARE(per["in coda"]->data(0, Qt::UserRole + 2).toInt(), 5);
        QCOMPARE(per["in coda"]->text(1), QString());
        QCOMPARE(per["in coda"]->text(2), QStringLiteral("3339999999"));
        // The SMS with id_book_rif 0 is not listed, leaving three rows in the counter.
        QCOMPARE(per["annullato"]->data(0, Qt::UserRole + 2).toInt(), 2);
        QCOMPARE(testo("labCont2"), QStringLiteral("3"));

        w->scegliArea(4);
        auto* ko = trova<QTreeWidget>("LvSMSko");
        QCOMPARE(w->listaCorrente(), ko);
        // Discarded incoming SMS, the earlier one first; a sender with no customer row shows the
        // number itself.
        QCOMPARE(ko->topLevelItemCount(), 2);
        QCOMPARE(ko->topLevelItem(0)->text(2), QStringLiteral("Rossi"));
        QCOMPARE(ko->topLevelItem(0)->text(4), QStringLiteral("FORMATO ERRATO"));
        QCOMPARE(ko->topLevelItem(1)->text(2), QStringLiteral("3337777777"));
        QCOMPARE(testo("labCont4"), QStringLiteral("2"));
        // Any day, any meal.
        w->scegliGiorno(kOggi.addDays(40));
        // The discarded list still holds both rows forty days later and at the other meal, as it
        // is not filtered by day or meal.
        QCOMPARE(ko->topLevelItemCount(), 2);
    }

    void elenchiVuoti()
    {
        // An empty list takes no clicks but does not look broken: it keeps
        // its colours and says in its middle that there is nothing.
        carica();
        const QStringList righe = {"Nessuna prenotazione in attesa", "Nessuna prenotazione accettata",
                                   "Nessun SMS di conferma", "Nessuna prenotazione cancellata", "Nessun SMS scartato"};
        // Area indices 0 to 4 match the order of the empty-list texts in righe.
        for (int area = 0; area < 5; ++area) {
            w->scegliArea(area);
            auto* l = qobject_cast<Elenco*>(w->listaCorrente());
            QVERIFY(l);
            QVERIFY(!l->isEnabled());
            QCOMPARE(l->testoVuoto(), righe[area]);
            // The disabled colours equal the active ones, so a disabled empty list does not look
            // greyed.
            for (auto ruolo : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::Base, QPalette::Button})
                QCOMPARE(l->palette().color(QPalette::Disabled, ruolo), l->palette().color(QPalette::Active, ruolo));
        }
        auto* l = trova<QTreeWidget>("lvListaCanc");
        // A single cancelled booking for kOggi at dinner; the customer is inserted while the
        // argument list is built.
        scriviSQL(QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, "
                                 "zona, pasto, stato, id_smsout_rif) values ('2026-05-19 10:00:00', ?, 'Rossi', 2, "
                                 "'2026-05-20', '2030', 'F', 'C', 'C', 0)"),
                  {mittente("3330000001", "Rossi")});
        w->scegliArea(3);
        QVERIFY(l->isEnabled());
        QCOMPARE(l->topLevelItemCount(), 1);
    }

    void colonneSecondoIlContenuto()
    {
        // Columns keep their design width and grow to show dates, names and
        // reasons whole; a long SMS text stops at twice its width so that
        // the reason after it stays in view, and is read in full as a tooltip.
        mittente("3330000001", "Bartolomeo Mastrangelo Della Rovere");
        // A message of six repetitions of a 27-character text, far wider than its column.
        const QString lungo = QString(QStringLiteral("pren.Bartolomeo.2.sab.2030 ")).repeated(6);
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_ricez, stato, msg_scarto) values "
                                 "('3330000001', ?, '2026-12-12 22:59:59', 9, "
                                 "'LA DATA SI RIFERISCE AD UN GIORNO PASSATO: 11/08/2004'), "
                                 "('3339999999', 'boh', '2026-12-12 22:58:00', 9, 'FORMATO ERRATO')"),
                  {lungo});
        carica();
        w->scegliArea(4);
        auto* l = trova<QTreeWidget>("LvSMSko");
        // Row 1 is the later SMS, the long one, as the row order is by receipt time.
        QTreeWidgetItem* r = l->topLevelItem(1);
        QCOMPARE(r->text(1), QStringLiteral("2026-12-12 22:59:59"));
        const QFontMetrics fm(l->font());
        // The date, name and reason columns are wider than their text, so nothing in them is cut.
        for (int c : {1, 2, 4})
            QVERIFY2(l->columnWidth(c) > fm.horizontalAdvance(r->text(c)), qPrintable(r->text(c)));
        // Design widths in twips; at 15 twips per pixel each column must reach its width less one
        // pixel, for example 5000 twips gives at least 333 px.
        const int disegno[5] = {350, 1850, 1440, 5000, 1440};
        for (int c = 0; c < 5; ++c)
            QVERIFY(l->columnWidth(c) * 15 >= disegno[c] - 15);
        // The message column stops at twice its design width: 10000 twips plus one pixel of
        // rounding, so at most 667 px.
        QVERIFY(l->columnWidth(3) * 15 <= 2 * disegno[3] + 15);
        QCOMPARE(r->toolTip(3), lungo.trimmed());

        // A column the operator widened by hand keeps its width at the next refresh.
        l->setColumnWidth(2, l->columnWidth(2) + 80);
        // Width after the operator's widening, which the refresh must keep instead of recomputing.
        const int allargata = l->columnWidth(2);
        w->CreaVista();
        QCOMPARE(l->columnWidth(2), allargata);
    }

    void calendari()
    {
        // The main calendar and the booking dialog's: the same Italian day
        // names, only Sunday in red, today marked whatever day is chosen.
        carica();
        // Globals cleared to 0 and false before frmPRENman is constructed with the window as
        // parent.
        idBookSel = 0;
        modoCorreggi = false;
        frmPRENman dialogo(w);
        const QList<QCalendarWidget*> calendari = {trova<QCalendarWidget>("Calendario"),
                                                   dialogo.findChild<QCalendarWidget*>("mvGiorno")};
        for (QCalendarWidget* c : calendari) {
            QVERIFY(c);
            QCOMPARE(c->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
            QCOMPARE(c->firstDayOfWeek(), Qt::Monday);
            QStringList nomi;
            for (int g = 1; g <= 7; ++g)
                nomi << c->locale().dayName(g, QLocale::ShortFormat);
            QCOMPARE(nomi, (QStringList{"lun", "mar", "mer", "gio", "ven", "sab", "dom"}));
            // Monday to Saturday are not red, while Sunday is.
            for (int g = Qt::Monday; g <= Qt::Saturday; ++g)
                QVERIFY(c->weekdayTextFormat(Qt::DayOfWeek(g)).foreground().color() != QColor(Qt::red));
            QCOMPARE(c->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::red));
            // Selecting three days ahead must not move the bold, shaded mark off today, nor give
            // the selected day a font weight.
            c->setSelectedDate(kOggi.addDays(3));
            QCOMPARE(c->dateTextFormat(kOggi).fontWeight(), int(QFont::Bold));
            QVERIFY(c->dateTextFormat(kOggi).background().style() != Qt::NoBrush);
            QVERIFY(!c->dateTextFormat(kOggi.addDays(3)).hasProperty(QTextFormat::FontWeight));
        }
        // Past midnight the mark moves to the new day at the next refresh.
        impostaAdesso(QDateTime(kOggi.addDays(1), QTime(0, 5)));
        // The clock is just past midnight; only the refresh moves the mark, so the previous day
        // loses its weight and the new day gains it.
        w->CreaVista();
        auto* c = calendari.first();
        QVERIFY(!c->dateTextFormat(kOggi).hasProperty(QTextFormat::FontWeight));
        QCOMPARE(c->dateTextFormat(kOggi.addDays(1)).fontWeight(), int(QFont::Bold));
    }

    void calendarioDaTastiera()
    {
        // The arrows move the day: the title and the list follow, and after
        // the refresh the calendar still has the keyboard. A click refreshes
        // the view for the day clicked.
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi.addDays(1), "L", 2);
        carica();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* c = trova<QCalendarWidget>("Calendario");
        // The day grid inside QCalendarWidget, found by the object name Qt gives it, so keys and
        // clicks reach the real table.
        auto* giorni = c->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(giorni);
        auto* lista = trova<QTreeWidget>("lvListaCanc");
        giorni->setFocus();
        // One day to the right; the new day's waiting booking fills the list.
        QTest::keyClick(giorni, Qt::Key_Right);
        QCOMPARE(w->giornoSelezionato(), kOggi.addDays(1));
        QCOMPARE(testo("lGiorno"), QStringLiteral("giovedì 21 maggio 2026 · cena"));
        QCOMPARE(lista->topLevelItemCount(), 1);
        QCOMPARE(QApplication::focusWidget(), giorni);
        // With no widget QTest sends the key to the focused widget, so this second press proves
        // that the grid kept the keyboard through the refresh.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Right); // wherever the keyboard is
        QCOMPARE(testo("lGiorno"), QStringLiteral("venerdì 22 maggio 2026 · cena"));
        QCOMPARE(lista->topLevelItemCount(), 0);

        // Day 21 of the page shown, back to the day with the booking.
        const QModelIndex cella = cellaDelGiorno(giorni, 21);
        QVERIFY(cella.isValid());
        // A mouse click on the cell's centre in the viewport, as a real click arrives.
        QTest::mouseClick(giorni->viewport(), Qt::LeftButton, {}, giorni->visualRect(cella).center());
        QCOMPARE(w->giornoSelezionato(), kOggi.addDays(1));
        QCOMPARE(testo("lGiorno"), QStringLiteral("giovedì 21 maggio 2026 · cena"));
        QCOMPARE(lista->topLevelItemCount(), 1);
    }

    // While the view is refreshed no click or key reaches the window, yet it
    // is not greyed; afterwards it takes them again.
    void nienteInputDuranteIlRinfresco()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        prenota(m, kOggi, "L", 3);
        carica();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->scegliArea(0);
        auto* lista = w->listaCorrente();
        QCOMPARE(lista->topLevelItemCount(), 2);
        QSignalSpy premute(lista, &QTreeWidget::itemPressed);
        const auto clicSullaRiga = [&] {
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                              lista->visualItemRect(lista->topLevelItem(1)).center());
        };
        QList<bool> abilitata;
        // Queued with delay 0, it runs only if CreaVista lets events run; the check on abilitata
        // fails if it never ran during the refresh.
        QTimer::singleShot(0, w, [&] {
            abilitata << w->isEnabled() << lista->isEnabled();
            clicSullaRiga();
            QTest::keyClick(lista, Qt::Key_Up);
        });
        w->CreaVista();
        // Both the window and the list still report enabled while the refresh runs.
        QCOMPARE(abilitata, (QList<bool>{true, true}));
        // The click during the refresh produced no itemPressed, while the same click afterwards
        // produces one.
        QCOMPARE(premute.size(), 0);
        clicSullaRiga();
        QCOMPARE(premute.size(), 1);
    }

    // A click on a day refreshes the view once, and so does a double-click.
    void doppioClicSulCalendario()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi.addDays(1), "L", 2);
        carica();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* giorni = trova<QCalendarWidget>("Calendario")->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(giorni);
        const QModelIndex cella = cellaDelGiorno(giorni, 21);
        QVERIFY(cella.isValid());
        QSignalSpy conta(w, &frmPrenotazioni::vistaAggiornata);
        // Through the window system, as a real double-click comes: press,
        // release, press, release.
        const QPoint punto = giorni->viewport()->mapTo(w, giorni->visualRect(cella).center());
        // Sent to the window's QWindow, so Qt finds the grid under the point and builds the
        // double-click itself.
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, punto);
        QCOMPARE(w->giornoSelezionato(), kOggi.addDays(1));
        QCOMPARE(trova<QTreeWidget>("lvListaCanc")->topLevelItemCount(), 1);
        QCOMPARE(conta.size(), 1);
        // The next click after it refreshes as usual.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, punto, 600);
        QCOMPARE(conta.size(), 2);
    }

    void finestraPiccola_data()
    {
        QTest::addColumn<bool>("minima");
        QTest::newRow("1024 x 600") << false;
        QTest::newRow("dimensione minima") << true;
    }
    void finestraPiccola()
    {
        // Nothing is cut off down to a 1024 x 600 screen, nor at the least
        // size the window allows, which itself fits such a screen with a
        // title bar.
        QFETCH(bool, minima);
        const int m = mittente("3330000001", "Rossi");
        for (int g = 0; g < 7; ++g)
            prenota(m, kOggi.addDays(g), "L", 2);
        carica();
        w->showNormal();
        // The least size the window allows is the larger of its minimum size hint and its set
        // minimum size.
        const QSize piu_piccola = w->minimumSizeHint().expandedTo(w->minimumSize());
        // 30 pixels of a 600-pixel screen are kept for a title bar.
        QVERIFY(piu_piccola.height() <= 600 - 30);
        QVERIFY(piu_piccola.width() <= 1024);
        const QSize dimensione = minima ? piu_piccola : QSize(1024, 600);
        w->resize(dimensione);
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), dimensione);
        QWidget* centro = w->centralWidget();
        // A widget's rectangle in the central widget's coordinates, used for containment and
        // order.
        auto riquadro = [&](QWidget* c) { return QRect(c->mapTo(centro, QPoint(0, 0)), c->size()); };
        for (const char* nome : {"Calendario", "corniceAree", "corniceSettimana", "grSettimana", "sfondoTitolo",
                                 "lNodoSel", "lGiorno", "lvListaCanc", "FrameProgressF", "FrameProgressN"})
            QVERIFY2(centro->rect().contains(riquadro(trova<QWidget>(nome))), nome);
        // One under the other, in the design's order, none over another.
        QVERIFY(riquadro(trova<QWidget>("Calendario")).bottom() < riquadro(trova<QWidget>("corniceAree")).top());
        QVERIFY(riquadro(trova<QWidget>("corniceAree")).bottom() < riquadro(trova<QWidget>("corniceSettimana")).top());
        QVERIFY(riquadro(trova<QWidget>("lvListaCanc")).bottom() < riquadro(trova<QWidget>("FrameProgressF")).top());
        // The week grid still shows a day, and its total stays in sight
        // under the days that scroll.
        auto* g = trova<QTableWidget>("grSettimana");
        // At least one day row of the week grid remains visible.
        QVERIFY(g->viewport()->height() >= g->verticalHeader()->defaultSectionSize());
        auto* totale = trova<QTableWidget>("grTotaleSettimana");
        QVERIFY(totale->isVisible());
        QCOMPARE(totale->item(0, 0)->text(), QStringLiteral("TOTALE"));
        QCOMPARE(totale->item(0, 1)->text(), QStringLiteral("7"));
        QVERIFY(centro->rect().contains(riquadro(totale)));
        QVERIFY(riquadro(g).bottom() < riquadro(totale).top());
        // In the small window the grid's own last row, its total, is hidden, and grTotaleSettimana
        // shows the total below the scrolling days; "7" counts one waiting booking for each of the
        // seven days.
        QVERIFY(g->isRowHidden(g->rowCount() - 1));
        // Room again for the days left: the total goes back to being the
        // grid's last row.
        w->resize(1366, 900);
        // Only kOggi and the next day keep bookings, so two days fit without scrolling.
        scriviSQL(QStringLiteral("delete from bookings where giorno > ?"), {dataISO(kOggi.addDays(1))});
        w->CreaVista();
        QCoreApplication::processEvents();
        // With enough room the separate total is hidden and the grid's last row is shown again.
        QVERIFY(!totale->isVisible());
        QVERIFY(!g->isRowHidden(g->rowCount() - 1));
        QCOMPARE(g->verticalScrollBar()->maximum(), 0);
    }

    // ---- Week grid -----------------------------------------------------------

    void grigliaSettimana()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        prenota(m, kOggi, "L", 2);
        prenota(m, kOggi, "A", 2);
        prenota(m, kOggi.addDays(2), "C", 2);
        prenota(m, kOggi.addDays(3), "A", 2);
        prenota(m, kOggi.addDays(7), "A", 2); // outside the week
        prenota(m, kOggi.addDays(3), "L", 2, "F", "P"); // lunch
        carica();
        auto* g = trova<QTableWidget>("grSettimana");
        // Only days within the week that have a waiting or accepted dinner booking get a row,
        // followed by the total row.
        QCOMPARE(g->rowCount(), 3);
        auto riga = [&](int r) {
            return QStringList{g->item(r, 0)->text(), g->item(r, 1)->text(), g->item(r, 2)->text(), g->item(r, 3)->text()};
        };
        // Columns: day name and number, waiting count, accepted count, ISO date; kOggi has two
        // waiting bookings and one accepted.
        QCOMPARE(riga(0), (QStringList{"mercoledì 20", "2", "1", "2026-05-20"}));
        // kOggi + 3 days has only one accepted dinner booking, so the waiting cell is empty; its
        // lunch booking does not count, kOggi + 2, which holds only a cancelled booking, has no
        // row, and kOggi + 7 is beyond the week.
        QCOMPARE(riga(1), (QStringList{"sabato 23", "", "1", "2026-05-23"}));
        // The total row carries no date in column 3, and choosing it changes neither the day nor
        // the area.
        QCOMPARE(riga(2), (QStringList{"TOTALE", "2", "2", ""}));

        // Row 2 is the total.
        w->scegliGiornoSettimana(2); // total: nothing
        QCOMPARE(w->giornoSelezionato(), kOggi);
        // A row with only accepted bookings selects that day and area 1, while row 0, which holds
        // waiting bookings, selects area 0.
        w->scegliGiornoSettimana(1);
        QCOMPARE(w->giornoSelezionato(), kOggi.addDays(3));
        QCOMPARE(w->areaSelezionata(), 1);
        QCOMPARE(testo("lNodoSel"), QStringLiteral("Prenotazioni accettate"));
        QCOMPARE(testo("lGiorno"), QStringLiteral("sabato 23 maggio 2026 · cena"));
        QCOMPARE(trova<QTreeWidget>("lvAccConf")->topLevelItemCount(), 1);
        w->scegliGiornoSettimana(0);
        QCOMPARE(w->areaSelezionata(), 0);

        scriviSQL(QStringLiteral("delete from bookings"));
        w->CreaVista();
        // With no bookings the grid keeps one row with an empty text.
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(g->item(0, 0)->text(), QString());
    }

    // ---- Areas ---------------------------------------------------------------

    void evidenziaEPremi()
    {
        // Synthetic mouse moves on the real window, delivered as the window
        // system would: to the control under the pointer, then its parents.
        carica();
        auto* cornice = trova<QWidget>("corniceAree");
        const QColor riposo = w->palette().color(QPalette::Window);
        // Classifies an area's background: white fill with black border is "evidenziata", window
        // colour with grey (150, 150, 150) border is "riposo", and any other pair is reported by
        // its colour names.
        auto stato = [&](int i) {
            auto* r = trova<Rettangolo>(QStringLiteral("sfondo%1").arg(i));
            if (r->riempimento() == QColor(Qt::white) && r->bordo() == QColor(Qt::black))
                return QStringLiteral("evidenziata");
            if (r->riempimento() == riposo && r->bordo() == QColor(150, 150, 150))
                return QStringLiteral("riposo");
            return r->riempimento().name() + r->bordo().name();
        };
        auto stati = [&] {
            QStringList t;
            for (int i = 0; i < 5; ++i)
                t << stato(i);
            return t;
        };
        // R and E shorten the expected lists below.
        const QString R = QStringLiteral("riposo");
        const QString E = QStringLiteral("evidenziata");

        // Hovering an area's caption highlights that area alone, with black text.
        QTest::mouseMove(trova<QLabel>("testo2"));
        QCOMPARE(stati(), (QStringList{R, R, E, R, R}));
        QCOMPARE(trova<QLabel>("testo2")->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The corner of an area, away from its caption, counter and icon.
        QTest::mouseMove(trova<QWidget>("Area1"), QPoint(3, 3));
        QCOMPARE(stati(), (QStringList{R, E, R, R, R}));
        // The gap between two areas is the frame's own surface.
        const QWidget* a0 = trova<QWidget>("Area0");
        // A point 10 px in from Area0's left edge, halfway between Area0's bottom and Area1's top,
        // where the frame has no child.
        const QPoint traLeAree(a0->x() + 10, (a0->geometry().bottom() + trova<QWidget>("Area1")->y()) / 2);
        QCOMPARE(cornice->childAt(traLeAree), nullptr);
        QTest::mouseMove(cornice, traLeAree);
        QCOMPARE(stati(), (QStringList{R, R, R, R, R}));

        // Choosing area 3 leaves it filled; the surface does not undo that,
        // another area does, and only the bold caption then marks it.
        QTest::mouseMove(trova<QLabel>("testo3"));
        // Press and release on the caption of area 3, which chooses it.
        QTest::mousePress(trova<QLabel>("testo3"), Qt::LeftButton);
        QTest::mouseRelease(trova<QLabel>("testo3"), Qt::LeftButton);
        QTest::mouseMove(cornice, traLeAree);
        // Moving to the frame's empty surface leaves the chosen area filled white.
        QCOMPARE(trova<Rettangolo>("sfondo3")->riempimento(), QColor(Qt::white));
        QTest::mouseMove(trova<QLabel>("testo4"));
        QCOMPARE(stati(), (QStringList{R, R, R, R, E}));
        QVERIFY(trova<QLabel>("testo3")->font().bold());
        auto* lista = trova<QTreeWidget>("lvListaCanc");
        QVERIFY(lista->isVisible());
        QTest::mouseMove(lista->viewport());
        QCOMPARE(stati(), (QStringList{R, R, R, R, R}));

        auto* t4 = trova<QLabel>("testo4");
        const QPoint prima = t4->pos();
        QTest::mousePress(t4, Qt::LeftButton);
        // While pressed, the area is filled grey (128, 128, 128), the caption and counter turn
        // white, and the caption moves 1 px right and down.
        QCOMPARE(trova<Rettangolo>("sfondo4")->riempimento(), QColor(128, 128, 128));
        QCOMPARE(t4->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(trova<QLabel>("labCont4")->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The caption returns to its place on release, and the release chooses area 4.
        QCOMPARE(t4->pos(), prima + QPoint(1, 1));
        QTest::mouseRelease(t4, Qt::LeftButton);
        QCOMPARE(t4->pos(), prima);
        QCOMPARE(w->areaSelezionata(), 4);
        QVERIFY(!trova<QLabel>("testo3")->font().bold());
        QVERIFY(trova<QLabel>("labCont4")->font().bold());
        QCOMPARE(testo("lNodoSel"), QStringLiteral("SMS scartati"));
        QCOMPARE(w->listaCorrente(), trova<QTreeWidget>("LvSMSko"));
    }

    // ---- Toolbar ---------------------------------------------------------------

    void toolbar()
    {
        carica();
        struct Atteso {
            int i;
            QString testo, suggerimento;
            QStringList voci;
        };
        // Expected buttons by index: text, tooltip and the menu entries in order, an empty list
        // meaning no menu.
        const QList<Atteso> attesi = {
            {2, "Manuale", "Prenotazione manuale", {}},
            {4, "Invia / Ricevi", "Invia e Ricevi", {"Invia gli SMS in coda", "Richiesta credito residuo",
                                                     "Accendi il terminale (ON)", "Spegni il terminale (OFF)",
                                                     "Registro del terminale"}},
            {6, "Stampa", "Stampa", {"Segnaposto per tavoli", "Lista prenotazioni in attesa", "Lista prenotazioni accettate"}},
            {8, "Clienti", "Statistiche clienti", {}},
            {10, "Pubblicità", "Pubblicità / Avvisi", {}},
            {12, "Coda SMS", "Gli SMS in uscita: vedere, annullare, inviare di nuovo", {}},
            {14, "Statistiche", "Statistiche", {"per giorno della settimana", "per mese"}},
            {16, "Opzioni", "Opzioni", {}},
            {18, "Auto", "Accettazione automatica delle prenotazioni (attiva / disattiva)", {}},
            {20, "Uscita", "", {}},
        };
        for (const Atteso& a : attesi) {
            // Each listed index must hold a button; pulsante's result is checked before use.
            QToolButton* b = w->comandi()->pulsante(a.i);
            QVERIFY(b);
            QCOMPARE(b->text(), a.testo);
            QCOMPARE(b->toolTip(), a.suggerimento);
            QStringList voci;
            // Buttons with a menu must use MenuButtonPopup; those without one must show no
            // entries.
            if (b->menu()) {
                QCOMPARE(b->popupMode(), QToolButton::MenuButtonPopup);
                for (QAction* x : b->menu()->actions())
                    voci << x->text();
            }
            QCOMPARE(voci, a.voci);
        }
        // Disabled until the first tick of the start timer.
        QVERIFY(!trova<QWidget>("barraComandi")->isEnabled());
        // The start timer's first tick enables the bar and launches the gateway once with "|ON".
        w->ciclo()->TimerFirstTime_Timer();
        QVERIFY(trova<QWidget>("barraComandi")->isEnabled());
        QCOMPARE(lanci, QStringList{"|ON"});
    }

    // The status bar counts what waits to leave, whatever its kind; sent,
    // cancelled or failed SMS do not count.
    void smsInCodaNellaBarra()
    {
        carica();
        // Two queued (stato 0), one sent (1), and rows with stato 8 and 9: only the two queued
        // count.
        for (int stato : {0, 0, 1, 8, 9})
            scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto)"
                                     " values ('+393330000001', 'x', ?, 0, '2026-12-15', '-')"),
                      {stato});
        w->CreaVista();
        // The refresh brings the count up to date.
        QCOMPARE(trova<QLabel>("pannelloCoda")->text(), QStringLiteral("In coda: 2"));
    }

    // Every command has a picture of its own, drawn at 1x and 2x rather than
    // scaled; "Auto" shows a different picture on and off.
    void immaginiDellaToolbar()
    {
        carica();
        // Returns a null image when the icon cannot give a pixmap of exactly the requested side.
        const auto immagine = [](const QIcon& icona, int lato) {
            const QPixmap pm = icona.pixmap(QSize(lato, lato));
            return pm.size() == QSize(lato, lato) ? pm.toImage() : QImage();
        };
        // Counts pixels more than half opaque; at least one twentieth must be painted, for example
        // 28 of the 576 pixels at 24 px.
        const auto dipinta = [](const QImage& im) {
            int pieni = 0;
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x)
                    pieni += qAlpha(im.pixel(x, y)) > 128;
            // Integer division: 24 * 24 / 20 = 28.
            return pieni >= im.width() * im.height() / 20;
        };
        QList<QImage> viste;
        // Button indices 2 to 20 in steps of 2; only 18, "Auto", is checked in both states, giving
        // eleven pictures.
        for (int i = 2; i <= 20; i += 2) {
            for (const bool acceso : {false, true}) {
                // Every button other than 18 is checked once, in its off state.
                if (i != 18 && acceso)
                    continue;
                if (i == 18)
                    w->comandi()->mostraAutomatico(acceso);
                const QIcon icona = w->comandi()->pulsante(i)->icon();
                for (const int lato : {24, 48}) {
                    const QImage im = immagine(icona, lato);
                    QVERIFY2(!im.isNull() && dipinta(im), qPrintable(QStringLiteral("%1 at %2 px").arg(i).arg(lato)));
                }
                const QImage im = immagine(icona, 24);
                // No two pictures may be equal, the on and off pictures of "Auto" included.
                QVERIFY2(!viste.contains(im), qPrintable(QStringLiteral("button %1 repeats a picture").arg(i)));
                viste << im;
            }
        }
    }

    void inviaRiceviNonInLinea_No()
    {
        carica(); // no SEM_NOLINE row: the terminal counts as unreachable
        w->avviaTimerInviaRicevi();
        // The connection question is answered No.
        domande.risposteDomanda = {false};
        w->comandi()->esegui(Comando::InviaRicevi);
        QCOMPARE(domande.testi(), QStringList{"Modalità non in linea. Connettersi al terminale?"});
        QCOMPARE(domande.richieste.first().titolo, QStringLiteral("Attenzione!"));
        QVERIFY(lanci.isEmpty());
        // Declining leaves the automatic exchange timer armed.
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    void inviaRiceviInLinea()
    {
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif) values ('3330000001', 'x', 0, 1)"));
        carica();
        // What the window shows while each gateway run waits.
        QStringList pannelloDurante;
        int righeDurante = -1;
        // This launcher also records the countdown panel during each run; the receive run inserts
        // a new incoming booking SMS, and the send run notes the list's rows.
        impostaLanciatore([&](const QString&, const QStringList& a, const QString&) {
            lanci << a.join(QLatin1Char(' '));
            pannelloDurante << w->pannello(1)->text();
            // Only the receive run adds an SMS; it is stamped with the injectable clock.
            if (a.first() == QLatin1String("|IN")) {
                scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                                         "values ('+393331112222', 'pren.Neri.2.20/05/2026.2030', ?, ?, 0)"),
                          {dataOraISO(adesso()), dataOraISO(adesso())});
            } else {
                // The send run reads the waiting list, which by then must already hold the booking
                // received before it.
                righeDurante = trova<QTreeWidget>("lvListaCanc")->topLevelItemCount();
            }
            scriviSQL(QStringLiteral("delete from param where chiave = 'WORK_SMSG'"));
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', 'STOP')"));
            return true;
        });
        w->avviaTimerInviaRicevi();
        w->comandi()->esegui(Comando::InviaRicevi);
        // Receive runs first, then send.
        QCOMPARE(lanci, (QStringList{"|IN", "|OUT"}));
        QCOMPARE(pannelloDurante, (QStringList{"Ricezione degli SMS in corso...", "Invio degli SMS in corso..."}));
        // The new booking is listed before the sending starts.
        QCOMPARE(righeDurante, 1);
        QVERIFY(domande.richieste.isEmpty());
        QCOMPARE(w->pannello(2)->text(), QStringLiteral("Nuove prenotazioni in arrivo: 1"));
        // After the exchange the countdown restarts at the full 20 minutes.
        QCOMPARE(w->pannello(1)->text(), conto(20));
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    void scambioAutomatico_nonSiFermaColLavoro()
    {
        // The staff use the toolbar every 30 seconds for 25 minutes: the
        // exchange still runs once, 20 minutes after the cycle started.
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        scriviParametro(QStringLiteral("OPZ_INOUT"), QStringLiteral("20"));
        carica();
        QList<QDateTime> scambi;
        // Stores each launch's moment on the injectable clock, so the interval since the start of
        // the cycle can be checked.
        impostaLanciatore([&](const QString&, const QStringList& a, const QString&) {
            lanci << a.join(QLatin1Char(' '));
            scambi << adesso();
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', 'STOP')"));
            return true;
        });
        // Called directly: the minute count starts here, at inizio.
        w->ciclo()->TimerFirstTime_Timer(); // the terminal switched on, the minutes start
        w->ciclo()->TimerFirstTime->stop(); // (the credit request is not the subject here)
        const QDateTime inizio = adesso();
        lanci.clear();
        scambi.clear();

        // The first tick check falls 15 s into the cycle, away from whole minutes.
        passa(15);
        for (int k = 0; k < 50; ++k) {
            w->comandi()->esegui(Comando::Opzioni);
            const qint64 s = inizio.secsTo(adesso()); // 15, 45, 75, ...
            // Expected minutes gone: s / 60 before the exchange, (s - 1200) / 60 after it; for
            // example s = 75 gives 1, so conto(19), and s = 1215 gives 0, so conto(20) again.
            const int attesi = s < 20 * 60 ? int(s / 60) : int((s - 20 * 60) / 60);
            QCOMPARE(w->pannello(1)->text(), conto(20 - attesi));
            passa(30);
        }
        // Every "Opzioni" command reached the dialog hook; the exchange holds none of them off.
        QCOMPARE(dialoghiAperti.size(), 50);
        // Over 15 + 50 * 30 = 1515 s only one exchange ran.
        QCOMPARE(lanci, QStringList{"|IN"});
        const qint64 quando = inizio.msecsTo(scambi.first());
        // The exchange came within one second before and five seconds after the 20-minute mark,
        // counted from inizio.
        QVERIFY2(quando > 20 * 60000 - 1000 && quando < 20 * 60000 + 5000, qPrintable(QString::number(quando)));
    }

    void dialogoApertoOltreLaScadenza()
    {
        // A dialog open when the exchange falls due does not hold it off:
        // the minute timer stays armed (here the clock jumps while the
        // dialog runs no events, so the overdue tick comes at its close).
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        scriviParametro(QStringLiteral("OPZ_INOUT"), QStringLiteral("20"));
        carica();
        w->ciclo()->TimerFirstTime_Timer();
        w->ciclo()->TimerFirstTime->stop();
        lanci.clear();
        // 19 minutes 30 s in: one minute left on the countdown.
        passa(19 * 60 + 30);
        QCOMPARE(w->pannello(1)->text(), conto(1));

        bool fermoDurante = false;
        // Notes whether the timer is stopped while the dialog runs, then moves the clock three
        // minutes on, past the deadline.
        BarraComandi::impostaEsecuzioneDialoghi([&](QDialog&) {
            fermoDurante = !w->ciclo()->TimerInviaRicevi->isActive();
            impostaAdesso(adesso().addSecs(3 * 60)); // the staff take their time
        });
        w->comandi()->esegui(Comando::Opzioni);
        QVERIFY(!fermoDurante);
        // Nothing is launched while the dialog is open; QTRY then lets events run for up to 2000
        // ms until the overdue tick starts the exchange.
        QVERIFY(lanci.isEmpty());
        // No waiting for another minute: the overdue tick comes at once.
        QTRY_COMPARE_WITH_TIMEOUT(lanci, QStringList{"|IN"}, 2000);
        // After the exchange the countdown is back at 20.
        QCOMPARE(w->pannello(1)->text(), conto(20));
    }

    void pannelloDuranteLoScambio()
    {
        // While the gateway asks for the credit, neither a refresh nor the
        // minute's tick puts the countdown over what the exchange is doing.
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        scriviParametro(QStringLiteral("OPZ_OPER"), QStringLiteral("TIM"));
        carica();
        w->avviaTimerInviaRicevi();
        QStringList durante;
        impostaLanciatore([&](const QString&, const QStringList& a, const QString&) {
            lanci << a.join(QLatin1Char(' '));
            // Runs 20 ms into the credit run, while the window waits for STOP: a refresh, then a
            // minute's tick, each followed by a look at the panel, and only then the STOP row.
            QTimer::singleShot(20, [&] {
                w->CreaVista();
                durante << w->pannello(1)->text();
                // The tick comes while the exchange is running.
                w->ciclo()->TimerInviaRicevi_Timer();
                durante << w->pannello(1)->text();
                scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', 'STOP')"));
            });
            return true;
        });
        w->comandi()->scegli(Voce::RichiestaCredito);
        QCOMPARE(lanci, QStringList{"|CRE"});
        QCOMPARE(durante, (QStringList{"Richiesta del credito residuo in corso...",
                                       "Richiesta del credito residuo in corso..."}));
        // The tick during the run still counted: 19 minutes left afterwards.
        QCOMPARE(w->pannello(1)->text(), conto(19));
    }

    void fineScambioConDialogoAperto()
    {
        // An exchange that ends while a dialog is open over the window (the
        // credit request a minute after start) brings the dialog to the
        // front, never the window over it.
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        carica();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QDialog dialogo(w);
        dialogo.setWindowModality(Qt::ApplicationModal);
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        // An ApplicationModal dialog is active over the window when the credit exchange is run
        // directly.
        inviaRicevi(QStringLiteral("CRE"));
        QCOMPARE(lanci, QStringList{"|CRE"});
        QCoreApplication::processEvents();
        // After events run, the dialog is still the active window.
        QCOMPARE(QApplication::activeWindow(), &dialogo);
    }

    void aggiornamentoTieneIlPosto()
    {
        // A refresh after an SMS came in keeps the staff's place in the list;
        // and a passing message leaves every panel of the status bar in view.
        prenota(mittente("3330000001", "Rossi"), kOggi, "L", 2);
        prenota(mittente("3330000002", "Bianchi"), kOggi, "L", 3);
        carica();
        auto* lista = trova<QTreeWidget>("lvListaCanc");
        QCOMPARE(lista->topLevelItemCount(), 2);
        QTreeWidgetItem* scelta = lista->topLevelItem(1);
        // The selected row is remembered by its UserRole key, as the refresh rebuilds the rows.
        const QString chiave = scelta->data(0, Qt::UserRole).toString();
        lista->setCurrentItem(scelta);
        prenota(mittente("3330000003", "Verdi"), kOggi, "L", 4);
        // A third booking is added first, so the list gains a row while the selection must follow
        // the key.
        w->CreaVista();
        QCOMPARE(lista->topLevelItemCount(), 3);
        QVERIFY(lista->currentItem());
        QCOMPARE(lista->currentItem()->data(0, Qt::UserRole).toString(), chiave);
        QCOMPARE(lista->selectedItems().size(), 1);
        QCOMPARE(lista->selectedItems().first()->data(0, Qt::UserRole).toString(), chiave);

        // A temporary message lasting 60 s, while panels 1 to 5 must stay visible.
        w->statusBar()->showMessage(QStringLiteral("Pagina salvata in /tmp/lista.htm"), 60000);
        for (int n = 1; n <= 5; ++n)
            QVERIFY2(w->pannello(n)->isVisible(), qPrintable(QString::number(n)));
    }

    void comandiDentroAltriComandi()
    {
        // A dialog, a context menu, the statistics from the drop-down: each
        // holds the refresh of the window while it is open, never the
        // automatic exchange, whose timer stays armed under them.
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        carica();
        w->avviaTimerInviaRicevi();
        QTimer* t = w->ciclo()->TimerInviaRicevi;
        QList<bool> trattenuta;
        QList<bool> armato;
        // Records whether the window's refresh is held and whether the exchange timer is armed.
        const auto guarda = [&] {
            trattenuta << w->ciclo()->sospeso();
            armato << t->isActive();
        };
        BarraComandi::impostaEsecuzioneDialoghi([&](QDialog& d) {
            dialoghiAperti << d.metaObject()->className();
            guarda();
        });
        w->comandi()->esegui(Comando::Opzioni);
        QCOMPARE(dialoghiAperti, QStringList{"frmOpzioni"});

        auto* lista = trova<QTreeWidget>("lvListaCanc");
        lista->setCurrentItem(lista->topLevelItem(0));
        // Runs while the context menu is open: records the state, then closes the active popup so
        // the call below can return.
        QTimer::singleShot(20, [&] {
            guarda();
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
        // The request is emitted directly at the centre of the first row, which is current.
        emit lista->customContextMenuRequested(lista->visualItemRect(lista->topLevelItem(0)).center());

        // The monthly statistics entry opens its dialog through the same hook, giving the third
        // record.
        w->comandi()->scegli(Voce::StatisticheMensili);
        // Three records: the dialog, the menu and the statistics, each held and each with the
        // timer armed.
        QCOMPARE(trattenuta, (QList<bool>{true, true, true}));
        QCOMPARE(armato, (QList<bool>{true, true, true}));
        QVERIFY(!w->ciclo()->sospeso());
        QVERIFY(t->isActive());
    }

    void scadenzaDuranteUnAggiornamento()
    {
        // The minute's tick comes while a refresh lets events run: the
        // exchange waits for the next tick instead of running with the
        // window disabled, so the staff can work while the gateway does.
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        scriviParametro(QStringLiteral("OPZ_INOUT"), QStringLiteral("20"));
        carica();
        w->avviaTimerInviaRicevi();
        // One minute short of the 20-minute interval, so the next tick makes the exchange due.
        w->ciclo()->minutiTrascorsi = 19;
        QList<bool> abilitata;
        impostaLanciatore([&](const QString&, const QStringList& a, const QString&) {
            lanci << a.join(QLatin1Char(' '));
            abilitata << w->isEnabled();
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', 'STOP')"));
            return true;
        });
        // Queued with delay 0, so the tick arrives while CreaVista lets events run.
        QTimer::singleShot(0, w->ciclo(), &CicloScambio::TimerInviaRicevi_Timer);
        w->CreaVista();
        QVERIFY(lanci.isEmpty());
        // Seconds, not a minute: the refresh ends with its own work.
        QCOMPARE(w->pannello(1)->text(), QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra pochi secondi"));
        // The next tick, outside any refresh, launches the exchange.
        w->ciclo()->TimerInviaRicevi_Timer();
        QCOMPARE(lanci, QStringList{"|IN"});
        // The window stays enabled while the gateway runs.
        QCOMPARE(abilitata, QList<bool>{true});
    }

    void creditoSenzaOperatore()
    {
        carica();
        // Without OPZ_OPER only a notice titled with the program's name appears, and nothing is
        // launched.
        w->comandi()->scegli(Voce::RichiestaCredito);
        QCOMPARE(domande.testi(), QStringList{"Per verificare il credito residuo della scheda ricaricabile"
                                              " è necessario specificare il gestore telefonico nelle Opzioni"});
        QCOMPARE(domande.richieste.first().titolo, QStringLiteral("Ristavo"));
        QVERIFY(lanci.isEmpty());
        // With an operator and the terminal unreachable, Yes runs only ON.
        opzioni().OPZ_OPER = QStringLiteral("TIM");
        // The operator is set only in the options in memory, not in the archive.
        domande.svuota();
        domande.risposteDomanda = {true};
        w->comandi()->scegli(Voce::RichiestaCredito);
        // The terminal is not reachable, as no SEM_NOLINE row is stored, so Yes launches "|ON" and
        // no credit run.
        QCOMPARE(lanci, QStringList{"|ON"});
    }

    void manualeApreIlDialogoPoiRicevi()
    {
        carica();
        // Non-default values, so the check shows that "Manuale" resets them before its dialog
        // runs.
        idBookSel = 7;
        modoCorreggi = true;
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                                 "values ('+393331112222', 'pren.Neri.2.sab.2030', ?, ?, 0)"),
                  {dataOraISO(adesso()), dataOraISO(adesso())});
        int idAperto = -1;
        bool correggiAperto = true;
        BarraComandi::impostaEsecuzioneDialoghi([&](QDialog& d) {
            dialoghiAperti << d.metaObject()->className();
            // Reads the globals as they are while the dialog runs.
            idAperto = idBookSel;
            correggiAperto = modoCorreggi;
        });
        w->comandi()->esegui(Comando::Manuale);
        QCOMPARE(dialoghiAperti, QStringList{"frmPRENman"});
        // The dialog saw 0 and false.
        QCOMPARE(idAperto, 0);
        QVERIFY(!correggiAperto);
        // The SMS that came in meanwhile is processed after the dialog.
        QCOMPARE(valoreSQL(QStringLiteral("select stato from smsin")), QStringLiteral("1"));
        // The waiting SMS is processed after the dialog: its stato becomes 1 and one new booking
        // is counted.
        QCOMPARE(w->pannello(2)->text(), QStringLiteral("Nuove prenotazioni in arrivo: 1"));
    }

    // "Pubblicità": settings reloaded, timer stopped while the dialog is
    // open, the lists refreshed and the timer armed again afterwards.
    void pubblicitaApreIlDialogo()
    {
        carica();
        w->avviaTimerInviaRicevi();
        // Written to the archive after the start, so the dialog seeing "12" shows the options were
        // read again.
        scriviParametro(QStringLiteral("OPZ_MAXCOPF"), QStringLiteral("12"));
        QString massimoVisto;
        bool vistaTrattenuta = false;
        BarraComandi::impostaEsecuzioneDialoghi([&](QDialog& d) {
            dialoghiAperti << d.metaObject()->className();
            // The options and the held state are read while the dialog runs.
            massimoVisto = opzioni().OPZ_MAXCOPF;
            vistaTrattenuta = w->ciclo()->sospeso();
            // A booking added while the dialog runs; the refresh afterwards must list it.
            prenota(mittente("3330000001", "Rossi"), kOggi, "L", 2);
        });
        w->comandi()->esegui(Comando::Pubblicita);
        QCOMPARE(dialoghiAperti, QStringList{"frmSpot"});
        QCOMPARE(massimoVisto, QStringLiteral("12"));
        QVERIFY(vistaTrattenuta);
        // The list refreshed after the dialog.
        QCOMPARE(trova<QTreeWidget>("lvListaCanc")->topLevelItemCount(), 1);
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    void statisticheDallaToolbar()
    {
        carica();
        w->ciclo()->TimerFirstTime_Timer(); // enables the toolbar
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "A", 3, "N", "P"); // a Wednesday in May, lunch
        prenota(m, kOggi, "C", 8, "N", "P");
        QStringList aperti;
        BarraComandi::impostaEsecuzioneDialoghi([&](QDialog& d) {
            // Each dialog must be frmStatSMS; its totals carry a tipo of 1 or 2.
            const auto* s = qobject_cast<frmStatSMS*>(&d);
            QVERIFY(s);
            // Period index 3 for tipo 1 and 5 for tipo 2; both give the lunch covers of the
            // accepted booking.
            const int periodo = s->totali().tipo == 1 ? 3 : 5;
            aperti << QStringLiteral("%1:%2").arg(s->totali().tipo).arg(s->totali().pranzo(periodo));
        });
        // The main part of the button opens tipo 1.
        w->comandi()->pulsante(Comando::Statistiche)->click();
        const QList<QAction*> voci = w->comandi()->pulsante(Comando::Statistiche)->menu()->actions();
        voci[1]->trigger(); // "per mese"
        voci[0]->trigger(); // "per giorno della settimana"
        // Each lunch total is 3: the accepted booking counts, and the 8 cancelled covers do not.
        QCOMPARE(aperti, (QStringList{"1:3", "2:3", "1:3"}));
    }

    void autoSenzaMassimi()
    {
        carica();
        // "Auto" starts unchecked, as no OPZ_COPAUTO row is stored.
        QVERIFY(!w->comandi()->pulsante(Comando::Automatico)->isChecked());
        w->comandi()->esegui(Comando::Automatico);
        // Switching on stores "1" and checks the button, with tag 1.
        QCOMPARE(opzioni().OPZ_COPAUTO, QStringLiteral("1"));
        QVERIFY(w->comandi()->pulsante(Comando::Automatico)->isChecked());
        QCOMPARE(w->comandi()->pulsante(Comando::Automatico)->property("tag").toInt(), 1);
        QCOMPARE(domande.testi(), QStringList{"Indicare il numero massimo di coperti accettabili "
                                              "in automatico nel pannello di controllo delle Opzioni!"});
        // With no maximum covers set, a notice appears and the options dialog opens.
        QCOMPARE(dialoghiAperti, QStringList{"frmOpzioni"});
        w->comandi()->esegui(Comando::Automatico);
        QVERIFY(!w->comandi()->pulsante(Comando::Automatico)->isChecked());
        // Switching off writes "0" to the archive.
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = 'OPZ_COPAUTO'")), QStringLiteral("0"));
    }

    void chiusura()
    {
        carica();
        // The quit question is answered No first, and the exit hook is not called.
        domande.risposteDomanda = {false};
        w->comandi()->esegui(Comando::Uscita);
        QCOMPARE(uscite, 0);
        QCOMPARE(domande.richieste.last().testo, QStringLiteral("Confermi l'uscita dal programma?"));
        QCOMPARE(domande.richieste.last().titolo, QStringLiteral("Ristavo"));
        domande.risposteDomanda = {true};
        // Closing the window asks again; Yes calls the exit hook once.
        w->close();
        QCOMPARE(uscite, 1);
    }

    // ---- Start ----------------------------------------------------------------

    // "Clienti" opens the customers window with the exchange timer stopped;
    // what it changed shows in the main list afterwards.
    void clientiDallaToolbar()
    {
        const int m = mittente("3330000001", "Bianchi");
        // A stat_mittenti row for the customer, which frmStatClienti's list is built from.
        scriviSQL(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren) values (?, 1)"), {m});
        prenota(m, kOggi, "L", 2);
        carica();
        auto* l = trova<QTreeWidget>("lvListaCanc");
        // Column 2's icon code starts at 0, an ordinary customer.
        QCOMPARE(l->topLevelItem(0)->data(2, Qt::UserRole + 2).toInt(), 0);
        bool timerFermo = false;
        BarraComandi::impostaEsecuzioneDialoghi([&](QDialog& d) {
            dialoghiAperti << d.metaObject()->className();
            timerFermo = !w->ciclo()->TimerInviaRicevi->isActive();
            auto* c = qobject_cast<frmStatClienti*>(&d);
            if (!c)
                return;
            // Fills the list, makes row 0 current, and toggles the V.I.P. mark when preparaMenu
            // allows it.
            c->popolaListaCliente();
            c->lvStatClienti->setCurrentIndex(c->lvStatClienti->model()->index(0, 0));
            // commutaVIP asks the question answered Yes below.
            if (c->preparaMenu())
                c->commutaVIP();
        });
        domande.risposteDomanda = {true};
        w->comandi()->esegui(Comando::Clienti);
        QCOMPARE(dialoghiAperti, QStringList{"frmStatClienti"});
        QVERIFY(timerFermo);
        QCOMPARE(domande.testi(),
                 QStringList{"Sicuro di voler inserire i clienti selezionati nella lista dei V.I.P.?"});
        // After the dialog the list shows code 6, the one used for a tipo "V" customer.
        QCOMPARE(l->topLevelItem(0)->data(2, Qt::UserRole + 2).toInt(), 6);
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    // "Clienti", closed, then "Coda SMS": each window shown and painted with
    // every list icon its rows ask for (a V.I.P. and a black-listed customer,
    // a queue in every state, a customer who did not come), and the main list
    // painted again afterwards.
    void clientiPoiCodaSMS()
    {
        const int vip = mittente("3330000001", "Rossi", "V");
        const int nera = mittente("3330000002", "Neri", "B");
        for (int m : {vip, nera})
            scriviSQL(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren) values (?, 1)"), {m});
        // An accepted booking of the first customer, marked as not present.
        const int assente = prenota(vip, kOggi, "A", 2);
        scriviSQL(QStringLiteral("update bookings set non_presentato = 1 where id_book = ?"), {assente});
        // One outgoing SMS in each named state, for kOggi at dinner.
        for (int stato : {kSmsDaInviare, kSmsInviato, kSmsInInvio, kSmsEsitoIgnoto, kSmsAnnullato, kSmsNonInviato})
            scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto) "
                                     "values ('3330000001', 'Prenotazione confermata', ?, 0, ?, 'C')"),
                      {stato, dataISO(kOggi)});
        carica();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Each dialog is shown, painted once through grab and closed, so each icon its rows ask
        // for is drawn.
        BarraComandi::impostaEsecuzioneDialoghi([&](QDialog& d) {
            dialoghiAperti << d.metaObject()->className();
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            d.grab();
            d.close();
        });
        w->comandi()->esegui(Comando::Clienti);
        w->comandi()->esegui(Comando::CodaSMS);
        w->comandi()->esegui(Comando::Clienti);
        QCOMPARE(dialoghiAperti, (QStringList{"frmStatClienti", "frmCodaSMS", "frmStatClienti"}));
        // The accepted list is painted again after the dialogs have closed.
        w->scegliArea(1);
        w->grab();
        auto* accettate = trova<QTreeWidget>("lvAccConf");
        QCOMPARE(accettate->topLevelItemCount(), 1);
        QVERIFY(!accettate->topLevelItem(0)->icon(0).isNull());
        QVERIFY(!accettate->topLevelItem(0)->icon(2).isNull());
    }

    void primoAvvioConEsempi()
    {
        // With neither the archive nor the marker file, carica makes a new archive with sample
        // data.
        chiudiDatabase();
        QFile::remove(QStringLiteral("primavolta.txt"));
        QFile::remove(QStringLiteral("Ristavo.db"));
        carica(); // also creates the missing database
        // 24 sample incoming SMS, all handled at the clock's moment, none left waiting.
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin")), QStringLiteral("24"));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin where stato = 0")), QStringLiteral("0"));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin where data_ricez = '2026-05-20 12:00:00'")),
                 QStringLiteral("24"));
        // The samples create bookings but no outgoing SMS.
        QVERIFY(valoreSQL(QStringLiteral("select count(*) from bookings")).toInt() > 0);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsout")), QStringLiteral("0"));
        QFile f(QStringLiteral("primavolta.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The marker file now holds "ok".
        QCOMPARE(f.readAll().trimmed(), QByteArray("ok"));
        for (const char* d : {"img", "stat", "bak", "liste"})
            QVERIFY(QDir(QString::fromLatin1(d)).exists());
        // A new data folder answers every booking by itself (the samples,
        // from made-up numbers, got no answer above).
        QCOMPARE(opzioni().OPZ_ASCOLTO, QStringLiteral("1"));
        QCOMPARE(opzioni().OPZ_COPAUTO, QStringLiteral("1"));
        QCOMPARE(opzioni().OPZ_SMSATT, QStringLiteral("1"));
        QCOMPARE(opzioni().OPZ_COPSMS, QStringLiteral("1"));
        // A new archive turns on the automatic options and sets both maximum cover counts above
        // zero.
        QVERIFY(comeIntero(opzioni().OPZ_MAXCOPF) > 0 && comeIntero(opzioni().OPZ_MAXCOPN) > 0);
        // The "Auto" button reflects OPZ_COPAUTO.
        QVERIFY(w->comandi()->pulsante(Comando::Automatico)->isChecked());

        // An existing one keeps what it has.
        delete w;
        w = nullptr;
        // Changes stored in the archive, then a second start.
        scriviParametro(QStringLiteral("OPZ_ASCOLTO"), QStringLiteral("0"));
        scriviParametro(QStringLiteral("OPZ_SMSATT"), QStringLiteral("0"));
        chiudiDatabase();
        carica();
        // An existing archive keeps the values it holds.
        QCOMPARE(opzioni().OPZ_ASCOLTO, QStringLiteral("0"));
        QCOMPARE(opzioni().OPZ_SMSATT, QStringLiteral("0"));
    }

    void dueAvviiStessoGiorno()
    {
        // Folder for the backup files, created before the start.
        QDir().mkpath(QStringLiteral("bak"));
        // Every daily copy of an earlier month goes, not only last month's;
        // the copy made before emptying the archive stays.
        for (const char* vecchia : {"bak/Ristavo_20260401.db", "bak/Ristavo_20260430.db", "bak/Ristavo_20260331.db",
                                    "bak/Ristavo_20251224.db", "bak/Ristavo_prima_azzeramento_20260101_120000.db"}) {
            // Empty files named like daily copies of earlier months, plus one copy made before an
            // emptying.
            QFile f(QString::fromLatin1(vecchia));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        chiudiDatabase();
        // Two starts on the same day.
        carica();
        delete w;
        w = nullptr;
        chiudiDatabase();
        carica();
        const QStringList copie = QDir(QStringLiteral("bak")).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        // Only today's daily copy and the pre-emptying copy remain; the daily copies of earlier
        // months are all gone.
        QCOMPARE(copie, (QStringList{"Ristavo_20260520.db", "Ristavo_prima_azzeramento_20260101_120000.db"}));
        // The previous archive is left as "Ristavo.bak", and no temporary copy remains.
        QVERIFY(QFile::exists(QStringLiteral("Ristavo.bak")));
        QVERIFY(!QFile::exists(QStringLiteral("RistavoTMP.db")));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("1"));
        QVERIFY(!QFile::exists(QStringLiteral("Ristavo.err")));
    }

    void copiaFallita_continua()
    {
        // The daily copy cannot be written: logged, the start goes on with the
        // database as it was.
        QDir().mkpath(QStringLiteral("bak/Ristavo_20260520.db/blocco"));
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        chiudiDatabase();
        carica();
        // Today's copy path is already a folder, so the copy cannot be written; the start must log
        // to "Ristavo.err" and go on.
        QVERIFY(QFile::exists(QStringLiteral("Ristavo.err")));
        QFile e(QStringLiteral("Ristavo.err"));
        QVERIFY(e.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(e.readAll()).contains(QStringLiteral(" - Errore SQL n° ")));
        // No temporary copy remains, and the booking is still there.
        QVERIFY(!QFile::exists(QStringLiteral("RistavoTMP.db")));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("1"));
    }

    void avvioInterrottoTraLeRinomine()
    {
        // A start that stopped after renaming the archive to "Ristavo.bak"
        // and before putting the compacted copy in its place.
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        chiudiDatabase();
        // A copy standing in for the compacted file.
        QVERIFY(QFile::copy(QStringLiteral("Ristavo.db"), QStringLiteral("RistavoTMP.db")));
        // The archive itself is renamed to "Ristavo.bak", leaving no "Ristavo.db".
        QVERIFY(QFile::rename(QStringLiteral("Ristavo.db"), QStringLiteral("Ristavo.bak")));
        // The start must recover the archive, keeping the booking.
        carica();
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("1"));
        QVERIFY(QFile::exists(QStringLiteral("Ristavo.bak")));
        // The temporary copy is used up by the recovery.
        QVERIFY(!QFile::exists(QStringLiteral("RistavoTMP.db")));
        // The next start still finds the booking.
        delete w;
        w = nullptr;
        chiudiDatabase();
        carica();
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("1"));
    }

    void archivioDiUnaVersionePrecedente()
    {
        // A file made before the parts of long SMS had a table of their own
        // gets it at the start, with the rows it holds untouched; the
        // gateway, which never makes tables, finds it.
        QVERIFY(QSqlQuery(connessione()).exec(QStringLiteral("drop table smsin_parti")));
        // Both objects are dropped from the archive that init created.
        QVERIFY(QSqlQuery(connessione()).exec(QStringLiteral("drop index ix_smsin_doppi")));
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        chiudiDatabase();
        carica();
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("1"));
        // The start recreates the table and its two indexes: three named objects.
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from sqlite_master where name in "
                                          "('smsin_parti', 'ix_smsin_parti', 'ix_smsin_doppi')")),
                 QStringLiteral("3"));
        // A row in the recreated table, which the second start must keep.
        scriviSQL(QStringLiteral("insert into smsin_parti (mitt, riferimento, totale, numero, pdu, stato) "
                                 "values ('+39333', 1, 2, 1, '00', 0)"));
        // A second start leaves the table and its rows as they are.
        delete w;
        w = nullptr;
        chiudiDatabase();
        carica();
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin_parti")), QStringLiteral("1"));
    }

    void databaseIllegibile()
    {
        chiudiDatabase();
        QFile::remove(QStringLiteral("Ristavo.db"));
        // A folder at the archive's path makes the open fail.
        QDir().mkpath(QStringLiteral("Ristavo.db")); // a folder where the file should be
        w = new frmPrenotazioni;
        // avviaProgramma reports the failure instead of starting.
        QVERIFY(!w->avviaProgramma());
        // Exactly one message, about the archive.
        QCOMPARE(domande.richieste.size(), 1);
        QVERIFY(domande.richieste.first().testo.startsWith(QStringLiteral("Impossibile aprire l'archivio")));
    }

    void pulizia()
    {
        // Removal of SMS older than 15 days is switched on.
        scriviParametro(QStringLiteral("OPZ_CANCSMS"), QStringLiteral("1"));
        scriviParametro(QStringLiteral("OPZ_GGCANCSMS"), QStringLiteral("15"));
        // Incoming rows one second before, exactly at, and one second after the midnight that
        // starts the day 15 days before kOggi.
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_ricez, stato) values "
                                 "('1', 'a', '2026-05-04 23:59:59', 1), ('2', 'b', '2026-05-05 00:00:00', 1),"
                                 "('3', 'c', '2026-05-05 00:00:01', 1)"));
        // Outgoing rows: sent at that midnight, unsent with no send time, sent the next day.
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, data_invio) values "
                                 "('1', 'a', 1, '2026-05-05 00:00:00'), ('2', 'b', 0, null), ('3', 'c', 1, '2026-05-06 09:00:00')"));
        chiudiDatabase();
        carica();
        // Rows at or before the midnight go, so only the row one second after it stays.
        QCOMPARE(valoreSQL(QStringLiteral("select group_concat(mitt) from smsin")), QStringLiteral("3"));
        // The sent row at the midnight goes; the unsent one and the later one stay.
        QCOMPARE(valoreSQL(QStringLiteral("select group_concat(dest) from (select dest from smsout order by dest)")),
                 QStringLiteral("2,3"));
    }

    // "r" on "oggi" empties the data only after a Yes (Enter answers No) and
    // a copy of the database in bak/; without the copy nothing is emptied.
    void tastoRSuOggi_data()
    {
        // si answers the question, bakBloccata puts a file where bak/ should be, svuotato is the
        // expected result and avviso the start of the last message.
        QTest::addColumn<bool>("si");
        QTest::addColumn<bool>("bakBloccata");
        QTest::addColumn<bool>("svuotato");
        QTest::addColumn<QString>("avviso");
        QTest::newRow("no") << false << false << false << QString();
        QTest::newRow("yes") << true << false << true << QStringLiteral("Archivio svuotato.");
        // With the copy impossible nothing is emptied, even after Yes.
        QTest::newRow("yes, copy fails") << true << true << false
                                         << QStringLiteral("Impossibile salvare la copia dell'archivio");
    }
    void tastoRSuOggi()
    {
        QFETCH(bool, si);
        QFETCH(bool, bakBloccata);
        QFETCH(bool, svuotato);
        QFETCH(QString, avviso);
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, stato) values ('1', 'a', 9)"));
        carica();
        if (bakBloccata) {
            // bak/ is replaced by a plain file, so no copy can be written inside it.
            QVERIFY(QDir(QStringLiteral("bak")).removeRecursively());
            QFile f(QStringLiteral("bak"));
            QVERIFY(f.open(QIODevice::WriteOnly)); // a file where the folder should be
        }
        domande.risposteDomanda = {si};
        QCOMPARE(testo("labCont0"), QStringLiteral("1"));
        // The "r" key with no modifier on the "oggi" button.
        QTest::keyClick(trova<QPushButton>("cmdOggi"), Qt::Key_R, Qt::NoModifier);

        QVERIFY(!domande.richieste.isEmpty());
        const auto& domanda = domande.richieste.first();
        QCOMPARE(domanda.tipo, PrompterScriptato::Tipo::Domanda);
        // The question defaults to No, so Enter would keep the data.
        QVERIFY(domanda.predefinitaNo);
        QVERIFY(domanda.testo.startsWith(QStringLiteral("Cancellare tutte le prenotazioni")));
        // On No only the question appears; otherwise the last message starts with the expected
        // text.
        if (avviso.isEmpty())
            QCOMPARE(domande.richieste.size(), 1);
        else
            QVERIFY2(domande.richieste.last().testo.startsWith(avviso), qPrintable(domande.richieste.last().testo));

        // One row in each of the three tables before the key; "0" after emptying.
        const QString attesi = svuotato ? QStringLiteral("0") : QStringLiteral("1");
        for (const char* t : {"bookings", "mittenti", "smsin"})
            QCOMPARE(valoreSQL(QStringLiteral("select count(*) from ") + QString::fromLatin1(t)), attesi);
        QCOMPARE(testo("labCont0"), attesi);

        // The copy's name carries the clock's moment, noon of kOggi.
        const QString copia = QStringLiteral("bak/Ristavo_prima_azzeramento_20260520_120000.db");
        QCOMPARE(QFileInfo::exists(copia), si && !bakBloccata);
        if (QFileInfo::exists(copia)) {
            // The notice ends with the copy's absolute path in native separators.
            QVERIFY(domande.richieste.last().testo.endsWith(QDir::toNativeSeparators(QFileInfo(copia).absoluteFilePath())));
            // The copy holds what was emptied.
            {
                // A second connection, named "copia", opens the copy while the main one stays
                // open.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia"));
                db.setDatabaseName(copia);
                QVERIFY(db.open());
                QSqlQuery q(QStringLiteral("select count(*) from bookings"), db);
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 1);
            }
            // The inner scope has destroyed the query and database handles, so the connection can
            // be removed without still being in use.
            QSqlDatabase::removeDatabase(QStringLiteral("copia"));
        }
    }

    void oggiRiportaAlGiorno()
    {
        carica();
        w->scegliGiorno(kOggi.addDays(5));
        // The window's day and the calendar are both moved five days ahead before the button is
        // clicked.
        trova<QCalendarWidget>("Calendario")->setSelectedDate(kOggi.addDays(5));
        trova<QPushButton>("cmdOggi")->click();
        QCOMPARE(w->giornoSelezionato(), kOggi);
        QCOMPARE(testo("lGiorno"), QStringLiteral("mercoledì 20 maggio 2026 · cena"));
    }

    // ---- First start ------------------------------------------------------

    // A new data folder shows the notice, not a dialog: the window and its
    // exchange go on; the notice's form saves the set-up and the notice goes.
    void primoAvvioChiedeLImpostazione()
    {
        chiudiDatabase();
        QFile::remove(QStringLiteral("primavolta.txt"));
        QFile::remove(QStringLiteral("Ristavo.db"));
        QStringList moduli;
        // Hook for the set-up form: checks that the spin box starts from OPZ_DISPCOPF, enters a
        // name and saves.
        frmPrenotazioni::impostaEsecuzioneImpostazione([&moduli](QDialog& d) {
            moduli << d.metaObject()->className();
            // It starts from what the new folder already holds.
            QCOMPARE(d.findChild<QSpinBox*>(QStringLiteral("tCopertiFumatori"))->value(),
                     int(comeIntero(opzioni().OPZ_DISPCOPF)));
            // The controls are found inside the form by object name.
            auto* nome = d.findChild<QLineEdit*>(QStringLiteral("tNome"));
            nome->setText(QStringLiteral("Da Mario"));
            d.findChild<QPushButton*>(QStringLiteral("cmdSalva"))->click();
        });
        carica();
        auto* avviso = w->avvisoImpostazione();
        // The notice is shown, no modal window is open, and the form has not run yet.
        QVERIFY(!avviso->isHidden());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(moduli.isEmpty());
        QVERIFY(ristoranteDaImpostare());
        // The notice's button runs the form through the hook.
        w->avvisoImpostazione()->findChild<QPushButton*>(QStringLiteral("cmdImpostaRistorante"))->click();
        QCOMPARE(moduli, QStringList{"frmImpostazione"});
        QVERIFY(w->avvisoImpostazione()->isHidden());
        QCOMPARE(opzioni().OPZ_DENOM, QStringLiteral("Da Mario"));
        QVERIFY(!ristoranteDaImpostare());
        // Cleared here, as cleanup does not reset this hook.
        frmPrenotazioni::impostaEsecuzioneImpostazione({});
    }

    void archivioEsistenteNonChiede()
    {
        carica();
        // An archive made by init, with its marker file, shows no notice.
        QVERIFY(w->avvisoImpostazione()->isHidden());
    }

    // ---- Keyboard and mouse in the lists ----------------------------------

    void tastieraNelleListe()
    {
        const int m = mittente("3330000001", "Rossi");
        const int attesa = prenota(m, kOggi.addDays(1), "L", 2);
        const int accettata = prenota(m, kOggi.addDays(1), "A", 4);
        carica();
        QStringList aperti;
        // Records each dialog with the booking id seen while it runs, and rejects it.
        w->menuOperatore()->eseguiDialogo = [&aperti](QDialog& d) {
            aperti << d.metaObject()->className() + QStringLiteral(":") + QString::number(idBookSel);
            return int(QDialog::Rejected);
        };
        auto* calendario = trova<QCalendarWidget>("Calendario");
        // The calendar moves to the day of the two bookings.
        calendario->setSelectedDate(kOggi.addDays(1));
        auto* l = trova<QTreeWidget>("lvListaCanc");
        QCOMPARE(testo("lGiorno"), QStringLiteral("giovedì 21 maggio 2026 · cena"));
        l->setCurrentItem(l->topLevelItem(0));
        l->topLevelItem(0)->setSelected(true);
        // Return on a selected waiting booking opens frmPRENman for its id.
        QTest::keyClick(l, Qt::Key_Return);
        QCOMPARE(aperti, QStringList{QStringLiteral("frmPRENman:%1").arg(attesa)});
        // Double-click does the same.
        const QRect r = l->visualRect(l->model()->index(0, 2));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        // A click and then a double-click on column 2 open the dialog a second time.
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(aperti.size(), 2);

        // Delete: a waiting booking is rejected, with its question. (The
        // refresh after the dialog rebuilt the rows: choose it again.)
        const auto scegliPrima = [](QTreeWidget* lista) {
            QVERIFY(lista->topLevelItemCount() > 0);
            lista->setCurrentItem(lista->topLevelItem(0));
            lista->topLevelItem(0)->setSelected(true);
        };
        scegliPrima(l);
        domande.risposteDomanda = {false};
        // No keeps the booking waiting ("L"); after Yes it becomes "C".
        QTest::keyClick(l, Qt::Key_Delete);
        QCOMPARE(domande.testi().last(), QStringLiteral("Vuoi rifiutare le richieste di prenotazione selezionate?"));
        QCOMPARE(domande.richieste.last().titolo, QStringLiteral("Rifiuto"));
        QCOMPARE(valoreSQL(QStringLiteral("select stato from bookings where id_book = ?"), {attesa}), QStringLiteral("L"));
        scegliPrima(l);
        domande.risposteDomanda = {true};
        QTest::keyClick(l, Qt::Key_Delete);
        QCOMPARE(valoreSQL(QStringLiteral("select stato from bookings where id_book = ?"), {attesa}), QStringLiteral("C"));

        // An accepted booking is cancelled.
        w->scegliArea(1);
        // The accepted list; Delete asks to cancel, and Yes sets "C".
        auto* a = trova<QTreeWidget>("lvAccConf");
        a->setCurrentItem(a->topLevelItem(0));
        a->topLevelItem(0)->setSelected(true);
        domande.risposteDomanda = {true};
        QTest::keyClick(a, Qt::Key_Delete);
        QCOMPARE(domande.testi().last(), QStringLiteral("Vuoi cancellare le prenotazioni selezionate?"));
        QCOMPARE(valoreSQL(QStringLiteral("select stato from bookings where id_book = ?"), {accettata}),
                 QStringLiteral("C"));

        // A past day's booking is not opened for editing, as its menu says.
        const int passata = prenota(m, kOggi.addDays(-1), "A", 2);
        // A past day with one accepted booking.
        calendario->setSelectedDate(kOggi.addDays(-1));
        QCOMPARE(a->topLevelItemCount(), 1);
        a->setCurrentItem(a->topLevelItem(0));
        QTest::keyClick(a, Qt::Key_Return);
        // Return on the past day's booking opens nothing, so the count stays at 2.
        QCOMPARE(aperti.size(), 2);
        // The id is kept only for reading the test.
        Q_UNUSED(passata);
    }

    void f5Aggiorna()
    {
        const int m = mittente("3330000001", "Rossi");
        carica();
        auto* l = trova<QTreeWidget>("lvListaCanc");
        QCOMPARE(l->topLevelItemCount(), 0);
        // A booking added after the start, not yet listed.
        prenota(m, kOggi, "L", 2);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        // F5 reloads the list and the counter.
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(l->topLevelItemCount(), 1);
        QCOMPARE(testo("labCont0"), QStringLiteral("1"));
    }

    void testoTagliatoNelSuggerimento()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2, "F", "C", 0, "2030", QString(400, QLatin1Char('x')));
        carica();
        auto* l = static_cast<Elenco*>(trova<QTreeWidget>("lvListaCanc"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* r = l->topLevelItem(0);
        // The columns grow to their content; one the staff narrowed cuts it.
        QCOMPARE(l->suggerimento(l->model()->index(0, 6)), QString());
        // Column 6 grew to its 400 characters, so no tooltip; column 1 narrowed to 40 px returns
        // its whole text, while column 2 returns none.
        l->setColumnWidth(1, 40);
        QCOMPARE(l->suggerimento(l->model()->index(0, 1)), r->text(1));
        QCOMPARE(l->suggerimento(l->model()->index(0, 2)), QString());
    }

    void calendarioSegnaIGiorniPrenotati()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi.addDays(3), "L", 2);
        prenota(m, kOggi.addDays(4), "C", 2);
        // A lunch booking a month ahead, while dinner is the chosen meal.
        prenota(m, kOggi.addMonths(1), "A", 2, "F", "P");
        carica();
        auto* c = trova<QCalendarWidget>("Calendario");
        // A waiting booking underlines its day; a day with only a cancelled booking or with none
        // stays plain.
        QVERIFY(c->dateTextFormat(kOggi.addDays(3)).fontUnderline());
        QVERIFY(!c->dateTextFormat(kOggi.addDays(4)).fontUnderline()); // cancelled only
        // A day without bookings is not underlined.
        QVERIFY(!c->dateTextFormat(kOggi.addDays(5)).fontUnderline());
        // Today keeps its own mark.
        QVERIFY(c->dateTextFormat(kOggi).background().color() != QColor());
        // On the next month's page, the day with the lunch booking is underlined too, whatever the
        // meal chosen.
        c->setCurrentPage(kOggi.addMonths(1).year(), kOggi.addMonths(1).month());
        QVERIFY(c->dateTextFormat(kOggi.addMonths(1)).fontUnderline());
    }
};

// QTEST_MAIN builds the application and runs each private slot; the .moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestFinestra)
#include "tst_finestra.moc"
