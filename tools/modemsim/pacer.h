#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// Between the modem and the line: lets the output through at a given number
// of bytes per second and pauses after each line end, like a slow or lazy
// terminal. Without either it passes everything through at once. A cut of
// the line queued with cut() happens after what was queued before it.
class Pacer : public QObject
{
    Q_OBJECT
public:
    Pacer(int bytesPerSecond, int lineDelayMs, QObject *parent = nullptr);

    void send(const QByteArray &bytes);
    void cut();
    // The terminal went away: drop what waits.
    void clear();

signals:
    void write(const QByteArray &bytes);
    void cutNow();

private:
    void pump();

    struct Item
    {
        QByteArray bytes;
        bool cut = false;
    };
    int m_rate;
    int m_lineDelayMs;
    QList<Item> m_items;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_holdUntil = 0;
    qint64 m_lastCredit = 0;
    double m_credit = 0;
};
