#include "concorrenza.h"

#include "dialetto.h"
#include "runner.h"

qint64 numeroDelBlocco(const QString& nome)
{
    // FNV-1a over the UTF-8 text: stable across processes and machines
    // (qHash is seeded per process), kept positive.
    quint64 h = 14695981039346656037ULL;
    for (const char c : nome.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return qint64(h & 0x3fffffffffffffffULL);
}

void bloccaFinoAllaConferma(const QString& nome)
{
    const QString sql = bloccoFinoAllaFine(motoreAperto());
    if (sql.isEmpty())
        return;
    rigaSQL(sql, {numeroDelBlocco(nome)});
}
