#include "simcontrol.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

using Step = QPair<QByteArray, QByteArray>; // bytes written, exact bytes expected back
using Script = QList<Step>;

// The gateway's side of the line: a real QSerialPort on the pty.
class Terminal
{
public:
    explicit Terminal(const QString &path)
    {
        m_port.setPortName(path);
        m_port.setBaudRate(QSerialPort::Baud115200);
    }
    bool open() { return m_port.open(QIODevice::ReadWrite); }
    void close() { m_port.close(); }
    QString error() const { return m_port.errorString(); }

    void write(const QByteArray &bytes)
    {
        m_port.write(bytes);
        m_port.waitForBytesWritten(1000);
    }
    // Exactly n bytes, or fewer when the timeout ran out.
    QByteArray read(qsizetype n, int timeoutMs = 3000)
    {
        QByteArray got;
        const QDeadlineTimer deadline(timeoutMs);
        while (got.size() < n && !deadline.hasExpired()) {
            if (m_port.bytesAvailable() == 0)
                m_port.waitForReadyRead(int(deadline.remainingTime()));
            got += m_port.read(n - got.size());
        }
        return got;
    }
    QByteArray exchange(const QByteArray &bytes, qsizetype expectedSize)
    {
        write(bytes);
        return read(expectedSize);
    }

private:
    QSerialPort m_port;
};

class TestModemSim : public QObject
{
    Q_OBJECT

private:
    static void runScript(Terminal &t, const Script &script)
    {
        for (const Step &s : script)
            QCOMPARE(t.exchange(s.first, s.second.size()), s.second);
    }

private slots:
    void conversation_data();
    void conversation();
    void listingFormat();
    void memoriesAndDelete();
    void submission();
    void ussdAfterOk();
    void linkAndUnsolicited();
    void reattachForgetsHalfTypedText();
    void rejectsBadOptions_data();
    void rejectsBadOptions();
};

void TestModemSim::conversation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Script>("script");

    const QByteArray ok = "\r\nOK\r\n";
    QTest::newRow("plain AT") << QStringList{} << Script{{"AT\r", "AT\r" + ok}};
    QTest::newRow("case-insensitive, info framing")
        << QStringList{"--manufacturer", "Acme"} << Script{{"at+gmi\r", "at+gmi\r\r\nAcme\r\n" + ok}};
    QTest::newRow("empty line only echoes") << QStringList{} << Script{{"\r", "\r"}, {"AT\r", "AT\r" + ok}};
    QTest::newRow("CRLF: the LF is swallowed")
        << QStringList{} << Script{{"AT\r\nAT\r\n", "AT\r" + ok + "AT\r" + ok}};
    QTest::newRow("LF alone ends a line") << QStringList{} << Script{{"AT\n", "AT\n" + ok}};
    QTest::newRow("echo off") << QStringList{} << Script{{"ATE0\r", "ATE0\r" + ok}, {"AT\r", ok}};
    QTest::newRow("unknown command") << QStringList{} << Script{{"AT+XYZ\r", "AT+XYZ\r\r\nERROR\r\n"}};
    QTest::newRow("signal quality option")
        << QStringList{"--rssi", "7"} << Script{{"AT+CSQ\r", "AT+CSQ\r\r\n+CSQ: 7,99\r\n" + ok}};
    QTest::newRow("dial") << QStringList{} << Script{{"ATD404;\r", "ATD404;\r" + ok}};
    QTest::newRow("dial, no carrier")
        << QStringList{"--nocarrier"} << Script{{"ATD404\r", "ATD404\r\r\nNO CARRIER\r\n"}};
    QTest::newRow("unknown memory")
        << QStringList{"--unknown-memory", "ME"}
        << Script{{"AT+CPMS=\"ME\"\r", "AT+CPMS=\"ME\"\r\r\n+CMS ERROR: 302\r\n"},
                  {"AT+CPMS=\"SM\"\r", "AT+CPMS=\"SM\"\r\r\n+CPMS: 0,30,0,30,0,30\r\n" + ok}};
    QTest::newRow("third plain AT fails, others not")
        << QStringList{"--error", "AT|3"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT\rAT\rAT\r", ok + ok + "\r\nERROR\r\n"},
                  {"AT+CMGF=1\r", ok},
                  {"AT\r", ok}};
    QTest::newRow("open range with a given reply")
        << QStringList{"--error", "at+cmgf|2-|+CME ERROR: 3"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CMGF=1\r", ok},
                  {"AT+CMGF?\r", "\r\n+CME ERROR: 3\r\n"},
                  {"AT+CMGF=0\r", "\r\n+CME ERROR: 3\r\n"}};
    QTest::newRow("silent first CSQ")
        << QStringList{"--silent", "AT+CSQ|1"}
        << Script{{"AT+CSQ\r", "AT+CSQ\r"}, {"AT+CSQ\r", "AT+CSQ\r\r\n+CSQ: 20,99\r\n" + ok}};
    QTest::newRow("reply delay keeps the order")
        << QStringList{"--delay", "60"}
        << Script{{"AT\rAT+CGMM\r", "AT\r" + ok + "AT+CGMM\r\r\nGSM terminal simulator\r\n" + ok}};
    QTest::newRow("PIN entry")
        << QStringList{"--pin", "1234"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CPIN?\r", "\r\n+CPIN: SIM PIN\r\n" + ok},
                  {"AT+CMGF=1\r", ok},
                  {"AT+CMGL=\"ALL\"\r", "\r\n+CMS ERROR: 311\r\n"},
                  {"AT+CPIN=\"0000\"\r", "\r\n+CME ERROR: 16\r\n"},
                  {"AT+CPIN=\"1234\"\r", ok},
                  {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + ok},
                  {"AT+CMGL=\"ALL\"\r", ok}};
    QTest::newRow("three wrong PINs lock, PUK unlocks")
        << QStringList{"--pin", "1234", "--puk", "87654321"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CPIN=\"1111\"\rAT+CPIN=\"2222\"\r",
                   "\r\n+CME ERROR: 16\r\n\r\n+CME ERROR: 16\r\n"},
                  {"AT+CPIN?\r", "\r\n+CPIN: SIM PIN\r\n" + ok},
                  {"AT+CPIN=\"3333\"\r", "\r\n+CME ERROR: 16\r\n"},
                  {"AT+CPIN?\r", "\r\n+CPIN: SIM PUK\r\n" + ok},
                  {"AT+CPIN=\"1234\"\r", "\r\n+CME ERROR: 16\r\n"},
                  {"AT+CPIN=\"87654321\",\"4321\"\r", ok},
                  {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + ok}};
    QTest::newRow("starts in PUK")
        << QStringList{"--puk-locked"}
        << Script{{"AT+CPIN?\r", "AT+CPIN?\r\r\n+CPIN: SIM PUK\r\n" + ok}};
}

void TestModemSim::conversation()
{
    QFETCH(QStringList, options);
    QFETCH(Script, script);
    SimControl sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    runScript(t, script);
}

void TestModemSim::listingFormat()
{
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimIncoming first;
    first.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    first.zone = "-08";
    QVERIFY(sim.inject("+393331234567", QString::fromUtf8("Tavolo per 4 venerdì *20:30* #12\nOK, l'ho già detto"), first));
    SimIncoming second;
    second.time = QDateTime(QDate(2024, 12, 31), QTime(9, 5, 7));
    second.memory = "ME";
    QVERIFY(sim.inject("+41791234567", "pren.Rossi.4.ven.2030", second));
    SimIncoming draft;
    draft.status = "STO UNSENT";
    QVERIFY(sim.inject("+393339876543", "bozza", draft));
    SimIncoming badZone;
    badZone.zone = "4";
    QVERIFY(!sim.inject("+390000", "x", badZone));

    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    const QByteArray ok = "\r\nOK\r\n";
    const QByteArray firstBody = "Tavolo per 4 venerd\xec *20:30* #12\r\nOK, l'ho gi\xe0 detto\r\n";
    runScript(t, {{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CMGF=1\r", ok},
                  {"AT+CPMS=\"MT\"\r", "\r\n+CPMS: 3,130,2,30,2,30\r\n" + ok},
                  {"AT+CMGL=\"ALL\"\r",
                   "\r\n+CMGL: 1,\"REC UNREAD\",\"+393331234567\",,\"24/05/03,20:30:00-08\"\r\n" + firstBody
                       + "+CMGL: 2,\"REC UNREAD\",\"+41791234567\",,\"24/12/31,09:05:07+04\"\r\n"
                         "pren.Rossi.4.ven.2030\r\n"
                         "+CMGL: 3,\"STO UNSENT\",\"+393339876543\",,\r\nbozza\r\n"
                       + ok},
                  // Listed once, they are read now.
                  {"AT+CMGL=\"REC UNREAD\"\r", ok},
                  {"AT+CMGL=\"REC READ\"\r",
                   "\r\n+CMGL: 1,\"REC READ\",\"+393331234567\",,\"24/05/03,20:30:00-08\"\r\n" + firstBody
                       + "+CMGL: 2,\"REC READ\",\"+41791234567\",,\"24/12/31,09:05:07+04\"\r\n"
                         "pren.Rossi.4.ven.2030\r\n"
                       + ok}});
}

void TestModemSim::memoriesAndDelete()
{
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimIncoming inMe;
    inMe.memory = "ME";
    inMe.time = QDateTime(QDate(2024, 5, 3), QTime(12, 0, 0));
    SimIncoming inSm = inMe;
    inSm.memory = "SM";
    QVERIFY(sim.inject("+391", "uno", inSm));
    QVERIFY(sim.inject("+392", "due", inMe));

    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    const QByteArray ok = "\r\nOK\r\n";
    const QByteArray one = "+CMGL: 1,\"REC UNREAD\",\"+391\",,\"24/05/03,12:00:00+04\"\r\nuno\r\n";
    const QByteArray two = "+CMGL: 2,\"REC UNREAD\",\"+392\",,\"24/05/03,12:00:00+04\"\r\ndue\r\n";
    const QByteArray twoRead = QByteArray(two).replace("UNREAD", "READ");
    runScript(t, {{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CMGF=1\r", ok},
                  {"AT+CNMI=2,1,0,0,0\r", ok},
                  {"AT+CPMS=\"ME\"\r", "\r\n+CPMS: 1,100,1,30,1,30\r\n" + ok},
                  {"AT+CMGL=\"REC UNREAD\"\r", "\r\n" + two + ok},
                  {"AT+CPMS=\"SM\"\r", "\r\n+CPMS: 1,30,1,30,1,30\r\n" + ok},
                  // An index outside the chosen memory is not there.
                  {"AT+CMGD=2\r", ok},
                  {"AT+CPMS=\"MT\"\r", "\r\n+CPMS: 2,130,1,30,1,30\r\n" + ok},
                  {"AT+CMGL=\"ALL\"\r", "\r\n" + one + twoRead + ok},
                  {"AT+CMGD=1\r", ok},
                  {"AT+CMGD=1\r", ok}, // deleting a free index is fine by default
                  {"AT+CPMS=\"SM\"\r", "\r\n+CPMS: 0,30,0,30,0,30\r\n" + ok},
                  {"AT+CMGL=\"ALL\"\r", ok}});
    // A new arrival takes the lowest free index and is announced.
    QVERIFY(sim.inject("+393", "tre", inSm));
    QCOMPARE(t.read(17), QByteArray("\r\n+CMTI: \"SM\",1\r\n"));
    QTRY_VERIFY(sim.commands().contains("AT+CMGD=1"));
    QCOMPARE(sim.commands().count("AT+CMGD=1"), 2);
    QCOMPARE(sim.commands().count("AT+CMGD=2"), 1);
}

void TestModemSim::submission()
{
    SimControl sim({"--fail-send-at", "2"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    const QByteArray ok = "\r\nOK\r\n";
    const QByteArray cmgs = "AT+CMGS=\"+393331234567\"\r";
    runScript(t, {{"AT+CMGF=1\r", "AT+CMGF=1\r" + ok},
                  // The prompt has no line end after it; the text is echoed, Ctrl-Z is not.
                  {cmgs, cmgs + "\r\n> "},
                  {"Confermato: 4 persone, ven 20:30. Grazie \xe8\x1a",
                   "Confermato: 4 persone, ven 20:30. Grazie \xe8\r\n+CMGS: 1\r\n" + ok},
                  {cmgs, cmgs + "\r\n> "},
                  {"niente\x1a", "niente\r\n+CMS ERROR: 500\r\n"},
                  {cmgs, cmgs + "\r\n> "},
                  {"annullato\x1b", "annullato" + ok},
                  {cmgs, cmgs + "\r\n> "},
                  {"riga 1\nriga 2\x1a", "riga 1\nriga 2\r\n+CMGS: 2\r\n" + ok}});

    const QList<SimSent> sent = sim.sent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0].to, "+393331234567");
    QCOMPARE(sent[0].text, QString::fromUtf8("Confermato: 4 persone, ven 20:30. Grazie è"));
    QVERIFY(sent[0].ok);
    QCOMPARE(sent[0].mr, 1);
    QVERIFY(!sent[1].ok);
    QCOMPARE(sent[1].error, 500);
    QCOMPARE(sent[1].text, "niente");
    QCOMPARE(sent[2].text, "riga 1\nriga 2");
    QCOMPARE(sent[2].mr, 2);
}

void TestModemSim::ussdAfterOk()
{
    SimControl sim({"--ussd", QString::fromUtf8("Credito residuo 3,50 €uro è"), "--ussd-delay", "150"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    // Latin-1 on the wire: the euro sign has no byte there.
    const QByteArray cusd = "\r\n+CUSD: 0,\"Credito residuo 3,50 ?uro \xe8\",15\r\n";
    for (const QByteArray &request : {QByteArray("ATD*123#;\r"), QByteArray("AT+CUSD=1,\"*124#\",15\r")}) {
        QCOMPARE(t.exchange(request, request.size() + 6), request + "\r\nOK\r\n");
        QCOMPARE(t.read(cusd.size()), cusd);
    }
    QTRY_COMPARE(sim.calls().size(), 2);
    QCOMPARE(sim.calls()[0].number, "*123#");
    QCOMPARE(sim.calls()[0].via, "ATD");
    QCOMPARE(sim.calls()[1].number, "*124#");
    QCOMPARE(sim.calls()[1].via, "CUSD");
}

void TestModemSim::linkAndUnsolicited()
{
    QTemporaryDir tmp;
    const QString link = tmp.filePath("modem");
    QFile::link("/nonexistent", link); // a stale link is replaced
    SimControl sim({"--link", link});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.portPath());

    Terminal t(link);
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("AT\r", 9), QByteArray("AT\r\r\nOK\r\n"));
    QVERIFY(sim.unsolicited("RING"));
    QCOMPARE(t.read(8), QByteArray("\r\nRING\r\n"));
    t.close();

    sim.stop();
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestModemSim::reattachForgetsHalfTypedText()
{
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    {
        Terminal t(sim.portPath());
        QVERIFY2(t.open(), qPrintable(t.error()));
        const QByteArray cmgs = "AT+CMGS=\"+39333\"\r";
        QCOMPARE(t.exchange("AT+CMGF=1\r", 16), QByteArray("AT+CMGF=1\r\r\nOK\r\n"));
        QCOMPARE(t.exchange(cmgs, cmgs.size() + 4), cmgs + "\r\n> ");
        t.write("meta");
    }
    QTRY_COMPARE(sim.closures(), 1);
    Terminal again(sim.portPath());
    QVERIFY2(again.open(), qPrintable(again.error()));
    // Back in command mode; nothing stale from the first session is waiting.
    QCOMPARE(again.exchange("AT\r", 9), QByteArray("AT\r\r\nOK\r\n"));
    QVERIFY(sim.sent().isEmpty());
}

void TestModemSim::rejectsBadOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("occurrence 0") << QStringList{"--error", "AT|0"};
    QTest::newRow("reversed range") << QStringList{"--error", "AT|4-2"};
    QTest::newRow("silent with a reply") << QStringList{"--silent", "AT||ERROR"};
    QTest::newRow("rssi out of range") << QStringList{"--rssi", "40"};
}

void TestModemSim::rejectsBadOptions()
{
    QFETCH(QStringList, options);
    SimControl sim(options);
    QVERIFY(!sim.start());
}

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modemsim.moc"
