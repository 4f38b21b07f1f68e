/*
 * Runs exchanges end to end: the real launcher starts the telvara gateway, which talks to a modem
 * simulator driven through SimControl, with the gateway's window offscreen. CartellaDati prepares
 * the data folder before each test and closes it afterwards, and its prompter records the
 * operator's dialogs. The first test injects an SMS into the simulated phone and follows it
 * through one automatic cycle, from booking to confirmation sent. The second runs two exchanges
 * against a SIM whose PIN fails or is blocked, to check that the gateway's run ends by itself and
 * its messages reach the operator.
 */
#include "avvisi.h"
#include "ciclo.h"
#include "database.h"
#include "opzioni.h"
#include "prompter.h"
#include "runner.h"
#include "scambio.h"
#include "simcontrol.h"
#include "telvara_simulato.h"

#include <QTemporaryDir>
#include <QTest>

// Exchanges with the real telvara talking to modemsim, started by the real
// launcher, with the gateway in its window (offscreen).
class TestScambioReale : public QObject {
    Q_OBJECT

    CartellaDati dati;
    // A reference into dati, valid because dati is declared before it and so is constructed first.
    PrompterScriptato& domande = dati.domande;

private slots:
    // prepara reports its own failures through QTest, and the check stops init once one has been
    // recorded.
    void init()
    {
        dati.prepara();
        if (QTest::currentTestFailed())
            return;
    }
    void cleanup() { dati.chiudi(); }

    // An SMS put in the simulated phone becomes a booking, and its
    // confirmation is sent back through the phone.
    void smsDiventaPrenotazioneEConferma()
    {
        // The booking options are written before leggiOpzioni, which reads them back from the
        // param table for the cycle.
        for (const auto& [k, v] : {std::pair{"OPZ_COPAUTO", "1"}, {"OPZ_MAXCOPF", "10"}, {"OPZ_MAXCOPN", "10"},
                                   {"OPZ_COPSMS", "1"}, {"OPZ_DENOM", "Trattoria Prova"}})
            scriviParametro(QString::fromLatin1(k), QString::fromLatin1(v));
        leggiOpzioni();

        SimControl sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // usaTelvaraSimulato can fail the test by itself, so the test stops here rather than run
        // an exchange without a gateway.
        usaTelvaraSimulato(sim);
        if (QTest::currentTestFailed())
            return;

        // The date comes from the real calendar, two days ahead, because the gateway and the
        // booking check run on real time; the 4 in the text has to become coperti = 4.
        const QDate giorno = QDate::currentDate().addDays(2);
        const QString testo = QStringLiteral("pren.Rossi.4.") + giorno.toString(QStringLiteral("dd-MM-yyyy"))
            + QStringLiteral(".2030");
        QVERIFY(sim.inject(QStringLiteral("+393331234567"), testo));

        CicloScambio ciclo;
        int viste = 0;
        ciclo.CreaVista = [&] { ++viste; };
        // One automatic cycle exchanges with the phone, turns the SMS into a booking and sends the
        // confirmation, rebuilding the view twice.
        ciclo.scambioAutomatico();

        QCOMPARE(viste, 2);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings where giorno = ? and stato = 'A' and coperti = 4"),
                           {giorno.toString(Qt::ISODate)}),
                 QStringLiteral("1"));
        // The confirmation is the smsout row with id_book_rif above 0, and its stato must be 1
        // once the simulator has accepted exactly one message to the customer's number.
        QCOMPARE(valoreSQL(QStringLiteral("select stato from smsout where id_book_rif > 0")), QStringLiteral("1"));
        const auto inviati = sim.sent();
        QCOMPARE(inviati.size(), 1);
        QVERIFY(inviati.first().ok);
        QVERIFY(inviati.first().to.endsWith(QStringLiteral("3331234567")));
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")), QStringLiteral("STOP"));
        QVERIFY2(domande.richieste.isEmpty(), qPrintable(domande.testi().join(QLatin1Char('|'))));
    }

    // opzioni configure the simulated SIM, pin is what OPZ_PIN holds, and titoli are the titles
    // the operator must see, in order.
    void pinSenzaAttesa_data()
    {
        QTest::addColumn<QStringList>("opzioni");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QStringList>("titoli");
        QTest::newRow("PIN sbagliato") << QStringList{"--pin", "4821"} << "1111" << QStringList{"Attenzione!"};
        QTest::newRow("SIM bloccata") << QStringList{"--pin", "4821", "--puk-locked"} << "4821"
                                      << QStringList{"SIM bloccata!", "Attenzione!"};
    }
    // A wrong PIN or a blocked SIM: the gateway's run ends by itself and
    // frees the next exchange; the operator reads the message from the
    // booking manager once the exchange is over.
    void pinSenzaAttesa()
    {
        QFETCH(QStringList, opzioni);
        QFETCH(QString, pin);
        QFETCH(QStringList, titoli);
        scriviParametro(QStringLiteral("OPZ_PIN"), pin);
        SimControl sim(opzioni);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        if (QTest::currentTestFailed())
            return;

        // The second round proves that the first left WORK_SMSG at STOP and freed the next
        // exchange. The PIN command is counted cumulatively, so each exchange tries the PIN
        // exactly once, and prendiAvvisi is empty because the warnings were consumed when shown.
        for (int giro = 1; giro <= 2; ++giro) {
            domande.svuota();
            inviaRicevi(QStringLiteral("ON"));
            QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")),
                     QStringLiteral("STOP"));
            QStringList visti;
            for (const auto& r : std::as_const(domande.richieste)) {
                visti.append(r.titolo);
                QCOMPARE(r.icona, Prompter::Icona::Errore);
            }
            QCOMPARE(visti, titoli);
            QCOMPARE(domande.richieste.last().testo,
                     QStringLiteral("Verificare la correttezza del codice PIN nel pannello di controllo!"));
            QVERIFY(prendiAvvisi().isEmpty());
            QCOMPARE(sim.commands().count(QStringLiteral("AT+CPIN=\"%1\"").arg(pin)), giro);
        }
    }
};

QTEST_MAIN(TestScambioReale)
#include "tst_scambio_reale.moc"
