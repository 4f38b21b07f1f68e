#pragma once

// A real database in a temporary folder, for the gateway's tests, with the
// readers their checks use.

#include "../postgres/archivioprova.h"
#include "database.h"
#include "runner.h"

#include <QTemporaryDir>
#include <QVariant>

class BancoDatabase {
public:
    BancoDatabase()
    {
        creaArchivioProva(db());
        apriArchivioProva(db());
    }
    ~BancoDatabase() { chiudiDatabase(); }
    BancoDatabase(const BancoDatabase&) = delete;
    BancoDatabase& operator=(const BancoDatabase&) = delete;
    QString db() const { return dir.filePath(QStringLiteral("Ristavo.db")); }

    // The first column of the first row; invalid when there is none.
    QVariant valore(const QString& sql, const QVariantList& v = {}) const
    {
        const auto r = rigaSQL(sql, v);
        return r ? r->campo(0) : QVariant();
    }
    QString param(const QString& chiave) const
    {
        const QVariant v = valore(QStringLiteral("select valore from param where chiave = ?"), {chiave});
        return v.isValid() ? v.toString() : QStringLiteral("<nessuna>");
    }
    QList<QVariantList> righe(const QString& sql) const
    {
        QList<QVariantList> r;
        for (const Riga& riga : righeSQL(sql)) {
            QVariantList campi;
            for (int i = 0; i < riga.numeroCampi(); ++i)
                campi.append(riga.campo(i));
            r.append(campi);
        }
        return r;
    }

    QTemporaryDir dir;
};
