/*
 * Builds a throwaway environment for each dialog test and gives helpers to seed and read that
 * database. The constructor moves the working directory into a fresh temporary folder, creates and
 * opens the test archive there and loads the options. It then pins the clock and the calendar day
 * to a fixed morning, routes questions to a scripted prompter and clears the selection globals;
 * the destructor undoes these steps. Create one BancoDialoghi per test before calling any helper,
 * since the helpers work on the database it opens.
 */
#pragma once

// A real database file in a temporary folder, the clock on a fixed morning,
// a scripted prompter and the dialogs' globals back at rest.

#include "../postgres/archivioprova.h"
#include "database.h"
#include "globali.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Tuesday 15 December 2026, 10:00.
inline QDate oggiProva()
{
    // The fixture's clock, its calendar hook and the default day of Pren all come from here, so
    // weekday names expected by the tests depend on this one value.
    return QDate(2026, 12, 15);
}

class BancoDialoghi {
public:
    BancoDialoghi()
    {
        // Whatever waits between attempts is given a function that returns at once, so the tests
        // never sleep.
        impostaPausaTentativi([] {});
        // A stop request becomes qFatal, which aborts the whole test executable with this message.
        impostaArresto([] { qFatal("statement failed: the program would stop"); });
        QVERIFY(dir_.isValid());
        // The current directory is switched before the archive is created and opened, so relative
        // paths used by those calls resolve inside the temporary folder.
        QVERIFY(QDir::setCurrent(dir_.path()));
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
        // Options are read from the database just opened; tests that change a parameter call
        // leggiOpzioni again to reload them.
        leggiOpzioni();
        impostaAdesso(QDateTime(oggiProva(), QTime(10, 0)));
        impostaPrompter(&prompter);
        impostaGiornoCalendario([] { return oggiProva(); });
        // A previous test in the same process may have left a selection or correction mode set,
        // and the dialogs read these globals when they are constructed.
        idBookSel = 0;
        idClienteSel = 0;
        modoCorreggi = false;
    }
    // Hooks are cleared before the database closes, and the process leaves the temporary folder
    // here because dir_ is destroyed only after this body runs.
    ~BancoDialoghi()
    {
        impostaPrompter(nullptr);
        impostaGiornoCalendario({});
        chiudiDatabase();
        QDir::setCurrent(QDir::tempPath());
        ripristinaOrologio();
    }

    // Public so that tests can preload answers and read back every request the dialogs made.
    PrompterScriptato prompter;

private:
    // Destroyed after the destructor body, which removes the folder together with the archive
    // inside it.
    QTemporaryDir dir_;
};

inline QString val(const QString& sql, const QVariantList& valori = {})
{
    return valoreSQL(sql, valori);
}

// Inserts the customer and its statistics row, with the cancellation and change counters at zero,
// and returns the generated id_mittente; for example tot 3 and 10 seed a customer with 3 bookings
// and 10 covers.
inline qint64 nuovoCliente(const QString& tel, const QString& nome, const QString& tipo = QString(),
                           int totPren = 0, int totCoperti = 0)
{
    const qint64 id = inserisciConChiave(
        QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"), {tel, nome, tipo},
        QStringLiteral("id_mittente"));
    scriviSQL(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren, tot_coperti, tot_canc,"
                             " tot_modi) values (?, ?, ?, 0, 0)"),
              {id, totPren, totCoperti});
    return id;
}

// The defaults describe a waiting (L) dinner (C) for 4 in zone N at 20:30 on the test day; tests
// override single fields with designated initializers.
struct Pren {
    qint64 cliente = 0;
    QString nome = QStringLiteral("ROSSI");
    int coperti = 4;
    QDate giorno = oggiProva();
    QString ora = QStringLiteral("2030");
    QString zona = QStringLiteral("N");
    QString pasto = QStringLiteral("C");
    QString stato = QStringLiteral("L");
    qint64 smsinRif = 0;
    qint64 smsoutRif = 0;
};

// The receipt time is a fixed literal, so change tests can check that it is kept. tavolo is not
// inserted, and the tests read it back as <null>.
inline qint64 nuovaPrenotazione(const Pren& p)
{
    return inserisciConChiave(
        QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno,"
                       " ora, nota, zona, pasto, stato, id_smsin_rif, id_smsout_rif, tipo)"
                       " values ('2026-12-14 18:00:00', ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, '0')"),
        {p.cliente, p.nome, p.coperti, dataISO(p.giorno), p.ora, p.zona, p.pasto, p.stato, p.smsinRif, p.smsoutRif},
        QStringLiteral("id_book"));
}

// The first field of every row of a query, joined by commas.
inline QString elenco(const QString& sql, const QVariantList& valori = {})
{
    QStringList out;
    for (const Riga& r : righeSQL(sql, valori))
        out << r.testoCampo(0);
    return out.join(QLatin1Char(','));
}

// One row of a query as texts (Null as "<null>").
inline QStringList riga(const QString& sql, const QVariantList& valori = {})
{
    // A missing row gives an empty list, so a comparison fails instead of crashing; Null fields
    // are written as <null> to keep them apart from empty text.
    QStringList out;
    if (const auto r = rigaSQL(sql, valori)) {
        for (int i = 0; i < r->numeroCampi(); ++i)
            out << (r->campo(i).isNull() ? QStringLiteral("<null>") : r->campo(i).toString());
    }
    return out;
}
