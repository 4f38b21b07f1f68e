#include "istanza.h"

#include <QDir>
#include <QLockFile>
#include <memory>

bool istanzaUnica(const QString& nomeFile)
{
    static std::unique_ptr<QLockFile> blocco;
    if (blocco)
        return true;
    auto f = std::make_unique<QLockFile>(QDir::current().absoluteFilePath(nomeFile));
    f->setStaleLockTime(0);
    if (!f->tryLock(0))
        return false;
    blocco = std::move(f);
    return true;
}
