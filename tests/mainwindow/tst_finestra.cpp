#include "ciclo.h"
#include "database.h"
#include "frmprenotazioni.h"
#include "frmstatclienti.h"
#include "globali.h"
#include "icone.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"

#include <QDialog>
#include <QCalendarWidget>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

// The main window on a real database in a temporary folder, offscreen, with
// scripted message boxes and a fixed clock (Wednesday 20 May 2026, noon).
class TestFinestra : public QObject {
    Q_OBJECT

    QTemporaryDir* cartella = nullptr;
    PrompterScriptato domande;
    frmPrenotazioni* w = nullptr;
    QStringList lanci;
    int uscite = 0;
    QStringList dialoghiAperti;
    const QDate kOggi{2026, 5, 20};

    template <class T> T* trova(const QString& nome)
    {
        T* c = w->findChild<T*>(nome);
        if (!c)
            qFatal("control %s missing", qPrintable(nome));
        return c;
    }
    QString testo(const QString& nome) { return trova<QLabel>(nome)->text(); }

    static int mittente(const QString& tel, const QString& nome, const QString& tipo = QString())
    {
        eseguiSQL3(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"), {tel, nome, tipo});
        return valoreSQL(QStringLiteral("select max(id_mittente) from mittenti")).toInt();
    }
    static int prenota(int idM, const QDate& g, const QString& stato, int coperti, const QString& zona = "F",
                       const QString& pasto = "C", int smsRif = 0, const QString& ora = "2030",
                       const QString& nota = QString(), const QString& scarto = QString())
    {
        eseguiSQL3(QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, zona, "
                                  "pasto, nota, msg_scarto, stato, id_smsout_rif) values "
                                  "('2026-05-19 10:00:00', ?, (select nominativo from mittenti where id_mittente = ?), "
                                  "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {idM, idM, coperti, g.toString(Qt::ISODate), ora, zona, pasto, nota, scarto, stato, smsRif});
        return valoreSQL(QStringLiteral("select max(id_book) from bookings")).toInt();
    }

    // The window after its load, with the exchange timers quiet.
    void carica()
    {
        w = new frmPrenotazioni;
        QVERIFY(w->Form_Load());
        w->ciclo()->TimerFirstTime->stop();
        w->ciclo()->TimerInviaRicevi->stop();
    }

private slots:
    void init()
    {
        cartella = new QTemporaryDir;
        QDir::setCurrent(cartella->path());
        impostaProgramma(Programma::Ristavo);
        impostaPrompter(&domande);
        domande.svuota();
        domande.risposteDomanda.clear();
        impostaAdesso(QDateTime(kOggi, QTime(12, 0)));
        QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
        QFile f(QStringLiteral("primavolta.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(apriDatabase());
        leggiOpzioni();
        lanci.clear();
        uscite = 0;
        frmPrenotazioni::impostaUscita([this] { ++uscite; });
        dialoghiAperti.clear();
        frmPrenotazioni::impostaEsecuzioneDialoghi(
            [this](QDialog& d) { dialoghiAperti << d.metaObject()->className(); });
        QFile t(cartella->filePath(QStringLiteral("telvara")));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.close();
        impostaPercorsoTelvara(t.fileName());
        impostaAttesaScambio(10, 300);
        impostaLanciatore([this](const QString&, const QStringList& a, const QString&) {
            lanci << a.join(QLatin1Char(' '));
            eseguiSQL3(QStringLiteral("delete from param where chiave = 'WORK_SMSG'"));
            eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', 'STOP')"));
            return true;
        });
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        impostaLanciatore({});
        impostaPercorsoTelvara({});
        impostaPrompter(nullptr);
        frmPrenotazioni::impostaEsecuzioneDialoghi({});
        chiudiDatabase();
        ripristinaOrologio();
        QDir::setCurrent(QDir::tempPath());
        delete cartella;
    }

    // ---- Day status ----------------------------------------------------------

    void statusVuoto()
    {
        carica();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(testo(QStringLiteral("labCont%1").arg(i)), QStringLiteral("0"));
        const char* parole[4] = {"in attesa", "accettati", "confermati", "cancellati"};
        for (const char* z : {"F", "N"}) {
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(testo(QStringLiteral("lStatCoperti%1%2").arg(z).arg(i)),
                         QStringLiteral("0 cop. (0%) ") + QString::fromLatin1(parole[i]));
                QCOMPARE(trova<QProgressBar>(QStringLiteral("progTotCoperti%1%2").arg(z).arg(i))->maximum(), 10);
            }
            auto* g = trova<QGroupBox>(QStringLiteral("FrameProgress%1").arg(z));
            QCOMPARE(g->height(), 97); // 1455 twips
            QVERIFY(!trova<QProgressBar>(QStringLiteral("progDisponibilita%1").arg(z))->isVisible());
        }
        QCOMPARE(w->pannello(3)->text(), QStringLiteral("Credito: - - euro"));
        QCOMPARE(w->pannello(1)->text(), QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra 20 minuti"));
        QCOMPARE(testo("lNodoSel"), QStringLiteral("Prenotazioni in attesa"));
        QCOMPARE(testo("lGiorno"), QStringLiteral("mercoledì 20 maggio 2026"));
        QVERIFY(trova<QToolButton>("ckPasto1")->isChecked());
        QCOMPARE(w->windowTitle(), QStringLiteral("Ristavo"));
    }

    void statusDisponibilitaSuperata()
    {
        scriviParametro(QStringLiteral("OPZ_DISPCOPF"), QStringLiteral("50"));
        scriviParametro(QStringLiteral("VAL_CREDIT"), QStringLiteral("12,50"));
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "A", 30, "F");
        prenota(m, kOggi, "A", 25, "F", "C", 99);
        carica();
        auto* disp = trova<QProgressBar>("progDisponibilitaF");
        QCOMPARE(disp->maximum(), 50);
        QCOMPARE(disp->value(), 50);
        QVERIFY(disp->isVisible());
        QCOMPARE(testo("lStatCopertiF4"), QStringLiteral("Disponibilità di coperti (-5 su 50 liberi)"));
        QCOMPARE(testo("lStatCopertiF1"), QStringLiteral("30 cop. (60%) accettati"));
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
        QCOMPARE(trova<QProgressBar>("progTotCopertiN0")->maximum(), 20);
        QCOMPARE(trova<QProgressBar>("progTotCopertiN0")->value(), 20); // drawn full
        QCOMPARE(testo("lStatCopertiN0"), QStringLiteral("30 cop. (150%) in attesa"));
        QCOMPARE(testo("lStatCopertiN1"), QStringLiteral("8 cop. (40%) accettati"));
        QCOMPARE(testo("lStatCopertiN2"), QStringLiteral("12 cop. (60%) confermati"));
        QCOMPARE(testo("labCont0"), QStringLiteral("1"));
        trova<QToolButton>("ckPasto0")->click();
        QCOMPARE(testo("labCont0"), QStringLiteral("1"));
        QCOMPARE(testo("lStatCopertiN0"), QStringLiteral("4 cop. (40%) in attesa"));
    }

    void contoRovesciaAccorciato()
    {
        carica();
        w->ciclo()->minutiTrascorsi = 25;
        w->CreaVista();
        QCOMPARE(w->ciclo()->minutiTrascorsi, 19);
        QCOMPARE(w->pannello(1)->text(), QStringLiteral("Prossimo 'Invia / Ricevi' automatico tra 1 minuti"));
    }

    // ---- Lists ---------------------------------------------------------------

    void listaAccettate()
    {
        const int vip = mittente("3330000001", "Bianchi", "V");
        const int nero = mittente("3330000002", "Neri", "B");
        const int b1 = prenota(vip, kOggi, "A", 3, "F", "C", 12, "20");
        const int b2 = prenota(nero, kOggi, "A", 10, "N", "C", 0, "2030");
        carica();
        w->testo_MouseUp(1);
        auto* l = trova<QTreeWidget>("lvAccConf");
        QCOMPARE(w->listaCorrente(), l);
        QVERIFY(l->isVisible() && l->isEnabled());
        QVERIFY(!trova<QTreeWidget>("lvListaCanc")->isVisible());
        QCOMPARE(l->topLevelItemCount(), 2);
        QTreeWidgetItem* r1 = nullptr;
        QTreeWidgetItem* r2 = nullptr;
        for (int i = 0; i < 2; ++i) {
            auto* r = l->topLevelItem(i);
            (r->data(0, Qt::UserRole).toString() == QStringLiteral("id%1").arg(b1) ? r1 : r2) = r;
        }
        QVERIFY(r1 && r2);
        QCOMPARE(r2->data(0, Qt::UserRole).toString(), QStringLiteral("id%1").arg(b2));
        QCOMPARE(r1->data(0, Qt::UserRole + 1).toInt(), vip);
        QCOMPARE(r1->data(0, Qt::UserRole + 2).toInt(), 4); // confirmed
        QCOMPARE(r2->data(0, Qt::UserRole + 2).toInt(), 1); // push-pin
        QCOMPARE(r1->data(2, Qt::UserRole + 2).toInt(), 6);
        QCOMPARE(r2->data(2, Qt::UserRole + 2).toInt(), 2);
        QVERIFY(!r1->icon(0).isNull() && !r1->icon(2).isNull());
        QCOMPARE(r1->text(3), QStringLiteral("03"));
        QCOMPARE(r1->text(4), QStringLiteral("2000"));
        QCOMPARE(r2->text(4), QStringLiteral("2030"));
        QCOMPARE(r2->text(2), QStringLiteral("Neri"));
        QCOMPARE(testo("lNodoSel"), QStringLiteral("Prenotazioni accettate"));
    }

    void listaInAttesaECancellate()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2, "F", "C", 0, "21", "tavolo vicino alla finestra");
        prenota(m, kOggi, "C", 4, "F", "C", 0, "21", "nota", "CANCELLATO MANUALMENTE DA OPERATORE");
        carica();
        auto* l = trova<QTreeWidget>("lvListaCanc");
        QCOMPARE(l->topLevelItemCount(), 1);
        QCOMPARE(l->topLevelItem(0)->text(6), QStringLiteral("tavolo vicino alla finestra"));
        QCOMPARE(l->topLevelItem(0)->data(0, Qt::UserRole + 2).toInt(), 5);
        QCOMPARE(l->topLevelItem(0)->text(1), QStringLiteral("19/05/2026 10:00:00"));
        w->testo_MouseUp(3);
        QCOMPARE(l->topLevelItemCount(), 1);
        QCOMPARE(l->topLevelItem(0)->text(6), QStringLiteral("CANCELLATO MANUALMENTE DA OPERATORE"));
        QCOMPARE(l->topLevelItem(0)->data(0, Qt::UserRole + 2).toInt(), 3);
        w->testo_MouseUp(1);
        QVERIFY(!trova<QTreeWidget>("lvAccConf")->isEnabled()); // empty: no clicks, no menu
    }

    void ordinamentoPerColonna()
    {
        const int m = mittente("3330000001", "Rossi");
        for (int c : {4, 12, 2})
            prenota(m, kOggi, "A", c);
        carica();
        w->testo_MouseUp(1);
        auto* l = trova<QTreeWidget>("lvAccConf");
        auto colonna = [&] {
            QStringList t;
            for (int i = 0; i < l->topLevelItemCount(); ++i)
                t << l->topLevelItem(i)->text(3);
            return t;
        };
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
        eseguiSQL3(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, data_invio) values "
                                  "('3330000001', ' conferma ', 1, 5, ?, 'C', '2026-05-20 11:00:00'),"
                                  "('3339999999', 'in coda', 0, 6, ?, 'C', null),"
                                  "('3339999999', 'annullato', 9, 7, ?, 'C', '2026-05-20 10:00:00'),"
                                  "('3339999999', 'stato admin', 0, 0, ?, 'C', null)"),
                   {kOggi.toString(Qt::ISODate), kOggi.toString(Qt::ISODate), kOggi.toString(Qt::ISODate),
                    kOggi.toString(Qt::ISODate)});
        eseguiSQL3(QStringLiteral("insert into smsin (mitt, messaggio, data_ricez, stato, msg_scarto) values "
                                  "('3330000001', 'boh', '2026-05-10 08:00:00', 9, 'FORMATO ERRATO'),"
                                  "('3337777777', 'mah', '2026-05-18 08:00:00', 9, 'DATA ERRATA'),"
                                  "('3337777777', 'ok', '2026-05-01 08:00:00', 1, null)"));
        carica();
        w->testo_MouseUp(2);
        auto* ok = trova<QTreeWidget>("lvSMSok");
        QCOMPARE(ok->topLevelItemCount(), 3);
        QMap<QString, QTreeWidgetItem*> per;
        for (int i = 0; i < 3; ++i)
            per[ok->topLevelItem(i)->text(3)] = ok->topLevelItem(i);
        QCOMPARE(per["conferma"]->data(0, Qt::UserRole + 2).toInt(), 4);
        QCOMPARE(per["conferma"]->text(2), QStringLiteral("Rossi"));
        QCOMPARE(per["conferma"]->text(1), QStringLiteral("2026-05-20 11:00:00"));
        QCOMPARE(per["in coda"]->data(0, Qt::UserRole + 2).toInt(), 5);
        QCOMPARE(per["in coda"]->text(1), QString());
        QCOMPARE(per["in coda"]->text(2), QStringLiteral("3339999999"));
        QCOMPARE(per["annullato"]->data(0, Qt::UserRole + 2).toInt(), 2);
        QCOMPARE(testo("labCont2"), QStringLiteral("3"));

        w->testo_MouseUp(4);
        auto* ko = trova<QTreeWidget>("LvSMSko");
        QCOMPARE(w->listaCorrente(), ko);
        QCOMPARE(ko->topLevelItemCount(), 2);
        QCOMPARE(ko->topLevelItem(0)->text(2), QStringLiteral("Rossi"));
        QCOMPARE(ko->topLevelItem(0)->text(4), QStringLiteral("FORMATO ERRATO"));
        QCOMPARE(ko->topLevelItem(1)->text(2), QStringLiteral("3337777777"));
        QCOMPARE(testo("labCont4"), QStringLiteral("2"));
        // Any day, any meal.
        w->Calendario_DateClick(kOggi.addDays(40));
        QCOMPARE(ko->topLevelItemCount(), 2);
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
        QCOMPARE(g->rowCount(), 3);
        auto riga = [&](int r) {
            return QStringList{g->item(r, 0)->text(), g->item(r, 1)->text(), g->item(r, 2)->text(), g->item(r, 3)->text()};
        };
        QCOMPARE(riga(0), (QStringList{"mercoledì 20", "2", "1", "2026-05-20"}));
        QCOMPARE(riga(1), (QStringList{"sabato 23", "", "1", "2026-05-23"}));
        QCOMPARE(riga(2), (QStringList{"TOTALE", "2", "2", ""}));

        w->grSettimana_Click(2); // total: nothing
        QCOMPARE(w->giornoSelezionato(), kOggi);
        w->grSettimana_Click(1);
        QCOMPARE(w->giornoSelezionato(), kOggi.addDays(3));
        QCOMPARE(w->areaSelezionata(), 1);
        QCOMPARE(testo("lNodoSel"), QStringLiteral("Prenotazioni accettate"));
        QCOMPARE(testo("lGiorno"), QStringLiteral("sabato 23 maggio 2026"));
        QCOMPARE(trova<QTreeWidget>("lvAccConf")->topLevelItemCount(), 1);
        w->grSettimana_Click(0);
        QCOMPARE(w->areaSelezionata(), 0);

        eseguiSQL3(QStringLiteral("delete from bookings"));
        w->CreaVista();
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(g->item(0, 0)->text(), QString());
    }

    // ---- Areas ---------------------------------------------------------------

    void evidenziaEPremi()
    {
        carica();
        auto* s0 = trova<Rettangolo>("sfondo0");
        auto* s2 = trova<Rettangolo>("sfondo2");
        const QColor riposo = w->palette().color(QPalette::Window);
        w->evidenziaArea(2);
        QCOMPARE(s2->riempimento(), QColor(Qt::white));
        QCOMPARE(s2->bordo(), QColor(Qt::black));
        QCOMPARE(s0->riempimento(), riposo); // the selected one at rest too
        QVERIFY(trova<QLabel>("testo0")->font().bold());
        w->spegniOpzioniSX();
        QCOMPARE(s2->riempimento(), riposo);
        QCOMPARE(s2->bordo(), QColor(150, 150, 150));

        auto* t4 = trova<QLabel>("testo4");
        const QPoint prima = t4->pos();
        QTest::mousePress(t4, Qt::LeftButton);
        QCOMPARE(trova<Rettangolo>("sfondo4")->riempimento(), QColor(128, 128, 128));
        QCOMPARE(t4->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(t4->pos(), prima + QPoint(1, 1));
        QTest::mouseRelease(t4, Qt::LeftButton);
        QCOMPARE(t4->pos(), prima);
        QCOMPARE(w->areaSelezionata(), 4);
        QVERIFY(!trova<QLabel>("testo0")->font().bold());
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
        const QList<Atteso> attesi = {
            {2, "Manuale", "Prenotazione manuale", {}},
            {4, "Invia / Ricevi", "Invia e Ricevi", {"Invia gli SMS in coda", "Richiesta credito residuo"}},
            {6, "Stampa", "Stampa", {"Segnaposto per tavoli", "Lista prenotazioni in attesa", "Lista prenotazioni accettate"}},
            {8, "Clienti", "Statistiche clienti", {}},
            {10, "Pubblicità", "Pubblicità / Avvisi", {}},
            {12, "Statistiche", "Statistiche", {"giornaliere", "mensili"}},
            {14, "Opzioni", "Opzioni", {}},
            {16, "Auto", "", {}},
            {18, "Uscita", "", {}},
        };
        for (const Atteso& a : attesi) {
            QToolButton* b = w->pulsante(a.i);
            QVERIFY(b);
            QCOMPARE(b->text(), a.testo);
            QCOMPARE(b->toolTip(), a.suggerimento);
            QStringList voci;
            if (b->menu()) {
                QCOMPARE(b->popupMode(), QToolButton::MenuButtonPopup);
                for (QAction* x : b->menu()->actions())
                    voci << x->text();
            }
            QCOMPARE(voci, a.voci);
        }
        // Disabled until the first tick of the start timer.
        QVERIFY(!trova<QWidget>("Toolbar1")->isEnabled());
        w->ciclo()->TimerFirstTime_Timer();
        QVERIFY(trova<QWidget>("Toolbar1")->isEnabled());
        QCOMPARE(lanci, QStringList{"|ON"});
    }

    void inviaRiceviNonInLinea_No()
    {
        carica(); // no SEM_NOLINE row: the terminal counts as unreachable
        w->avviaTimerInviaRicevi();
        domande.risposteDomanda = {false};
        w->ButtonClick(4);
        QCOMPARE(domande.testi(), QStringList{"Modalità non in linea. Connettersi al terminale?"});
        QCOMPARE(domande.richieste.first().titolo, QStringLiteral("Attenzione!"));
        QVERIFY(lanci.isEmpty());
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    void inviaRiceviInLinea()
    {
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("0"));
        eseguiSQL3(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif) values ('3330000001', 'x', 0, 1)"));
        carica();
        w->ButtonClick(4);
        QCOMPARE(lanci, (QStringList{"|IN", "|OUT"}));
        QVERIFY(domande.richieste.isEmpty());
        QCOMPARE(w->pannello(2)->text(), QStringLiteral("Nessuna nuova prenotazione"));
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    void creditoSenzaOperatore()
    {
        carica();
        w->ButtonMenuClick(4, 2);
        QCOMPARE(domande.testi(), QStringList{"Per verificare il credito residuo della scheda ricaricabile"
                                              " e' necessario specificare il gestore telefonico nelle Opzioni"});
        QCOMPARE(domande.richieste.first().titolo, QStringLiteral("Ristavo"));
        QVERIFY(lanci.isEmpty());
        // With an operator and the terminal unreachable, Yes runs only ON.
        opzioni().OPZ_OPER = QStringLiteral("TIM");
        domande.svuota();
        domande.risposteDomanda = {true};
        w->ButtonMenuClick(4, 2);
        QCOMPARE(lanci, QStringList{"|ON"});
    }

    void manualeApreIlDialogoPoiRicevi()
    {
        carica();
        idBookSel = 7;
        modoCorreggi = true;
        eseguiSQL3(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                                  "values ('+393331112222', 'pren.Neri.2.sab.2030', ?, ?, 0)"),
                   {dataOraISO(adesso()), dataOraISO(adesso())});
        int idAperto = -1;
        bool correggiAperto = true;
        frmPrenotazioni::impostaEsecuzioneDialoghi([&](QDialog& d) {
            dialoghiAperti << d.metaObject()->className();
            idAperto = idBookSel;
            correggiAperto = modoCorreggi;
        });
        w->ButtonClick(2);
        QCOMPARE(dialoghiAperti, QStringList{"frmPRENman"});
        QCOMPARE(idAperto, 0);
        QVERIFY(!correggiAperto);
        // The SMS that came in meanwhile is processed after the dialog.
        QCOMPARE(valoreSQL(QStringLiteral("select stato from smsin")), QStringLiteral("1"));
        QCOMPARE(w->pannello(2)->text(), QStringLiteral("Nuove prenotazioni in arrivo: 1"));
    }

    void autoSenzaMassimi()
    {
        carica();
        QVERIFY(!w->pulsante(16)->isChecked());
        w->ButtonClick(16);
        QCOMPARE(opzioni().OPZ_COPAUTO, QStringLiteral("1"));
        QVERIFY(w->pulsante(16)->isChecked());
        QCOMPARE(w->pulsante(16)->property("tag").toInt(), 1);
        QCOMPARE(domande.testi(), QStringList{"Indicare il numero massimo di coperti accettabili "
                                              "in automatico nelle pannello di controllo delle Opzioni!"});
        QCOMPARE(dialoghiAperti, QStringList{"frmOpzioni"});
        w->ButtonClick(16);
        QVERIFY(!w->pulsante(16)->isChecked());
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = 'OPZ_COPAUTO'")), QStringLiteral("0"));
    }

    void chiusura()
    {
        carica();
        domande.risposteDomanda = {false};
        w->ButtonClick(18);
        QCOMPARE(uscite, 0);
        QCOMPARE(domande.richieste.last().testo, QStringLiteral("Confermi l'uscita dal programma?"));
        QCOMPARE(domande.richieste.last().titolo, QStringLiteral("Ristavo"));
        domande.risposteDomanda = {true};
        w->close();
        QCOMPARE(uscite, 1);
    }

    // ---- Start ----------------------------------------------------------------

    // "Clienti" opens the customers window with the exchange timer stopped;
    // what it changed shows in the main list afterwards.
    void clientiDallaToolbar()
    {
        const int m = mittente("3330000001", "Bianchi");
        eseguiSQL3(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren) values (?, 1)"), {m});
        prenota(m, kOggi, "L", 2);
        carica();
        auto* l = trova<QTreeWidget>("lvListaCanc");
        QCOMPARE(l->topLevelItem(0)->data(2, Qt::UserRole + 2).toInt(), 0);
        bool timerFermo = false;
        frmPrenotazioni::impostaEsecuzioneDialoghi([&](QDialog& d) {
            dialoghiAperti << d.metaObject()->className();
            timerFermo = !w->ciclo()->TimerInviaRicevi->isActive();
            auto* c = qobject_cast<frmStatClienti*>(&d);
            if (!c)
                return;
            c->popolaListaCliente();
            c->lvStatClienti->setCurrentIndex(c->lvStatClienti->model()->index(0, 0));
            if (c->preparaMenu())
                c->mnuVIPlist_Click();
        });
        domande.risposteDomanda = {true};
        w->ButtonClick(8);
        QCOMPARE(dialoghiAperti, QStringList{"frmStatClienti"});
        QVERIFY(timerFermo);
        QCOMPARE(domande.testi(),
                 QStringList{"Sicuro di voler inserire i clienti selezionati nella lista dei V.I.P.?"});
        QCOMPARE(l->topLevelItem(0)->data(2, Qt::UserRole + 2).toInt(), 6);
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    void primoAvvioConEsempi()
    {
        chiudiDatabase();
        QFile::remove(QStringLiteral("primavolta.txt"));
        QFile::remove(QStringLiteral("Ristavo.db"));
        carica(); // also creates the missing database
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin")), QStringLiteral("24"));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin where stato = 0")), QStringLiteral("0"));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin where data_ricez = '2026-05-20 12:00:00'")),
                 QStringLiteral("24"));
        QVERIFY(valoreSQL(QStringLiteral("select count(*) from bookings")).toInt() > 0);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsout")), QStringLiteral("0"));
        QFile f(QStringLiteral("primavolta.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().trimmed(), QByteArray("ok"));
        for (const char* d : {"img", "stat", "bak", "liste"})
            QVERIFY(QDir(QString::fromLatin1(d)).exists());
    }

    void dueAvviiStessoGiorno()
    {
        QDir().mkpath(QStringLiteral("bak"));
        for (const char* vecchia : {"bak/Ristavo_20260401.db", "bak/Ristavo_20260430.db", "bak/Ristavo_20260331.db"}) {
            QFile f(QString::fromLatin1(vecchia));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        chiudiDatabase();
        carica();
        delete w;
        w = nullptr;
        chiudiDatabase();
        carica();
        const QStringList copie = QDir(QStringLiteral("bak")).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        QCOMPARE(copie, (QStringList{"Ristavo_20260331.db", "Ristavo_20260520.db"}));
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
        QVERIFY(QFile::exists(QStringLiteral("Ristavo.err")));
        QFile e(QStringLiteral("Ristavo.err"));
        QVERIFY(e.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(e.readAll()).contains(QStringLiteral(" - Errore SQL n° ")));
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
        QVERIFY(QFile::copy(QStringLiteral("Ristavo.db"), QStringLiteral("RistavoTMP.db")));
        QVERIFY(QFile::rename(QStringLiteral("Ristavo.db"), QStringLiteral("Ristavo.bak")));
        carica();
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("1"));
        QVERIFY(QFile::exists(QStringLiteral("Ristavo.bak")));
        QVERIFY(!QFile::exists(QStringLiteral("RistavoTMP.db")));
        // The next start still finds the booking.
        delete w;
        w = nullptr;
        chiudiDatabase();
        carica();
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("1"));
    }

    void databaseIllegibile()
    {
        chiudiDatabase();
        QFile::remove(QStringLiteral("Ristavo.db"));
        QDir().mkpath(QStringLiteral("Ristavo.db")); // a folder where the file should be
        w = new frmPrenotazioni;
        QVERIFY(!w->Form_Load());
        QCOMPARE(domande.richieste.size(), 1);
        QVERIFY(domande.richieste.first().testo.startsWith(QStringLiteral("Impossibile aprire l'archivio")));
    }

    void pulizia()
    {
        scriviParametro(QStringLiteral("OPZ_CANCSMS"), QStringLiteral("1"));
        scriviParametro(QStringLiteral("OPZ_GGCANCSMS"), QStringLiteral("15"));
        eseguiSQL3(QStringLiteral("insert into smsin (mitt, messaggio, data_ricez, stato) values "
                                  "('1', 'a', '2026-05-04 23:59:59', 1), ('2', 'b', '2026-05-05 00:00:00', 1),"
                                  "('3', 'c', '2026-05-05 00:00:01', 1)"));
        eseguiSQL3(QStringLiteral("insert into smsout (dest, messaggio, stato, data_invio) values "
                                  "('1', 'a', 1, '2026-05-05 00:00:00'), ('2', 'b', 0, null), ('3', 'c', 1, '2026-05-06 09:00:00')"));
        chiudiDatabase();
        carica();
        QCOMPARE(valoreSQL(QStringLiteral("select group_concat(mitt) from smsin")), QStringLiteral("3"));
        QCOMPARE(valoreSQL(QStringLiteral("select group_concat(dest) from (select dest from smsout order by dest)")),
                 QStringLiteral("2,3"));
    }

    void tastoRSuOggi()
    {
        const int m = mittente("3330000001", "Rossi");
        prenota(m, kOggi, "L", 2);
        eseguiSQL3(QStringLiteral("insert into smsin (mitt, messaggio, stato) values ('1', 'a', 9)"));
        carica();
        QCOMPARE(testo("labCont0"), QStringLiteral("1"));
        auto* oggiBtn = trova<QPushButton>("Command6");
        QTest::keyClick(oggiBtn, Qt::Key_R, Qt::NoModifier);
        for (const char* t : {"bookings", "mittenti", "smsin", "smsout"})
            QCOMPARE(valoreSQL(QStringLiteral("select count(*) from ") + QString::fromLatin1(t)), QStringLiteral("0"));
        QCOMPARE(testo("labCont0"), QStringLiteral("0"));
        QCOMPARE(testo("labCont4"), QStringLiteral("0"));
        QVERIFY(domande.richieste.isEmpty());
    }

    void oggiRiportaAlGiorno()
    {
        carica();
        w->Calendario_DateClick(kOggi.addDays(5));
        trova<QCalendarWidget>("Calendario")->setSelectedDate(kOggi.addDays(5));
        trova<QPushButton>("Command6")->click();
        QCOMPARE(w->giornoSelezionato(), kOggi);
        QCOMPARE(testo("lGiorno"), QStringLiteral("mercoledì 20 maggio 2026"));
    }
};

QTEST_MAIN(TestFinestra)
#include "tst_finestra.moc"
