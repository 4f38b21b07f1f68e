/*
 * Drives the print features of the main booking window through the real window and the BancoStampa
 * bench. `init` installs hooks that record instead of acting: URLs opened go to `aperte`, and each
 * print preview goes to `anteprime`. It also books three fixtures, and `cleanup` removes the hooks
 * again. Each test calls `carica` after `init` to build the window, because the preview hook reads
 * the window through `w`. Each test then presses the toolbar button or a menu entry and checks
 * what the hooks captured.
 */
#include "banco_stampa.h"
#include "ciclo.h"
#include "frmprenotazioni.h"
#include "opzioni.h"
#include "pagine.h"
#include "scambio.h"
#include "segnaposto.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// The "Stampa" button of the main window's toolbar and its three entries, on
// the real window and database, for the day and meal the window shows.
class TestStampaFinestra : public QObject {
    Q_OBJECT

    std::unique_ptr<BancoStampa> banco;
    // Created by `carica` and deleted by `cleanup`. The preview hook dereferences it, so it must
    // be set whenever a preview can open.
    frmPrenotazioni* w = nullptr;
    // Every URL passed to the opening hook, in call order. The hook returns true, so the window
    // treats each page as opened.
    QStringList aperte;
    QList<QStringList> anteprime; // the cards each preview was given, one name per card
    // The preview hook writes this. It starts true, so a preview that never runs leaves it true
    // and makes the `!vistaLiberaDuranteAnteprima` checks fail.
    bool vistaLiberaDuranteAnteprima = true;

    void carica()
    {
        // An empty `primavolta.txt` is written in the current folder before `avviaProgramma` runs.
        // A failed `QVERIFY` here returns only from `carica`, but the failure is still recorded
        // for the running test.
        QFile primaVolta(QStringLiteral("primavolta.txt"));
        QVERIFY(primaVolta.open(QIODevice::WriteOnly));
        primaVolta.close();
        w = new frmPrenotazioni;
        QVERIFY(w->avviaProgramma());
        // As after the first tick: toolbar enabled, the minute timer armed.
        w->ciclo()->TimerFirstTime->stop();
        w->findChild<QToolBar*>(QStringLiteral("barraComandi"))->setEnabled(true);
        // The armed exchange timer is what the tests later check with `isActive`, to show that a
        // preview leaves it running.
        w->ciclo()->TimerInviaRicevi->start();
    }

    // Triggers every action in `menuStampa` whose data converts to `indice`. The tests use 1 for
    // the place cards, 2 for the waiting list and 3 for the accepted list.
    void voce(int indice)
    {
        auto* menu = w->findChild<QMenu*>(QStringLiteral("menuStampa"));
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a->data().toInt() == indice)
                a->trigger();
    }

private slots:
    void init()
    {
        // A fresh bench for each test, with the telvara path inside its folder, so nothing written
        // by one test is seen by the next.
        banco = std::make_unique<BancoStampa>();
        impostaPercorsoTelvara(banco->cartella.filePath(QStringLiteral("telvara")));
        // Every attempt to launch an external program reports failure.
        impostaLanciatore([](const QString&, const QStringList&, const QString&) { return false; });
        // An empty exit hook, so asking the window to quit ends nothing.
        frmPrenotazioni::impostaUscita([] {});
        aperte.clear();
        anteprime.clear();
        impostaApertura([this](const QString& url) {
            aperte << url;
            return true;
        });
        // Replaces the modal dialog. It records the place cards, points the printer at a PDF in
        // the bench folder and emits `paintRequested`, so the window draws as if the user had
        // printed.
        impostaAnteprima([this](QPrintPreviewDialog& d) {
            // The exchange goes on behind the preview; only the refresh waits.
            vistaLiberaDuranteAnteprima = !w->ciclo()->sospeso();
            QStringList nomi;
            // A row gives its left card's name, then the right card's name when there is one, so a
            // full row adds two names.
            for (const RigaSegnaposto& r : leggiSegnaposto()) {
                nomi << r.sinistro.nome;
                if (r.destro)
                    nomi << r.destro->nome;
            }
            anteprime << nomi;
            // PDF output to a file is what lets the first test check that `segnaposto.pdf` is not
            // empty.
            d.printer()->setOutputFormat(QPrinter::PdfFormat);
            d.printer()->setOutputFileName(banco->cartella.filePath(QStringLiteral("segnaposto.pdf")));
            emit d.paintRequested(d.printer());
        });
        // ROSSI is accepted for dinner, BIANCHI is accepted for lunch at 1300, and VERDI is in
        // state L for dinner, which the list test shows is the waiting list.
        prenota({.nome = "ROSSI", .stato = "A", .pasto = "C"});
        prenota({.nome = "BIANCHI", .stato = "A", .pasto = "P", .ora = "1300"});
        prenota({.nome = "VERDI", .stato = "L", .pasto = "C"});
    }
    void cleanup()
    {
        // The window goes first and the bench last, so the bench's folder is released only after
        // the window and the hooks that point into it are gone.
        delete w;
        w = nullptr;
        impostaAnteprima({});
        impostaApertura({});
        impostaLanciatore({});
        impostaPercorsoTelvara({});
        banco.reset();
    }

    void segnapostoDalPulsanteEDallaVoce()
    {
        carica();
        w->findChild<QToolButton*>(QStringLiteral("pulsanteStampa"))->click();
        // Only ROSSI gets a card: BIANCHI is booked for lunch, and VERDI's waiting booking is not
        // accepted.
        QCOMPARE(anteprime, QList<QStringList>{{"ROSSI"}});
        // The refresh was suspended while the preview ran, yet the next line shows the exchange
        // timer still active.
        QVERIFY(!vistaLiberaDuranteAnteprima);
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
        QVERIFY(QFileInfo(banco->cartella.filePath(QStringLiteral("segnaposto.pdf"))).size() > 0);

        // The entry prints the meal now shown, and also keeps the automatic
        // exchange away from the modal preview.
        w->findChild<QToolButton*>(QStringLiteral("ckPasto0"))->click();
        // Reset so that this check proves the second preview set the flag again.
        vistaLiberaDuranteAnteprima = true;
        voce(1);
        QCOMPARE(anteprime.size(), 2);
        // `ckPasto0` switched the view to lunch, so this time only BIANCHI is printed.
        QCOMPARE(anteprime.last(), QStringList{"BIANCHI"});
        QVERIFY(!vistaLiberaDuranteAnteprima);
        QVERIFY(w->ciclo()->TimerInviaRicevi->isActive());
    }

    void listeDalleVoci()
    {
        carica();
        // The page name carries the day and meal the window opens on, 20-05-2026 and dinner, and
        // the file lies under `liste` in the current folder.
        const QString pagina = QFileInfo(QStringLiteral("liste/lista_attesa-20-05-2026-cena.htm")).absoluteFilePath();
        voce(2);
        QCOMPARE(aperte, QStringList{QStringLiteral("file://") + pagina});
        // Even when no browser shows up, the status bar says where the page is.
        QCOMPARE(w->statusBar()->currentMessage(),
                 QStringLiteral("Pagina salvata in ") + QDir::toNativeSeparators(pagina));
        QFile f(pagina);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray attesa = f.readAll();
        f.close();
        // VERDI is bold on the waiting list, and the accepted ROSSI is left out.
        QVERIFY(attesa.contains("<b>VERDI</b>"));
        QVERIFY(!attesa.contains("ROSSI"));

        voce(3);
        // The second entry opens one more page.
        QCOMPARE(aperte.size(), 2);
        QFile g(QStringLiteral("liste/lista_accettate-20-05-2026-cena.htm"));
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray accettate = g.readAll();
        g.close();
        QVERIFY(accettate.contains("<b>ROSSI</b>"));
        QVERIFY(!accettate.contains("BIANCHI"));
        // Both lists had bookings, so no question or message was raised.
        QVERIFY(banco->domande.richieste.isEmpty());

        // Lunch has no waiting booking.
        w->findChild<QToolButton*>(QStringLiteral("ckPasto0"))->click();
        voce(2);
        // At lunch nothing is in state L, so a message is shown and no page is opened, leaving the
        // count at 2.
        QCOMPARE(banco->domande.testi(), QStringList{"Nessuna prenotazione in lista d'attesa"});
        QCOMPARE(aperte.size(), 2);
    }
};

QTEST_MAIN(TestStampaFinestra)
#include "tst_stampa_finestra.moc"
