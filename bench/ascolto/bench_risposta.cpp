// From a booking SMS reaching the terminal to its answer accepted by the
// terminal: the real booking engine (the booking manager's listening, in this
// process) and the real telvara in mode ASC against modemsim, with the
// production timings.
//
//   RISTAVO_BIN_DIR=build/bin build/bin/bench_risposta [bookings] [burst]
//
// 1. `bookings` SMS (50), one a second: median and 95th percentile.
// 2. `burst` SMS (300) at once: the time until every answer went.
// 3. "Invia / Ricevi" by hand with nothing to do, listening and periodic.
// 0. First, the idle pair: the CPU both programs take in 30 s of nothing.

#include "ascolto.h"
#include "ciclo.h"
#include "database.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "scambio.h"
#include "simcontrol.h"
#include "statedir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QJsonObject>
#include <QLockFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Waits with the event loop asleep between events, as a program at rest.
void attendi(int ms)
{
    QEventLoop ciclo;
    QTimer::singleShot(ms, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

template <class F> bool finche(F condizione, int ms)
{
    QDeadlineTimer fine(ms);
    while (!condizione()) {
        if (fine.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

QString numero(int i)
{
    return QStringLiteral("+39347%1").arg(i, 7, 10, QLatin1Char('0'));
}

QString testo(int i)
{
    const QDate giorno = QDate::currentDate().addDays(1 + i % 20);
    return QStringLiteral("pren.Cliente %1.%2.%3.2030").arg(i).arg(2 + i % 5).arg(giorno.toString(QStringLiteral("dd-MM-yyyy")));
}

void inietta(const SimControl& sim, int i)
{
    QString errore;
    if (!StateDir::writeInjection(sim.dir(), QJsonObject{{"from", numero(i)}, {"text", testo(i)}}, &errore)) {
        std::fprintf(stderr, "%s\n", qPrintable(errore));
        std::exit(1);
    }
}

// CPU seconds used so far by this process, and by another one.
double cpuProprio()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double cpuDi(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray t = f.readAll();
    const QList<QByteArray> campi = t.mid(t.lastIndexOf(')') + 2).split(' ');
    return (campi.value(11).toLongLong() + campi.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double percentile(QList<double> v, double p)
{
    std::sort(v.begin(), v.end());
    if (v.isEmpty())
        return 0;
    const qsizetype i = std::min<qsizetype>(v.size() - 1, qsizetype(p * (v.size() - 1) + 0.5));
    return v[i];
}

// The answers the terminal took, by destination.
QSet<QString> risposte(const SimControl& sim)
{
    QSet<QString> r;
    for (const auto& s : sim.sent())
        if (s.ok)
            r.insert(s.to);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int nPrenotazioni = a.size() > 1 ? a[1].toInt() : 50;
    const int nRaffica = a.size() > 2 ? a[2].toInt() : 300;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    impostaProgramma(Programma::Ristavo);
    if (!creaDatabase(QStringLiteral("Ristavo.db")) || !apriDatabase()) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }
    for (const auto& [k, v] : {std::pair{"OPZ_ASCOLTO", "1"}, {"OPZ_COPAUTO", "1"}, {"OPZ_MAXCOPF", "100000"},
                               {"OPZ_MAXCOPN", "100000"}, {"OPZ_COPSMS", "1"}, {"OPZ_SMSATT", "1"},
                               {"OPZ_DENOM", "Trattoria"}})
        scriviParametro(QString::fromLatin1(k), QString::fromLatin1(v));
    leggiOpzioni();

    // A SIM that holds the whole burst: the network would otherwise keep
    // what does not fit until the gateway has made room.
    SimControl sim({QStringLiteral("--poll"), QStringLiteral("10"), QStringLiteral("--sm-size"), QStringLiteral("1000")});
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return 1;
    }
    qputenv("TELVARA_PORT", sim.portPath().toLocal8Bit());
    qputenv("TELVARA_SOLO_PORTA", "1");
    impostaPercorsoTelvara(QDir(qEnvironmentVariable("RISTAVO_BIN_DIR")).absoluteFilePath(QStringLiteral("telvara")));

    AscoltoTerminale ascolto;
    ascolto.avvia();
    if (!finche([] { return leggiStatoTerminale().stato == StatoTerminale::Ascolto; }, 30000)) {
        std::fprintf(stderr, "the gateway does not listen\n");
        return 1;
    }

    // 0. Idle.
    {
        qint64 pid = 0;
        QString host, nome;
        QLockFile(QDir::current().absoluteFilePath(QStringLiteral("Telvara.lock"))).getLockInfo(&pid, &host, &nome);
        const double io0 = cpuProprio();
        const double gw0 = cpuDi(pid);
        attendi(30000);
        std::printf("idle for 30 s: booking manager's watch %.2f %% of a core, listening gateway %.2f %%\n",
                    (cpuProprio() - io0) / 30 * 100, (cpuDi(pid) - gw0) / 30 * 100);
    }

    // 1. One a second.
    QList<double> ritardi;
    QHash<QString, qint64> partenza;
    QElapsedTimer orologio;
    orologio.start();
    QSet<QString> viste;
    for (int i = 0; i < nPrenotazioni; ++i) {
        partenza.insert(numero(i), orologio.elapsed());
        inietta(sim, i);
        const qint64 prossimo = orologio.elapsed() + 1000;
        while (orologio.elapsed() < prossimo) {
            for (const QString& n : risposte(sim)) {
                if (!viste.contains(n) && partenza.contains(n)) {
                    viste.insert(n);
                    ritardi << (orologio.elapsed() - partenza.value(n)) / 1000.0;
                }
            }
            attendi(20);
        }
    }
    finche([&] { return risposte(sim).size() >= nPrenotazioni; }, 30000);
    for (const QString& n : risposte(sim)) {
        if (!viste.contains(n) && partenza.contains(n)) {
            viste.insert(n);
            ritardi << (orologio.elapsed() - partenza.value(n)) / 1000.0;
        }
    }
    std::printf("%d bookings one a second: %lld answered; SMS to answer median %.2f s, 95th percentile %.2f s, "
                "max %.2f s\n",
                nPrenotazioni, qlonglong(ritardi.size()), percentile(ritardi, 0.5), percentile(ritardi, 0.95),
                percentile(ritardi, 1.0));

    // 2. A burst.
    const int prima = int(risposte(sim).size());
    QElapsedTimer raffica;
    raffica.start();
    for (int i = 0; i < nRaffica; ++i)
        inietta(sim, 100000 + i);
    const bool tutte = finche([&] { return risposte(sim).size() >= prima + nRaffica; }, 300000);
    std::printf("burst of %d bookings: %s (%lld) in %.1f s\n", nRaffica, tutte ? "all answered" : "NOT all answered",
                qlonglong(risposte(sim).size() - prima), raffica.elapsed() / 1000.0);

    // 3. "Invia / Ricevi" by hand with nothing to do.
    const int elenchi = int(sim.commands(QStringLiteral("AT+CMGL")).size());
    QElapsedTimer mano;
    mano.start();
    ascolto.richiediScambio();
    finche([&] { return sim.commands(QStringLiteral("AT+CMGL")).size() >= elenchi + 3; }, 30000);
    std::printf("Invia / Ricevi by hand, nothing to do, listening: %.2f s\n", mano.elapsed() / 1000.0);

    ascolto.termina();
    finche([] { return valoreSQL(QStringLiteral("select valore from param where chiave = 'WORK_SMSG'"))
                       == QLatin1String("STOP"); },
           30000);
    scriviParametro(QStringLiteral("OPZ_ASCOLTO"), QStringLiteral("0"));
    scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("False"));
    leggiOpzioni();
    impostaAttesaScambio(50, 60);
    CicloScambio ciclo;
    mano.restart();
    ciclo.riceviEInvia();
    std::printf("Invia / Ricevi by hand, nothing to do, periodic: %.2f s\n", mano.elapsed() / 1000.0);
    return 0;
}
