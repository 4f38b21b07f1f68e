/*
 * Checks how credit messages from two carriers are read into VAL_CREDIT, and when the low-credit
 * warning is raised. Each test gets a fresh Banco and sends prompts to a scripted prompter, so the
 * warning is recorded in finto.richieste instead of being shown.
 */
#include "banco.h"

#include "prompter.h"

class TestCredito : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    PrompterScriptato finto;

private slots:
    void init()
    {
        banco = std::make_unique<Banco>();
        finto.svuota();
        impostaPrompter(&finto);
    }
    void cleanup()
    {
        // The prompter is unset before the fixture is destroyed; finto itself lives on and is
        // emptied again in init.
        impostaPrompter(nullptr);
        banco.reset();
    }

    void lettori_data();
    void lettori();
    void avvisoCreditoBasso_data();
    void avvisoCreditoBasso();
};

void TestCredito::lettori_data()
{
    QTest::addColumn<bool>("tim");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("credito");
    // A TIM text needs "TIM", then "residuo", a number and "euro" after it; any other shape gives
    // 0,00. The "|" characters are dropped before reading, so "T|IM" still counts.
    QTest::newRow("tim") << true << "TIM: Il suo traffico residuo 12.50 euro al 15/12" << "12,50";
    QTest::newRow("tim bars") << true << "T|IM Residuo |7.1 Euro" << "7,10";
    QTest::newRow("tim no euro") << true << "TIM residuo 12.50" << "0,00";
    QTest::newRow("tim euro first") << true << "TIM euro residuo 12" << "0,00";
    QTest::newRow("tim no number") << true << "TIM residuo abc euro" << "0,00";
    QTest::newRow("tim not tim") << true << "residuo 12.50 euro" << "0,00";
    // Only the upper-case "VODAFONE Dispon." is read, so "Vodafone: dispon." gives 0,00. "1234,5"
    // comes out as 1234,50: a decimal comma is accepted, and the result always has two decimals.
    QTest::newRow("vodafone") << false << "VODAFONE Dispon.   4.99, Ult. ricarica" << "4,99";
    QTest::newRow("vodafone case") << false << "Vodafone: dispon.   4.99, ult" << "0,00";
    QTest::newRow("vodafone empty") << false << "VODAFONE Dispon., Ult" << "0,00";
    QTest::newRow("vodafone huge") << false << "VODAFONE Dispon.   1234,5, Ult" << "1234,50";
}

void TestCredito::lettori()
{
    QFETCH(bool, tim);
    QFETCH(QString, testo);
    QFETCH(QString, credito);
    if (tim)
        leggiCreditoTIM(testo);
    else
        leggiCreditoVodafone(testo);
    QCOMPARE(opzioni().VAL_CREDIT, credito);
    const QString salvato = val("select valore from param where chiave = 'VAL_CREDIT'");
    // A credit of 0,00 is stored in param as -1, while the option in memory keeps 0,00.
    QCOMPARE(salvato, credito == "0,00" ? QString("-1") : credito);
}

void TestCredito::avvisoCreditoBasso_data()
{
    QTest::addColumn<QString>("credito");
    QTest::addColumn<int>("sms"); // -1: no warning
    // The count is the credit divided by 0.12, rounded half to even. 4.99 gives 41.58, so 42; 0.30
    // gives 2.5 and 0.18 gives 1.5, both 2; 0.06 gives 0.5, so 0. The warning comes only below 5
    // euro and above zero, and unreadable text gives none.
    QTest::newRow("4,99") << "4,99" << 42;
    QTest::newRow("5,00") << "5,00" << -1;
    QTest::newRow("0,00") << "0,00" << -1;
    QTest::newRow("negative") << "-1,00" << -1;
    QTest::newRow("not a number") << "abc" << -1;
    QTest::newRow("half down to even") << "0,30" << 2;  // 2.5
    QTest::newRow("half up to even") << "0,18" << 2;    // 1.5
    QTest::newRow("half to zero") << "0,06" << 0;       // 0.5
}

void TestCredito::avvisoCreditoBasso()
{
    QFETCH(QString, credito);
    QFETCH(int, sms);
    // The credit is set only in memory; avvisaCreditoBasso is called straight after, with nothing
    // written to param.
    opzioni().VAL_CREDIT = credito;
    avvisaCreditoBasso();
    if (sms < 0) {
        QVERIFY(finto.richieste.isEmpty());
        return;
    }
    QCOMPARE(finto.richieste.size(), 1);
    const auto& r = finto.richieste.first();
    QCOMPARE(r.titolo, QString("Attenzione!"));
    QCOMPARE(r.icona, Prompter::Icona::Errore);
    QCOMPARE(r.testo, QString("Il credito residuo è inferiore ai 5 euro. Sarà possibile inviare "
                              "ancora %1 SMS. \nEffettuare quanto prima una ricarica!")
                          .arg(sms));
}

QTEST_MAIN(TestCredito)
#include "tst_credito.moc"
