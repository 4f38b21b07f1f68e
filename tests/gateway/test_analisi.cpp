#include "analisi.h"
#include "filtri.h"

#include <QtTest>

class TestAnalisi : public QObject {
    Q_OBJECT
private slots:
    void clearDate_data();
    void clearDate();
    void mittente_data();
    void mittente();
    void voce_data();
    void voce();
    void listato();
    void consegna_data();
    void consegna();
    void segnale_data();
    void segnale();
    void marca_data();
    void marca();
    void wind_data();
    void wind();
};

void TestAnalisi::clearDate_data()
{
    QTest::addColumn<QString>("stampa");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("zona +") << "04/11/12,20:30:00+04" << "12/11/2004 20:30:00";
    QTest::newRow("zona -") << "24/05/03,09:05:07-08" << "03/05/2024 09:05:07";
    QTest::newRow("senza zona") << "99/12/31,23:59:59" << "31/12/1999 23:59:59";
    QTest::newRow("anno 29") << "29/01/02,00:00:00+00" << "02/01/2029 00:00:00";
    QTest::newRow("anno 30") << "30/01/02,00:00:00+00" << "02/01/1930 00:00:00";
    QTest::newRow("quattro cifre") << "2024/05/03,12:00:00+08" << "03/05/2024 12:00:00";
    QTest::newRow("giorno impossibile") << "24/02/31,10:00:00+04" << "";
    QTest::newRow("ora illeggibile") << "24/02/10,xx+04" << "";
    QTest::newRow("senza virgola") << "24/02/10 10:00:00" << "";
    QTest::newRow("vuota") << "" << "";
}

void TestAnalisi::clearDate()
{
    QFETCH(QString, stampa);
    QFETCH(QString, atteso);
    QCOMPARE(ClearDate(stampa), atteso);
}

void TestAnalisi::mittente_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("10 cifre") << "3331234567" << "+393331234567";
    QTest::newRow("12 cifre") << "393331234567" << "+393331234567";
    QTest::newRow("con +") << "+393331234567" << "+393331234567";
    QTest::newRow("breve") << "4916" << "4916";
    QTest::newRow("blank") << " 3331234567 " << "+393331234567";
    QTest::newRow("lungo") << "+1234567890123456789" << "+12345678901234";
}

void TestAnalisi::mittente()
{
    QFETCH(QString, campo);
    QFETCH(QString, atteso);
    QCOMPARE(normalizzaMittente(campo), atteso);
}

static QString pulito(QString s)
{
    return PulisciSTR(s);
}

void TestAnalisi::voce_data()
{
    QTest::addColumn<QString>("grezza");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("indice");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("testo");
    const int R = VoceSMS::Ricevuto, N = VoceSMS::NonRicevuto, I = VoceSMS::Illeggibile;
    QTest::newRow("non letto") << "+CMGL: 3,\"REC UNREAD\",\"3331234567\",,\"04/11/12,20:30:00+04\"\r\nCiao\r\n"
                               << R << "3" << "+393331234567" << "12/11/2004 20:30:00" << "Ciao";
    QTest::newRow("letto, due righe")
        << "+CMGL: 12,\"REC READ\",\"+393331234567\",,\"24/05/03,20:30:00+08\"\r\nMario\r\nRossi\r\n"
        << R << "12" << "+393331234567" << "03/05/2024 20:30:00" << "MarioRossi";
    QTest::newRow("asterisco, apostrofo, accenti")
        << "+CMGL: 1,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nRossi*4 l'altro è é\r\n"
        << R << "1" << "4916" << "03/05/2024 20:30:00" << "Rossi4 l altro è  ";
    QTest::newRow("OK nel testo") << "+CMGL: 2,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nPRENOTO OK\r\n"
                                  << R << "2" << "4916" << "03/05/2024 20:30:00" << "PRENOTO OK";
    QTest::newRow("virgola nel nome")
        << "+CMGL: 4,\"REC READ\",\"4916\",\"Rossi, Mario\",\"24/05/03,20:30:00+08\"\r\nx\r\n"
        << R << "4" << "4916" << "03/05/2024 20:30:00" << "x";
    QTest::newRow("data illeggibile") << "+CMGL: 5,\"REC READ\",\"4916\",,\"zz\"\r\ntesto\r\n"
                                      << R << "5" << "4916" << "" << "testo";
    QTest::newRow("uscente") << "+CMGL: 6,\"STO UNSENT\",\"+393331234567\",,\r\nciao\r\n" << N << "6" << "" << ""
                             << "";
    QTest::newRow("senza a capo") << "+CMGL: 7,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"" << I << "7" << ""
                                  << "" << "";
    QTest::newRow("senza virgola") << "+CMGL: 8\r\nx\r\n" << I << "" << "" << "" << "";
    QTest::newRow("indice illeggibile") << "+CMGL: x,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nx\r\n"
                                        << I << "" << "" << "" << "";
}

void TestAnalisi::voce()
{
    QFETCH(QString, grezza);
    QFETCH(int, tipo);
    const VoceSMS v = analizzaVoce(pulito(grezza));
    QCOMPARE(int(v.tipo), tipo);
    QTEST(v.indice, "indice");
    if (tipo == VoceSMS::Ricevuto) {
        QTEST(v.mittente, "mittente");
        QTEST(v.dataInvio, "data");
        QTEST(v.testo, "testo");
    }
}

void TestAnalisi::listato()
{
    // As the transport hands it over: echo, entries, the final OK.
    const QString l = pulito(QStringLiteral(
        "AT+CMGL=\"ALL\"\r\n+CMGL: 1,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nuno\r\nOK\r\n"
        "+CMGL: 2,\"REC UNREAD\",\"4916\",,\"24/05/03,20:30:00+08\"\r\n+cmgl: due\r\nOK\r\n"));
    const QStringList voci = dividiListato(l);
    QCOMPARE(voci.size(), 2);
    QCOMPARE(analizzaVoce(voci[0]).testo, QStringLiteral("unoOK"));
    QCOMPARE(analizzaVoce(voci[1]).indice, QStringLiteral("2"));
    QCOMPARE(analizzaVoce(voci[1]).testo, QStringLiteral("+cmgl: due"));

    QVERIFY(dividiListato(pulito(QStringLiteral("AT+CMGL=\"ALL\"\r\nOK\r\n"))).isEmpty());
    // A last message that reads "OK" keeps it; only the final result goes.
    const QStringList ultimo = dividiListato(
        pulito(QStringLiteral("+CMGL: 9,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nOK\r\nOK\r\n")));
    QCOMPARE(ultimo.size(), 1);
    QCOMPARE(analizzaVoce(ultimo[0]).testo, QStringLiteral("OK"));
}

void TestAnalisi::consegna_data()
{
    QTest::addColumn<QString>("grezza");
    QTest::addColumn<bool>("ricevuto");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("testo");
    QTest::newRow("dieci cifre") << "+CMT: \"3331234567\",,\"04/11/12,20:30:00+04\"\r\nCiao\r\n" << true
                                 << "+393331234567" << "12/11/2004 20:30:00" << "Ciao";
    QTest::newRow("due righe, asterisco, apostrofo, accenti")
        << "+CMT: \"393331234567\",,\"24/05/03,20:30:00-08\"\r\nMario\r\nRossi*4 l'altro è é\r\n" << true
        << "+393331234567" << "03/05/2024 20:30:00" << "MarioRossi4 l altro è  ";
    QTest::newRow("nome con virgola, intestazione lunga")
        << "+CMT: \"4916\",\"Rossi, Mario\",\"24/05/03,20:30:00+08\",145,4,0,0,\"+393359609600\",145,5\r\nx\r\n"
        << true << "4916" << "03/05/2024 20:30:00" << "x";
    QTest::newRow("testo vuoto") << "+CMT: \"4916\",,\"24/05/03,20:30:00+08\"\r\n" << true << "4916"
                                 << "03/05/2024 20:30:00" << "";
    QTest::newRow("data illeggibile") << "+CMT: \"4916\",,\"zz\"\r\ntesto\r\n" << true << "4916" << ""
                                      << "testo";
    QTest::newRow("non una consegna") << "+CMTI: \"SM\",3\r\n" << false << "" << "" << "";
}

void TestAnalisi::consegna()
{
    QFETCH(QString, grezza);
    QFETCH(bool, ricevuto);
    const VoceSMS v = analizzaConsegna(pulito(grezza));
    QCOMPARE(v.tipo == VoceSMS::Ricevuto, ricevuto);
    if (!ricevuto)
        return;
    QVERIFY(v.indice.isEmpty());
    QTEST(v.mittente, "mittente");
    QTEST(v.dataInvio, "data");
    QTEST(v.testo, "testo");
    // The same message listed from memory reads the same.
    const QString elencato = QStringLiteral("+CMGL: 1,\"REC UNREAD\",") + grezza.mid(grezza.indexOf(QLatin1String(": ")) + 2);
    const VoceSMS l = analizzaVoce(pulito(elencato));
    QCOMPARE(v.mittente, l.mittente);
    QCOMPARE(v.dataInvio, l.dataInvio);
    QCOMPARE(v.testo, l.testo);
}

void TestAnalisi::segnale_data()
{
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<int>("livello"); // -1: not read
    QTest::newRow("17") << "AT+CSQ||+CSQ: 17,99||||OK||" << 17;
    QTest::newRow("9") << "AT+CSQ||+CSQ: 9,99||||OK||" << 9;
    QTest::newRow("99") << "+CSQ: 99,99||OK||" << 99;
    QTest::newRow("niente") << "AT+CSQ||ERROR||" << -1;
    QTest::newRow("lettere") << "+CSQ: ab,99" << -1;
}

void TestAnalisi::segnale()
{
    QFETCH(QString, risposta);
    QFETCH(int, livello);
    QCOMPARE(livelloSegnale(risposta).value_or(-1), livello);
}

void TestAnalisi::marca_data()
{
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("eco e nome") << "AT+GMI||Ristavo||||OK||" << "Ristavo";
    QTest::newRow("eco minuscola") << "at+gmi||Nokia||OK||" << "Nokia";
    QTest::newRow("due punti") << "AT+GMI||+CGMI: \"SIEMENS\"||OK||" << "SIEMENS";
    QTest::newRow("due punti senza virgolette") << "+CGMI: SIEMENS||OK" << "";
}

void TestAnalisi::marca()
{
    QFETCH(QString, risposta);
    QTEST(smapMARCA(risposta), "atteso");
}

void TestAnalisi::wind_data()
{
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<double>("importo"); // -1: nothing stored
    QTest::newRow("credito") << "ATD|123|||OK||+CUSD: 0,\"Il tuo credito e` 5.16 Euro\",15||" << 5.16;
    QTest::newRow("virgola") << "+CUSD: 0,\"credito res 12,5 Euro\"" << 12.5;
    QTest::newRow("senza CUSD") << "Il tuo credito e` 5.16 Euro" << -1.0;
    QTest::newRow("senza Euro") << "+CUSD: 0,\"Il tuo credito e` 5.16 EUR\"" << -1.0;
    QTest::newRow("Euro prima") << "+CUSD: 0,\"Euro: credito e` 5.16\"" << -1.0;
    QTest::newRow("non numero") << "+CUSD: 0,\"Il tuo credito e` poco Euro\"" << -1.0;
}

void TestAnalisi::wind()
{
    QFETCH(QString, risposta);
    QFETCH(double, importo);
    QCOMPARE(importoWIND(risposta).value_or(-1.0), importo);
}

QTEST_MAIN(TestAnalisi)
#include "test_analisi.moc"
