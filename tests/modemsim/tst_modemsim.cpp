/*
 * Exercises the modem simulator end to end through the pseudo-terminal it creates. Each test
 * builds a SimControl from command-line style options and starts it, may inject messages or
 * reports, and only then opens the port path it gives with Terminal. Terminal is a QSerialPort
 * wrapper whose reads all poll under a deadline, so a silent or cut line yields a short or empty
 * result instead of a hang. Replies are compared byte for byte, either step by step through
 * runScript or one command at a time. Afterwards the tests inspect what the simulator recorded
 * (sent messages, calls, commands, reports) and check PDU payloads with the pdu helpers.
 */
#include "pdu.h"
#include "simcontrol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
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
    // Only names the device and sets the speed; nothing is opened until open(), so a failure shows
    // up in the test through error() rather than here.
    explicit Terminal(const QString &path)
    {
        m_port.setPortName(path);
        m_port.setBaudRate(QSerialPort::Baud115200);
    }
    // Returns false when the device path is gone, which cutLine relies on after an unplug.
    bool open() { return m_port.open(QIODevice::ReadWrite); }
    void close() { m_port.close(); }
    QString error() const { return m_port.errorString(); }

    // Blocks up to one second until the bytes are handed to the line, so a following read waits
    // only for the reply; the outcome of neither call is checked.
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
        // Loops until n bytes are in or the deadline passes. It blocks in waitForReadyRead only
        // when nothing is already buffered, and each read asks only for the bytes still missing,
        // so anything past n stays buffered for the next call. Example: with n = 9 and a first
        // chunk of 3 bytes, the next read asks for 6.
        while (got.size() < n && !deadline.hasExpired()) {
            if (m_port.bytesAvailable() == 0)
                m_port.waitForReadyRead(int(deadline.remainingTime()));
            got += m_port.read(n - got.size());
        }
        // A timeout shows only as a short result; the caller's comparison then fails on the
        // mismatch instead of hanging.
        return got;
    }
    // expectedSize only bounds the read; a longer reply leaves its tail in the port buffer, where
    // the next read will find it.
    QByteArray exchange(const QByteArray &bytes, qsizetype expectedSize)
    {
        write(bytes);
        return read(expectedSize);
    }
    // What comes until the bytes read match, or the time is up.
    QByteArray waitFor(const QRegularExpression &re, int timeoutMs = 5000)
    {
        QByteArray got;
        const QDeadlineTimer deadline(timeoutMs);
        // Matches against everything received so far, decoded as Latin-1 so each byte is one
        // character. The condition is tested before any read, so an expression that already
        // matches the empty buffer returns at once.
        while (!re.match(QString::fromLatin1(got)).hasMatch() && !deadline.hasExpired()) {
            // At least one millisecond is passed, so the wait is never given zero as the deadline
            // runs out.
            if (m_port.bytesAvailable() == 0)
                m_port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            // readAll can take bytes past the match, and they are returned too rather than left
            // for the next call.
            got += m_port.readAll();
        }
        return got;
    }
    // Everything up to and including the final OK or ERROR line.
    QByteArray command(const QByteArray &line, int timeoutMs = 5000)
    {
        write(line);
        QByteArray got;
        const QDeadlineTimer deadline(timeoutMs);
        // Stops on a buffer ending with the OK line or with any line ending in ERROR, so "+CMS
        // ERROR: 305" and "+CME ERROR: 16" end it as plain ERROR does. A prompt such as "\r\n> "
        // ends nothing, so the full timeout passes. Unsolicited lines arriving before the final
        // result stay in the returned bytes.
        while (!got.endsWith("\r\nOK\r\n") && !got.endsWith("ERROR\r\n") && !deadline.hasExpired()) {
            if (m_port.bytesAvailable() == 0)
                m_port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            got += m_port.readAll();
        }
        return got;
    }

private:
    // Held by value, so destroying the Terminal closes the port; reattachForgetsHalfTypedText uses
    // the end of a scope for exactly that.
    QSerialPort m_port;
};

// QtTest suite: each private slot is one test, and a slot ending in _data supplies the rows for
// the test of the same name.
class TestModemSim : public QObject
{
    Q_OBJECT

private:
    // Steps run in order. Each step reads exactly as many bytes as its expected reply has, so any
    // extra byte stays buffered and turns up at the start of the next step's read.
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
    void textSubmissionCoding();
    void ussdAfterOk();
    void linkAndUnsolicited();
    void reattachForgetsHalfTypedText();
    void rejectsBadOptions_data();
    void rejectsBadOptions();
    void pduListing();
    void pduSubmission();
    void textLengths_data();
    void textLengths();
    void cutLine_data();
    void cutLine();
    void listingInserts();
    void garbledStatus_data();
    void garbledStatus();
    void pacing_data();
    void pacing();
    void listedVerbatim();
    void memoryFull();
    void statusReports_data();
    void statusReports();
    void eightBitText();
    void dieOnRequest();
};

// Each row pairs the options for a fresh simulator with the script to run against it. Echo is on
// at power-on unless a row turns it off, which is why scripts either expect their own command
// echoed or begin with ATE0.
void TestModemSim::conversation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Script>("script");

    // Final-result framing: a line end before and after OK.
    const QByteArray ok = "\r\nOK\r\n";
    QTest::newRow("plain AT") << QStringList{} << Script{{"AT\r", "AT\r" + ok}};
    // Lower-case commands are accepted and echoed as typed; an information reply sits between its
    // own line ends, before the final OK.
    QTest::newRow("case-insensitive, info framing")
        << QStringList{"--manufacturer", "Acme"} << Script{{"at+gmi\r", "at+gmi\r\r\nAcme\r\n" + ok}};
    QTest::newRow("empty line only echoes") << QStringList{} << Script{{"\r", "\r"}, {"AT\r", "AT\r" + ok}};
    // After a CR the following LF is dropped: it is neither echoed nor counted as an empty line.
    QTest::newRow("CRLF: the LF is swallowed")
        << QStringList{} << Script{{"AT\r\nAT\r\n", "AT\r" + ok + "AT\r" + ok}};
    QTest::newRow("LF alone ends a line") << QStringList{} << Script{{"AT\n", "AT\n" + ok}};
    // ATE0 is itself still echoed, because echo was on when it arrived; from the next command on,
    // only replies come back.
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
    // The rule counts only commands equal to plain AT; ATE0 and AT+CMGF=1 leave the count alone.
    // Of three ATs in one write the third gets ERROR, and the later fourth AT is answered
    // normally. With echo off, the three replies come back run together.
    QTest::newRow("third plain AT fails, others not")
        << QStringList{"--error", "AT|3"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT\rAT\rAT\r", ok + ok + "\r\nERROR\r\n"},
                  {"AT+CMGF=1\r", ok},
                  {"AT\r", ok}};
    // The rule's command matches regardless of case and covers AT+CMGF with any suffix. AT+CMGF=1
    // is occurrence 1 and passes. The query is occurrence 2, and it and every later one fall in
    // the open range "2-", so they get the given reply in place of OK.
    QTest::newRow("open range with a given reply")
        << QStringList{"--error", "at+cmgf|2-|+CME ERROR: 3"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CMGF=1\r", ok},
                  {"AT+CMGF?\r", "\r\n+CME ERROR: 3\r\n"},
                  {"AT+CMGF=0\r", "\r\n+CME ERROR: 3\r\n"}};
    // A silent occurrence gets its echo and nothing else; the second CSQ gets the default signal
    // value shown.
    QTest::newRow("silent first CSQ")
        << QStringList{"--silent", "AT+CSQ|1"}
        << Script{{"AT+CSQ\r", "AT+CSQ\r"}, {"AT+CSQ\r", "AT+CSQ\r\r\n+CSQ: 20,99\r\n" + ok}};
    // Two commands sent in one write: with each reply delayed, both still come back in the order
    // they were sent.
    QTest::newRow("reply delay keeps the order")
        << QStringList{"--delay", "60"}
        << Script{{"AT\rAT+CGMM\r", "AT\r" + ok + "AT+CGMM\r\r\nGSM terminal simulator\r\n" + ok}};
    // Before the PIN is given, SMS commands fail with +CMS ERROR: 311 and a wrong PIN gets +CME
    // ERROR: 16. Once the right PIN is entered, the listing succeeds and is empty.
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
    // The two wrong PINs sent in one write use two of three tries, and the third moves the SIM to
    // SIM PUK. There even the right PIN is refused; only the PUK followed by a new PIN clears it.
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
    // With PDU mode unavailable, the terminal reports text mode and refuses a switch with +CMS
    // ERROR: 303.
    QTest::newRow("terminal without PDU mode")
        << QStringList{"--no-pdu"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CMGF?\r", "\r\n+CMGF: 1\r\n" + ok},
                  {"AT+CMGF=0\r", "\r\n+CMS ERROR: 303\r\n"},
                  {"AT+CMGL=\"ALL\"\r", ok}};
    // By default the terminal is in PDU mode. There AT+CMGL takes only numeric states up to 4, and
    // AT+CMGS takes a length, not a quoted number. An empty store lists as a bare OK.
    QTest::newRow("PDU mode by default: numeric stat only")
        << QStringList{}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CMGL=\"ALL\"\r", "\r\nERROR\r\n"},
                  {"AT+CMGL=5\r", "\r\nERROR\r\n"},
                  {"AT+CMGL=4\r", ok},
                  {"AT+CMGS=\"+39333\"\r", "\r\nERROR\r\n"}};
    // ATZ returns to the power-on echo setting. ATZ itself is echoed, because echo was on when it
    // arrived.
    QTest::newRow("echo off at power-on, back off after ATZ")
        << QStringList{"--echo-off"}
        << Script{{"AT\r", ok}, {"ATE1\r", ok}, {"AT\r", "AT\r" + ok}, {"ATZ\r", "ATZ\r" + ok}, {"AT\r", ok}};
    // With echo off the typed text is not echoed; Esc abandons the message and the terminal
    // answers OK.
    QTest::newRow("prompt without the blank")
        << QStringList{"--prompt-no-space"}
        << Script{{"ATE0\r", "ATE0\r" + ok}, {"AT+CMGF=1\r", ok}, {"AT+CMGS=\"+39333\"\r", "\r\n>"},
                  {"x\x1b", ok}};
    // Only occurrence 2 is named, so the third delete is back to OK.
    QTest::newRow("second delete fails")
        << QStringList{"--error", "AT+CMGD|2"}
        << Script{{"ATE0\r", "ATE0\r" + ok}, {"AT+CMGD=1\r", ok}, {"AT+CMGD=1\r", "\r\nERROR\r\n"},
                  {"AT+CMGD=1\r", ok}};
    // ATZ restores the power-on set given by --charset and turns echo back on, as the echoed
    // AT+CSCS? after it shows. UCS2 is refused because --charsets lists only GSM and IRA.
    QTest::newRow("another character set at power-on, only some taken")
        << QStringList{"--charset", "GSM", "--charsets", "GSM,IRA"}
        << Script{{"ATE0\r", "ATE0\r" + ok},
                  {"AT+CSCS?\r", "\r\n+CSCS: \"GSM\"\r\n" + ok},
                  {"AT+CSCS=\"UCS2\"\r", "\r\nERROR\r\n"},
                  {"AT+CSCS=?\r", "\r\n+CSCS: (\"GSM\",\"IRA\")\r\n" + ok},
                  {"AT+CSCS=\"IRA\"\r", ok},
                  {"ATZ\r", ok},
                  {"AT+CSCS?\r", "AT+CSCS?\r\r\n+CSCS: \"GSM\"\r\n" + ok}};
    // The SIM asks for its PUK from power-on, without any wrong PIN being typed.
    QTest::newRow("starts in PUK")
        << QStringList{"--puk-locked"}
        << Script{{"AT+CPIN?\r", "AT+CPIN?\r\r\n+CPIN: SIM PUK\r\n" + ok}};
}

// A new SimControl is built per row, so PIN tries, counters and echo state start from power-on in
// every row.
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

// Checks text-mode listing lines. An entry with no memory set lands in the SIM, an unset zone is
// listed as "+04", and a stored unsent draft has no timestamp field at all.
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
    // A zone without a sign is refused: inject returns false and nothing is stored.
    badZone.zone = "4";
    QVERIFY(!sim.inject("+390000", "x", badZone));

    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    const QByteArray ok = "\r\nOK\r\n";
    // è and à become single Latin-1 bytes, and the \n of the injected text is listed as \r\n.
    const QByteArray firstBody = "Tavolo per 4 venerd\xec *20:30* #12\r\nOK, l'ho gi\xe0 detto\r\n";
    // "MT" spans both memories: 3 used of 130, which is the SIM's 30 plus the phone's 100. The SIM
    // alone, as second and third memory, holds 2 of 30 (the first entry and the draft).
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

// Indices run across memories: "uno" in the SIM is 1 and "due" in the phone is 2. Commands act
// only on the memory chosen, so AT+CMGD=2 while "SM" is chosen answers OK yet deletes nothing, as
// the later MT listing with both entries shows.
void TestModemSim::memoriesAndDelete()
{
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimIncoming inMe;
    inMe.memory = "ME";
    inMe.time = QDateTime(QDate(2024, 5, 3), QTime(12, 0, 0));
    // The copy keeps the time; only the memory differs.
    SimIncoming inSm = inMe;
    inSm.memory = "SM";
    QVERIFY(sim.inject("+391", "uno", inSm));
    QVERIFY(sim.inject("+392", "due", inMe));

    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    const QByteArray ok = "\r\nOK\r\n";
    const QByteArray one = "+CMGL: 1,\"REC UNREAD\",\"+391\",,\"24/05/03,12:00:00+04\"\r\nuno\r\n";
    const QByteArray two = "+CMGL: 2,\"REC UNREAD\",\"+392\",,\"24/05/03,12:00:00+04\"\r\ndue\r\n";
    // Listing REC UNREAD in the phone memory marked "due" read, while "uno" in the SIM was not
    // listed and stays unread.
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
    // AT+CNMI=2,1,0,0,0 in the script asked for +CMTI. The freed index 1 is reused, and the 17
    // bytes read are exactly the announcement.
    QCOMPARE(t.read(17), QByteArray("\r\n+CMTI: \"SM\",1\r\n"));
    // The command log holds each line without its CR; QTRY_VERIFY retries until the delete appears
    // or its timeout passes. Then the counts are checked: two deletes of index 1 and one of index
    // 2.
    QTRY_VERIFY(sim.commands().contains("AT+CMGD=1"));
    QCOMPARE(sim.commands().count("AT+CMGD=1"), 2);
    QCOMPARE(sim.commands().count("AT+CMGD=2"), 1);
}

void TestModemSim::submission()
{
    // The second submission ended by Ctrl-Z fails with +CMS ERROR: 500. It takes no message
    // reference, so the next success gets reference 2.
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

    // Three journal entries, not four: the one abandoned with Esc is not recorded. The typed byte
    // 0xE8 is journalled as è, and the lone \n inside a text is kept.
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

// Text mode: <dcs> 8 of AT+CSMP takes the text as hexadecimal UCS2 whatever
// the set; with 0 the text goes in the GSM alphabet. One SMS at most.
void TestModemSim::textSubmissionCoding()
{
    // The terminal is in text mode from power-on, so no AT+CMGF is sent.
    SimControl sim({"--no-pdu"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    const QByteArray ok = "\r\nOK\r\n";
    // 11 bytes: the 5-byte echo of "ATE0\r" plus the 6-byte OK.
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + ok);
    // The prompt, then the result of the text.
    const auto submit = [&](const QByteArray &da, const QByteArray &text) {
        // The prompt is read as its 4 bytes "\r\n> "; command then sends the text with Ctrl-Z and
        // collects up to the final result.
        const QByteArray prompt = t.exchange("AT+CMGS=\"" + da + "\"\r", 4);
        return prompt + t.command(text + '\x1a');
    };
    QCOMPARE(t.command("AT+CSMP=17,167,0,8\r"), ok);
    QCOMPARE(submit("+39333", "0044201900410020D83CDF82"), "\r\n> \r\n+CMGS: 1\r\n" + ok);
    QCOMPARE(t.command("AT+CSMP=17,167,0,0\r"), ok);
    QVERIFY(submit("+39333", "Citt\xe0 \xa9 20%").contains("+CMGS: 2"));
    // 161 characters are one more than a single GSM-alphabet message holds (160). The submission
    // fails with +CMS ERROR: 305 and is still journalled as a failure.
    QVERIFY(submit("+39333", QByteArray(161, 'x')).contains("+CMS ERROR: 305"));
    // In the UCS2 set the number is written so too.
    QCOMPARE(t.command("AT+CSCS=\"UCS2\"\r"), ok);
    // In the UCS2 set the plain number is refused at once, before any prompt, and this refusal is
    // not journalled. The five entries below are the two successes, the too-long text, the
    // 14-digit hex text and the final success.
    QCOMPARE(t.command("AT+CMGS=\"+39333\"\r"), QByteArray("\r\n+CMS ERROR: 305\r\n"));
    // The text has 14 hex digits, not a multiple of four; the test expects ERROR and a failed
    // journal entry.
    QVERIFY(submit("002B00330039", "0063006900616F").contains("ERROR"));
    QVERIFY(submit("002B00330039", "006300690061006F").contains("+CMGS: 3"));

    const QList<SimSent> sent = sim.sent();
    QCOMPARE(sent.size(), 5);
    QCOMPARE(sent[0].text, QString::fromUtf8("D’A 🎂"));
    QCOMPARE(sent[0].encoding, "ucs2");
    // © is not in the GSM alphabet.
    QCOMPARE(sent[1].text, QString::fromUtf8("Città ? 20%"));
    QCOMPARE(sent[1].encoding, "gsm7");
    QVERIFY(!sent[2].ok);
    QCOMPARE(sent[2].error, 305);
    QVERIFY(!sent[3].ok);
    // The number typed in UCS2 hex is journalled in plain form.
    QCOMPARE(sent[4].to, "+39");
    QCOMPARE(sent[4].text, "ciao");
}

void TestModemSim::ussdAfterOk()
{
    // Each USSD request gets OK first and its +CUSD result only after the 150 ms delay.
    SimControl sim({"--ussd", QString::fromUtf8("Credito residuo 3,50 €uro è"), "--ussd-delay", "150"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    // Latin-1 on the wire: the euro sign has no byte there.
    const QByteArray cusd = "\r\n+CUSD: 0,\"Credito residuo 3,50 ?uro \xe8\",15\r\n";
    // Both ways of asking are tried: a dial string ending in ';' and AT+CUSD with coding 15. The
    // exchange reads exactly the echo plus the 6-byte OK, so +CUSD is then read on its own.
    for (const QByteArray &request : {QByteArray("ATD*123#;\r"), QByteArray("AT+CUSD=1,\"*124#\",15\r")}) {
        QCOMPARE(t.exchange(request, request.size() + 6), request + "\r\nOK\r\n");
        QCOMPARE(t.read(cusd.size()), cusd);
    }
    // calls() is polled until both requests are recorded; the dial one is tagged ATD and the other
    // CUSD.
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
    // The link exists before start and points nowhere. start must replace it with one to the real
    // port, and stop must remove it.
    QFile::link("/nonexistent", link); // a stale link is replaced
    SimControl sim({"--link", link});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.portPath());

    Terminal t(link);
    QVERIFY2(t.open(), qPrintable(t.error()));
    // 9 bytes: the 3-byte echo plus the 6-byte OK.
    QCOMPARE(t.exchange("AT\r", 9), QByteArray("AT\r\r\nOK\r\n"));
    // An injected unsolicited line is framed by line ends, like an information reply.
    QVERIFY(sim.unsolicited("RING"));
    QCOMPARE(t.read(8), QByteArray("\r\nRING\r\n"));
    t.close();

    sim.stop();
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestModemSim::reattachForgetsHalfTypedText()
{
    // The inner scope destroys the first Terminal while the simulator waits for message text, with
    // "meta" typed but no Ctrl-Z. closures() counts the closes the simulator saw. Once it reaches
    // 1, a new session must find command mode and no journalled message.
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    {
        Terminal t(sim.portPath());
        QVERIFY2(t.open(), qPrintable(t.error()));
        const QByteArray cmgs = "AT+CMGS=\"+39333\"\r";
        // 16 bytes: the 10-byte echo plus the 6-byte OK.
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
    // Each row holds options that start() must refuse. They are an occurrence of 0, a range ending
    // below its start, a reply given to a silent or unplug rule, a signal value of 40, an unknown
    // garbling kind, and a listed SMS with no text after the number.
    QTest::addColumn<QStringList>("options");
    QTest::newRow("occurrence 0") << QStringList{"--error", "AT|0"};
    QTest::newRow("reversed range") << QStringList{"--error", "AT|4-2"};
    QTest::newRow("silent with a reply") << QStringList{"--silent", "AT||ERROR"};
    QTest::newRow("rssi out of range") << QStringList{"--rssi", "40"};
    QTest::newRow("unplug rule with a reply") << QStringList{"--unplug", "AT|1|ERROR"};
    QTest::newRow("unknown garbling") << QStringList{"--garble-status", "upper"};
    QTest::newRow("listed SMS without text") << QStringList{"--listing-cmt", "+39333"};
}

void TestModemSim::rejectsBadOptions()
{
    QFETCH(QStringList, options);
    SimControl sim(options);
    // Only the refusal is checked, not the reason given by errorString.
    QVERIFY(!sim.start());
}

namespace {

// One entry parsed from a PDU-mode listing: the storage index, the <stat> digit, and what
// pdu::decodificaEsadecimale returns for its hex and length.
struct ListedPdu
{
    int index;
    int stat;
    pdu::SmsPdu sms;
};

// The entries of a PDU-mode listing, each decoded with its <length>.
QList<ListedPdu> listedPdus(const QByteArray &reply)
{
    QList<ListedPdu> out;
    // The pattern demands an empty alpha field, a one-digit stat, and upper-case hex on the line
    // right after the header. An entry with lines between header and PDU, or with lower-case hex,
    // is skipped silently, so tests check counts. Example: "+CMGL: 3,1,,24\r\n" followed by a hex
    // line gives index 3, stat 1, length 24.
    static const QRegularExpression entry(QStringLiteral("\\+CMGL: (\\d+),(\\d),,(\\d+)\\r\\n([0-9A-F]*)\\r\\n"));
    auto it = entry.globalMatch(QString::fromLatin1(reply));
    while (it.hasNext()) {
        const auto m = it.next();
        out.append({m.captured(1).toInt(), m.captured(2).toInt(),
                    pdu::decodificaEsadecimale(m.captured(4).toLatin1(), m.captured(3).toInt())});
    }
    return out;
}

// Final-result framing shared by the tests below.
const QByteArray kOk = "\r\nOK\r\n";

} // namespace

void TestModemSim::pduListing()
{
    // The trailing comments give the index each injection is expected to take. The parts list {3,
    // 1} stores two entries, in that order, and the status report for reference 17 comes seventh.
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimIncoming when;
    when.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    when.zone = "-08";
    const QString longText = QString::fromUtf8("Prenotazione per 12 persone, 30€ a testa. ") + QString(300, QLatin1Char('x'));
    QVERIFY(sim.inject("+393331234567", "pren.Rossi.4.ven.2030", when));       // 1
    QVERIFY(sim.inject("TIM", QString::fromUtf8("D’Amico 😀"), when));         // 2
    SimIncoming bin = when;
    bin.encoding = "8bit";
    QVERIFY(sim.inject("+393331234567", QString::fromLatin1("\x01\x02\xff"), bin)); // 3
    SimIncoming parts = when;
    parts.ref = 42;
    parts.parts = {3, 1}; // out of order, part 2 missing
    QVERIFY(sim.inject("+393331234567", longText, parts));                   // 4, 5
    SimIncoming draft;
    draft.status = "STO UNSENT";
    QVERIFY(sim.inject("+393339876543", "bozza", draft));                    // 6
    QVERIFY(sim.injectReport("+393331234567", 17));                          // 7

    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    const QList<ListedPdu> all = listedPdus(t.command("AT+CMGL=4\r"));
    QCOMPARE(all.size(), 7);
    for (const ListedPdu &e : all)
        QVERIFY2(e.sms.valido, qPrintable(QStringLiteral("entry %1: %2").arg(e.index).arg(e.sms.errore)));
    QCOMPARE(all[0].sms.testo, "pren.Rossi.4.ven.2030");
    // The zone "-08" counts quarter hours: -8 × 15 min = -2 h, so the time compares at a UTC
    // offset of -7200 seconds.
    QCOMPARE(all[0].sms.orario, QDateTime(QDate(2024, 5, 3), QTime(20, 30), Qt::OffsetFromUTC, -2 * 3600));
    QCOMPARE(all[1].sms.indirizzo, "TIM");
    QCOMPARE(all[1].sms.codifica, pdu::Codifica::Ucs2);
    QCOMPARE(all[1].sms.testo, QString::fromUtf8("D’Amico 😀"));
    QCOMPARE(all[2].sms.codifica, pdu::Codifica::Bit8);
    QCOMPARE(all[2].sms.dati, QByteArray("\x01\x02\xff"));
    QCOMPARE(all[3].sms.parte, (pdu::Concatenazione{42, 3, 3, false}));
    QCOMPARE(all[4].sms.parte, (pdu::Concatenazione{42, 3, 1, false}));
    // Stat 2 is a stored unsent entry and 0 a received unread one, the numeric forms of the
    // text-mode states.
    QCOMPARE(all[5].stat, 2);
    QCOMPARE(all[5].sms.tipo, pdu::Tipo::Submit);
    QCOMPARE(all[5].sms.indirizzo, "+393339876543");
    QCOMPARE(all[6].stat, 0);
    QCOMPARE(all[6].sms.tipo, pdu::Tipo::RapportoStato);
    QCOMPARE(all[6].sms.mr, 17);

    // Listed, the received ones are read now.
    QCOMPARE(t.command("AT+CMGL\r"), kOk);
    // Stat 1 lists six entries: everything but the draft, the status report included.
    QCOMPARE(listedPdus(t.command("AT+CMGL=1\r")).size(), 6);
    const QByteArray one = t.command("AT+CMGR=2\r");
    // AT+CMGR puts stat 1 and the empty alpha field first.
    QVERIFY2(one.startsWith("\r\n+CMGR: 1,,") && one.endsWith(kOk), one.constData());

    // The missing part comes in a later run, injected from the command line.
    QProcess client;
    // A separate run of the modemsim binary, found through the binary directory named in the
    // environment. Its send command writes into sim.dir(), and the running simulator must empty
    // the inbox directory as it takes the file.
    client.start(QFileInfo(qEnvironmentVariable("RISTAVO_BIN_DIR") + "/modemsim").absoluteFilePath(),
                 {"send", "--dir", sim.dir(), "--from", "+393331234567", "--time", "2024-05-03T20:30:00",
                  "--zone", "-08", "--ref", "42", "--parts", "2", longText});
    QVERIFY(client.waitForFinished(5000) && client.exitCode() == 0);
    QTRY_VERIFY(QDir(sim.dir() + "/inbox").isEmpty());
    const QList<ListedPdu> later = listedPdus(t.command("AT+CMGL=0\r"));
    QCOMPARE(later.size(), 1);
    // The late part takes index 8, the next after the seven earlier entries.
    QCOMPARE(later[0].index, 8);
    // The parts are passed out of order, 3, 2, 1, and the joined result must still equal the
    // injected text.
    QCOMPARE(pdu::unisciParti({all[3].sms, later[0].sms, all[4].sms}), std::optional<QString>(longText));
}

void TestModemSim::pduSubmission()
{
    // The third submission fails with +CMS ERROR: 500. The malformed submissions after it are
    // refused with +CMS ERROR: 304 and still journalled, giving six entries.
    SimControl sim({"--fail-send-at", "3"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);

    pdu::Submit gsm;
    gsm.destinatario = "+393331234567";
    gsm.testo = QString::fromUtf8("Confermato: 2 persone, 30€, ciò");
    pdu::Submit ucs2;
    ucs2.destinatario = "3331234567";
    ucs2.testo = QString::fromUtf8("D’Amico 😀");
    ucs2.parte = pdu::Concatenazione{300, 2, 1, true};
    // A valid deliver PDU stands in as a PDU of the wrong type for a submission.
    pdu::Deliver notSubmit;
    notSubmit.mittente = "+393331234567";
    notSubmit.orario = QDateTime::currentDateTime();
    notSubmit.testo = "x";
    const pdu::Codificato a = pdu::codificaSubmit(gsm);
    const pdu::Codificato b = pdu::codificaSubmit(ucs2);
    const pdu::Codificato d = pdu::codificaDeliver(notSubmit);
    // All three encodings must succeed before the tries below use their hex and lengths.
    QVERIFY(a.ok && b.ok && d.ok);

    struct Try
    {
        int length;
        QByteArray typed;
        QByteArray answer;
    };
    // Each try gives the length put in AT+CMGS and the hex typed after the prompt. The lower-case
    // hex is accepted; a length one short, non-hex digits and the deliver PDU each get 304.
    const QList<Try> tries = {
        {a.lunghezzaTpdu, a.esadecimale, "\r\n+CMGS: 1\r\n" + kOk},
        {b.lunghezzaTpdu, b.esadecimale.toLower(), "\r\n+CMGS: 2\r\n" + kOk},
        {a.lunghezzaTpdu, a.esadecimale, "\r\n+CMS ERROR: 500\r\n"},        // --fail-send-at 3
        {a.lunghezzaTpdu - 1, a.esadecimale, "\r\n+CMS ERROR: 304\r\n"},    // wrong length
        {5, "GG00GG", "\r\n+CMS ERROR: 304\r\n"},
        {d.lunghezzaTpdu, d.esadecimale, "\r\n+CMS ERROR: 304\r\n"},        // not a submission
    };
    for (const Try &x : tries) {
        const QByteArray cmgs = "AT+CMGS=" + QByteArray::number(x.length) + "\r";
        // The prompt comes whatever the length, since the checks run only after Ctrl-Z.
        QCOMPARE(t.exchange(cmgs, 4), QByteArray("\r\n> "));
        QCOMPARE(t.exchange(x.typed + "\x1a", x.answer.size()), x.answer);
    }

    const QList<SimSent> sent = sim.sent();
    QCOMPARE(sent.size(), 6);
    QCOMPARE(sent[0].to, "+393331234567");
    QCOMPARE(sent[0].text, gsm.testo);
    QCOMPARE(sent[0].encoding, "gsm7");
    QCOMPARE(sent[0].pdu, QString::fromLatin1(a.esadecimale));
    QCOMPARE(sent[1].to, "3331234567");
    QCOMPARE(sent[1].text, ucs2.testo);
    QCOMPARE(sent[1].encoding, "ucs2");
    QCOMPARE(sent[1].part, "300/2/1w");
    QCOMPARE(sent[2].error, 500);
    for (int i = 3; i < 6; ++i) {
        QVERIFY(!sent[i].ok);
        QCOMPARE(sent[i].error, 304);
    }
    // The journal prints decoded.
    QProcess client;
    // The sent command prints the journal. The check looks for the UCS2 entry's header followed by
    // its text and the start of its pdu line.
    client.start(QFileInfo(qEnvironmentVariable("RISTAVO_BIN_DIR") + "/modemsim").absoluteFilePath(),
                 {"sent", "--dir", sim.dir()});
    QVERIFY(client.waitForFinished(5000));
    const QString shown = QString::fromUtf8(client.readAllStandardOutput());
    QVERIFY2(shown.contains(QString::fromUtf8("[mr 2, PDU UCS2, part 300/2/1w]\n  D’Amico 😀\n  pdu ")), qPrintable(shown));
}

void TestModemSim::textLengths_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<QList<QByteArray>>("senders"); // as the set writes them

    const QByteArray ucs2Hex = "0063006900F200202019"; // "ciò ’": UCS2 is shown in hexadecimal
    const QList<QByteArray> plain{"+393331234567", "3331234567"};
    // The euro sign has no byte in 8859-1 and becomes '?', while è stays as the byte 0xE8.
    QTest::newRow("8859-1") << QByteArray("8859-1")
                            << QList<QByteArray>{"riga 1\nriga 2 ?\xe8@", ucs2Hex, "bozza"} << plain;
    // IRA is 7-bit, so both non-ASCII characters become '?'.
    QTest::newRow("IRA") << QByteArray("IRA") << QList<QByteArray>{"riga 1\nriga 2 ??@", ucs2Hex, "bozza"} << plain;
    // The explicit size of 18 is needed because the body holds a zero byte that would otherwise
    // end the literal: 14 characters up to the blank, then 4 bytes.
    QTest::newRow("GSM") << QByteArray("GSM")
                         << QList<QByteArray>{QByteArray("riga 1\nriga 2 \x1b\x65\x04\x00", 18), ucs2Hex, "bozza"}
                         << plain;
    // Numbers are written in the set too.
    QTest::newRow("UCS2") << QByteArray("UCS2")
                          << QList<QByteArray>{"00720069006700610020003100" "0A007200690067006100200032002020AC00E80040",
                                               ucs2Hex, "0062006F007A007A0061"}
                          << QList<QByteArray>{"002B003300390033003300330031003200330034003500360037",
                                               "0033003300330031003200330034003500360037"};
}

// With AT+CSDH=1 a text-mode listing announces each text's length, and the
// text is exactly that many characters, line breaks included.
void TestModemSim::textLengths()
{
    QFETCH(QByteArray, charset);
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QList<QByteArray>, senders);
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimIncoming when;
    when.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    QVERIFY(sim.inject("+393331234567", QString::fromUtf8("riga 1\nriga 2 €è@"), when));
    QVERIFY(sim.inject("3331234567", QString::fromUtf8("ciò ’"), when));
    SimIncoming draft;
    draft.status = "STO SENT";
    QVERIFY(sim.inject("+393339876543", "bozza", draft));

    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    // Text mode, headers with lengths, then the character set of this row.
    for (const QByteArray &c : {QByteArray("AT+CMGF=1\r"), QByteArray("AT+CSDH=1\r"), "AT+CSCS=\"" + charset + "\"\r"})
        QCOMPARE(t.command(c), kOk);
    const QByteArray listing = t.command("AT+CMGL=\"ALL\"\r");
    // With AT+CSDH=1 the header adds the sender type 145 and the length; the unset zone is listed
    // as "+04".
    QVERIFY2(listing.startsWith("\r\n+CMGL: 1,\"REC UNREAD\",\"" + senders[0] + "\",,\"24/05/03,20:30:00+04\",145,"),
             listing.constData());

    // Read it as the gateway will: header, then <length> characters.
    qsizetype at = 2;
    QList<QByteArray> got;
    // Each round takes the header up to CR LF, the length after its last comma, that many body
    // bytes, and then a CR LF that must follow exactly. Example: the 8859-1 body "riga 1\nriga 2
    // ?\xe8@" is 17 bytes, so its header ends in 17 and at moves past header, CR LF, 17 bytes and
    // CR LF. The lone LF inside stays one byte here.
    while (listing.mid(at).startsWith("+CMGL:")) {
        const qsizetype end = listing.indexOf("\r\n", at);
        const QByteArray header = listing.mid(at, end - at);
        const int length = header.mid(header.lastIndexOf(',') + 1).toInt();
        got << listing.mid(end + 2, length);
        at = end + 2 + length;
        QCOMPARE(listing.mid(at, 2), QByteArray("\r\n"));
        at += 2;
    }
    QCOMPARE(got, bodies);
    // After the last entry only the final OK remains.
    QCOMPARE(listing.mid(at), kOk);

    const QByteArray read = t.command("AT+CMGR=2\r");
    // The service centre address is written in the chosen set as well.
    const QByteArray centre = charset == "UCS2" ? "002B003300390030003000300030003000300030003000300030" : "+390000000000";
    // For entry 2 the sender without a leading plus has type 129. Its <dcs> is 8, and the length
    // 20 is the count of hex digits in ucs2Hex.
    QVERIFY2(read.startsWith("\r\n+CMGR: \"REC READ\",\"" + senders[1] + "\",,\"24/05/03,20:30:00+04\",129,4,0,8,\""
                             + centre + "\",145,20\r\n" + bodies[1] + "\r\n"),
             read.constData());
}

void TestModemSim::cutLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("listed");    // the listing arrives before the cut
    QTest::addColumn<bool>("unplugged"); // the line goes, or the terminal only stops answering

    // --hang stops all answers at AT+CMGL but keeps the line. --unplug with occurrence 1 removes
    // the port when the first AT+CMGL arrives, without a reply. --unplug-after sends the listing
    // first and then removes the port.
    QTest::newRow("hangs at the listing") << QStringList{"--hang", "AT+CMGL"} << false << false;
    QTest::newRow("unplugged at the second command") << QStringList{"--unplug", "AT+CMGL|1"} << false << true;
    QTest::newRow("unplugged after the listing") << QStringList{"--unplug-after", "AT+CMGL"} << true << true;
}

void TestModemSim::cutLine()
{
    QFETCH(QStringList, options);
    QFETCH(bool, listed);
    QFETCH(bool, unplugged);
    SimControl sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QVERIFY(sim.inject("+393331234567", "pren.Rossi.4.ven.2030"));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    // Rows where no reply comes use 500 ms to stay quick; the listed row gets the full 5 s.
    const QByteArray reply = t.command("AT+CMGL=4\r", listed ? 5000 : 500);
    QCOMPARE(listedPdus(reply).size(), listed ? 1 : 0);
    QCOMPARE(reply.endsWith(kOk), listed);
    if (unplugged) {
        // Once unplugged, the device path disappears and a new open must fail.
        QTRY_VERIFY(sim.unplugged());
        QTRY_VERIFY(!QFileInfo::exists(sim.portPath()));
        Terminal again(sim.portPath());
        QVERIFY(!again.open());
    } else {
        // After a hang nothing answers and nothing more is logged, so the last command received is
        // still the listing.
        QCOMPARE(t.command("AT\r", 500), QByteArray());
        QVERIFY(!sim.unplugged());
        QCOMPARE(sim.commands().last(), "AT+CMGL=4"); // the AT after it never arrived
    }
}

void TestModemSim::listingInserts()
{
    // Every --listing-urc line and the --listing-cmt message are written inside the listing, after
    // the first entry and before the second.
    SimControl sim({"--listing-urc", "RING", "--listing-urc", "+CMTI: \"SM\",3", "--listing-urc", "+CREG: 1",
                    "--listing-urc", "^RSSI: 12", "--listing-cmt", "+393330000000,tavolo per 2"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimIncoming when;
    when.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    QVERIFY(sim.inject("+391", "uno", when));
    QVERIFY(sim.inject("+392", "due", when));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);

    // PDU mode: the lines come between the two entries, the SMS as +CMT PDU.
    QCOMPARE(t.command("AT+CMGF=0\r"), kOk);
    const QByteArray pduListing = t.command("AT+CMGL=4\r");
    // The +CMT in PDU mode has an empty alpha field, then its length.
    const QByteArray urcs = "\r\nRING\r\n\r\n+CMTI: \"SM\",3\r\n\r\n+CREG: 1\r\n\r\n^RSSI: 12\r\n\r\n+CMT: ,";
    const qsizetype u = pduListing.indexOf(urcs);
    QVERIFY2(u > 0 && u < pduListing.indexOf("+CMGL: 2,"), pduListing.constData());
    // After the prefix come "<length>\r\n<pdu>\r\n". Splitting at LF gives the length line first
    // and the PDU line second, and trimmed drops the CR.
    const QByteArray cmt = pduListing.mid(u + urcs.size()).split('\n').value(1).trimmed();
    QCOMPARE(pdu::decodificaEsadecimale(cmt).testo, "tavolo per 2");
    // The inserted +CMT does not match the +CMGL pattern, so only the two real entries count.
    QCOMPARE(listedPdus(pduListing).size(), 2);

    QCOMPARE(t.command("AT+CMGF=1\r"), kOk);
    const QByteArray text = t.command("AT+CMGL=\"ALL\"\r");
    // The PDU listing already read both entries, so they are REC READ now. The text-mode +CMT
    // quotes the sender, leaves alpha empty, then carries a timestamp that is not fixed, so only
    // the listing's start and end are compared.
    const QByteArray first = "\r\n+CMGL: 1,\"REC READ\",\"+391\",,\"24/05/03,20:30:00+04\"\r\nuno\r\n"
                             "\r\nRING\r\n\r\n+CMTI: \"SM\",3\r\n\r\n+CREG: 1\r\n\r\n^RSSI: 12\r\n"
                             "\r\n+CMT: \"+393330000000\",,\"";
    const QByteArray last = "\"\r\ntavolo per 2\r\n"
                            "+CMGL: 2,\"REC READ\",\"+392\",,\"24/05/03,20:30:00+04\"\r\ndue\r\n" + kOk;
    QVERIFY2(text.startsWith(first) && text.endsWith(last), text.constData());
}

void TestModemSim::garbledStatus_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // "lower|1" lower-cases the first entry's status only. "drop|2" drops one byte from the second
    // entry's status only. "drop" with no occurrence applies to every entry.
    QTest::newRow("lower case, first entry") << "lower|1" << QByteArray("rec unread") << QByteArray("REC UNREAD");
    QTest::newRow("byte dropped, second entry") << "drop|2" << QByteArray("REC UNREAD") << QByteArray("RE UNREAD");
    QTest::newRow("byte dropped, every entry") << "drop" << QByteArray("RE UNREAD") << QByteArray("RE UNREAD");
}

void TestModemSim::garbledStatus()
{
    QFETCH(QString, rule);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    SimControl sim({"--garble-status", rule});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QVERIFY(sim.inject("+391", "uno"));
    QVERIFY(sim.inject("+392", "due"));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    QCOMPARE(t.command("AT+CMGF=1\r"), kOk);
    const QByteArray listing = t.command("AT+CMGL=\"ALL\"\r");
    QVERIFY2(listing.contains("+CMGL: 1,\"" + first + "\",\"+391\"") && listing.contains("+CMGL: 2,\"" + second + "\",\"+392\""),
             listing.constData());
}

void TestModemSim::pacing_data()
{
    QTest::addColumn<QStringList>("options");
    // Worked bounds: 180 bytes at 400 per second take 450 ms, and less 100 ms sent ahead that
    // leaves 350 ms, above the 300 required. For the delay row, 3 line ends × 120 ms = 360 ms,
    // above 350.
    QTest::addColumn<int>("atLeastMs");
    // About 180 bytes at 400 per second, a tenth of a second saved up at most.
    QTest::newRow("line speed") << QStringList{"--line-speed", "400"} << 300;
    // Three line ends before the OK line.
    QTest::newRow("delay between lines") << QStringList{"--line-delay", "120"} << 350;
}

void TestModemSim::pacing()
{
    QFETCH(QStringList, options);
    QFETCH(int, atLeastMs);
    SimControl sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    for (const char *from : {"+391", "+392", "+393"})
        QVERIFY(sim.inject(from, "pren.Rossi.4.ven.2030"));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.command("ATE0\r"), "ATE0\r" + kOk);
    QElapsedTimer clock;
    clock.start();
    // The data tag picks the command: a three-entry PDU listing for the speed row, AT+CSQ for the
    // delay row.
    const QByteArray listing = t.command(QTest::currentDataTag() == QByteArray("line speed") ? "AT+CMGL=4\r" : "AT+CSQ\r");
    // Only a lower bound on the time is checked.
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(listing.endsWith(kOk));
    if (QTest::currentDataTag() == QByteArray("line speed"))
        QCOMPARE(listedPdus(listing).size(), 3);
}

// Entries held as a real terminal lists them: every quirk of the line
// exactly as given, in the memory chosen.
void TestModemSim::listedVerbatim()
{
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    pdu::Deliver d;
    d.mittente = QStringLiteral("+393331234567");
    d.testo = QStringLiteral("pren.Rossi.4.ven.2030");
    d.orario = QDateTime(QDate(2024, 5, 3), QTime(20, 30));
    const pdu::Codificato c = pdu::codificaDeliver(d);
    const QByteArray hex = c.esadecimale;
    // Lower-case hex with ",0" appended, to be listed exactly so.
    const QByteArray lower = hex.toLower() + ",0";
    const QByteArray padded = hex + QByteArray(20, 'F');
    // 352 hex digits are 176 octets, the length given at injection.
    const QByteArray filler(352, 'F');
    // The length counts the service centre (8 octets) too.
    QVERIFY(sim.injectListed(QString::fromLatin1(lower), c.lunghezzaTpdu + 8));  // 1, SM
    // -1 leaves the length to the simulator, which lists the TPDU length. "" and "^RSSI:5" are
    // lines put between header and PDU, each followed by CR LF, so the empty one gives a bare CR
    // LF.
    QVERIFY(sim.injectListed(QString::fromLatin1(padded), -1, {"", "^RSSI:5"})); // 2, SM
    SimIncoming me;
    me.memory = "ME";
    QVERIFY(sim.injectListed("00", 0, {}, me));                                 // 3
    QVERIFY(sim.injectListed(QString::fromLatin1(filler), 176, {}, me));        // 4
    // A line break inside the hex is refused.
    QVERIFY(!sim.injectListed("07\r\n91"));

    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    const QByteArray len = QByteArray::number(c.lunghezzaTpdu);
    QCOMPARE(t.command("AT+CPMS=\"SM\"\r"), "\r\n+CPMS: 2,30,2,30,2,30\r\n" + kOk);
    QCOMPARE(t.command("AT+CMGL=4\r"), "\r\n+CMGL: 1,0,," + QByteArray::number(c.lunghezzaTpdu + 8) + "\r\n" + lower
                                          + "\r\n+CMGL: 2,0,," + len + "\r\n\r\n^RSSI:5\r\n" + padded + "\r\n" + kOk);
    // AT+CMGR repeats the inserted lines; the stat is 1 now that the listing has read the entry.
    QCOMPARE(t.command("AT+CMGR=2\r"), "\r\n+CMGR: 1,," + len + "\r\n\r\n^RSSI:5\r\n" + padded + "\r\n" + kOk);
    QCOMPARE(t.command("AT+CPMS=\"ME\"\r"), "\r\n+CPMS: 2,100,2,30,2,30\r\n" + kOk);
    // The phone memory lists both entries verbatim, even the bare "00" with length 0.
    QCOMPARE(t.command("AT+CMGL=4\r"), "\r\n+CMGL: 3,0,,0\r\n00\r\n+CMGL: 4,0,,176\r\n" + filler + "\r\n" + kOk);
    // Text mode shows what it can read and leaves the empty places out.
    QCOMPARE(t.command("AT+CMGF=1\r"), kOk);
    QCOMPARE(t.command("AT+CPMS=\"MT\"\r"), "\r\n+CPMS: 4,130,2,30,2,30\r\n" + kOk);
    const QByteArray text = t.command("AT+CMGL=\"ALL\"\r");
    // Both SIM entries carry the same text and both are shown, the one with lower-case hex and
    // ",0" included.
    QCOMPARE(text.count("pren.Rossi.4.ven.2030"), 2);
    QVERIFY2(!text.contains("+CMGL: 3") && !text.contains("+CMGL: 4"), text.constData());
    // Reading an entry that text mode cannot show gives OK with no +CMGR line.
    QCOMPARE(t.command("AT+CMGR=3\r"), kOk);
}

// New SMS go to the memory AT+CPMS's <mem3> names; a full one refuses them
// and announces nothing.
void TestModemSim::memoryFull()
{
    // One place in each memory, so a single message fills either.
    SimControl sim({"--sm-size", "1", "--me-size", "1"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    QCOMPARE(t.command("AT+CNMI=2,1\r"), kOk);
    // The third memory, "ME", receives new messages; each used,total pair is 0,1.
    QCOMPARE(t.command("AT+CPMS=\"SM\",\"SM\",\"ME\"\r"), "\r\n+CPMS: 0,1,0,1,0,1\r\n" + kOk);
    QVERIFY(sim.inject("+391", "uno"));
    QCOMPARE(t.read(17), QByteArray("\r\n+CMTI: \"ME\",1\r\n"));
    QCOMPARE(t.command("AT+CPMS?\r"), "\r\n+CPMS: \"SM\",0,1,\"SM\",0,1,\"ME\",1,1\r\n" + kOk);
    // The phone memory is full, so inject returns false and no +CMTI is sent.
    QVERIFY(!sim.inject("+392", "due"));
    // "MT": the SIM first, then the phone's memory.
    QCOMPARE(t.command("AT+CPMS=\"ME\",\"ME\",\"MT\"\r"), "\r\n+CPMS: 1,1,1,1,1,2\r\n" + kOk);
    // MT fills the SIM first: "tre" goes there at index 2, index 1 being held by the phone entry.
    // Then both memories are full and "quattro" is refused.
    QVERIFY(sim.inject("+393", "tre"));
    QVERIFY(!sim.inject("+394", "quattro"));
    // Only the one that went in was announced.
    QCOMPARE(t.command("AT\r"), "\r\n+CMTI: \"SM\",2\r\n" + kOk);
    // The first memory is now "ME", which holds one entry.
    QCOMPARE(listedPdus(t.command("AT+CMGL=4\r")).size(), 1);
}

void TestModemSim::statusReports_data()
{
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<int>("ds");             // AT+CNMI's <ds>
    QTest::addColumn<bool>("undeliverable"); // the recipient never gets it
    QTest::addColumn<QString>("routed");
    QTest::newRow("PDU, +CDS") << false << 1 << false << "cds";
    QTest::newRow("PDU, stored, +CDSI, undeliverable") << false << 2 << true << "cdsi";
    QTest::newRow("PDU, stored quietly") << false << 0 << false << "stored";
    QTest::newRow("text, +CDS, undeliverable") << true << 1 << true << "cds";
    QTest::newRow("text, +CDSI") << true << 2 << false << "cdsi";
}

// A submission that asks for a status report gets one a moment later, as
// AT+CNMI's <ds> routes it; one that does not ask gets none.
void TestModemSim::statusReports()
{
    QFETCH(bool, textMode);
    QFETCH(int, ds);
    QFETCH(bool, undeliverable);
    QFETCH(QString, routed);
    // Each report follows its submission after 100 ms.
    SimControl sim({"--report-delay", "100"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QString to = QStringLiteral("+393331234567");
    // The recipient is marked by its digits without "+39", yet the report for "+393331234567" is
    // expected to carry the undeliverable status.
    if (undeliverable)
        QVERIFY(sim.undeliverable(QStringLiteral("3331234567")));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    // The row's <ds> decides whether the report comes as +CDS, is stored with +CDSI, or is stored
    // quietly.
    QCOMPARE(t.command("AT+CNMI=2,1,0," + QByteArray::number(ds) + "\r"), kOk);
    const QRegularExpression prompt(QStringLiteral("> $"));
    const auto submit = [&](bool report) {
        if (textMode) {
            // 49 differs from 17 by 32, the status-report-request bit of the SMS-SUBMIT first
            // octet.
            t.command(report ? "AT+CSMP=49,167,0,0\r" : "AT+CSMP=17,167,0,0\r");
            t.write("AT+CMGS=\"" + to.toLatin1() + "\"\r");
            // waitFor is used because command would not stop at the prompt.
            t.waitFor(prompt);
            t.write("Confermato\x1a");
        } else {
            pdu::Submit s;
            s.destinatario = to;
            s.testo = QStringLiteral("Confermato");
            s.richiestaStato = report;
            const pdu::Codificato c = pdu::codificaSubmit(s);
            t.write("AT+CMGS=" + QByteArray::number(c.lunghezzaTpdu) + "\r");
            t.waitFor(prompt);
            t.write(c.esadecimale + "\x1a");
        }
        // Echo is off, so what is returned after the prompt starts at the +CMGS line.
        return t.waitFor(QRegularExpression(QStringLiteral("OK\\r\\n$")));
    };
    if (textMode)
        QCOMPARE(t.command("AT+CMGF=1\r"), kOk);
    // The references go up; only the second asks for a report.
    QCOMPARE(submit(false), "\r\n+CMGS: 1\r\n" + kOk);
    QCOMPARE(submit(true), "\r\n+CMGS: 2\r\n" + kOk);
    const QList<SimSent> sent = sim.sent();
    QCOMPARE(sent.size(), 2);
    QVERIFY(!sent[0].reportRequested && sent[1].reportRequested);

    // Delivered reports carry status 0; the undeliverable rows expect 65.
    const int status = undeliverable ? 65 : 0;
    if (routed == QLatin1String("cds")) {
        const QByteArray got = t.waitFor(QRegularExpression(textMode ? QStringLiteral("\\+CDS: [^\\r]*\\r\\n")
                                                                     : QStringLiteral("\\+CDS: \\d+\\r\\n[0-9A-F]+\\r\\n")));
        if (textMode) {
            // Text form: first octet 6, reference 2, recipient with type 145, two timestamps, then
            // the status.
            const QRegularExpression form(QStringLiteral("^\\r\\n\\+CDS: 6,2,\"\\+393331234567\",145,"
                                                         "\"\\d\\d/\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d\","
                                                         "\"\\d\\d/\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d\",%1\\r\\n$")
                                              .arg(status));
            QVERIFY2(form.match(QString::fromLatin1(got)).hasMatch(), got.constData());
        } else {
            // PDU form is "+CDS: <length>" then the hex; mid(6) skips the six characters of "+CDS:
            // ", so "+CDS: 25" gives 25.
            const QList<QByteArray> lines = got.trimmed().split('\n');
            QCOMPARE(lines.size(), 2);
            const pdu::SmsPdu r = pdu::decodificaEsadecimale(lines[1].trimmed(), lines[0].mid(6).trimmed().toInt());
            QVERIFY2(r.valido, qPrintable(r.errore));
            QCOMPARE(r.tipo, pdu::Tipo::RapportoStato);
            QCOMPARE(r.mr, 2);
            QCOMPARE(r.indirizzo, to);
            QCOMPARE(r.stato, status);
        }
    } else if (routed == QLatin1String("cdsi")) {
        // +CDSI names the memory and index where the report was stored, here SIM index 1.
        QCOMPARE(t.waitFor(QRegularExpression(QStringLiteral("CDSI[^\\n]*\\n"))), QByteArray("\r\n+CDSI: \"SM\",1\r\n"));
    }
    // The report journal must hold exactly one entry, for reference 2, with routed set to "cds",
    // "cdsi" or "stored" as the row expects.
    QTRY_COMPARE(sim.reports().size(), 1);
    const SimReport r = sim.reports().first();
    QCOMPARE(r.mr, 2);
    QCOMPARE(r.to, to);
    QCOMPARE(r.status, status);
    QCOMPARE(r.routed, routed);
    // A stored report is listed like any entry, and deleted like one.
    if (routed != QLatin1String("cds")) {
        if (textMode) {
            // The text-mode read shows the report unread, with first octet 6 and reference 2.
            QVERIFY(t.command("AT+CMGR=1\r").startsWith("\r\n+CMGR: \"REC UNREAD\",6,2,\"+393331234567\""));
        } else {
            const QList<ListedPdu> listed = listedPdus(t.command("AT+CMGL=4\r"));
            QCOMPARE(listed.size(), 1);
            QCOMPARE(listed[0].sms.tipo, pdu::Tipo::RapportoStato);
            QCOMPARE(listed[0].sms.stato, status);
        }
        QCOMPARE(t.command("AT+CMGD=1\r"), kOk);
        QVERIFY(t.command("AT+CPMS?\r").startsWith("\r\n+CPMS: \"SM\",0,30"));
    }
}

// 27.005 shows 8-bit data in text mode as hexadecimal octets; with
// AT+CSDH=1 +CMGR gives the <dcs> that says so.
void TestModemSim::eightBitText()
{
    SimControl sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimIncoming bin;
    bin.encoding = "8bit";
    bin.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30));
    QVERIFY(sim.inject("+393331234567", QString::fromLatin1("\x01\x02\xff"), bin));
    Terminal t(sim.portPath());
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.exchange("ATE0\r", 11), "ATE0\r" + kOk);
    QCOMPARE(t.command("AT+CMGF=1\r"), kOk);
    // Three octets, 01 02 FF, are shown as six hex digits.
    QCOMPARE(t.command("AT+CMGL=\"ALL\"\r"),
             "\r\n+CMGL: 1,\"REC UNREAD\",\"+393331234567\",,\"24/05/03,20:30:00+04\"\r\n0102FF\r\n" + kOk);
    QCOMPARE(t.command("AT+CSDH=1\r"), kOk);
    // With AT+CSDH=1 the header gives type 145, first octet 4, pid 0, <dcs> 4, the service centre
    // with type 145, and length 6, matching the six hex digits shown.
    QCOMPARE(t.command("AT+CMGR=1\r"), "\r\n+CMGR: \"REC READ\",\"+393331234567\",,\"24/05/03,20:30:00+04\",145,4,0,4,"
                                      "\"+390000000000\",145,6\r\n0102FF\r\n" + kOk);
}

// A terminal that dies (a crash, the power gone) closes nothing: its link
// and port file stay, and the line is dead.
void TestModemSim::dieOnRequest()
{
    QTemporaryDir tmp;
    const QString link = tmp.filePath("modem");
    SimControl sim({"--link", link});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Terminal t(link);
    QVERIFY2(t.open(), qPrintable(t.error()));
    QCOMPARE(t.command("AT\r"), "AT\r" + kOk);
    // die() must succeed, yet unlike stop() it leaves the link in place and currentPort still
    // names the same path.
    QVERIFY2(sim.die(), qPrintable(sim.errorString()));
    QVERIFY(!sim.isRunning());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(sim.currentPort(), sim.portPath());
    // The dead line answers nothing within 500 ms, so the result is empty.
    QCOMPARE(t.command("AT\r", 500), QByteArray());
}

// Runs the suite under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modemsim.moc"
