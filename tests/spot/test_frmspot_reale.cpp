/*
 * Checks that sending a promotion from the dialog reaches every customer through the real gateway
 * and the GSM simulator. The test works in a temporary folder with a fresh database and scripted
 * answers, and it adds two customers. It then starts the simulator, writes a text into the dialog,
 * picks all recipients and prepares the messages. It checks the outgoing table, the work
 * parameter, each message the simulator received and how many questions were asked. The prompter,
 * the database and the working folder are global, so the test resets them at its end.
 */
#include "../postgres/archivioprova.h"
#include "database.h"
#include "frmspot.h"
#include "promozioni.h"
#include "opzioni.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"
#include "simcontrol.h"
#include "../exchange/telvara_simulato.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// A promotion prepared in the dialog and sent at once: the real gateway
// delivers it through the GSM simulator to every customer.
class TestFrmSpotReale : public QObject {
    Q_OBJECT
private slots:
    void promozioneInviataSubito()
    {
        QTemporaryDir cartella;
        // The archive and database opened below are made in the current folder, so that folder
        // must be the temporary one first.
        QDir::setCurrent(cartella.path());
        impostaProgramma(Programma::Ristavo);
        PrompterScriptato domande;
        impostaPrompter(&domande);
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
        leggiOpzioni();
        // These two customers are the only recipients the checks below expect.
        for (const char* tel : {"+393331110001", "+393331110002"})
            scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, 'CLIENTE', '')"),
                      {QString::fromLatin1(tel)});

        SimControl sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        // A failed QVERIFY inside the helper only returns from the helper, so the test stops here
        // by hand.
        if (QTest::currentTestFailed())
            return;

        const QString testo = QStringLiteral("Domenica chiusi per inventario. A presto!");
        {
            // The braces destroy the dialog before the database and the simulator are checked.
            frmSpot d;
            QTest::keyClicks(d.testoSMS, testo);
            d.optTutti->setChecked(true);
            // Both scripted questions are answered yes, and the last check requires that exactly
            // two were asked.
            domande.risposteDomanda = {true, true};
            QTest::mouseClick(d.cmdPreparaSMS, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }

        // Sent with the opt-out hint at its end.
        const QString inviato = testoPromozione(testo);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsout where stato = 1 and messaggio = ?"), {inviato}),
                 QStringLiteral("2"));
        // After a send, the work parameter is expected to read STOP.
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")), QStringLiteral("STOP"));
        const auto inviati = sim.sent();
        QCOMPARE(inviati.size(), 2);
        QStringList destinatari;
        for (const auto& s : inviati) {
            QVERIFY(s.ok);
            QCOMPARE(s.text, inviato);
            destinatari << s.to;
        }
        // Sorting makes the check independent of the order in which the simulator recorded the
        // messages.
        destinatari.sort();
        QVERIFY2(destinatari.at(0).endsWith(QStringLiteral("3331110001"))
                     && destinatari.at(1).endsWith(QStringLiteral("3331110002")),
                 qPrintable(destinatari.join(' ')));
        QVERIFY2(domande.testi().size() == 2, qPrintable(domande.testi().join('|')));

        chiudiDatabase();
        // These calls undo the global settings this test changed, so later tests start clean.
        impostaPercorsoTelvara({});
        impostaPrompter(nullptr);
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_MAIN(TestFrmSpotReale)
#include "test_frmspot_reale.moc"
