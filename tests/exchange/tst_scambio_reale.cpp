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

// One automatic exchange with the real telvara talking to modemsim: an SMS
// put in the simulated phone becomes a booking, and its confirmation is sent
// back through the phone.
class TestScambioReale : public QObject {
    Q_OBJECT
private slots:
    void smsDiventaPrenotazioneEConferma()
    {
        QTemporaryDir cartella;
        QDir::setCurrent(cartella.path());
        impostaProgramma(Programma::Ristavo);
        PrompterScriptato domande;
        impostaPrompter(&domande);
        QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
        QVERIFY(apriDatabase());
        for (const auto& [k, v] : {std::pair{"OPZ_COPAUTO", "1"}, {"OPZ_MAXCOPF", "10"}, {"OPZ_MAXCOPN", "10"},
                                   {"OPZ_COPSMS", "1"}, {"OPZ_DENOM", "Trattoria Prova"}})
            scriviParametro(QString::fromLatin1(k), QString::fromLatin1(v));
        leggiOpzioni();

        SimControl sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        usaTelvaraSimulato(sim);
        if (QTest::currentTestFailed())
            return;

        const QDate giorno = QDate::currentDate().addDays(2);
        const QString testo = QStringLiteral("pren.Rossi.4.") + giorno.toString(QStringLiteral("dd-MM-yyyy"))
            + QStringLiteral(".2030");
        QVERIFY(sim.inject(QStringLiteral("+393331234567"), testo));

        CicloScambio ciclo;
        int viste = 0;
        ciclo.CreaVista = [&] { ++viste; };
        ciclo.scambioAutomatico();

        QCOMPARE(viste, 2);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings where giorno = ? and stato = 'A' and coperti = 4"),
                           {giorno.toString(Qt::ISODate)}),
                 QStringLiteral("1"));
        QCOMPARE(valoreSQL(QStringLiteral("select stato from smsout where id_book_rif > 0")), QStringLiteral("1"));
        const auto inviati = sim.sent();
        QCOMPARE(inviati.size(), 1);
        QVERIFY(inviati.first().ok);
        QVERIFY(inviati.first().to.endsWith(QStringLiteral("3331234567")));
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'")), QStringLiteral("STOP"));
        QVERIFY2(domande.richieste.isEmpty(), qPrintable(domande.testi().join(QLatin1Char('|'))));
        chiudiDatabase();
        impostaPrompter(nullptr);
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_MAIN(TestScambioReale)
#include "tst_scambio_reale.moc"
