#pragma once

// Drives a real modemsim process for tests of the units that talk to a
// modem. Typical use:
//
//   SimControl sim({"--pin", "1234"});
//   QVERIFY2(sim.start(), qPrintable(sim.errorString()));
//   gateway.setPort(sim.portPath());
//   QVERIFY(sim.inject("+393331234567", "pren.Rossi.4.ven.2030"));
//   QTRY_COMPARE(sim.sent().size(), 1);
//
// The binary is looked up in $RISTAVO_BIN_DIR, then beside the running
// executable. Without "--dir" in the options a temporary state directory is
// used and removed afterwards. The destructor stops the simulator.

#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// How an injected message is stored; the defaults match a fresh SMS.
struct SimIncoming
{
    QString memory;                                // "SM", "ME", "MT" (SM, then ME); "": AT+CPMS <mem3>
    QString status = QStringLiteral("REC UNREAD"); // or "REC READ", "STO UNSENT", "STO SENT"
    QDateTime time;                                // invalid: now (none for STO entries)
    QString zone = QStringLiteral("+04");          // quarter hours: "+04", "-08"
    int index = 0;                                 // 0: lowest free index
    QString encoding;                              // "gsm7", "ucs2", "8bit" (text as Latin-1); "": GSM when it fits, else UCS2
    // A text too long for one SMS is stored as parts of a concatenated SMS:
    int ref = -1;                                  // its reference (-1: the simulator's next)
    bool ref16 = false;                            // 16-bit reference
    QList<int> parts;                              // which parts, in this order (empty: all in order)
};

// One submission seen by the simulator (AT+CMGS ... Ctrl-Z).
struct SimSent
{
    QString to;
    QString text;    // decoded from Latin-1 (text mode) or from the PDU
    int mr = -1;     // message reference, -1 when it failed
    bool ok = false;
    int error = 0;   // +CMS ERROR code when !ok
    QString pdu;     // PDU mode: the PDU as typed; empty in text mode
    QString encoding; // PDU mode: "gsm7", "ucs2", "8bit"
    QString part;    // PDU mode, concatenated: "ref/total/number", "w" after a 16-bit reference
    bool reportRequested = false; // a status report was asked for (TP-SRR, or AT+CSMP <fo> in text mode)
};

// A status report the simulator produced for a submission that asked for
// one; routed "cds" (+CDS), "cdsi" (stored, +CDSI), "stored" (no
// indication) or "dropped" (the memory was full).
struct SimReport
{
    int mr = -1;
    QString to;
    int status = 0;  // TP-ST
    QString routed;
    QString memory;  // where it was stored
    int index = -1;
};

// A dial (type "dial", result "OK"/"NO CARRIER") or a USSD request
// (type "ussd", via "ATD" or "CUSD"); number holds the dialled string.
struct SimCall
{
    QString type;
    QString number;
    QString result;
    QString via;
};


class SimControl
{
public:
    using Incoming = SimIncoming;
    using Sent = SimSent;
    using Call = SimCall;
    using Report = SimReport;

    // options: modemsim command-line options, e.g. {"--error", "AT|3"}.
    explicit SimControl(const QStringList &options = {});
    ~SimControl();
    SimControl(const SimControl &) = delete;
    SimControl &operator=(const SimControl &) = delete;

    // Starts the process and waits until it printed the pty path.
    bool start(int timeoutMs = 10000);
    // Terminates the process (SIGTERM, so the --link symlink is removed).
    void stop();
    bool isRunning() const;

    QString portPath() const { return m_port; }
    QString dir() const { return m_dir; }
    QString errorString() const { return m_error; }

    // Drops the message into the inbox and waits until the simulator stored
    // it (false on timeout or when the simulator rejected it).
    bool inject(const QString &from, const QString &text, const Incoming &how = {}, int timeoutMs = 5000);
    // Stores a PDU (hexadecimal, service centre address first) as it is;
    // length is the <length> listed for it (-1: its TPDU's).
    bool injectPdu(const QString &hex, const Incoming &how = {}, int length = -1, int timeoutMs = 5000);
    // Stores a status report for message reference mr about a number.
    bool injectReport(const QString &about, int mr, int status = 0, const Incoming &how = {}, int timeoutMs = 5000);
    // Stores an entry that PDU mode lists exactly as `line` (lower case, a
    // trailing ",0", FF filler, "00" for an empty place, damaged digits),
    // after the header "+CMGL: <i>,<stat>,,<length>" (length -1: the TPDU's
    // by its own fields) and the lines `between`, each with CR LF.
    bool injectListed(const QString &line, int length = -1, const QStringList &between = {}, const Incoming &how = {},
                      int timeoutMs = 5000);
    // From now on the status reports on SMS to `number` say TP-ST status
    // (65: the network could not deliver them; 0: delivered).
    bool undeliverable(const QString &number, int status = 65, int timeoutMs = 5000);
    // The terminal dies at once, closing nothing; true once the process ended.
    bool die(int timeoutMs = 5000);
    // Makes the simulator emit "\r\n<line>\r\n", e.g. "RING".
    bool unsolicited(const QString &line, int timeoutMs = 5000);
    // Pulls the plug now; the terminal comes back afterMs later under a new
    // pty (and a new link name, see --replug).
    bool replug(int afterMs, int timeoutMs = 5000);
    // The pty the terminal is on now (it changes when plugged in again).
    QString currentPort() const;
    // How many times the terminal came back after a cut.
    int replugs() const;

    QList<Sent> sent() const;
    // Every received command line, in order; with a prefix, only the lines
    // that start with it (ignoring case).
    QStringList commands(const QString &prefix = {}) const;
    QList<Call> calls() const;
    QList<Report> reports() const;
    // How many times a terminal closed the port, as the simulator noticed.
    // A close and reopen within a few ms can go unnoticed (like a DTR blip).
    int closures() const;
    // The simulator cut the line (--unplug, --unplug-after).
    bool unplugged() const;

private:
    bool drop(const class QJsonObject &o, int timeoutMs);
    static class QJsonObject describe(const Incoming &how);

    QStringList m_options;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;
    QString m_port;
    QString m_error;
    QProcess m_proc;
};
