#pragma once

// The PostgreSQL server that CTest's fixture started (serverprova.sh), and
// throw-away databases on it: each test makes its own, so that tests running
// side by side never see each other's rows.

#include "database.h"
#include "impostazionedb.h"
#include "runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <atomic>

// The login of the fixture's server from RISTAVO_PG_PROVE/server.conf; an
// empty database name when the test was not started by CTest's fixture.
inline ServerDatabase serverDiProva()
{
    ServerDatabase s;
    QFile f(qEnvironmentVariable("RISTAVO_PG_PROVE") + QStringLiteral("/server.conf"));
    if (!f.open(QIODevice::ReadOnly))
        return s;
    for (const QString& riga : QString::fromUtf8(f.readAll()).split('\n')) {
        const int uguale = riga.indexOf('=');
        if (uguale < 0)
            continue;
        const QString chiave = riga.left(uguale);
        const QString valore = riga.mid(uguale + 1);
        if (chiave == QLatin1String("host"))
            s.host = valore;
        else if (chiave == QLatin1String("porta"))
            s.porta = valore.toInt();
        else if (chiave == QLatin1String("utente"))
            s.utente = valore;
        else if (chiave == QLatin1String("password"))
            s.password = valore;
        else if (chiave == QLatin1String("database"))
            s.database = valore;
    }
    return s;
}

// The URL of a database as a restaurant would write it, every part
// percent-encoded (the fixture's password holds ":", "@", "/", "%", "\" and
// a blank).
inline QString urlDi(const ServerDatabase& s)
{
    auto cod = [](const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); };
    // Joined, not through arg(): the encoded password holds "%2F" and the like.
    return QStringLiteral("postgresql://") + cod(s.utente) + ':' + cod(s.password) + '@' + s.host + ':'
        + QString::number(s.porta) + '/' + cod(s.database);
}

// A new, empty database on the fixture's server, dropped at the end.
class DatabaseProva {
public:
    DatabaseProva()
    {
        amministrazione_ = serverDiProva();
        if (amministrazione_.database.isEmpty())
            return;
        static std::atomic<int> contatore{0};
        server_ = amministrazione_;
        server_.database = QStringLiteral("prova_%1_%2").arg(QCoreApplication::applicationPid()).arg(++contatore);
        valido_ = esegui(QStringLiteral("create database \"%1\"").arg(server_.database));
    }
    ~DatabaseProva()
    {
        // The programs' connection goes first, or the drop cuts it under
        // its prepared statements.
        if (impostazioneAperta().suServer() && impostazioneAperta().server.database == server_.database)
            chiudiDatabase();
        if (valido_)
            esegui(QStringLiteral("drop database if exists \"%1\" with (force)").arg(server_.database));
    }
    DatabaseProva(const DatabaseProva&) = delete;
    DatabaseProva& operator=(const DatabaseProva&) = delete;

    bool valido() const { return valido_; }
    const ServerDatabase& server() const { return server_; }
    // The setting that names this database to the programs.
    ImpostazioneDatabase impostazione() const
    {
        ImpostazioneDatabase imp;
        imp.motore = MotoreDatabase::PostgreSQL;
        imp.server = server_;
        return imp;
    }
    QString url() const { return urlDi(server_); }

    // A statement on this database through a connection of its own (as
    // another workstation would hold); false when it fails.
    bool esegui(const QString& sql, const ServerDatabase* su = nullptr) const
    {
        const QString nome = QStringLiteral("prova_amministrazione");
        bool ok = false;
        {
            QString errore;
            QSqlDatabase db = collegaServer(su ? *su : amministrazione_, nome, &errore);
            if (db.isOpen()) {
                QSqlQuery q(db);
                ok = q.exec(sql);
                if (!ok)
                    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            } else {
                qWarning("%s", qPrintable(errore));
            }
        }
        QSqlDatabase::removeDatabase(nome);
        return ok;
    }
    bool eseguiQui(const QString& sql) const { return esegui(sql, &server_); }

private:
    ServerDatabase amministrazione_;
    ServerDatabase server_;
    bool valido_ = false;
};

// In a test function: a fresh database or the test fails saying why.
#define DATABASE_PROVA(nome)                                                                               \
    DatabaseProva nome;                                                                                    \
    if (!nome.valido())                                                                                    \
        QFAIL("no PostgreSQL test server: run through ctest, which starts it (tests/postgres/serverprova.sh)");

// Each test function in a data folder of its own under `radice`, with the
// runners failing fast instead of pausing and ending the program.
class CartellaDiProva {
public:
    void entra(const QTemporaryDir& radice)
    {
        iniziale_ = QDir::currentPath();
        const QString sotto = radice.filePath(QString::fromLatin1(QTest::currentTestFunction())
                                              + QString::fromLatin1(QTest::currentDataTag()));
        QDir().mkpath(sotto + QStringLiteral("/bak"));
        QVERIFY(QDir::setCurrent(sotto));
        impostaPausaTentativi([] {});
        impostaArresto([] { qFatal("statement failed: the program would stop"); });
    }
    void esci()
    {
        chiudiDatabase();
        qunsetenv(kVariabileDatabase);
        impostaPausaTentativi({});
        impostaArresto({});
        QDir::setCurrent(iniziale_);
    }

private:
    QString iniziale_;
};

inline QString leggiFile(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
