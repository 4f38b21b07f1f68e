/*
 * Provides the per-test fixture and the helpers the engine tests use to seed and read the
 * database. A Banco is built before each test and destroyed after it. Its constructor swaps in
 * test versions of the retry pause and the stop handler, moves into a fresh temporary folder,
 * creates and opens the database, loads the options and fixes the clock; its destructor undoes
 * these steps. The free helpers write rows with the same database calls the program uses, and read
 * results back as text.
 */
#pragma once

// A real database file in a temporary folder, the clock on a Tuesday morning
// and statements that fail fast instead of waiting and ending the program.

#include "../postgres/archivioprova.h"
#include "database.h"
#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Tuesday 15 December 2026.
inline QDateTime martedi(int ore = 10, int minuti = 0)
{
    return QDateTime(QDate(2026, 12, 15), QTime(ore, minuti));
}

class Banco {
public:
    Banco()
    {
        // Retries no longer wait, and a failing statement aborts the run through qFatal instead of
        // the program's own stop.
        impostaPausaTentativi([] {});
        impostaArresto([] { qFatal("statement failed: the program would stop"); });
        // A failing QVERIFY returns from the constructor at once, so every step after it is
        // skipped.
        QVERIFY(dir_.isValid());
        // The archive is created and the database opened only after this, so any relative path
        // they use resolves inside the temporary folder.
        QVERIFY(QDir::setCurrent(dir_.path()));
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
        leggiOpzioni();
        // Every test starts on Tuesday at 10:00 unless it moves the clock itself.
        impostaAdesso(martedi());
        impostaTagAutomatico(0);
        impostaNotificaAutomatico({});
    }
    ~Banco()
    {
        chiudiDatabase();
        // Steps out of the temporary folder before dir_, destroyed after this body, removes it.
        QDir::setCurrent(QDir::tempPath());
        ripristinaOrologio();
    }

private:
    QTemporaryDir dir_;
};

// Writes the setting, then rereads all options, so code reading opzioni() sees the new value at
// once.
inline void opzione(const QString& chiave, const QString& valore)
{
    scriviParametro(chiave, valore);
    leggiOpzioni();
}

// The default times are taken from adesso() at each call, so they follow impostaAdesso. New
// messages start with stato 0, and the new id_smsin is returned.
inline qint64 inserisciSMS(const QString& mitt, const QString& testo,
                           const QDateTime& invio = adesso(), const QDateTime& ricez = adesso())
{
    return inserisciConChiave(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato)"
                                             " values (?, ?, ?, ?, 0)"),
                              {mitt, testo, dataOraISO(invio), dataOraISO(ricez)}, QStringLiteral("id_smsin"));
}

inline qint64 inserisciMittente(const QString& tel, const QString& nome, const QString& tipo)
{
    const qint64 id = inserisciConChiave(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"),
                                         {tel, nome, tipo}, QStringLiteral("id_mittente"));
    // A mittente of tipo "A" gets no stat_mittenti row; every other tipo gets one keyed by the new
    // id.
    if (tipo != QLatin1String("A"))
        scriviSQL(QStringLiteral("insert into stat_mittenti (id_mittente) values (?)"), {id});
    return id;
}

inline QString val(const QString& sql, const QVariantList& valori = {})
{
    return valoreSQL(sql, valori);
}

// Rows of a query as lists of texts.
inline QList<QStringList> righe(const QString& sql, const QVariantList& valori = {})
{
    QList<QStringList> out;
    for (const Riga& riga : righeSQL(sql, valori)) {
        QStringList r;
        for (int i = 0; i < riga.numeroCampi(); ++i)
            r << riga.testoCampo(i);
        out << r;
    }
    return out;
}
