// The customers window with 100 000 customers: time from opening to a full
// list, for the range shown at opening ("A - G") and for "Tutti", the sort
// of a column, and the longest stretch without handling window events while
// the list fills. Prints medians in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_clienti [--grab clienti.png]

#include "../banco_bench.h"
#include "archivioclienti.h"
#include "database.h"
#include "frmstatclienti.h"
#include "opzioni.h"
#include "runner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
constexpr int kClienti = 100000;

void riempi()
{
    QSqlQuery q(connessione());
    q.exec(QStringLiteral("begin"));
    // Names spread over the alphabet; one in 40 V.I.P., one in 97 black-listed.
    q.exec(QStringLiteral(
        "insert into mittenti (telefono, nominativo, tipo) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "select '+39333' || (1000000 + i), char(65 + i % 26) || char(65 + (i / 26) % 26) || 'SSI ' || i, "
        "case when i % 40 = 0 then 'V' when i % 97 = 0 then 'B' else '' end from n")
               .arg(kClienti));
    q.exec(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren, tot_coperti, tot_canc, tot_modi, "
                          "ultima_pren) select id_mittente, id_mittente % 150, (id_mittente % 150) * 3, "
                          "id_mittente % 7, id_mittente % 5, date('2026-01-01', '+' || (id_mittente % 365) || "
                          "' days') from mittenti"));
    q.exec(QStringLiteral("commit"));
    q.exec(QStringLiteral("analyze"));
}

// Processor time of this process in milliseconds: on a machine shared with
// other work the wall-clock figures grow, this one much less.
double cpuMs()
{
    return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

// Runs the event loop until the list holds `righe` rows and is no longer
// filling; returns the longest gap between two turns of the event loop.
double attendiLista(frmStatClienti& d, int righe)
{
    QElapsedTimer giro;
    giro.start();
    double piuLungo = 0;
    QTimer battito;
    battito.setInterval(0);
    QObject::connect(&battito, &QTimer::timeout, [&] {
        piuLungo = std::max(piuLungo, giro.nsecsElapsed() / 1e6);
        giro.restart();
    });
    battito.start();
    while (d.inRiempimento() || d.lvStatClienti->model()->rowCount() != righe)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    battito.stop();
    return piuLungo;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BancoBench banco(app.arguments());
    QElapsedTimer t;
    t.start();
    riempi();
    leggiOpzioni();
    // The rows the window shows for "A - G", counted by the range's own rule.
    const int inAG = interrogaClienti(0).conteggio();
    std::printf("database: %s customers (%d in A - G), %lld ms to fill\n",
                qPrintable(valoreSQL(QStringLiteral("select count(*) from stat_mittenti"))), inAG, t.elapsed());

    {
        QList<double> q, conv;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer c;
            c.start();
            const Righe rs = interrogaClienti(3);
            q << c.nsecsElapsed() / 1e6;
            c.restart();
            QList<RigaCliente> righe;
            for (const Riga& r : rs)
                righe.append(rigaCliente(r));
            conv << c.nsecsElapsed() / 1e6;
        }
        std::printf("query Tutti: median %.1f ms; rows to texts: median %.1f ms\n", mediana(q), mediana(conv));
    }
    QList<double> apertura, tutti, ordina, aperturaCpu, tuttiCpu, ordinaCpu;
    double pausaMassima = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer c;
        c.start();
        double cpu = cpuMs();
        frmStatClienti d;
        d.show();
        pausaMassima = std::max(pausaMassima, attendiLista(d, inAG));
        apertura << c.nsecsElapsed() / 1e6;
        aperturaCpu << cpuMs() - cpu;

        c.restart();
        cpu = cpuMs();
        d.gruppoIntervalli->button(3)->click();
        pausaMassima = std::max(pausaMassima, attendiLista(d, kClienti));
        tutti << c.nsecsElapsed() / 1e6;
        tuttiCpu << cpuMs() - cpu;

        c.restart();
        cpu = cpuMs();
        d.ordinaColonna(0);
        QCoreApplication::processEvents();
        ordina << c.nsecsElapsed() / 1e6;
        ordinaCpu << cpuMs() - cpu;

        if (i == 0 && !banco.fileImmagine.isEmpty())
            d.grab().save(banco.fileImmagine);
    }
    std::printf("open with range A - G (%d rows): median %.1f ms (processor %.1f ms)\n", inAG, mediana(apertura),
                mediana(aperturaCpu));
    std::printf("range Tutti (%d rows): median %.1f ms (processor %.1f ms)\n", kClienti, mediana(tutti),
                mediana(tuttiCpu));
    std::printf("sort by Cliente (%d rows): median %.1f ms (processor %.1f ms)\n", kClienti, mediana(ordina),
                mediana(ordinaCpu));
    std::printf("longest time without handling events while filling: %.1f ms\n", pausaMassima);
    return 0;
}
