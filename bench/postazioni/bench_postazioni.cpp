// Several workstations on one PostgreSQL server: three booking managers
// (each processing the SMS as they are stored, refreshing its view on the
// server's announcements, and with operators acting on the bookings) and
// one gateway (storing booking and cancellation SMS, and sending what is
// queued with the claim of the real one) on synthetic traffic. At the end:
// nothing lost or doubled, how far behind each workstation's view was, and
// Ricevi's SMS per second on PostgreSQL next to SQLite's.
//
//   bench_postazioni [secondi]        (600 by default)
//
// The server: RISTAVO_DB when set (an empty database), else a throw-away
// one started with tests/postgres/serverprova.sh (RISTAVO_SORGENTI or the
// source folder this was built from).

#include "concorrenza.h"
#include "database.h"
#include "dialetto.h"
#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "osservatore.h"
#include "prenotazionevista.h"
#include "runner.h"
#include "statosms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {

// Wall-clock milliseconds. The commit moment in one process and the seen moment in another can be
// subtracted only because every workstation is a child process on this same machine.
qint64 oraMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A change a workstation made, with the moment of its commit: the others'
// views are measured against it.
void segnaCambio(const QString& chi)
{
    // The insert fires the statement trigger created in main, so each recorded change also reaches
    // the other workstations as an announcement. The callers here insert it inside their open
    // transaction, just before confirming it.
    scriviSQL(QStringLiteral("insert into bench_cambi (chi, istante) values (?, ?)"), {chi, oraMs()});
}

// Builds a booking SMS text. For example, cliente 42 with draws 3, "ven" and 20 gives
// "pren.Cliente42.3.ven.20".
QString testoPrenotazione(QRandomGenerator& r, int cliente)
{
    static const char* giorni[] = {"lun", "mar", "mer", "gio", "ven", "sab", "dom"};
    return QStringLiteral("pren.Cliente%1.%2.%3.%4")
        .arg(cliente)
        .arg(1 + r.bounded(6))
        .arg(QLatin1String(giorni[r.bounded(7)]))
        .arg(r.bounded(2) ? 20 : 13);
}

// ---- The gateway -------------------------------------------------------------

int gateway(int secondi, int perSecondo)
{
    // A fixed seed makes the gateway send the same sequence of texts and senders on every run.
    QRandomGenerator r(7);
    QElapsedTimer t;
    t.start();
    qint64 immessi = 0;
    qint64 inviati = 0;
    QTimer passo;
    // Ticks once a second (passo.start(1000)). Each tick stores perSecondo SMS while the traffic
    // lasts, then sends whatever is queued.
    QObject::connect(&passo, &QTimer::timeout, [&] {
        // After the traffic, a few seconds more to send the last answers.
        if (t.elapsed() >= qint64(secondi) * 1000 + 8000) {
            QCoreApplication::quit();
            return;
        }
        // Stored as the gateway stores: one transaction per listing.
        if (t.elapsed() < qint64(secondi) * 1000) {
            // The perSecondo inserts and their bench_cambi row are confirmed together by
            // tr.conferma(). The managers therefore find a whole listing at once.
            Transazione tr;
            for (int i = 0; i < perSecondo; ++i) {
                // 300 customers. One SMS in ten is a cancellation, "canc.gio" or "canc.ven".
                const int cliente = r.bounded(300);
                const QString testo = r.bounded(10) == 0
                    ? QStringLiteral("canc.%1").arg(QLatin1String(r.bounded(2) ? "gio" : "ven"))
                    : testoPrenotazione(r, cliente);
                // The number is padded to 7 digits: cliente 42 gives "+393330000042". Stato 0 is
                // the value the managers count as still to process.
                scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato)"
                                         " values (?, ?, ?, ?, 0)"),
                          {QStringLiteral("+39333%1").arg(cliente, 7, 10, QLatin1Char('0')), testo,
                           dataOraISO(adesso()), dataOraISO(adesso())});
                ++immessi;
            }
            segnaCambio(QStringLiteral("gateway"));
            tr.conferma();
        }
        // Sending: the claim, then the outcome.
        const Righe daInviare =
            righeSQL(QStringLiteral("select id_smsout from smsout where stato = ? order by id_smsout"), {kSmsDaInviare});
        for (const Riga& r : daInviare) {
            const qint64 id = r.campo(0).toLongLong();
            // The update only matches while the row is still kSmsDaInviare. An affected count
            // other than 1 means another process changed it after the select, so the row is
            // skipped.
            const int presa =
                scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ? and stato = ?"),
                          {kSmsInInvio, dataOraISO(adesso()), id, kSmsDaInviare});
            if (presa != 1)
                continue;
            // The outcome is written as a second, unconditional update, once the claim has
            // succeeded.
            scriviSQL(QStringLiteral("update smsout set stato = ? where id_smsout = ?"), {kSmsInviato, id});
            ++inviati;
        }
    });
    passo.start(1000);
    QCoreApplication::exec();
    // Goes to stdout, which main collects from this child and reprints.
    std::printf("gateway immessi=%lld inviati=%lld\n", immessi, inviati);
    return 0;
}

// ---- A booking manager -------------------------------------------------------

int gestore(const QString& nome, int secondi)
{
    // The seed is derived from the workstation name, so the three managers draw different operator
    // actions.
    QRandomGenerator r(quint32(qHash(nome)));
    QList<qint64> ritardi;
    // Starts after the highest change already present, so only changes made after this manager
    // started are measured.
    qint64 ultimoVisto = valoreSQL(QStringLiteral("select coalesce(max(id), 0) from bench_cambi")).toLongLong();
    qint64 azioni = 0;
    qint64 rifiutate = 0;
    qint64 vistePrese = 0;
    QElapsedTimer t;
    t.start();

    // The view: what the main window reads for a day, then the changes it
    // now shows with the moment each was made.
    auto rinfresca = [&] {
        // The count result is discarded. The query is there only to load the database as the
        // window's read would, for the day after tomorrow.
        ++vistePrese;
        valoreSQL(QStringLiteral("select count(*) from bookings where giorno = ? and stato = 'A'"),
                  {dataISO(adesso().date().addDays(2))});
        // Fetches every change newer than the last one seen, in id order. All of them share the
        // single moment ora taken just after.
        const Righe cambi =
            righeSQL(QStringLiteral("select id, istante, chi from bench_cambi where id > ? order by id"), {ultimoVisto});
        const qint64 ora = oraMs();
        for (const Riga& c : cambi) {
            // Delays are taken only for other workstations' changes. A change committed at 1000 ms
            // and seen at 1250 ms counts 250 ms.
            ultimoVisto = std::max(ultimoVisto, c.campo(0).toLongLong());
            if (c.testoCampo(2) != nome)
                ritardi << ora - c.campo(1).toLongLong();
        }
    };

    // Ricevi's progress callback records a change under this manager's name, so the other managers
    // measure how late they see the SMS it processed.
    impostaAvanzamentoRicevi([&] { segnaCambio(nome); });
    OsservatoreArchivio osservatore;
    // On each server announcement, pending SMS are processed first and then the view is refreshed,
    // so a refresh includes this manager's own Ricevi work.
    QObject::connect(&osservatore, &OsservatoreArchivio::cambiato, [&] {
        if (valoreSQL(QStringLiteral("select count(*) from smsin where stato = ?"), {0}).toLongLong() > 0)
            Ricevi();
        rinfresca();
    });
    osservatore.avvia();

    // The operators: every second or two one of them acts on a booking seen
    // at the previous tick (the moment spent reading the list), as the
    // others may have done meanwhile.
    QTimer operatori;
    qint64 visto = 0;
    QString statoVisto;
    // One operator action per tick until the traffic time is over; the timer then stops for good.
    QObject::connect(&operatori, &QTimer::timeout, [&] {
        if (t.elapsed() >= qint64(secondi) * 1000) {
            operatori.stop();
            return;
        }
        // The next tick comes 500 to 1499 ms later.
        operatori.setInterval(500 + r.bounded(1000));
        // On the first tick visto is still 0, so that tick only picks a booking to act on.
        if (visto > 0) {
            ++azioni;
            Transazione tr;
            bool fatta;
            // An 'A' booking gets a new table half of the time. Otherwise the state turns L to A,
            // A to C and anything else to L. A false result is counted in rifiutate and records no
            // change.
            if (statoVisto == QLatin1String("A") && r.bounded(2)) {
                fatta = aggiornaPrenotazioneVista(leggiPrenotazioneVista(visto), QStringLiteral("tavolo = ?"),
                                                  {QString::number(r.bounded(40))});
            } else {
                const QString nuovo = statoVisto == QLatin1String("L") ? QStringLiteral("stato = 'A'")
                    : statoVisto == QLatin1String("A")                 ? QStringLiteral("stato = 'C'")
                                                                       : QStringLiteral("stato = 'L'");
                fatta = aggiornaSeNelloStato(visto, statoVisto, nuovo, {});
            }
            if (fatta)
                segnaCambio(nome);
            else
                ++rifiutate;
            tr.conferma();
        }
        // Picks one of L, A and C with equal chance.
        statoVisto = QString(QLatin1Char("LAC"[r.bounded(3)]));
        // Takes the newest or second newest booking in that state. The three managers often land
        // on the same rows, which is what makes their actions collide.
        visto = valoreSQL(QStringLiteral("select id_book from bookings where stato = ?"
                                         " order by id_book desc limit 1 offset ?"),
                          {statoVisto, r.bounded(2)})
                    .toLongLong();
    });
    operatori.start(1000);

    // After the traffic: what is left is processed, then the end.
    QTimer fine;
    QObject::connect(&fine, &QTimer::timeout, [&] {
        // Waits 3 s past the traffic time. After that, each 500 ms tick processes any pending SMS
        // and quits only once none are left.
        if (t.elapsed() < qint64(secondi) * 1000 + 3000)
            return;
        if (valoreSQL(QStringLiteral("select count(*) from smsin where stato = 0")).toLongLong() > 0) {
            Ricevi();
            return;
        }
        QCoreApplication::quit();
    });
    fine.start(500);
    QCoreApplication::exec();
    // The observer is stopped before the last refresh. That refresh then collects the changes
    // still unseen without further announcements.
    osservatore.ferma();
    rinfresca();

    std::sort(ritardi.begin(), ritardi.end());
    // Percentile by index, clamped to the last element. With 20 delays, p = 0.5 reads index 10 and
    // p = 0.95 reads index 19. An empty list gives 0.
    const auto perc = [&](double p) {
        return ritardi.isEmpty() ? 0 : ritardi.at(std::min<qsizetype>(ritardi.size() - 1, qsizetype(p * ritardi.size())));
    };
    std::printf("%s azioni=%lld rifiutate=%lld viste=%lld cambi=%lld ritardo_mediano_ms=%lld ritardo_p95_ms=%lld "
                "ritardo_max_ms=%lld\n",
                qPrintable(nome), azioni, rifiutate, vistePrese, qint64(ritardi.size()), perc(0.5), perc(0.95),
                ritardi.isEmpty() ? 0 : ritardi.last());
    return 0;
}

// ---- Ricevi alone: SMS per second ----------------------------------------------

void riempiSMS(int quanti)
{
    QRandomGenerator r(11);
    Transazione tr;
    for (int i = 0; i < quanti; ++i) {
        const int cliente = r.bounded(1000);
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato)"
                                 " values (?, ?, ?, ?, 0)"),
                  {QStringLiteral("+39333%1").arg(cliente, 7, 10, QLatin1Char('0')), testoPrenotazione(r, cliente),
                   dataOraISO(adesso()), dataOraISO(adesso())});
    }
    tr.conferma();
}

double smsAlSecondo(int quanti)
{
    riempiSMS(quanti);
    QElapsedTimer t;
    t.start();
    Ricevi();
    // The divisor is at least 1 ms, so a very fast Ricevi cannot divide by zero. For example, 2000
    // SMS in 400 ms gives 5000 SMS/s.
    return quanti * 1000.0 / std::max<qint64>(1, t.elapsed());
}

void opzioniDelBanco()
{
    // The same parameters are written to both databases and then reloaded, so SQLite and the
    // server run Ricevi under identical options.
    for (const auto& [k, v] : {std::pair{"OPZ_COPAUTO", "1"}, {"OPZ_MAXCOPF", "60"}, {"OPZ_MAXCOPN", "60"},
                               {"OPZ_COPSMS", "1"}, {"OPZ_SMSATT", "1"}, {"OPZ_CLOSEG", "0"}})
        scriviParametro(QString::fromLatin1(k), QString::fromLatin1(v));
    leggiOpzioni(QString());
}

QString cartellaSorgenti()
{
    const QString env = qEnvironmentVariable("RISTAVO_SORGENTI");
    // Falls back to the source folder compiled in as RISTAVO_SORGENTI.
    return env.isEmpty() ? QStringLiteral(RISTAVO_SORGENTI) : env;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    impostaProgramma(Programma::Ristavo);
    const QStringList a = app.arguments();

    // Roles of the child processes: the database comes from RISTAVO_DB.
    if (a.value(1) == QLatin1String("--ruolo")) {
        // A child opens the database named by the environment variable that the parent set before
        // starting it.
        if (!apriDatabase())
            return 2;
        leggiOpzioni(QString());
        const int secondi = a.value(3).toInt();
        // The gateway stores 3 SMS per second. Any other role name becomes a booking manager with
        // that name.
        return a.value(2) == QLatin1String("gateway") ? gateway(secondi, 3) : gestore(a.value(2), secondi);
    }

    // Traffic length in seconds. A non-numeric argument gives 0.
    const int secondi = a.size() > 1 ? a.value(1).toInt() : 600;
    QTemporaryDir lavoro;
    // Everything runs inside a temporary folder that is removed when lavoro is destroyed.
    QDir::setCurrent(lavoro.path());
    QString url = qEnvironmentVariable(kVariabileDatabase);
    const QString script = cartellaSorgenti() + QStringLiteral("/tests/postgres/serverprova.sh");
    const QString statoServer = lavoro.filePath(QStringLiteral("server"));
    // The server started here is stopped at the end, whatever happens.
    struct Fermo {
        // Declared after lavoro, so it is destroyed first, and the server's state folder still
        // exists when "ferma" runs.
        QString script, stato;
        bool avviato;
        ~Fermo()
        {
            if (avviato)
                QProcess::execute(script, {QStringLiteral("ferma"), stato});
        }
    } fermo{script, statoServer, url.isEmpty()};
    // Without a database variable, a throw-away server is started and its connection data read
    // back.
    if (url.isEmpty()) {
        if (QProcess::execute(script, {QStringLiteral("avvia"), statoServer}) != 0) {
            std::fprintf(stderr, "server di prova non avviato\n");
            return 1;
        }
        QFile f(statoServer + QStringLiteral("/server.conf"));
        f.open(QIODevice::ReadOnly);
        QMap<QString, QString> c;
        // Each "key=value" line is split at its first '='. Lines with no '=' or starting with it
        // are skipped.
        for (const QString& riga : QString::fromUtf8(f.readAll()).split('\n')) {
            const int u = riga.indexOf('=');
            if (u > 0)
                c[riga.left(u)] = riga.mid(u + 1);
        }
        // User, password and database name are percent-encoded so their characters cannot break
        // the URL. Host and port go in as they are.
        auto cod = [](const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); };
        url = QStringLiteral("postgresql://%1:%2@%3:%4/%5")
                  .arg(cod(c.value("utente")), cod(c.value("password")), c.value("host"), c.value("porta"),
                       cod(c.value("database")));
        // Setting the variable lets apriDatabase() below, and the child processes that inherit the
        // environment, find the server.
        qputenv(kVariabileDatabase, url.toUtf8());
    }
    // Ricevi alone, on SQLite and on the server.
    const int quanti = 2000;
    double sqlite = 0;
    {
        // SQLite is measured in its own subfolder and database file, closed before the server
        // database is opened.
        QDir().mkpath(QStringLiteral("sqlite"));
        QDir::setCurrent(lavoro.filePath(QStringLiteral("sqlite")));
        creaDatabase(QStringLiteral("Ristavo.db"));
        apriDatabase(QStringLiteral("Ristavo.db"));
        opzioniDelBanco();
        sqlite = smsAlSecondo(quanti);
        chiudiDatabase();
        QDir::setCurrent(lavoro.path());
    }
    if (!apriDatabase()) {
        std::fprintf(stderr, "database non aperto\n");
        return 1;
    }
    // A database given from outside may be empty, so the tables are created when the schema is
    // missing.
    if (!schemaPresente(connessione()))
        creaTabelle(connessione());
    opzioniDelBanco();
    const double server = smsAlSecondo(quanti);
    std::printf("Ricevi, %d SMS in una postazione: SQLite %.0f SMS/s, PostgreSQL %.0f SMS/s\n", quanti, sqlite,
                server);
    std::fflush(stdout);

    // The traffic starts on an emptied archive.
    for (const char* t : {"smsin", "smsout", "bookings", "mittenti", "stat_mittenti"})
        scriviSQL(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    // Identity ids give each recorded change a position the managers can follow with "id > last
    // seen".
    scriviSQL(QStringLiteral("create table if not exists bench_cambi (id bigint generated by default as identity"
                             " primary key, chi text, istante bigint)"));
    // A statement-level trigger announces each insert into bench_cambi, which is what wakes the
    // other managers' observers.
    scriviSQL(QStringLiteral("create or replace trigger ristavo_annuncia after insert on bench_cambi"
                             " for each statement execute function ristavo_annuncia()"));

    // Three managers named cassa, sala and ufficio plus the gateway. All four are started before
    // any is waited for, so they run together.
    QList<QProcess*> figli;
    for (const QString& ruolo : {QStringLiteral("cassa"), QStringLiteral("sala"), QStringLiteral("ufficio"),
                                 QStringLiteral("gateway")}) {
        auto* p = new QProcess(&app);
        // The children's stderr passes through to this process, while their stdout is kept for the
        // reports printed below.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--ruolo"), ruolo, QString::number(secondi)});
        figli << p;
    }
    bool bene = true;
    for (QProcess* p : figli) {
        // Waits at most max(60, 3 × secondi) seconds per child. The wait comes before "&& bene",
        // so every child is still waited for after an earlier one failed.
        bene = p->waitForFinished(qMax(60, secondi * 3) * 1000) && p->exitCode() == 0 && bene;
        std::printf("%s", p->readAllStandardOutput().constData());
    }

    const auto n = [](const char* sql) { return valoreSQL(QString::fromLatin1(sql)).toLongLong(); };
    const qint64 ricevuti = n("select count(*) from smsin");
    const qint64 inAttesa = n("select count(*) from smsin where stato = 0");
    // Counts SMS ids that ended up on more than one booking.
    const qint64 doppie = n("select count(*) from (select id_smsin_rif from bookings group by id_smsin_rif"
                            " having count(*) > 1) as d");
    // Booking SMS that were processed (stato 1). Every one must have produced exactly one booking.
    const qint64 prenElaborate = n("select count(*) from smsin where stato = 1 and messaggio like 'pren.%'");
    const qint64 prenotazioni = n("select count(*) from bookings");
    const qint64 clientiDoppi = n("select count(*) from (select telefono from mittenti group by telefono"
                                  " having count(*) > 1) as d");
    const qint64 nonInviati = n("select count(*) from smsout where stato <> 1");
    std::printf("SMS ricevuti %lld, ancora da elaborare %lld; prenotazioni %lld per %lld SMS di prenotazione "
                "elaborati; SMS con più di una prenotazione %lld; clienti doppi %lld; risposte %lld, non inviate %lld\n",
                ricevuti, inAttesa, prenotazioni, prenElaborate, doppie, clientiDoppi, n("select count(*) from smsout"),
                nonInviati);
    // Nothing is lost when nothing is still waiting and bookings match processed booking SMS.
    // Nothing is doubled when no SMS or telephone appears twice.
    const bool integro = inAttesa == 0 && doppie == 0 && clientiDoppi == 0 && prenotazioni == prenElaborate;
    std::printf("%s\n", integro && bene ? "Nulla perso né doppio." : "ERRORE: qualcosa è perso o doppio.");
    chiudiDatabase();
    return integro && bene ? 0 : 1;
}
