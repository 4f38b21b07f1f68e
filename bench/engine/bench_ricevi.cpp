// Ricevi over a busy day's backlog: 10 000 unprocessed booking SMS from
// 2 000 customers, in a database that already holds 200 000 bookings.
// Compared with plain SQLite doing the same number of inserts and updates
// with prepared statements, once in one transaction and once, the fair
// comparison, with one commit per SMS as Ricevi does.
//
// Usage: bench_ricevi [sms] [senders] [bookings]
// BENCH_PRAGMA="name=value;..." sets connection pragmas before the run (for
// trying settings out).

#include "database.h"
#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Peak resident memory of this process; Linux reports ru_maxrss in kilobytes, and being a peak it
// never drops, so a later reading grows only if the work in between raised it.
long piccoMemoriaKB()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// Any failed statement ends the program with its text, so no timing is printed for a database left
// half written.
void esegui(QSqlQuery& q)
{
    if (!q.exec()) {
        std::fprintf(stderr, "statement failed: %s\n", qPrintable(q.lastQuery()));
        std::exit(1);
    }
}

// Zero-pads to seven digits: i = 42 gives +393330000042, the phone of customer id 42.
QString telefono(int i)
{
    return QStringLiteral("+39333%1").arg(i, 7, 10, QLatin1Char('0'));
}

// The database before the run: customers, their history, the settings and
// the waiting SMS.
void riempiArchivio(int nSMS, int nMittenti, int nPrenotazioni)
{
    QSqlDatabase db = connessione();
    // Fixed seed, so every run builds the same database and timings from different runs compare.
    QRandomGenerator rnd(42);
    const QDate oggiBench = oggi();
    db.transaction();
    // Ten customers for each sender, at least one: with 2 000 senders, 20 000 customers; only ids
    // 1 to nMittenti send SMS, the rest appear only in the booking history.
    const int nClienti = qMax(nMittenti * 10, 1);
    {
        QSqlQuery m(db), s(db);
        // Explicit ids so customer i has phone telefono(i) and stat_mittenti row i, the match the
        // SMS below rely on.
        m.prepare("insert into mittenti (id_mittente, telefono, nominativo, tipo) values (?, ?, ?, '')");
        s.prepare("insert into stat_mittenti (id_mittente, tot_pren, tot_coperti) values (?, 0, 0)");
        for (int i = 1; i <= nClienti; ++i) {
            m.addBindValue(i);
            m.addBindValue(telefono(i));
            m.addBindValue(QStringLiteral("CLIENTE %1").arg(i));
            esegui(m);
            s.addBindValue(i);
            esegui(s);
        }
    }
    {
        QSqlQuery b(db);
        b.prepare("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora,"
                  " zona, pasto, nota, msg_scarto, stato, id_smsin_rif, id_smsout_rif, tipo)"
                  " values (?, ?, ?, ?, ?, ?, ?, ?, '', '...', ?, 0, 0, '0')");
        // Drawn uniformly, so about three bookings in five get A, one L and one C.
        static const char* const stati[] = {"A", "A", "A", "L", "C"};
        for (int i = 0; i < nPrenotazioni; ++i) {
            // Days from 330 before today to 29 after (bounded excludes the upper end), so most of
            // the history lies in the past.
            const QDate g = oggiBench.addDays(int(rnd.bounded(-330, 30)));
            // 1 to nClienti inclusive.
            const int cliente = int(rnd.bounded(1, nClienti + 1));
            const bool pranzo = rnd.bounded(2) == 0;
            b.addBindValue(dataISO(g) + QStringLiteral(" 12:00:00"));
            b.addBindValue(cliente);
            b.addBindValue(QStringLiteral("CLIENTE %1").arg(cliente));
            b.addBindValue(int(rnd.bounded(1, 9)));
            b.addBindValue(dataISO(g));
            // Time and pasto come from the same draw, so 1300 always goes with P and 2030 with C.
            b.addBindValue(pranzo ? "1300" : "2030");
            b.addBindValue(rnd.bounded(2) ? "F" : "N");
            b.addBindValue(pranzo ? "P" : "C");
            b.addBindValue(stati[rnd.bounded(5)]);
            esegui(b);
        }
    }
    {
        QSqlQuery p(db);
        p.prepare("insert into param (chiave, valore) values (?, ?)");
        // Settings stored as param rows; main reads them with leggiOpzioni after reopening a copy.
        const QList<QPair<const char*, const char*>> opz{
            {"OPZ_COPAUTO", "1"}, {"OPZ_MAXCOPF", "5000"}, {"OPZ_MAXCOPN", "5000"},
            {"OPZ_COPSMS", "1"},  {"OPZ_SMSATT", "1"},     {"OPZ_DENOM", "Trattoria"},
        };
        for (const auto& o : opz) {
            p.addBindValue(o.first);
            p.addBindValue(o.second);
            esegui(p);
        }
    }
    {
        // Mostly bookings, some changes of an earlier request, a few faults.
        QSqlQuery s(db);
        s.prepare("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato)"
                  " values (?, ?, ?, ?, 0)");
        static const char* const giorni[] = {"lun", "mar", "mer", "gio", "ven", "sab", "dom"};
        // One timestamp for every SMS, used for both the sent and the received column.
        const QString ora = dataOraISO(adesso());
        for (int i = 0; i < nSMS; ++i) {
            const int mitt = int(rnd.bounded(1, nMittenti + 1));
            QString testo;
            // tipo runs 0 to 99: 5 % get the text with words for the count and day, 3 % a
            // cancellation for a weekday, 92 % a full booking.
            const int tipo = int(rnd.bounded(100));
            if (tipo < 5) {
                testo = QStringLiteral("pren.Cliente %1.quattro.gio.20").arg(mitt);
            } else if (tipo < 8) {
                testo = QStringLiteral("canc.%1").arg(giorni[rnd.bounded(7)]);
            } else {
                // Either a weekday name or a date up to 29 days ahead written dd/mm/yyyy.
                const QString giorno = rnd.bounded(2)
                    ? QString::fromLatin1(giorni[rnd.bounded(7)])
                    : formattaData(oggiBench.addDays(int(rnd.bounded(0, 30))), "dd/mm/yyyy");
                // For example sender 7, 3 people, ven, 2030 and F give pren.Cliente
                // 7.3.ven.2030.F.compleanno; the three-argument arg fills %3, %4 and %5 at once.
                testo = QStringLiteral("pren.Cliente %1.%2.%3.%4.%5.compleanno")
                            .arg(mitt)
                            .arg(rnd.bounded(1, 9))
                            .arg(giorno, rnd.bounded(2) ? "2030" : "13:00",
                                 rnd.bounded(2) ? "F" : "N");
            }
            s.addBindValue(telefono(mitt));
            s.addBindValue(testo);
            s.addBindValue(ora);
            s.addBindValue(ora);
            esegui(s);
        }
    }
    db.commit();
    // With the journal in WAL mode, this moves every committed page into base.db and empties the
    // log, so copying base.db alone carries the whole database.
    QSqlQuery(db).exec("pragma wal_checkpoint(truncate)");
}

// Builds base.db and closes it, so the file is complete on disk before main copies it.
void preparaArchivio(const QString& file, int nSMS, int nMittenti, int nPrenotazioni)
{
    if (!creaDatabase(file) || !apriDatabase(file)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(file));
        std::exit(1);
    }
    riempiArchivio(nSMS, nMittenti, nPrenotazioni);
    chiudiDatabase();
}

// What Ricevi wrote, found by counting rows after it ran; the plain baselines replay the same
// numbers.
struct Scritture {
    qint64 prenotazioni = 0; // bookings inserted
    qint64 smsout = 0;       // answers queued
    qint64 modifiche = 0;    // earlier bookings changed or cancelled
};

// Plain SQLite: the same inserts and updates, prepared once; one transaction
// for everything, or a commit after each SMS's share of the statements.
double scrittureDirette(int nSMS, const Scritture& w, int nMittenti, bool commitPerSMS)
{
    QSqlDatabase db = connessione();
    QElapsedTimer t;
    t.start();
    db.transaction();
    // Statements the replay runs: one mark per SMS, then two for each booking (insert and
    // counters), answer (insert and link) and change (update and counters).
    const qint64 totale = nSMS + w.prenotazioni * 2 + w.smsout * 2 + w.modifiche * 2;
    // Statements per commit, at least one. For example 10 000 SMS, 9 000 bookings, 9 000 answers
    // and 300 changes make 46 600 statements, 4 per SMS after integer division, so a commit every
    // 4 statements, about 11 650 commits.
    const qint64 perSMS = std::max<qint64>(1, totale / std::max(1, nSMS));
    qint64 fatte = 0;
    // Shadows the file's esegui, hence the :: to call it; fatte counts across all four phases, so
    // a commit may fall between a booking's insert and its counter update.
    const auto esegui = [&](QSqlQuery& q) {
        ::esegui(q);
        if (commitPerSMS && ++fatte % perSMS == 0) {
            // Commits and at once opens the next transaction; the final commit closes it with
            // whatever remains.
            db.commit();
            db.transaction();
        }
    };
    QSqlQuery segna(db), ins(db), stat(db), out(db), rif(db), mod(db);
    // Marks smsin rows 1 to nSMS; the table starts empty in base.db, so SQLite numbered the
    // inserted SMS from 1.
    segna.prepare("update smsin set stato = 1 where id_smsin = ?");
    ins.prepare("insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora,"
                " zona, pasto, nota, msg_scarto, stato, id_smsin_rif, tipo)"
                " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    stat.prepare("update stat_mittenti set tot_pren = tot_pren + 1, tot_coperti = tot_coperti + ?,"
                 " ultima_pren = ? where id_mittente = ?");
    out.prepare("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto)"
                " values (?, ?, 0, ?, ?, ?)");
    rif.prepare("update bookings set id_smsout_rif = ? where id_book = ?");
    mod.prepare("update bookings set stato = 'C', msg_scarto = 'PRENOTAZIONE MODIFICATA DAL CLIENTE'"
                " where id_book = ?");
    const QString ora = dataOraISO(adesso());
    const QString giorno = dataISO(oggi().addDays(3));
    // Runs every statement of one kind before the next kind; only the commit cadence is tied to
    // the SMS count.
    for (int i = 1; i <= nSMS; ++i) {
        segna.addBindValue(i);
        esegui(segna);
    }
    for (qint64 i = 0; i < w.prenotazioni; ++i) {
        // Customers cycle through 1 to nMittenti, the senders of the SMS.
        const int cliente = int(i % nMittenti) + 1;
        ins.addBindValue(ora);
        ins.addBindValue(cliente);
        ins.addBindValue(QStringLiteral("CLIENTE %1").arg(cliente));
        ins.addBindValue(4);
        ins.addBindValue(giorno);
        ins.addBindValue("2030");
        ins.addBindValue("F");
        ins.addBindValue("C");
        ins.addBindValue("compleanno ");
        ins.addBindValue("...");
        ins.addBindValue("A");
        ins.addBindValue(i + 1);
        ins.addBindValue("0");
        esegui(ins);
        stat.addBindValue(4);
        stat.addBindValue(giorno);
        stat.addBindValue(cliente);
        esegui(stat);
    }
    for (qint64 i = 0; i < w.smsout; ++i) {
        out.addBindValue(telefono(int(i % nMittenti) + 1));
        out.addBindValue(QStringLiteral("Trattoria. Conferma prenotazione a nome di CLIENTE 1 per 4 "
                                        "persone alle h. 2030 di venerdì 18 dicembre"));
        // Booking references from 200000 upward, one per answer; rif then links each of those
        // bookings to answer id i + 1.
        out.addBindValue(200000 + i);
        out.addBindValue(giorno);
        out.addBindValue("C");
        esegui(out);
        rif.addBindValue(i + 1);
        rif.addBindValue(200000 + i);
        esegui(rif);
    }
    for (qint64 i = 0; i < w.modifiche; ++i) {
        // Changes bookings 1000, 1007, 1014 and on, spread over the prefilled history.
        mod.addBindValue(1000 + i * 7);
        esegui(mod);
        // Takes back 4 covers; tot_pren still grows by one, as the statement is shared with the
        // booking inserts.
        stat.addBindValue(-4);
        stat.addBindValue(giorno);
        stat.addBindValue(int(i % nMittenti) + 1);
        esegui(stat);
    }
    db.commit();
    return t.nsecsElapsed() / 1e9;
}

// Opens the given copy, replays the writes and closes it, so each baseline starts from the data
// Ricevi started from.
double sqlitePuro(const QString& file, int nSMS, const Scritture& w, int nMittenti, bool commitPerSMS)
{
    apriDatabase(file);
    const double s = scrittureDirette(nSMS, w, nMittenti, commitPerSMS);
    chiudiDatabase();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Defaults: 10 000 SMS, 2 000 senders, 200 000 bookings; a non-numeric argument reads as 0.
    const int nSMS = a.size() > 1 ? a[1].toInt() : 10000;
    const int nMittenti = a.size() > 2 ? a[2].toInt() : 2000;
    const int nPrenotazioni = a.size() > 3 ? a[3].toInt() : 200000;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    std::printf("preparing: %d bookings, %d customers, %d SMS...\n", nPrenotazioni, nMittenti * 10,
                nSMS);
    preparaArchivio("base.db", nSMS, nMittenti, nPrenotazioni);
    // Three identical copies of the prepared file: Ricevi's writes never reach the baselines, and
    // neither baseline sees the other's.
    QFile::copy("base.db", "Ristavo.db");
    QFile::copy("base.db", "puro.db");
    QFile::copy("base.db", "equo.db");
    // Read after setup, so the figure after Ricevi differs only if Ricevi raised the peak.
    const long memoriaPrima = piccoMemoriaKB();

    apriDatabase("Ristavo.db");
    for (const QString& p : qEnvironmentVariable("BENCH_PRAGMA").split(';', Qt::SkipEmptyParts))
        QSqlQuery(connessione()).exec("pragma " + p);
    // Reads the OPZ_ settings riempiArchivio stored in param.
    leggiOpzioni();
    // Prints the settings in force after any overrides.
    std::printf("journal_mode %s, synchronous %s, wal_autocheckpoint %s, cache_size %s\n",
                qPrintable(valoreSQL("pragma journal_mode")), qPrintable(valoreSQL("pragma synchronous")),
                qPrintable(valoreSQL("pragma wal_autocheckpoint")),
                qPrintable(valoreSQL("pragma cache_size")));
    // Counts taken before Ricevi, so the differences below are its own inserts.
    const qint64 prenPrima = valoreSQL("select count(*) from bookings").toLongLong();
    const qint64 outPrima = valoreSQL("select count(*) from smsout").toLongLong();
    QElapsedTimer t;
    t.start();
    const QString esito = Ricevi();
    const double secondi = t.nsecsElapsed() / 1e9;
    const long memoriaDopo = piccoMemoriaKB();

    Scritture w;
    w.prenotazioni = valoreSQL("select count(*) from bookings").toLongLong() - prenPrima;
    w.smsout = valoreSQL("select count(*) from smsout").toLongLong() - outPrima;
    // A plain count, not a difference: prefilled bookings all carry msg_scarto '...', so only rows
    // Ricevi changed match.
    w.modifiche = valoreSQL("select count(*) from bookings where stato = 'C'"
                            " and (msg_scarto = 'PRENOTAZIONE MODIFICATA DAL CLIENTE'"
                            " or msg_scarto = 'CANCELLATA DAL CLIENTE TRAMITE SMS')")
                      .toLongLong();
    const QString rimasti = valoreSQL("select count(*) from smsin where stato = 0");
    const QString scartati = valoreSQL("select count(*) from smsin where stato = 9");
    // Closed before the baselines open their own copies.
    chiudiDatabase();

    const double puro = sqlitePuro("puro.db", nSMS, w, nMittenti, false);
    const double equo = sqlitePuro("equo.db", nSMS, w, nMittenti, true);

    std::printf("Ricevi: %s\n", qPrintable(esito));
    // For example 10 000 SMS in 2.5 s print 4000 SMS/s.
    std::printf("  %d SMS in %.3f s = %.0f SMS/s (left unprocessed: %s, discarded: %s)\n", nSMS,
                secondi, nSMS / secondi, qPrintable(rimasti), qPrintable(scartati));
    std::printf("  writes: %lld bookings, %lld answers, %lld changed/cancelled, %d SMS marks\n",
                w.prenotazioni, w.smsout, w.modifiche, nSMS);
    std::printf("plain SQLite, same writes, one transaction: %.3f s\n", puro);
    // Above 1, Ricevi took longer than the plain writes.
    std::printf("ratio Ricevi / plain: %.2f\n", secondi / puro);
    std::printf("plain SQLite, same writes, one commit per SMS (fair baseline): %.3f s\n", equo);
    std::printf("ratio Ricevi / fair baseline: %.2f\n", secondi / equo);
    std::printf("peak memory (ru_maxrss): %ld KB after setup, %ld KB after Ricevi\n", memoriaPrima,
                memoriaDopo);
    return 0;
}
