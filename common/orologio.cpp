#include "orologio.h"

#include <atomic>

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
