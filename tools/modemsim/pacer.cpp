/*
 * Meters modem output toward the line. send() and cut() append to a queue and call pump(), which
 * emits write() in pieces; when it must wait, it arms a single-shot timer whose timeout calls
 * pump() again. With a positive rate, a byte credit refilled from the elapsed clock caps each
 * piece. With a line delay, a piece ends at a newline and the next one waits that many
 * milliseconds. A queued cut empties the queue and emits cutNow() once everything before it has
 * gone out.
 */
#include "pacer.h"

#include <cmath>

Pacer::Pacer(int bytesPerSecond, int lineDelayMs, QObject *parent)
    : QObject(parent), m_rate(bytesPerSecond), m_lineDelayMs(lineDelayMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Pacer::pump);
    m_clock.start();
}

void Pacer::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_items.append({bytes, false});
    pump();
}

void Pacer::cut()
{
    m_items.append({{}, true});
    pump();
}

void Pacer::clear()
{
    m_items.clear();
    m_timer.stop();
}

void Pacer::pump()
{
    while (!m_items.isEmpty()) {
        Item &it = m_items.first();
        if (it.cut) {
            // Items queued after the cut are dropped as well.
            m_items.clear();
            m_timer.stop();
            emit cutNow();
            return;
        }
        if (m_rate <= 0 && m_lineDelayMs <= 0) {
            const QByteArray b = it.bytes;
            m_items.removeFirst();
            emit write(b);
            continue;
        }
        if (m_timer.isActive())
            return; // a wait is running; it calls back
        const qint64 now = m_clock.elapsed();
        if (now < m_holdUntil) {
            m_timer.start(int(m_holdUntil - now));
            return;
        }
        qsizetype n = it.bytes.size();
        if (m_rate > 0) {
            // Credit grows with time; at most a tenth of a second is saved up.
            m_credit = qMin(m_credit + double(now - m_lastCredit) * m_rate / 1000.0, qMax(1.0, m_rate / 10.0));
            m_lastCredit = now;
            if (m_credit < 1.0) {
                // Waits until one whole byte is earned: at 100 bytes/s with 0.4 credit,
                // ceil(0.6*1000/100) gives 6 ms.
                m_timer.start(qMax(1, int(std::ceil((1.0 - m_credit) * 1000.0 / m_rate))));
                return;
            }
            n = qMin(n, qsizetype(m_credit));
        }
        if (m_lineDelayMs > 0) {
            const qsizetype lf = it.bytes.indexOf('\n');
            if (lf >= 0)
                n = qMin(n, lf + 1);
        }
        const QByteArray chunk = it.bytes.left(n);
        it.bytes.remove(0, n);
        if (it.bytes.isEmpty())
            m_items.removeFirst();
        m_credit -= double(n);
        if (m_lineDelayMs > 0 && chunk.endsWith('\n'))
            m_holdUntil = now + m_lineDelayMs;
        emit write(chunk);
    }
}
