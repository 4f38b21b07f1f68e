/*
 * Builds the common setting for the print tests. A BancoStampa installs the global hooks: no pause
 * between retries, a fatal stop for a failed statement, scripted message boxes and a clock fixed
 * at noon of kGiorno. It then makes a temporary working folder with a new database and the liste
 * and img subfolders. Its destructor closes the database and restores those globals. prenota
 * writes one booking and its sender in the form the tables store them.
 */
#pragma once

// A real database file in a temporary folder, scripted message boxes,
// statements that fail fast, and bookings written the way the engine and the
// dialogs store them.

#include "../postgres/archivioprova.h"
#include "database.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Wednesday 20 May 2026.
inline const QDate kGiorno{2026, 5, 20};

class BancoStampa {
public:
    BancoStampa()
    {
        impostaProgramma(Programma::Ristavo);
        // With the pause replaced by a no-op, retried statements do not slow the tests down.
        impostaPausaTentativi([] {});
        // A statement that fails ends the whole test run at once instead of being retried or
        // ignored.
        impostaArresto([] { qFatal("statement failed: the program would stop"); });
        impostaPrompter(&domande);
        // Times written or compared by the code under test come from this fixed instant.
        impostaAdesso(QDateTime(kGiorno, QTime(12, 0)));
        QVERIFY(cartella.isValid());
        QVERIFY(QDir::setCurrent(cartella.path()));
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
        QVERIFY(QDir().mkpath(QStringLiteral("liste")));
        QVERIFY(QDir().mkpath(QStringLiteral("img")));
    }
    // This body runs before the QTemporaryDir member is destroyed, so the process leaves the
    // folder before it is deleted.
    ~BancoStampa()
    {
        chiudiDatabase();
        QDir::setCurrent(QDir::tempPath());
        impostaPrompter(nullptr);
        ripristinaOrologio();
    }

    QTemporaryDir cartella;
    PrompterScriptato domande;
};

// The defaults describe an accepted dinner booking for two at 20:30 in zone F on kGiorno. Tests
// override single fields with designated initializers.
struct Prenotazione {
    QString nome;
    int coperti = 2;
    QString stato = QStringLiteral("A");
    QString zona = QStringLiteral("F");
    QString pasto = QStringLiteral("C");
    QString ora = QStringLiteral("2030");
    // An invalid QVariant is bound as SQL NULL, so by default no table and no note are stored.
    QVariant tavolo;   // invalid: Null
    QVariant nota;     // invalid: Null
    QString ricevuta = QStringLiteral("2026-05-19 10:00:00");
    QDate giorno = kGiorno;
};

// The phone number is +39333 followed by the name's hash modulo 10,000,000, with no zero padding.
// The same name always gives the same number. The function returns the new booking's id_book.
inline int prenota(const Prenotazione& p)
{
    const qint64 mittente =
        inserisciConChiave(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, '')"),
                           {QStringLiteral("+39333") + QString::number(qHash(p.nome) % 10000000), p.nome},
                           QStringLiteral("id_mittente"));
    return int(inserisciConChiave(
        QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora,"
                       " zona, pasto, nota, stato, tavolo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {p.ricevuta, mittente, p.nome, p.coperti, p.giorno.toString(Qt::ISODate), p.ora, p.zona, p.pasto, p.nota,
         p.stato, p.tavolo},
        QStringLiteral("id_book")));
}
