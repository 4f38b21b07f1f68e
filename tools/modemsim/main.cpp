// modemsim: a GSM terminal on a pseudo-terminal, answering AT commands
// (27.007, 27.005 text mode) so the gateway can be run and tested without
// a phone. See --help and README.md.

#include "modem.h"
#include "pty.h"
#include "statedir.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Appends one line per event and flushes at once, so readers see it.
class Journal
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    void append(const QByteArray &line)
    {
        if (!m_file.isOpen())
            return;
        m_file.write(line + '\n');
        m_file.flush();
    }
    void append(const QJsonObject &o) { append(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

private:
    QFile m_file;
};

bool parseInjection(const QJsonObject &o, StoredSms *sms, QString *error)
{
    sms->number = o.value(QLatin1String("from")).toString(o.value(QLatin1String("to")).toString());
    if (sms->number.isEmpty() || !o.value(QLatin1String("text")).isString()) {
        *error = QStringLiteral("\"from\" and \"text\" are required");
        return false;
    }
    sms->text = o.value(QLatin1String("text")).toString();
    sms->status = o.value(QLatin1String("status")).toString(QStringLiteral("REC UNREAD")).toUpper();
    sms->memory = o.value(QLatin1String("memory")).toString(QStringLiteral("SM")).toUpper();
    sms->zone = o.value(QLatin1String("zone")).toString(QStringLiteral("+04"));
    sms->index = o.value(QLatin1String("index")).toInt(0);
    if (!QRegularExpression(QStringLiteral("^[+-][0-9]{2}$")).match(sms->zone).hasMatch()) {
        *error = QStringLiteral("zone must look like +04 or -08");
        return false;
    }
    const QJsonValue t = o.value(QLatin1String("time"));
    if (t.isString()) {
        sms->time = QDateTime::fromString(t.toString(), Qt::ISODate);
        if (!sms->time.isValid()) {
            *error = QStringLiteral("bad time %1 (yyyy-MM-ddThh:mm:ss)").arg(t.toString());
            return false;
        }
    } else if (t.isNull() && o.contains(QLatin1String("time"))) {
        sms->time = QDateTime(); // explicitly without a time stamp
    } else {
        // Outgoing entries carry no time stamp on real phones.
        sms->time = sms->status.startsWith(QLatin1String("STO")) ? QDateTime()
                                                                  : QDateTime::currentDateTime();
    }
    return true;
}

class Simulator : public QObject
{
public:
    Simulator(const ModemConfig &cfg, QString dir, int pollMs, bool verbose)
        : m_modem(cfg), m_dir(std::move(dir)), m_verbose(verbose)
    {
        m_poll.setInterval(pollMs);
        connect(&m_poll, &QTimer::timeout, this, &Simulator::pollInbox);
    }

    bool start(const QString &link, QString *error)
    {
        if (!m_port.open(error))
            return false;
        connect(&m_port, &PtyPort::received, this, [this](const QByteArray &b) {
            traceBytes("<-", b);
            m_modem.receive(b);
        });
        connect(&m_port, &PtyPort::attachedChanged, this, [this](bool on) {
            if (!on)
                m_modem.resetLine();
            m_line.append(on ? "attached" : "detached");
            trace(on ? QStringLiteral("terminal attached") : QStringLiteral("terminal detached"));
        });
        connect(&m_modem, &Modem::output, this, [this](const QByteArray &b) {
            traceBytes("->", b);
            m_port.write(b);
        });
        connect(&m_modem, &Modem::trace, this, &Simulator::trace);
        connect(&m_modem, &Modem::commandReceived, this, [this](const QString &line) {
            m_commands.append(line.toUtf8());
        });
        connect(&m_modem, &Modem::smsSubmitted, this,
                [this](const QString &to, const QString &text, int mr, bool ok, int code) {
                    QJsonObject o{{"to", to}, {"text", text}, {"ok", ok},
                                  {"time", QDateTime::currentDateTime().toString(Qt::ISODate)}};
                    if (ok)
                        o.insert(QLatin1String("mr"), mr);
                    else
                        o.insert(QLatin1String("error"), code);
                    m_sent.append(o);
                    trace(QStringLiteral("SMS to %1 %2").arg(to, ok ? QStringLiteral("sent") : QStringLiteral("failed")));
                });
        connect(&m_modem, &Modem::dialled, this, [this](const QString &number, const QString &result) {
            m_calls.append(QJsonObject{{"type", "dial"}, {"number", number}, {"result", result}});
        });
        connect(&m_modem, &Modem::ussdRequested, this, [this](const QString &code, const QString &via) {
            m_calls.append(QJsonObject{{"type", "ussd"}, {"code", code}, {"via", via}});
        });
        connect(&m_modem, &Modem::messageDeleted, this, [this](int index, const QString &mem) {
            trace(QStringLiteral("deleted message %1 (%2)").arg(index).arg(mem));
        });

        if (!m_dir.isEmpty()) {
            if (!QDir().mkpath(StateDir::inboxPath(m_dir))) {
                *error = QStringLiteral("cannot create %1").arg(StateDir::inboxPath(m_dir));
                return false;
            }
            const QDir d(m_dir);
            if (!m_sent.open(d.filePath("sent.jsonl")) || !m_calls.open(d.filePath("calls.jsonl"))
                || !m_commands.open(d.filePath("commands.log")) || !m_line.open(d.filePath("line.log"))) {
                *error = QStringLiteral("cannot write in %1").arg(m_dir);
                return false;
            }
            pollInbox(); // pre-load whatever is waiting
            m_poll.start();
            QFile portFile(d.filePath("port"));
            if (portFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
                portFile.write(m_port.slavePath().toLocal8Bit() + '\n');
        }
        if (!link.isEmpty()) {
            const QFileInfo fi(link);
            if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
                QFile::remove(link);
            if (!QFile::link(m_port.slavePath(), link)) {
                *error = QStringLiteral("cannot link %1").arg(link);
                return false;
            }
            m_link = link;
        }
        return true;
    }

    void stop()
    {
        if (!m_link.isEmpty() && QFileInfo(m_link).symLinkTarget() == m_port.slavePath())
            QFile::remove(m_link);
        if (!m_dir.isEmpty())
            QFile::remove(QDir(m_dir).filePath("port"));
    }

    QString slavePath() const { return m_port.slavePath(); }

private:
    void pollInbox()
    {
        QDir inbox(StateDir::inboxPath(m_dir));
        const QStringList files = inbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            const QString path = inbox.filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            f.close();
            QString error;
            if (!doc.isObject()) {
                error = QStringLiteral("not a JSON object");
            } else if (doc.object().contains(QLatin1String("unsolicited"))) {
                m_modem.unsolicited(doc.object().value(QLatin1String("unsolicited")).toString().toLatin1());
            } else {
                StoredSms sms;
                if (parseInjection(doc.object(), &sms, &error)) {
                    const int index = m_modem.store(sms, &error);
                    if (index >= 0)
                        trace(QStringLiteral("received SMS from %1 at %2").arg(sms.number).arg(index));
                }
            }
            if (error.isEmpty()) {
                QFile::remove(path);
            } else {
                err() << "modemsim: " << name << " rejected: " << error << Qt::endl;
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
    PtyPort m_port;
    QString m_dir;
    QString m_link;
    bool m_verbose;
    QTimer m_poll;
    Journal m_sent, m_calls, m_commands, m_line;
};

int signalPipe[2] = {-1, -1};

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
    "  modemsim sent --dir DIR                                 print the submitted SMS\n"
    "  modemsim calls --dir DIR                                print dials and USSD requests\n"
    "\n"
    "The line: echo on (ATE0 turns it off); answers framed \\r\\n...\\r\\n; command\n"
    "lines end with CR, LF or CR LF; an empty line gets only its echo. Bytes on\n"
    "the line are ISO-8859-1; a line break inside an SMS text is sent as CR LF.\n"
    "AT+CMGS prompts with \"\\r\\n> \"; Ctrl-Z submits, ESC aborts (OK). The text\n"
    "is echoed as typed when echo is on (Ctrl-Z/ESC are not).\n"
    "Starts in PDU mode like a phone: send AT+CMGF=1 (CMGL/CMGR/CMGS answer\n"
    "+CMS ERROR: 303 in PDU mode). AT+CMEE defaults to 1 (numeric +CME ERROR).\n"
    "Memories: SM and ME hold messages; MT lists both. Indexes are unique\n"
    "across memories (lowest free); AT+CMGD removes the message everywhere.\n"
    "\n"
    "State directory (--dir): inbox/*.json is polled and consumed; each file is\n"
    "{\"from\",\"text\",\"time\":\"2024-05-03T20:30:00\",\"zone\":\"+04\",\n"
    " \"status\":\"REC UNREAD\",\"memory\":\"SM\",\"index\":0} (only from/text required)\n"
    "or {\"unsolicited\":\"RING\"}. Written: sent.jsonl, calls.jsonl, commands.log,\n"
    "line.log (attached/detached), port. Files already in inbox/ at start are\n"
    "loaded before the path is printed.\n"
    "\n"
    "Rules for --error/--silent: PATTERN[|WHEN[|REPLY]]. PATTERN is\n"
    "case-insensitive and matches a command equal to it or followed by '=' or\n"
    "'?' (\"AT\" is only the bare AT; \"AT+CMGF\" covers AT+CMGF=1); a trailing '*'\n"
    "makes it a plain prefix. WHEN picks occurrences of that pattern: \"3\",\n"
    "\"3-\", \"2-4\", \"1,4-\" (empty: all). REPLY defaults to ERROR, e.g.\n"
    "\"+CME ERROR: 10\". Example: --error 'AT|3' fails the third bare AT.";

int runClient(const QString &cmd, const QStringList &args)
{
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption dirOpt("dir", "State directory of the running simulator.", "DIR");
    p.addOption(dirOpt);
    QTextStream out(stdout);
    QString error;

    if (cmd == QLatin1String("send")) {
        const QCommandLineOption from("from", "Sender number.", "NUMBER");
        const QCommandLineOption memory("memory", "SM (default), ME or MT.", "MEM");
        const QCommandLineOption status("status", "REC UNREAD (default), REC READ, STO UNSENT, STO SENT.", "STAT");
        const QCommandLineOption time("time", "Time stamp, yyyy-MM-ddThh:mm:ss (default now).", "TIME");
        const QCommandLineOption zone("zone", "Zone in quarter hours, e.g. +04 (default) or -08.", "ZONE");
        const QCommandLineOption index("index", "Storage index (default lowest free).", "N");
        p.addOptions({from, memory, status, time, zone, index});
        p.setApplicationDescription("Inject an SMS as if received from NUMBER (UTF-8 text).");
        p.addPositionalArgument("text", "Message text.");
        p.process(args);
        if (!p.isSet(dirOpt) || !p.isSet(from) || p.positionalArguments().size() != 1)
            p.showHelp(2);
        QJsonObject o{{"from", p.value(from)}, {"text", p.positionalArguments().first()}};
        if (p.isSet(memory))
            o.insert("memory", p.value(memory));
        if (p.isSet(status))
            o.insert("status", p.value(status));
        if (p.isSet(time))
            o.insert("time", p.value(time));
        if (p.isSet(zone))
            o.insert("zone", p.value(zone));
        if (p.isSet(index))
            o.insert("index", p.value(index).toInt());
        if (!StateDir::writeInjection(p.value(dirOpt), o, &error)) {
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
        const QString file = QDir(p.value(dirOpt)).filePath(cmd + QStringLiteral(".jsonl"));
        for (const QJsonObject &o : StateDir::readJsonLines(file)) {
            if (cmd == QLatin1String("calls")) {
                if (o.value("type").toString() == QLatin1String("ussd"))
                    out << "USSD " << o.value("code").toString() << " (" << o.value("via").toString() << ")\n";
                else
                    out << "DIAL " << o.value("number").toString() << " -> " << o.value("result").toString() << '\n';
                continue;
            }
            const QString head = o.value("ok").toBool()
                                     ? QStringLiteral("mr %1").arg(o.value("mr").toInt())
                                     : QStringLiteral("FAILED +CMS ERROR: %1").arg(o.value("error").toInt());
            out << o.value("time").toString() << ' ' << o.value("to").toString() << " [" << head << "]\n"
                << "  " << o.value("text").toString().replace('\n', QLatin1String("\n  ")) << '\n';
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
    p.addOptions({dir, link, pin, puk, pukLocked, rssi, manufacturer, model, unknownMem, smSize, meSize, error,
                  silent, delay, sendDelay, failSend, failSendAt, sendError, noCarrier, strictDelete, ussd,
                  ussdDelay, poll, verbose});
    p.process(app);

    auto fail = [](const QString &why) {
        err() << "modemsim: " << why << Qt::endl;
        return 2;
    };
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
    for (const QString &spec : p.values(error)) {
        FaultRule r;
        if (!FaultRule::parse(spec, FaultRule::Action::Reply, &r, &why))
            return fail(why);
        cfg.rules << r;
    }
    for (const QString &spec : p.values(silent)) {
        FaultRule r;
        if (!FaultRule::parse(spec, FaultRule::Action::Silent, &r, &why))
            return fail(why);
        cfg.rules << r;
    }
    if (!number(delay, 0, 600000, &cfg.replyDelayMs) || !number(sendDelay, 0, 600000, &cfg.sendDelayMs)
        || !number(ussdDelay, 0, 600000, &cfg.ussdDelayMs)) {
        return fail("delays take 0-600000 ms");
    }
    cfg.failSend = p.isSet(failSend) || p.isSet(failSendAt);
    if (p.isSet(failSendAt) && !Occurrences::parse(p.value(failSendAt), &cfg.failSendWhen, &why))
        return fail(why);
    if (!number(sendError, 0, 999, &cfg.sendErrorCode))
        return fail("--send-error takes 0-999");
    cfg.noCarrier = p.isSet(noCarrier);
    cfg.strictDelete = p.isSet(strictDelete);
    if (p.isSet(ussd))
        cfg.ussdText = p.value(ussd);
    int pollMs = 100;
    if (!number(poll, 10, 10000, &pollMs))
        return fail("--poll takes 10-10000 ms");

    Simulator sim(cfg, p.value(dir), pollMs, p.isSet(verbose));
    if (!sim.start(p.value(link), &why)) {
        sim.stop();
        return fail(why);
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *n = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGHUP, onSignal);
    }

    std::fputs((sim.slavePath() + '\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);

    const int rc = app.exec();
    sim.stop();
    return rc;
}
