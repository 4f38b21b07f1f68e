#include "osservatore.h"

#include "database.h"
#include "dialetto.h"

#include <QSqlQuery>
#include <QVariant>

OsservatoreArchivio::OsservatoreArchivio(int intervalloMs, QObject* genitore)
    : QObject(genitore)
{
    timer_.setInterval(intervalloMs);
    connect(&timer_, &QTimer::timeout, this, &OsservatoreArchivio::controlla);
    raccolta_.setSingleShot(true);
    raccolta_.setInterval(50);
    connect(&raccolta_, &QTimer::timeout, this, &OsservatoreArchivio::raccogliAnnunci);
}

OsservatoreArchivio::~OsservatoreArchivio()
{
    ferma();
}

qint64 OsservatoreArchivio::leggiVersione()
{
    QSqlDatabase db = connessione();
    if (!db.isOpen() || motoreDi(db) != MotoreDatabase::SQLite)
        return -1;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma data_version")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

bool OsservatoreArchivio::ascolta()
{
    QSqlDriver* driver = connessione().driver();
    connect(driver, &QSqlDriver::notification, this, &OsservatoreArchivio::annuncio, Qt::UniqueConnection);
    driverAscoltato_ = driver;
    return driver->subscribedToNotifications().contains(QLatin1String(kCanaleCambiamenti))
        || driver->subscribeToNotification(QLatin1String(kCanaleCambiamenti));
}

void OsservatoreArchivio::avvia()
{
    attivo_ = true;
    QSqlDatabase db = connessione();
    // Not listened to (the announcements cannot be subscribed): read now
    // and then instead, every tick counting as a change. Listening, the
    // tick only checks that the connection is still the one listened on.
    if (db.isOpen() && motoreDi(db) == MotoreDatabase::PostgreSQL)
        inAscolto_ = ascolta();
    ultima_ = leggiVersione();
    timer_.start();
}

void OsservatoreArchivio::ferma()
{
    attivo_ = false;
    timer_.stop();
    raccolta_.stop();
    if (!inAscolto_)
        return;
    inAscolto_ = false;
    QSqlDatabase db = connessione();
    if (db.isOpen() && db.driver()) {
        disconnect(db.driver(), &QSqlDriver::notification, this, &OsservatoreArchivio::annuncio);
        db.driver()->unsubscribeFromNotification(QLatin1String(kCanaleCambiamenti));
    }
}

bool OsservatoreArchivio::controlla()
{
    QSqlDatabase db = connessione();
    if (db.isOpen() && motoreDi(db) == MotoreDatabase::PostgreSQL) {
        // Announcements come by themselves; without them a tick is a change.
        if (inAscolto_) {
            if (db.driver() == driverAscoltato_.data())
                return false;
            // The connection was opened anew: listen on it again, and catch
            // up with what was announced meanwhile to nobody.
            inAscolto_ = ascolta();
        }
        altri_ = true;
        emit cambiato();
        return true;
    }
    const qint64 v = leggiVersione();
    if (v < 0 || v == ultima_)
        return false;
    ultima_ = v;
    emit cambiato();
    return true;
}

void OsservatoreArchivio::annuncio(const QString& nome, QSqlDriver::NotificationSource origine,
                                   const QVariant& tabella)
{
    if (!attivo_ || nome != QLatin1String(kCanaleCambiamenti) || origine == QSqlDriver::SelfSource)
        return;
    if (tabella.toString() != QLatin1String("param"))
        altri_ = true;
    if (!raccolta_.isActive())
        raccolta_.start();
}

void OsservatoreArchivio::raccogliAnnunci()
{
    emit cambiato();
}

bool OsservatoreArchivio::altriCambiamenti()
{
    const bool c = altri_;
    altri_ = false;
    return c;
}
