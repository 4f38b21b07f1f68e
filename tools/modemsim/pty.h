#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

// The master side of a pseudo-terminal. The slave path is what a terminal
// program opens. We do not keep the slave open ourselves: a pty with no
// slave open reports hang-up, which tells us when nobody is attached, and
// whatever we would say then is dropped, as on a real serial line, instead
// of waiting in the buffer for the next opener.
class PtyPort : public QObject
{
    Q_OBJECT
public:
    explicit PtyPort(QObject *parent = nullptr);
    ~PtyPort() override;

    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }
    bool attached() const { return m_attached; }
    void write(const QByteArray &bytes);
    // Pulls the plug: the master goes away, the slave path with it, and a
    // terminal holding the slave gets hang-up and errors from then on.
    void close();
    // A new pseudo-terminal after close(), under another path: the terminal
    // plugged in again.
    bool reopen(QString *error);

signals:
    void received(const QByteArray &bytes);
    void attachedChanged(bool attached);

private:
    void readMaster();
    void flush();
    void checkHangup();
    void setAttached(bool on);

    int m_master = -1;
    QString m_slavePath;
    bool m_attached = false;
    QByteArray m_out;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer *m_hangupPoll = nullptr;
};
