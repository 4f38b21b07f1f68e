#include "pty.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPort::PtyPort(QObject *parent) : QObject(parent) {}

PtyPort::~PtyPort()
{
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyPort::open(QString *error)
{
    // Plugged in again: the watchers of the old line go with it.
    delete m_readNotifier;
    delete m_writeNotifier;
    delete m_hangupPoll;
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    m_hangupPoll = nullptr;
    m_attached = false;
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));

    // Raw line discipline, so the kernel neither echoes nor edits the bytes
    // between terminal and modem; a terminal program may set its own later.
    const int slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(m_slavePath, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::close(slave);

    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyPort::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyPort::flush);

    m_hangupPoll = new QTimer(this);
    m_hangupPoll->setInterval(30);
    connect(m_hangupPoll, &QTimer::timeout, this, &PtyPort::checkHangup);
    m_hangupPoll->start();
    checkHangup();
    return true;
}

void PtyPort::checkHangup()
{
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP))
        setAttached(true);
}

void PtyPort::setAttached(bool on)
{
    if (on == m_attached)
        return;
    m_attached = on;
    m_readNotifier->setEnabled(on);
    if (on) {
        m_hangupPoll->stop();
    } else {
        // What we wrote after the terminal's last read would greet the next
        // opener. Flushing from the master only clears the kernel's flip
        // buffer, not what the slave's line discipline already holds.
        ::tcflush(m_master, TCOFLUSH);
        const int slave = ::open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave >= 0) {
            ::tcflush(slave, TCIFLUSH);
            ::close(slave);
        }
        m_out.clear();
        m_writeNotifier->setEnabled(false);
        m_hangupPoll->start();
    }
    emit attachedChanged(on);
}

bool PtyPort::reopen(QString *error)
{
    close();
    const QString old = m_slavePath;
    // The kernel hands out the lowest free number, most likely the old one:
    // the numbers it would give first are kept busy meanwhile, as a USB
    // device plugged in again comes back as the next ttyUSB.
    QList<int> reserved;
    bool ok = open(error);
    while (ok && m_slavePath == old && reserved.size() < 8) {
        reserved.append(m_master);
        m_master = -1;
        ok = open(error);
    }
    for (int fd : reserved)
        ::close(fd);
    return ok;
}

void PtyPort::close()
{
    if (m_master < 0)
        return;
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    m_hangupPoll->stop();
    m_out.clear();
    ::close(m_master);
    m_master = -1;
    m_attached = false;
}

void PtyPort::readMaster()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            emit received(QByteArray(buf, int(n)));
            if (!m_attached)
                return; // a receiver reacted by detaching
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // EIO: the last slave descriptor was closed.
        setAttached(false);
        return;
    }
}

void PtyPort::write(const QByteArray &bytes)
{
    if (!m_attached || m_master < 0)
        return;
    m_out.append(bytes);
    flush();
}

void PtyPort::flush()
{
    while (!m_out.isEmpty()) {
        const ssize_t n = ::write(m_master, m_out.constData(), size_t(m_out.size()));
        if (n > 0) {
            m_out.remove(0, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            setAttached(false);
            return;
        }
        break;
    }
    m_writeNotifier->setEnabled(!m_out.isEmpty());
}
