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
}

OsservatoreArchivio::~OsservatoreArchivio() = default;

qint64 OsservatoreArchivio::leggiVersione()
{
    QSqlDatabase db = connessione();
    if (!db.isOpen())
        return -1;
    // A server has no such counter: until its notifications are listened
    // to here, every tick counts as a change (the readers' checks are cheap
    // indexed counts).
    if (motoreDi(db) != MotoreDatabase::SQLite)
        return ++tickServer_;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma data_version")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void OsservatoreArchivio::avvia()
{
    ultima_ = leggiVersione();
    timer_.start();
}

void OsservatoreArchivio::ferma()
{
    timer_.stop();
}

bool OsservatoreArchivio::controlla()
{
    const qint64 v = leggiVersione();
    if (v < 0 || v == ultima_)
        return false;
    ultima_ = v;
    emit cambiato();
    return true;
}
