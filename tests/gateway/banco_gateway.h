#pragma once

// A real database in a temporary folder, for the gateway's tests, with the
// readers their checks use.

#include "../postgres/archivioprova.h"
#include "database.h"

#include <QSqlQuery>
#include <QSqlRecord>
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
        QSqlQuery q(connessione());
        q.prepare(sql);
        for (const QVariant& x : v)
            q.addBindValue(x);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }
    QString param(const QString& chiave) const
    {
        const QVariant v = valore(QStringLiteral("select valore from param where chiave = ?"), {chiave});
        return v.isValid() ? v.toString() : QStringLiteral("<nessuna>");
    }
    QList<QVariantList> righe(const QString& sql) const
    {
        QList<QVariantList> r;
        QSqlQuery q(connessione());
        q.exec(sql);
        while (q.next()) {
            QVariantList riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga.append(q.value(i));
            r.append(riga);
        }
        return r;
    }

    QTemporaryDir dir;
};
