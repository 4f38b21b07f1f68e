/*
 * Runs the modemsim binary as a child process and talks to it through its state directory. start()
 * launches it and takes the pty path from its first stdout line. The inject and control methods
 * write JSON requests with StateDir::writeInjection and wait until the simulator takes them. The
 * query methods parse the logs and JSON-lines files the simulator leaves in that directory. m_dir
 * is only set by start(), so the other methods rely on start() having run first.
 */
#include "simcontrol.h"

#include "statedir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Returns the first executable named modemsim found in the environment directory, the application
// directory or the bin directory beside it, in that order; it returns an empty string when none is
// found.
QString findBinary()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("RISTAVO_BIN_DIR");
    if (!env.isEmpty())
        dirs << env;
    dirs << QCoreApplication::applicationDirPath() << QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    for (const QString &d : dirs) {
        const QFileInfo fi(QDir(d).filePath(QStringLiteral("modemsim")));
        if (fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

} // namespace

SimControl::SimControl(const QStringList &options) : m_options(options) {}

SimControl::~SimControl()
{
    stop();
}

bool SimControl::start(int timeoutMs)
{
    const QString bin = findBinary();
    if (bin.isEmpty()) {
        m_error = QStringLiteral("modemsim binary not found (set RISTAVO_BIN_DIR)");
        return false;
    }
    QStringList args = m_options;
    // A --dir followed by a value names the state directory; otherwise a temporary one is created,
    // owned by m_tmp for the object's lifetime, and passed on.
    const int dirAt = args.indexOf(QStringLiteral("--dir"));
    if (dirAt >= 0 && dirAt + 1 < args.size()) {
        m_dir = args[dirAt + 1];
    } else {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_dir = m_tmp->path();
        args << QStringLiteral("--dir") << m_dir;
    }
    // Stderr goes straight to this process's stderr, so only the port line and later stdout are
    // read below.
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A crashed test must not leave simulators behind.
    m_proc.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_proc.start(bin, args);
    if (!m_proc.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(bin, m_proc.errorString());
        return false;
    }
    // The same timeout is counted again, now for the first output line, apart from the wait for
    // the start.
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_proc.canReadLine()) {
        if (m_proc.state() != QProcess::Running || deadline.hasExpired()
            || !m_proc.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // A line may already be buffered when the process exits or the wait ends, so it is
            // checked once more before the exit code is reported and the process stopped.
            if (m_proc.canReadLine())
                break;
            m_error = QStringLiteral("modemsim did not print its port (exit code %1)").arg(m_proc.exitCode());
            stop();
            return false;
        }
    }
    m_port = QString::fromLocal8Bit(m_proc.readLine()).trimmed();
    return true;
}

void SimControl::stop()
{
    // Returns at once when nothing runs, so the destructor after a failed or earlier stop does
    // nothing.
    if (m_proc.state() == QProcess::NotRunning)
        return;
    m_proc.terminate();
    // SIGTERM first, with 5 s to exit, then SIGKILL and up to 2 s more.
    if (!m_proc.waitForFinished(5000)) {
        m_proc.kill();
        m_proc.waitForFinished(2000);
    }
}

bool SimControl::isRunning() const
{
    return m_proc.state() == QProcess::Running;
}

// Success means the request file vanished, polled every 5 ms, and no sibling with ".bad" appended
// appeared. It fails on timeout or once the process is no longer running.
bool SimControl::drop(const QJsonObject &o, int timeoutMs)
{
    QString path;
    if (!StateDir::writeInjection(m_dir, o, &m_error, &path))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (QFile::exists(path)) {
        if (deadline.hasExpired() || !isRunning()) {
            m_error = QStringLiteral("the simulator did not take %1").arg(path);
            return false;
        }
        QThread::msleep(5);
    }
    if (QFile::exists(path + QStringLiteral(".bad"))) {
        m_error = QStringLiteral("the simulator rejected %1").arg(path);
        return false;
    }
    return true;
}

// Status and zone are always sent. The other fields are sent only when changed from their defaults
// (empty text, invalid time, index 0, ref -1, ref16 false, no parts), leaving those to the
// simulator.
QJsonObject SimControl::describe(const Incoming &how)
{
    QJsonObject o{{"status", how.status}, {"zone", how.zone}};
    if (!how.memory.isEmpty())
        o.insert("memory", how.memory);
    if (how.time.isValid())
        o.insert("time", how.time.toString(Qt::ISODate));
    if (how.index > 0)
        o.insert("index", how.index);
    if (!how.encoding.isEmpty())
        o.insert("encoding", how.encoding);
    if (how.ref >= 0)
        o.insert("ref", how.ref);
    if (how.ref16)
        o.insert("ref16", true);
    if (!how.parts.isEmpty()) {
        QJsonArray parts;
        for (int n : how.parts)
            parts.append(n);
        o.insert("parts", parts);
    }
    return o;
}

bool SimControl::inject(const QString &from, const QString &text, const Incoming &how, int timeoutMs)
{
    QJsonObject o = describe(how);
    o.insert("from", from);
    o.insert("text", text);
    return drop(o, timeoutMs);
}

bool SimControl::injectPdu(const QString &hex, const Incoming &how, int length, int timeoutMs)
{
    QJsonObject o = describe(how);
    o.insert("pdu", hex);
    if (length >= 0)
        o.insert("length", length);
    return drop(o, timeoutMs);
}

bool SimControl::injectReport(const QString &about, int mr, int status, const Incoming &how, int timeoutMs)
{
    QJsonObject o = describe(how);
    o.insert("report", true);
    o.insert("from", about);
    o.insert("mr", mr);
    o.insert("st", status);
    return drop(o, timeoutMs);
}

bool SimControl::injectListed(const QString &line, int length, const QStringList &between, const Incoming &how,
                              int timeoutMs)
{
    QJsonObject o = describe(how);
    o.insert("listed", line);
    if (length >= 0)
        o.insert("length", length);
    if (!between.isEmpty())
        o.insert("between", QJsonArray::fromStringList(between));
    return drop(o, timeoutMs);
}

bool SimControl::undeliverable(const QString &number, int status, int timeoutMs)
{
    return drop(QJsonObject{{"undeliverable", number}, {"st", status}}, timeoutMs);
}

// Unlike drop(), this waits for the process to end rather than for the request file to be taken.
bool SimControl::die(int timeoutMs)
{
    if (!StateDir::writeInjection(m_dir, QJsonObject{{"die", true}}, &m_error))
        return false;
    if (!m_proc.waitForFinished(timeoutMs)) {
        m_error = QStringLiteral("the simulator did not die");
        return false;
    }
    return true;
}

bool SimControl::unsolicited(const QString &line, int timeoutMs)
{
    return drop(QJsonObject{{"unsolicited", line}}, timeoutMs);
}

bool SimControl::replug(int afterMs, int timeoutMs)
{
    return drop(QJsonObject{{"replug", afterMs}}, timeoutMs);
}

// The port file changes after a replug; when it cannot be opened, the path printed at start is
// returned.
QString SimControl::currentPort() const
{
    QFile f(QDir(m_dir).filePath(QStringLiteral("port")));
    if (!f.open(QIODevice::ReadOnly))
        return m_port;
    return QString::fromLocal8Bit(f.readAll()).trimmed();
}

// Counts every "replugged" in line.log; when the log cannot be opened, the result is 0.
int SimControl::replugs() const
{
    QFile f(QDir(m_dir).filePath(QStringLiteral("line.log")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count("replugged"));
}

QList<SimControl::Sent> SimControl::sent() const
{
    QList<Sent> out;
    // A missing mr reads as -1; other missing fields read as empty, false or 0.
    for (const QJsonObject &o : StateDir::readJsonLines(QDir(m_dir).filePath(QStringLiteral("sent.jsonl")))) {
        out.append({o.value("to").toString(), o.value("text").toString(), o.value("mr").toInt(-1),
                    o.value("ok").toBool(), o.value("error").toInt(), o.value("pdu").toString(),
                    o.value("encoding").toString(), o.value("part").toString(), o.value("srr").toBool()});
    }
    return out;
}

QStringList SimControl::commands(const QString &prefix) const
{
    QFile f(QDir(m_dir).filePath(QStringLiteral("commands.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A log ending in a newline splits into a final empty string, which is removed so each element
    // is one command.
    QStringList out = QString::fromUtf8(f.readAll()).split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    if (!prefix.isEmpty()) {
        out.removeIf([&prefix](const QString &c) { return !c.startsWith(prefix, Qt::CaseInsensitive); });
    }
    return out;
}

int SimControl::closures() const
{
    QFile f(QDir(m_dir).filePath(QStringLiteral("line.log")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Each "detached" the simulator logged counts as one closure.
    return int(f.readAll().count("detached"));
}

bool SimControl::unplugged() const
{
    QFile f(QDir(m_dir).filePath(QStringLiteral("line.log")));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("unplugged");
}

QList<SimControl::Report> SimControl::reports() const
{
    QList<Report> out;
    for (const QJsonObject &o : StateDir::readJsonLines(QDir(m_dir).filePath(QStringLiteral("reports.jsonl")))) {
        out.append({o.value("mr").toInt(-1), o.value("to").toString(), o.value("st").toInt(),
                    o.value("routed").toString(), o.value("memory").toString(), o.value("index").toInt(-1)});
    }
    return out;
}

QList<SimControl::Call> SimControl::calls() const
{
    QList<Call> out;
    for (const QJsonObject &o : StateDir::readJsonLines(QDir(m_dir).filePath(QStringLiteral("calls.jsonl")))) {
        const QString type = o.value("type").toString();
        // USSD entries carry the dialled string under "code", dials under "number"; both land in
        // Call::number.
        out.append({type, o.value(type == QLatin1String("ussd") ? "code" : "number").toString(),
                    o.value("result").toString(), o.value("via").toString()});
    }
    return out;
}
