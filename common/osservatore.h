#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDriver>
#include <QTimer>

// Tells when another program changed the shared database: the gateway
// stored an SMS, the booking manager queued an answer or asked for
// something, another workstation changed a booking. On SQLite it reads
// "pragma data_version" on a timer, which changes only when another
// connection commits and costs a few microseconds: nothing spins and
// nothing is read while nothing changes. On a PostgreSQL server the server
// itself announces every committed change (LISTEN/NOTIFY, see
// istruzioniAnnuncio): nothing is read at all until one comes.
class OsservatoreArchivio : public QObject {
    Q_OBJECT
public:
    explicit OsservatoreArchivio(int intervalloMs = 500, QObject* genitore = nullptr);
    ~OsservatoreArchivio() override;

    // Starts watching from the database as it is now.
    void avvia();
    void ferma();
    bool attivo() const { return attivo_; }
    void impostaIntervallo(int ms) { timer_.setInterval(ms); }
    // Reads the version now; emits cambiato() when another program wrote.
    bool controlla();
    // Another program changed the data shown (not only the gateway's state
    // in param) since the last call. Only a server says which tables
    // changed: on SQLite it stays false.
    bool altriCambiamenti();

signals:
    void cambiato();

private:
    qint64 leggiVersione();
    // Listens on the programs' connection as it is now; false when the
    // server's announcements cannot be subscribed.
    bool ascolta();
    void annuncio(const QString& nome, QSqlDriver::NotificationSource origine, const QVariant& tabella);
    // The server's announcements come in bursts (one per statement of a
    // transaction of another program): told once.
    void raccogliAnnunci();

    QTimer timer_;
    QTimer raccolta_;
    qint64 ultima_ = -1;
    bool attivo_ = false;
    bool inAscolto_ = false;
    bool altri_ = false;
    // The connection listened on: a connection the server dropped is opened
    // anew by the runners, without the subscription.
    QPointer<QSqlDriver> driverAscoltato_;
};
