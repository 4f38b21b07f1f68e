#include "orologio.h"

#include <QtGlobal>

#include <atomic>
#include <ctime>

namespace {
std::atomic<qint64> scartoMs{0};
}

QDateTime adesso()
{
    return QDateTime::currentDateTime().addMSecs(scartoMs.load());
}

QDate oggi()
{
    return adesso().date();
}

void impostaAdesso(const QDateTime& istante)
{
    scartoMs.store(QDateTime::currentDateTime().msecsTo(istante));
}

void ripristinaOrologio()
{
    scartoMs.store(0);
}

void fissaFusoOrario()
{
    // An empty TZ means UTC to the C library, so only a missing one is set.
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}
