// modemsim: a GSM terminal on a pseudo-terminal, answering AT commands
// (27.007, 27.005 text mode) so the gateway can be run and tested without
// a phone. See --help and README.md.

#include "incoming.h"
#include "modem.h"
#include "pacer.h"
#include "pty.h"
#include "statedir.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Milliseconds from Pacer::cutNow to pullPlug; used only by the cutNow handler in
// Simulator::start.
constexpr int kCutGraceMs = 200;
// TP-ST of a report on an SMS the network could not deliver: incompatible
// destination, a permanent error.
constexpr int kUndeliverable = 0x41;

// A single stderr stream shared by every diagnostic and created on first use. Callers end with
// Qt::endl, so each message is flushed.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Appends one line per event and flushes at once, so readers see it.
class Journal
{
public:
    // Opens in append mode, so journals from an earlier run in the same directory are kept and
    // grow.
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    void append(const QByteArray &line)
    {
        // Without --dir no journal is opened, and every event is dropped here.
        if (!m_file.isOpen())
            return;
        m_file.write(line + '\n');
        m_file.flush();
    }
    void append(const QJsonObject &o) { append(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

private:
    QFile m_file;
};

// Owns the modem, the output pacer, the pty and the journals, and connects them. Bytes read from
// the pty go to the modem, and the modem's output goes through the pacer to the pty. Modem events
// are written to the journals in the state directory, which is also polled for injections.
class Simulator : public QObject
{
public:
    // Only stores settings and sets the poll interval; nothing is opened or started until start().
    Simulator(const ModemConfig &cfg, QString dir, int pollMs, bool verbose, int bytesPerSecond, int lineDelayMs,
              int replugMs)
        : m_modem(cfg), m_pacer(bytesPerSecond, lineDelayMs), m_dir(std::move(dir)), m_verbose(verbose),
          m_replugMs(replugMs)
    {
        m_poll.setInterval(pollMs);
        connect(&m_poll, &QTimer::timeout, this, &Simulator::pollInbox);
    }

    // Opens the pty and wires the signals. With a state directory it also creates the inbox, opens
    // the journals, loads waiting files and starts polling; with a link it creates the symlink. It
    // returns false with error set at the first step that fails.
    bool start(const QString &link, QString *error)
    {
        if (!m_port.open(error))
            return false;
        // Terminal bytes are traced, then handed straight to the modem.
        connect(&m_port, &PtyPort::received, this, [this](const QByteArray &b) {
            traceBytes("<-", b);
            m_modem.receive(b);
        });
        connect(&m_port, &PtyPort::attachedChanged, this, [this](bool on) {
            // On detach the modem's line state is reset and queued output is dropped, so whoever
            // attaches next starts from an empty line.
            if (!on) {
                m_modem.resetLine();
                m_pacer.clear();
            }
            m_line.append(on ? "attached" : "detached");
            trace(on ? QStringLiteral("terminal attached") : QStringLiteral("terminal detached"));
        });
        // Every answer passes through the pacer, which emits write when its pacing allows; only
        // then does it reach the pty.
        connect(&m_modem, &Modem::output, &m_pacer, &Pacer::send);
        connect(&m_pacer, &Pacer::write, this, [this](const QByteArray &b) {
            traceBytes("->", b);
            m_port.write(b);
        });
        // The modem's unplug request goes to the pacer rather than straight to pullPlug; the pacer
        // decides when to emit cutNow.
        connect(&m_modem, &Modem::unplug, &m_pacer, &Pacer::cut);
        // The cut comes a moment after the last byte, so a terminal reading
        // along gets it: a hang-up drops what the line still holds.
        connect(&m_pacer, &Pacer::cutNow, this, [this] {
            QTimer::singleShot(kCutGraceMs, this, [this] { pullPlug(m_replugMs); });
        });
        connect(&m_modem, &Modem::trace, this, &Simulator::trace);
        // commands.log gets each received command line as UTF-8.
        connect(&m_modem, &Modem::commandReceived, this, [this](const QString &line) {
            m_commands.append(line.toUtf8());
        });
        connect(&m_modem, &Modem::smsSubmitted, this, [this](const Submission &s) {
            // One sent.jsonl line per submission, with "mr" on success or "error" on failure.
            // "pdu", "part" and "validity" are added only for PDU-mode submissions. The "sent"
            // subcommand reads these keys back.
            QJsonObject o{{"to", s.to}, {"text", s.text}, {"ok", s.ok},
                          {"time", QDateTime::currentDateTime().toString(Qt::ISODate)}};
            if (s.ok)
                o.insert(QLatin1String("mr"), s.mr);
            else
                o.insert(QLatin1String("error"), s.errorCode);
            if (!s.encoding.isEmpty())
                o.insert(QLatin1String("encoding"), s.encoding);
            if (s.reportRequested)
                o.insert(QLatin1String("srr"), true);
            if (s.pduMode) {
                o.insert(QLatin1String("pdu"), QString::fromLatin1(s.pduHex));
                if (!s.part.isEmpty())
                    o.insert(QLatin1String("part"), s.part);
                if (s.validityMinutes >= 0)
                    o.insert(QLatin1String("validity"), s.validityMinutes);
            }
            m_sent.append(o);
            trace(QStringLiteral("SMS to %1 %2").arg(s.to, s.ok ? QStringLiteral("sent") : QStringLiteral("failed")));
        });
        connect(&m_modem, &Modem::dialled, this, [this](const QString &number, const QString &result) {
            // The "type" key lets the "calls" subcommand tell dials from USSD requests.
            m_calls.append(QJsonObject{{"type", "dial"}, {"number", number}, {"result", result}});
        });
        connect(&m_modem, &Modem::ussdRequested, this, [this](const QString &code, const QString &via) {
            m_calls.append(QJsonObject{{"type", "ussd"}, {"code", code}, {"via", via}});
        });
        connect(&m_modem, &Modem::messageDeleted, this, [this](int index, const QString &mem) {
            trace(QStringLiteral("deleted message %1 (%2)").arg(index).arg(mem));
        });
        connect(&m_modem, &Modem::reportProduced, this, [this](const ReportEvent &r) {
            QJsonObject o{{"mr", r.mr}, {"to", r.to}, {"st", r.status}, {"routed", r.routed},
                          {"time", QDateTime::currentDateTime().toString(Qt::ISODate)}};
            // Memory and index are written only for a stored report (index 0 or above).
            if (r.index >= 0) {
                o.insert(QLatin1String("memory"), r.memory);
                o.insert(QLatin1String("index"), r.index);
            }
            m_reports.append(o);
            trace(QStringLiteral("status report for mr %1 to %2: %3").arg(r.mr).arg(r.to, r.routed));
        });

        // Everything file-based depends on --dir: without it the inbox is never polled and no port
        // file is written.
        if (!m_dir.isEmpty()) {
            if (!QDir().mkpath(StateDir::inboxPath(m_dir))) {
                *error = QStringLiteral("cannot create %1").arg(StateDir::inboxPath(m_dir));
                return false;
            }
            const QDir d(m_dir);
            if (!m_sent.open(d.filePath("sent.jsonl")) || !m_calls.open(d.filePath("calls.jsonl"))
                || !m_reports.open(d.filePath("reports.jsonl"))
                || !m_commands.open(d.filePath("commands.log")) || !m_line.open(d.filePath("line.log"))) {
                *error = QStringLiteral("cannot write in %1").arg(m_dir);
                return false;
            }
            // Polled once before the timer starts, so files already waiting are stored before main
            // prints the pty path.
            pollInbox(); // pre-load whatever is waiting
            m_poll.start();
            writePortFile();
        }
        if (!link.isEmpty()) {
            const QFileInfo fi(link);
            // An existing symlink, even a dangling one, or a regular file at the path is replaced.
            // An existing directory is left in place, and QFile::link then fails because it never
            // overwrites.
            if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
                QFile::remove(link);
            if (!QFile::link(m_port.slavePath(), link)) {
                *error = QStringLiteral("cannot link %1").arg(link);
                return false;
            }
            // m_linkBase keeps the given name, so replugs can derive "-1", "-2" from it while
            // m_link follows the current link.
            m_link = link;
            m_linkBase = link;
        }
        return true;
    }

    void stop()
    {
        // The link is removed only while it still points at the current pty, so a link since
        // pointed elsewhere is left alone.
        if (!m_link.isEmpty() && QFileInfo(m_link).symLinkTarget() == m_port.slavePath())
            QFile::remove(m_link);
        if (!m_dir.isEmpty())
            QFile::remove(QDir(m_dir).filePath("port"));
    }

    QString slavePath() const { return m_port.slavePath(); }

private:
    // The line goes away (reads and writes on the pty fail, its path is
    // gone, the link too); with a delay of 0 or more the terminal comes back
    // that much later under a new path.
    void pullPlug(int replugMs)
    {
        // Closing the pty makes the terminal's reads and writes fail; removing the link makes the
        // device path vanish too.
        m_port.close();
        if (!m_link.isEmpty())
            QFile::remove(m_link);
        m_line.append("unplugged");
        trace(QStringLiteral("line cut"));
        // A negative delay, such as the default -1 without --replug, leaves the terminal gone for
        // good.
        if (replugMs >= 0)
            QTimer::singleShot(replugMs, this, [this] { plugIn(); });
    }

    void plugIn()
    {
        QString error;
        // The modem is power-cycled and pending output dropped before the new pty opens, so
        // nothing from the old line reaches the new one.
        m_modem.powerCycle();
        m_pacer.clear();
        // If reopening fails the error goes to stderr, and the terminal stays unplugged with no
        // link or port-file update.
        if (!m_port.reopen(&error)) {
            err() << "modemsim: " << error << Qt::endl;
            return;
        }
        // A device plugged in again gets a new name: so does the link.
        if (!m_linkBase.isEmpty()) {
            // A link given as "/tmp/modem" becomes "/tmp/modem-1" on the first replug and
            // "/tmp/modem-2" on the next; pullPlug has already removed the previous one.
            m_link = m_linkBase + QStringLiteral("-") + QString::number(++m_plugs);
            QFile::remove(m_link);
            QFile::link(m_port.slavePath(), m_link);
        }
        // The port file is rewritten so readers of it find the new pty path.
        writePortFile();
        m_line.append("replugged " + m_port.slavePath().toLocal8Bit());
        trace(QStringLiteral("plugged in again at %1").arg(m_port.slavePath()));
    }

    void writePortFile()
    {
        // The file holds the pty path and a newline, rewritten whole each time; a failure to open
        // it is ignored.
        if (m_dir.isEmpty())
            return;
        QFile portFile(QDir(m_dir).filePath("port"));
        if (portFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            portFile.write(m_port.slavePath().toLocal8Bit() + '\n');
    }

    void pollInbox()
    {
        QDir inbox(StateDir::inboxPath(m_dir));
        const QStringList files = inbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            const QString path = inbox.filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Unparseable JSON gives a document that is not an object, so it is rejected below.
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            f.close();
            QString error;
            if (!doc.isObject()) {
                error = QStringLiteral("not a JSON object");
            } else if (doc.object().contains(QLatin1String("replug"))) {
                // The value is the replug delay in ms, so a replug works even without --replug.
                // error stays empty, so the file is deleted afterwards.
                pullPlug(doc.object().value(QLatin1String("replug")).toInt());
            } else if (doc.object().contains(QLatin1String("die"))) {
                // A crash, or the power gone: nothing is closed or removed
                // (the pty, the link, the port file stay as they were).
                QFile::remove(path);
                // The request file is already gone, so a later run on this directory does not
                // consume it again. _exit then ends the process with status 9 without stop() or
                // any destructor running.
                trace(QStringLiteral("dying on request"));
                ::_exit(9);
            } else if (doc.object().contains(QLatin1String("undeliverable"))) {
                // Without "st" the reports say kUndeliverable (65).
                m_modem.setReportStatus(doc.object().value(QLatin1String("undeliverable")).toString(),
                                        doc.object().value(QLatin1String("st")).toInt(kUndeliverable));
            } else if (doc.object().contains(QLatin1String("unsolicited"))) {
                m_modem.unsolicited(doc.object().value(QLatin1String("unsolicited")).toString().toLatin1());
            } else {
                Incoming in;
                if (parseInjection(doc.object(), &in, &error)) {
                    // An explicit ref wins; otherwise the simulator's running reference is used.
                    const int ref = in.ref >= 0 ? in.ref : m_nextRef;
                    const QList<StoredSms> parts = buildMessages(in, ref, &error);
                    // The counter moves only when it was actually used for a multi-part message.
                    // It starts at 1 and runs up to 255, then wraps to 0.
                    if (parts.size() > 1 && in.ref < 0)
                        m_nextRef = (m_nextRef + 1) % 256;
                    // Parts already stored stay, as on a phone whose memory fills up.
                    for (qsizetype i = 0; i < parts.size() && error.isEmpty(); ++i) {
                        const int index = m_modem.store(parts[i], &error);
                        // A negative index means the part was not stored.
                        if (index >= 0)
                            trace(QStringLiteral("received SMS from %1 at %2").arg(in.number).arg(index));
                    }
                }
            }
            if (error.isEmpty()) {
                QFile::remove(path);
            } else {
                err() << "modemsim: " << name << " rejected: " << error << Qt::endl;
                // QFile::rename does not overwrite, so an older .bad of the same name is removed
                // first.
                QFile::remove(path + QStringLiteral(".bad"));
                QFile::rename(path, path + QStringLiteral(".bad"));
            }
        }
    }

    void trace(const QString &what)
    {
        if (m_verbose)
            err() << "modemsim: " << what << Qt::endl;
    }

    // Printable bytes are shown as they are and control bytes as two hex digits, so "AT\r" prints
    // as "AT<0d>". Bytes from 128 up are shown as Latin-1 characters.
    void traceBytes(const char *dir, const QByteArray &b)
    {
        if (!m_verbose)
            return;
        QString shown;
        for (char c : b) {
            const uchar u = uchar(c);
            shown += u >= 32 && u != 127 ? QString(QChar(u)) : QStringLiteral("<%1>").arg(u, 2, 16, QChar('0'));
        }
        err() << "modemsim: " << dir << ' ' << shown << Qt::endl;
    }

    Modem m_modem;
    Pacer m_pacer;
    PtyPort m_port;
    // Reference for the next multi-part injection that brings no ref of its own.
    int m_nextRef = 1;
    QString m_dir;
    QString m_link;
    QString m_linkBase;
    // Suffix counter for replugged links, raised only when a reopen succeeds and a link is in use.
    int m_plugs = 0;
    bool m_verbose;
    // Delay before the terminal comes back after a modem-requested cut; -1 means never.
    int m_replugMs;
    QTimer m_poll;
    // Each journal stays closed, and drops its events, unless --dir is given.
    Journal m_sent, m_calls, m_commands, m_line, m_reports;
};

// The two ends of a socket pair: the signal handler writes to [1], and the event loop watches [0].
// Both are -1 until the pair is created.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it only writes one byte, the signal number; the event loop wakes on
// the other end and quits. A failed write is ignored.
void onSignal(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

const char *kDescription =
    "GSM terminal simulator on a pseudo-terminal.\n"
    "\n"
    "Without a subcommand it runs the simulator: prints the pty path as the\n"
    "first line on stdout and answers AT commands there until SIGINT/SIGTERM.\n"
    "\n"
    "Subcommands (each has --help):\n"
    "  modemsim send --dir DIR --from NUMBER [options] TEXT   inject a received SMS\n"
    "  modemsim urc --dir DIR LINE                             emit an unsolicited line\n"
    "  modemsim replug --dir DIR [--after MS]                  unplug, plug in again under a new pty\n"
    "  modemsim die --dir DIR                                  exit at once, closing nothing (a crash)\n"
    "  modemsim undeliverable --dir DIR [--st N] NUMBER        reports on SMS to NUMBER say TP-ST N (65)\n"
    "  modemsim sent --dir DIR                                 print the submitted SMS\n"
    "  modemsim calls --dir DIR                                print dials and USSD requests\n"
    "\n"
    "The line: echo on (ATE0 turns it off); answers framed \\r\\n...\\r\\n; command\n"
    "lines end with CR, LF or CR LF; an empty line gets only its echo. Commands\n"
    "and text-mode texts are ISO-8859-1 unless AT+CSCS chooses GSM, IRA or UCS2\n"
    "(--charset, --charsets: another set at power-on, the sets it accepts); the\n"
    "numbers in text mode are in that set too. AT+CSMP=17,167,0,8 makes text-mode\n"
    "submissions UCS2, typed in hexadecimal; with <dcs> 0 they go out in the GSM\n"
    "alphabet (others as \"?\"), at most one SMS either way.\n"
    "AT+CMGS prompts with \"\\r\\n> \"; Ctrl-Z submits, ESC aborts (OK). The text\n"
    "is echoed as typed when echo is on (Ctrl-Z/ESC are not).\n"
    "Starts in PDU mode like a phone (AT+CMGF=0): AT+CMGL=<0-4> and AT+CMGR\n"
    "list \"+CMGL: <i>,<stat>,,<length>\" and the hexadecimal PDU; AT+CMGS=<length>,\n"
    "then the PDU and Ctrl-Z (+CMS ERROR: 304 for a PDU that is no SMS-SUBMIT\n"
    "of that length). AT+CMGF=1 selects text mode; AT+CSDH=1 adds <tooa>,<length>\n"
    "to listed headers, and the text is then exactly <length> characters (a line\n"
    "break as itself; without CSDH a line break goes out as CR LF). UCS2, 8-bit\n"
    "and texts with a header are shown in hexadecimal in text mode.\n"
    "Messages are stored as PDUs: a text goes in GSM 7-bit when it fits, else in\n"
    "UCS2; a text too long for one SMS is stored as concatenated parts.\n"
    "AT+CMEE defaults to 1 (numeric +CME ERROR).\n"
    "Memories: SM and ME hold messages; MT lists both. Indexes are unique\n"
    "across memories (lowest free); AT+CMGD removes the message everywhere.\n"
    "\n"
    "State directory (--dir): inbox/*.json is polled and consumed; each file is\n"
    "{\"from\",\"text\",\"time\":\"2024-05-03T20:30:00\",\"zone\":\"+04\",\n"
    " \"status\":\"REC UNREAD\",\"memory\":\"SM\",\"index\":0,\"encoding\":\"ucs2\",\n"
    " \"ref\":42,\"ref16\":false,\"parts\":[3,1]} (only from/text required),\n"
    "{\"pdu\":\"0791...\",\"length\":27}, {\"report\":true,\"from\":\"+39...\",\"mr\":5,\"st\":0},\n"
    "{\"listed\":\"0791...ff,0\",\"length\":28,\"between\":[\"\",\"^RSSI:5\"]} (an entry listed exactly so),\n"
    "{\"unsolicited\":\"RING\"}, {\"undeliverable\":\"+39...\",\"st\":65} or {\"die\":true}.\n"
    "Without \"memory\" a new SMS goes where AT+CPMS's <mem3> says (SM at power-on;\n"
    "MT: SM, then ME); a full memory refuses it and announces nothing.\n"
    "Status reports: a submission with TP-SRR (PDU) or AT+CSMP <fo> 49 (text) gets\n"
    "one --report-delay ms later, routed by AT+CNMI's <ds>: 0 stored quietly, 1 +CDS,\n"
    "2 stored and +CDSI. Written: sent.jsonl, calls.jsonl, reports.jsonl, commands.log,\n"
    "line.log (attached/detached/unplugged), port. Files already in inbox/ at\n"
    "start are loaded before the path is printed.\n"
    "\n"
    "Rules for --error/--silent/--hang/--unplug/--unplug-after:\n"
    "PATTERN[|WHEN[|REPLY]]. PATTERN is\n"
    "case-insensitive and matches a command equal to it or followed by '=' or\n"
    "'?' (\"AT\" is only the bare AT; \"AT+CMGF\" covers AT+CMGF=1); a trailing '*'\n"
    "makes it a plain prefix. WHEN picks occurrences of that pattern: \"3\",\n"
    "\"3-\", \"2-4\", \"1,4-\" (empty: all). REPLY (--error only) defaults to\n"
    "ERROR, e.g. \"+CME ERROR: 10\". Example: --error 'AT|3' fails the third bare AT.\n"
    "\n"
    "Faults of real terminals: --line-speed, --line-delay (slow output);\n"
    "--hang, --unplug, --unplug-after (a terminal that stops or goes away);\n"
    "--listing-urc, --listing-cmt, --entry-urc (lines inside a listing); --garble-status;\n"
    "--error AT+CMGD[|WHEN] (deletes that fail); --echo-off; --prompt-no-space;\n"
    "--no-pdu (a terminal without PDU mode).";

// Each subcommand except sent and calls turns its arguments into one JSON object, written into the
// running simulator's inbox via StateDir::writeInjection. It returns 0 on success and 1 when
// writing fails. An unknown subcommand gives 2, and bad arguments make showHelp exit with status
// 2.
int runClient(const QString &cmd, const QStringList &args)
{
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption dirOpt("dir", "State directory of the running simulator.", "DIR");
    p.addOption(dirOpt);
    QTextStream out(stdout);
    QString error;

    if (cmd == QLatin1String("send")) {
        const QCommandLineOption from("from", "Sender number or name (\"TIM\"); the recipient of a STO entry or a report.", "NUMBER");
        const QCommandLineOption memory("memory", "SM, ME or MT (default: where the terminal puts new SMS, AT+CPMS <mem3>).", "MEM");
        const QCommandLineOption status("status", "REC UNREAD (default), REC READ, STO UNSENT, STO SENT.", "STAT");
        const QCommandLineOption time("time", "Time stamp, yyyy-MM-ddThh:mm:ss (default now).", "TIME");
        const QCommandLineOption zone("zone", "Zone in quarter hours, e.g. +04 (default) or -08.", "ZONE");
        const QCommandLineOption index("index", "Storage index (default lowest free).", "N");
        const QCommandLineOption encoding("encoding", "gsm7, ucs2 or 8bit (default: GSM 7-bit when the text fits, else UCS2).", "ENC");
        const QCommandLineOption data("data", "User data of an 8-bit message, hexadecimal (instead of TEXT).", "HEX");
        const QCommandLineOption ref("ref", "Reference of a long SMS (default: the simulator's next).", "N");
        const QCommandLineOption ref16("ref16", "16-bit reference in the parts' header.");
        const QCommandLineOption parts("parts", "Parts of a long SMS to store, in this order, e.g. 3,1 (default all in order).", "LIST");
        const QCommandLineOption pduOpt("pdu", "Store this PDU (hexadecimal, service centre first) as it is.", "HEX");
        const QCommandLineOption length("length", "<length> listed for --pdu (default: its TPDU's).", "N");
        const QCommandLineOption report("report", "Store a status report for message reference MR about --from.", "MR");
        const QCommandLineOption listed("listed", "Store an entry listed exactly as LINE in PDU mode: any case, a trailing \",0\", FF filler, \"00\" for an empty place.", "LINE");
        const QCommandLineOption between("between", "A line listed between --listed's header and its LINE (\"\" for a blank one); repeatable.", "LINE");
        p.addOptions({from, memory, status, time, zone, index, encoding, data, ref, ref16, parts, pduOpt, length, report,
                      listed, between});
        p.setApplicationDescription("Inject an SMS as if received from NUMBER (UTF-8 text). A text too long\n"
                                    "for one SMS is stored as the parts of a concatenated SMS.");
        p.addPositionalArgument("text", "Message text.");
        p.process(args);
        // An injection stored as given (--pdu or --listed) needs neither a sender nor a text.
        const bool raw = p.isSet(pduOpt) || p.isSet(listed);
        // Only a plain text SMS needs one positional argument. With --report, --data, --pdu or
        // --listed, no positional argument is allowed.
        const bool needsText = !raw && !p.isSet(report) && !p.isSet(data);
        if (!p.isSet(dirOpt) || (!raw && !p.isSet(from))
            || p.positionalArguments().size() != (needsText ? 1 : 0)) {
            p.showHelp(2);
        }
        QJsonObject o;
        if (p.isSet(from))
            o.insert("from", p.value(from));
        if (needsText)
            o.insert("text", p.positionalArguments().first());
        // String options are copied under their JSON keys, which parseInjection reads back.
        for (const auto &[opt, key] : {std::pair{&memory, "memory"}, {&status, "status"}, {&time, "time"},
                                       {&zone, "zone"}, {&encoding, "encoding"}, {&data, "data"}, {&pduOpt, "pdu"},
                                       {&listed, "listed"}}) {
            if (p.isSet(*opt))
                o.insert(QLatin1String(key), p.value(*opt));
        }
        // --report's value is the message reference and is stored as "mr"; a value that is not a
        // number becomes 0.
        for (const auto &[opt, key] : {std::pair{&index, "index"}, {&ref, "ref"}, {&length, "length"}, {&report, "mr"}}) {
            if (p.isSet(*opt))
                o.insert(QLatin1String(key), p.value(*opt).toInt());
        }
        // --data alone implies an 8-bit message; an explicit --encoding is passed through
        // unchanged.
        if (p.isSet(data) && !p.isSet(encoding))
            o.insert("encoding", "8bit");
        if (p.isSet(ref16))
            o.insert("ref16", true);
        if (p.isSet(report))
            o.insert("report", true);
        if (p.isSet(between))
            o.insert("between", QJsonArray::fromStringList(p.values(between)));
        if (p.isSet(parts)) {
            QJsonArray list;
            // "3,1" becomes [3,1]. Empty items are skipped, and an item that is not a number
            // becomes 0, which buildMessages then rejects as a part that does not exist.
            for (const QString &n : p.value(parts).split(',', Qt::SkipEmptyParts))
                list.append(n.trimmed().toInt());
            o.insert("parts", list);
        }
        if (!StateDir::writeInjection(p.value(dirOpt), o, &error)) {
            err() << "modemsim: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    if (cmd == QLatin1String("replug")) {
        // The default of 1000 ms always brings the terminal back; the replug request carries its
        // own delay.
        const QCommandLineOption after("after", "Milliseconds before the terminal comes back (default 1000).", "MS", "1000");
        p.addOption(after);
        p.setApplicationDescription("Pull the running simulator's plug and plug it in again under a new pty.");
        p.process(args);
        if (!p.isSet(dirOpt))
            p.showHelp(2);
        if (!StateDir::writeInjection(p.value(dirOpt), QJsonObject{{"replug", p.value(after).toInt()}}, &error)) {
            err() << "modemsim: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    if (cmd == QLatin1String("die")) {
        p.setApplicationDescription("Make the running simulator exit at once, closing nothing, as a crashed or\n"
                                    "unplugged terminal.");
        p.process(args);
        if (!p.isSet(dirOpt))
            p.showHelp(2);
        if (!StateDir::writeInjection(p.value(dirOpt), QJsonObject{{"die", true}}, &error)) {
            err() << "modemsim: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    if (cmd == QLatin1String("undeliverable")) {
        const QCommandLineOption st("st", "TP-ST of the reports (default 65, a permanent error; 0 delivered).", "N", "65");
        p.addOption(st);
        p.setApplicationDescription("From now on the status reports on SMS to NUMBER say that the network could\n"
                                    "not deliver them.");
        p.addPositionalArgument("number", "The recipient.");
        p.process(args);
        bool ok = false;
        const int status = p.value(st).toInt(&ok);
        // The status must be a number from 0 to 255; anything else shows help and exits with 2.
        if (!p.isSet(dirOpt) || p.positionalArguments().size() != 1 || !ok || status < 0 || status > 255)
            p.showHelp(2);
        if (!StateDir::writeInjection(p.value(dirOpt),
                                      QJsonObject{{"undeliverable", p.positionalArguments().first()}, {"st", status}},
                                      &error)) {
            err() << "modemsim: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    if (cmd == QLatin1String("urc")) {
        p.setApplicationDescription("Make the running simulator emit an unsolicited line, e.g. RING.");
        p.addPositionalArgument("line", "The line, without CR LF.");
        p.process(args);
        if (!p.isSet(dirOpt) || p.positionalArguments().size() != 1)
            p.showHelp(2);
        if (!StateDir::writeInjection(p.value(dirOpt), QJsonObject{{"unsolicited", p.positionalArguments().first()}}, &error)) {
            err() << "modemsim: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    if (cmd == QLatin1String("sent") || cmd == QLatin1String("calls")) {
        p.setApplicationDescription(cmd == QLatin1String("sent") ? "Print the SMS submitted to the simulator."
                                                                 : "Print the dials and USSD requests.");
        p.process(args);
        if (!p.isSet(dirOpt))
            p.showHelp(2);
        // Reads sent.jsonl or calls.jsonl from the state directory, as written by the running
        // simulator's journals.
        const QString file = QDir(p.value(dirOpt)).filePath(cmd + QStringLiteral(".jsonl"));
        for (const QJsonObject &o : StateDir::readJsonLines(file)) {
            if (cmd == QLatin1String("calls")) {
                // Dials print as "DIAL number -> result", USSD requests as "USSD code (via)".
                if (o.value("type").toString() == QLatin1String("ussd"))
                    out << "USSD " << o.value("code").toString() << " (" << o.value("via").toString() << ")\n";
                else
                    out << "DIAL " << o.value("number").toString() << " -> " << o.value("result").toString() << '\n';
                continue;
            }
            // A successful PDU submission with mr 5 and encoding "ucs2" gets the head "mr 5, PDU
            // UCS2"; a failed one starts with "FAILED +CMS ERROR: 500".
            QString head = o.value("ok").toBool()
                               ? QStringLiteral("mr %1").arg(o.value("mr").toInt())
                               : QStringLiteral("FAILED +CMS ERROR: %1").arg(o.value("error").toInt());
            if (o.contains("pdu"))
                head += QStringLiteral(", PDU");
            if (o.contains("encoding"))
                head += ' ' + o.value("encoding").toString().toUpper();
            if (o.contains("pdu")) {
                if (o.contains("part"))
                    head += QStringLiteral(", part %1").arg(o.value("part").toString());
                if (o.contains("validity"))
                    head += QStringLiteral(", valid %1 min").arg(o.value("validity").toInt());
            }
            // Continuation lines of a multi-line text are indented by two spaces, like the first.
            out << o.value("time").toString() << ' ' << o.value("to").toString() << " [" << head << "]\n"
                << "  " << o.value("text").toString().replace('\n', QLatin1String("\n  ")) << '\n';
            if (o.contains("pdu"))
                out << "  pdu " << o.value("pdu").toString() << '\n';
        }
        return 0;
    }
    err() << "modemsim: unknown subcommand " << cmd << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("modemsim");
    const QStringList args = QCoreApplication::arguments();
    // Any first argument not starting with '-' is taken as a subcommand, so the simulator itself
    // takes only options.
    if (args.size() > 1 && !args[1].startsWith('-')) {
        QStringList rest = args;
        const QString cmd = rest.takeAt(1);
        return runClient(cmd, rest);
    }

    QCommandLineParser p;
    p.setApplicationDescription(QString::fromLatin1(kDescription));
    p.addHelpOption();
    const QCommandLineOption dir("dir", "State directory (created if missing).", "DIR");
    const QCommandLineOption link("link", "Symlink to the pty, replaced if present, removed at exit.", "PATH");
    const QCommandLineOption pin("pin", "SIM starts locked with this PIN (default: no PIN, READY).", "CODE");
    const QCommandLineOption puk("puk", "PUK code (default 12345678).", "CODE");
    const QCommandLineOption pukLocked("puk-locked", "SIM starts in SIM PUK state.");
    const QCommandLineOption rssi("rssi", "Signal quality shown by AT+CSQ, 0-31 or 99 (default 20).", "N", "20");
    const QCommandLineOption manufacturer("manufacturer", "AT+GMI answer.", "TEXT");
    const QCommandLineOption model("model", "AT+CGMM answer.", "TEXT");
    const QCommandLineOption unknownMem("unknown-memory", "AT+CPMS rejects this memory (ME, SM or MT) with +CMS ERROR: 302; repeatable.", "MEM");
    const QCommandLineOption smSize("sm-size", "Capacity of SM (default 30).", "N", "30");
    const QCommandLineOption meSize("me-size", "Capacity of ME (default 100).", "N", "100");
    const QCommandLineOption error("error", "Answer matching commands with REPLY (see rules above); repeatable.", "RULE");
    const QCommandLineOption silent("silent", "Never answer matching commands (PATTERN[|WHEN]); repeatable.", "RULE");
    const QCommandLineOption delay("delay", "Delay before every answer, ms (default 0).", "MS", "0");
    const QCommandLineOption sendDelay("send-delay", "Extra delay between Ctrl-Z and the +CMGS answer, ms.", "MS", "0");
    const QCommandLineOption failSend("fail-send", "Every SMS submission fails (+CMS ERROR: 500).");
    const QCommandLineOption failSendAt("fail-send-at", "Only these submissions fail, e.g. 2 or 2- or 1,3.", "WHEN");
    const QCommandLineOption sendError("send-error", "Error code of a failed submission (default 500).", "CODE", "500");
    const QCommandLineOption noCarrier("nocarrier", "Dialling a number answers NO CARRIER.");
    const QCommandLineOption strictDelete("strict-delete", "AT+CMGD of a free index answers +CMS ERROR: 321 (default OK).");
    const QCommandLineOption ussd("ussd", "Text of every USSD answer.", "TEXT");
    const QCommandLineOption ussdDelay("ussd-delay", "Delay of the +CUSD line after OK, ms (default 300).", "MS", "300");
    const QCommandLineOption poll("poll", "Inbox poll interval, ms (default 100).", "MS", "100");
    const QCommandLineOption verbose({"v", "verbose"}, "Trace the traffic on stderr.");
    const QCommandLineOption noPdu("no-pdu", "A terminal without PDU mode: starts in text mode, AT+CMGF=0 answers +CMS ERROR: 303.");
    // Faults of real terminals.
    const QCommandLineOption lineSpeed("line-speed", "Output throttled to this many bytes per second (default: no limit).", "BPS", "0");
    const QCommandLineOption lineDelay("line-delay", "Pause after every line end of the output, ms (default 0).", "MS", "0");
    const QCommandLineOption hang("hang", "From the matching command on, nothing more is answered or echoed (PATTERN[|WHEN]); repeatable.", "RULE");
    const QCommandLineOption unplug("unplug", "The line is cut instead of answering the matching command (PATTERN[|WHEN]); repeatable.", "RULE");
    const QCommandLineOption unplugAfter("unplug-after", "The matching command is answered, then the line is cut (PATTERN[|WHEN]); repeatable.", "RULE");
    const QCommandLineOption listingUrc("listing-urc", "Unsolicited LINE inside every listing, after its first entry; repeatable.", "LINE");
    const QCommandLineOption listingCmt("listing-cmt", "An SMS delivered as +CMT inside every listing, after its first entry: \"NUMBER,TEXT\"; repeatable.", "SMS");
    const QCommandLineOption entryUrc("entry-urc", "Unsolicited LINE between every listed header and its text or PDU; repeatable.", "LINE");
    const QCommandLineOption charset("charset", "Text-mode character set at power-on and after ATZ: GSM, IRA, 8859-1 (default), UCS2 or UTF-8.", "SET");
    const QCommandLineOption charsets("charsets", "Character sets AT+CSCS accepts, comma-separated, or none (default GSM,IRA,8859-1,UCS2).", "LIST");
    const QCommandLineOption garble("garble-status", "Damage the text-mode <stat> of listed entries: lower (\"rec unread\") or drop (\"RE UNREAD\"), optionally |WHEN counting listed entries.", "KIND");
    const QCommandLineOption echoOff("echo-off", "Echo off at power-on (and after ATZ).");
    const QCommandLineOption promptNoSpace("prompt-no-space", "AT+CMGS prompts with \">\" without the blank.");
    const QCommandLineOption strictCmt("strict-cmt", "+CMT in PDU form from power-on (default: text form until an AT+CMGF).");
    const QCommandLineOption noIndications("no-indications", "A terminal that announces no new SMS: AT+CNMI other than 0,0 answers +CMS ERROR: 303.");
    const QCommandLineOption unplugOnSubmit("unplug-on-submit", "The line is cut right after a text is taken, before its +CMGS (WHEN counts submissions; empty: all).", "WHEN");
    const QCommandLineOption reportDelay("report-delay", "From a submission asking for a status report to the report, ms (default 500).", "MS", "500");
    const QCommandLineOption undeliverable("undeliverable", "Status reports on SMS to NUMBER say TP-ST (default 65, a permanent error): NUMBER[,ST]; repeatable.", "NUMBER");
    const QCommandLineOption replug("replug", "After the line is cut, the terminal comes back MS later under a new pty (and --link gets \"-1\", \"-2\"... after its name).", "MS");
    p.addOptions({dir, link, pin, puk, pukLocked, rssi, manufacturer, model, unknownMem, smSize, meSize, error,
                  silent, delay, sendDelay, failSend, failSendAt, sendError, noCarrier, strictDelete, ussd,
                  ussdDelay, poll, verbose, noPdu, lineSpeed, lineDelay, hang, unplug, unplugAfter, listingUrc,
                  listingCmt, entryUrc, charset, charsets, garble, echoOff, promptNoSpace, strictCmt, noIndications,
                  unplugOnSubmit, replug, reportDelay, undeliverable});
    p.process(app);

    // Every configuration error ends main with status 2.
    auto fail = [](const QString &why) {
        err() << "modemsim: " << why << Qt::endl;
        return 2;
    };
    // Reads an option as an int and checks it lies in [min, max]. *out gets the converted value
    // even when the check fails.
    auto number = [&](const QCommandLineOption &o, int min, int max, int *out) {
        bool ok = false;
        *out = p.value(o).toInt(&ok);
        return ok && *out >= min && *out <= max;
    };

    ModemConfig cfg;
    QString why;
    if (p.isSet(pin))
        cfg.pin = p.value(pin);
    if (p.isSet(puk))
        cfg.puk = p.value(puk);
    cfg.pukLocked = p.isSet(pukLocked);
    // 0-99 passes number(), and 32-98 are then refused, leaving 0-31 and 99.
    if (!number(rssi, 0, 99, &cfg.rssi) || (cfg.rssi > 31 && cfg.rssi != 99))
        return fail("--rssi takes 0-31 or 99");
    if (p.isSet(manufacturer))
        cfg.manufacturer = p.value(manufacturer).toLatin1();
    if (p.isSet(model))
        cfg.model = p.value(model).toLatin1();
    for (const QString &m : p.values(unknownMem))
        cfg.unknownMemories << m.toUpper();
    if (!number(smSize, 0, 1000, &cfg.smCapacity) || !number(meSize, 0, 1000, &cfg.meCapacity))
        return fail("memory sizes take 0-1000");
    // cfg.rules holds all --error rules first, then --silent, --hang, --unplug and --unplug-after,
    // each in command-line order, however they were mixed on the command line.
    for (const QString &regola : p.values(error)) {
        FaultRule r;
        if (!FaultRule::parse(regola, FaultRule::Action::Reply, &r, &why))
            return fail(why);
        cfg.rules << r;
    }
    for (const auto &[opt, action] : {std::pair{&silent, FaultRule::Action::Silent}, {&hang, FaultRule::Action::Hang},
                                      {&unplug, FaultRule::Action::Unplug},
                                      {&unplugAfter, FaultRule::Action::UnplugAfter}}) {
        for (const QString &regola : p.values(*opt)) {
            FaultRule r;
            if (!FaultRule::parse(regola, action, &r, &why))
                return fail(why);
            cfg.rules << r;
        }
    }
    cfg.pduRefused = p.isSet(noPdu);
    cfg.echoOff = p.isSet(echoOff);
    cfg.promptNoSpace = p.isSet(promptNoSpace);
    cfg.strictCmt = p.isSet(strictCmt);
    cfg.noIndications = p.isSet(noIndications);
    // An empty WHEN for --unplug-on-submit parses to no ranges, so every submission is cut.
    cfg.unplugOnSubmit = p.isSet(unplugOnSubmit);
    if (cfg.unplugOnSubmit && !Occurrences::parse(p.value(unplugOnSubmit), &cfg.unplugSubmitWhen, &why))
        return fail(why);
    // -1 means the terminal never comes back after a modem-requested cut.
    int replugMs = -1;
    if (p.isSet(replug) && !number(replug, 0, 600000, &replugMs))
        return fail("--replug takes 0-600000 ms");
    cfg.listingUrcs = p.values(listingUrc);
    cfg.entryUrcs = p.values(entryUrc);
    const QByteArrayList knownSets{"GSM", "IRA", "8859-1", "UCS2", "UTF-8"};
    if (p.isSet(charset)) {
        cfg.charset = p.value(charset).toUpper().toLatin1();
        if (!knownSets.contains(cfg.charset))
            return fail("--charset takes GSM, IRA, 8859-1, UCS2 or UTF-8");
    }
    // The given list replaces the default one. "none" entries are skipped, so "--charsets none"
    // leaves the list empty.
    if (p.isSet(charsets)) {
        cfg.charsets.clear();
        for (const QString &c : p.value(charsets).toUpper().split(',', Qt::SkipEmptyParts)) {
            if (c.trimmed() == QLatin1String("NONE"))
                continue;
            if (!knownSets.contains(c.trimmed().toLatin1()))
                return fail("--charsets takes GSM, IRA, 8859-1, UCS2, UTF-8 or none");
            cfg.charsets << c.trimmed().toLatin1();
        }
    }
    for (const QString &sms : p.values(listingCmt)) {
        // The split is at the first comma, so the text may contain commas. ",TEXT" has no number
        // and is refused, as is a value with no comma.
        const qsizetype comma = sms.indexOf(',');
        if (comma <= 0)
            return fail("--listing-cmt takes NUMBER,TEXT");
        cfg.listingCmts.append({sms.left(comma), sms.mid(comma + 1)});
    }
    if (p.isSet(garble)) {
        // "lower|2-" gives the kind "lower" and WHEN "2-". Without '|' the WHEN text is empty,
        // which selects every listed entry.
        const QString kind = p.value(garble).section('|', 0, 0).trimmed().toLower();
        if (kind != QLatin1String("lower") && kind != QLatin1String("drop"))
            return fail("--garble-status takes lower or drop, optionally |WHEN");
        cfg.garble = kind == QLatin1String("lower") ? ModemConfig::Garble::Lower : ModemConfig::Garble::DropByte;
        if (!Occurrences::parse(p.value(garble).section('|', 1), &cfg.garbleWhen, &why))
            return fail(why);
    }
    int bytesPerSecond = 0, lineDelayMs = 0;
    if (!number(lineSpeed, 0, 10000000, &bytesPerSecond))
        return fail("--line-speed takes 0-10000000 bytes per second");
    if (!number(lineDelay, 0, 600000, &lineDelayMs))
        return fail("--line-delay takes 0-600000 ms");
    if (!number(delay, 0, 600000, &cfg.replyDelayMs) || !number(sendDelay, 0, 600000, &cfg.sendDelayMs)
        || !number(ussdDelay, 0, 600000, &cfg.ussdDelayMs)) {
        return fail("delays take 0-600000 ms");
    }
    // Either option turns failing on; only --fail-send-at parses a WHEN to narrow which
    // submissions fail.
    cfg.failSend = p.isSet(failSend) || p.isSet(failSendAt);
    if (p.isSet(failSendAt) && !Occurrences::parse(p.value(failSendAt), &cfg.failSendWhen, &why))
        return fail(why);
    if (!number(sendError, 0, 999, &cfg.sendErrorCode))
        return fail("--send-error takes 0-999");
    if (!number(reportDelay, 0, 600000, &cfg.reportDelayMs))
        return fail("--report-delay takes 0-600000 ms");
    for (const QString &u : p.values(undeliverable)) {
        bool ok = true;
        // "+39123" gets kUndeliverable (65) and "+39123,0" gets 0. "+39123,x" fails, because its
        // status does not convert.
        const int st = u.contains(',') ? u.section(',', 1).toInt(&ok) : kUndeliverable;
        if (!ok || st < 0 || st > 255 || u.section(',', 0, 0).trimmed().isEmpty())
            return fail("--undeliverable takes NUMBER[,ST]");
        cfg.undeliverable.append({u.section(',', 0, 0).trimmed(), st});
    }
    cfg.noCarrier = p.isSet(noCarrier);
    cfg.strictDelete = p.isSet(strictDelete);
    if (p.isSet(ussd))
        cfg.ussdText = p.value(ussd);
    int pollMs = 100;
    // The poll interval is limited to 10-10000 ms.
    if (!number(poll, 10, 10000, &pollMs))
        return fail("--poll takes 10-10000 ms");

    Simulator sim(cfg, p.value(dir), pollMs, p.isSet(verbose), bytesPerSecond, lineDelayMs, replugMs);
    // If start fails, stop() removes whatever link or port file it may already have created.
    if (!sim.start(p.value(link), &why)) {
        sim.stop();
        return fail(why);
    }

    // If socketpair fails, no handlers are installed, and SIGINT, SIGTERM and SIGHUP keep their
    // default action, ending the process without stop().
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *n = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGHUP, onSignal);
    }

    // Printed only after start() has succeeded, so a reader of stdout gets the path once the pty
    // is open, the link made and waiting inbox files stored.
    std::fputs((sim.slavePath() + '\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);

    const int rc = app.exec();
    // Reached after a signal quits the event loop; it removes the link and the port file.
    sim.stop();
    return rc;
}
