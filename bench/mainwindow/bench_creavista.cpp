// CreaVista for a day with 300 bookings in a database of 1 000 000 bookings:
// list, counters, bars and week grid. Prints the median in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_creavista [--grab finestra.png]

#include "../banco_bench.h"
#include "ciclo.h"
#include "database.h"
#include "frmprenotazioni.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
// Fills the database in one transaction: 10 000 senders, then 1 000 000 bookings from a recursive
// counter i = 0..999999. The day offset is (i % 3334) - 3000, so it runs from -3000 to +333 days
// around today. Offset 0 comes from i = 3000 + 3334k with k = 0..299, which gives the 300 bookings
// on today. Stato follows i % 6: 0 gives C, 1 and 2 give A, 3 to 5 give L. Zona alternates F/N and
// coperti cycles 1..9.
void riempi()
{
    QSqlQuery q(connessione());
    q.exec(QStringLiteral("begin"));
    // Every 50th sender gets tipo 'V'. Telephones run from 3331000001 upward.
    q.exec(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) "
                          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                          "select '333' || (1000000 + i), 'Cliente ' || i, case when i % 50 = 0 then 'V' else '' end from n"));
    // Sender i % 10000 + 1 matches the ids of the 10 000 senders inserted just above. Every
    // twelfth booking (i % 12 == 1) points at smsout row 5.
    q.prepare(QStringLiteral(
        "insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, zona, pasto, nota, "
        "stato, id_smsout_rif) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 999999) "
        "select '2026-01-01 10:00:00', i % 10000 + 1, 'Cliente ' || (i % 10000 + 1), 1 + i % 9, "
        "date(?, '+' || ((i % 3334) - 3000) || ' days'), '2030', case when i % 2 = 0 then 'F' else 'N' end, 'C', "
        "'nota', case i % 6 when 0 then 'C' when 1 then 'A' when 2 then 'A' else 'L' end, "
        "case when i % 12 = 1 then 5 else 0 end from n"));
    // The only bound value is today's ISO date, so offset 0 lands on the day the benchmark shows.
    q.addBindValue(dataISO(oggi()));
    q.exec();
    q.exec(QStringLiteral("commit"));
    // Refreshes the planner statistics after a million inserts, so the timed queries run with
    // plans that fit the filled tables.
    q.exec(QStringLiteral("analyze"));
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BancoBench banco(app.arguments());
    QElapsedTimer t;
    t.start();
    riempi();
    std::printf("database: %s bookings, %lld ms to fill\n",
                qPrintable(valoreSQL(QStringLiteral("select count(*) from bookings"))), t.elapsed());
    std::printf("day: %s bookings\n",
                qPrintable(valoreSQL(QStringLiteral("select count(*) from bookings where giorno = ?"), {dataISO(oggi())})));
    leggiOpzioni();

    frmPrenotazioni w;
    w.settimana()->prepara();
    w.resize(1600, 1000);
    w.show();
    // Selecting today in the calendar puts the window on the day with the 300 bookings.
    w.findChild<QCalendarWidget*>(QStringLiteral("Calendario"))->setSelectedDate(oggi());

    // Each area is measured apart: 30 refreshes, with the median of the wall times and the
    // processor time averaged over the same refreshes.
    for (int area : {0, 1, 2, 3}) {
        w.scegliArea(area);
        QList<double> tempi;
        const std::clock_t cpu0 = std::clock();
        int volte = 0;
        for (int i = 0; i < 30; ++i) {
            QElapsedTimer c;
            c.start();
            w.CreaVista();
            tempi << c.nsecsElapsed() / 1e6;
            ++volte;
        }
        // Processor time of every thread, steadier than the clock on a busy machine.
        const double cpu = 1000.0 * double(std::clock() - cpu0) / CLOCKS_PER_SEC / volte;
        // The row count comes from the list shown after the last refresh of that area.
        std::printf("CreaVista area %d (%d rows): median %.1f ms, processor %.1f ms per refresh\n", area,
                    w.listaCorrente()->topLevelItemCount(), mediana(tempi), cpu);
    }

    // With --grab, area 1 is shown again and the whole window is saved to the given file.
    if (!banco.fileImmagine.isEmpty()) {
        w.scegliArea(1);
        w.grab().save(banco.fileImmagine);
    }
    return 0;
}
