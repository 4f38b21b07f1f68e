#pragma once

#include <QObject>
#include <QTimer>

// Tells when another program changed the shared database: the gateway
// stored an SMS, the booking manager queued an answer or asked for
// something. On SQLite it reads "pragma data_version" on a timer, which
// changes only when another connection commits and costs a few
// microseconds: nothing spins and nothing is read while nothing changes.
// On a PostgreSQL server every tick counts as a change for now; the server's
// notifications (LISTEN/NOTIFY) belong here, emitting the same signal.
class OsservatoreArchivio : public QObject {
    Q_OBJECT
public:
    explicit OsservatoreArchivio(int intervalloMs = 500, QObject* genitore = nullptr);
    ~OsservatoreArchivio() override;

    // Starts watching from the database as it is now.
    void avvia();
    void ferma();
    bool attivo() const { return timer_.isActive(); }
    void impostaIntervallo(int ms) { timer_.setInterval(ms); }
    // Reads the version now; emits cambiato() when another program wrote.
    bool controlla();

signals:
    void cambiato();

private:
    qint64 leggiVersione();

    QTimer timer_;
    qint64 ultima_ = -1;
    qint64 tickServer_ = 0;
};
