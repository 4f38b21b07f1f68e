// Opening the statistics window (totals, chart, first paint) on a database of
// 1 000 000 bookings over ten years, per weekday and per month, and writing
// the detail report. Prints the first and the median time in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_statistiche [--grab cartella]

#include "database.h"
#include "frmstatsms.h"
#include "globali.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "statistiche.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Inserts one million bookings in one transaction, then runs "analyze". Days are
// date('2017-01-01') plus (i * 7919) % 3650 days, spread over ten years: i = 1 lands 619 days in.
// Out of every six rows, stato is 'C' for one, 'A' for two and 'L' for three.
void riempi()
{
    QSqlQuery q(connessione());
    q.exec(QStringLiteral("begin"));
    q.exec(QStringLiteral(
        "insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, zona, pasto, nota, "
        "stato, id_smsout_rif) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 999999) "
        "select '2026-01-01 10:00:00', i % 10000 + 1, 'Cliente ' || (i % 10000 + 1), 1 + i % 9, "
        "date('2017-01-01', '+' || ((i * 7919) % 3650) || ' days'), '2030', "
        "case when i % 2 = 0 then 'F' else 'N' end, case when i % 3 = 0 then 'P' else 'C' end, "
        "'nota', case i % 6 when 0 then 'C' when 1 then 'A' when 2 then 'A' else 'L' end, 0 from n"));
    q.exec(QStringLiteral("commit"));
    q.exec(QStringLiteral("analyze"));
}

// Takes the list by value, so sorting leaves the caller's order intact and apertura.first() is
// still the first round. The list must not be empty.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    impostaProgramma(Programma::Ristavo);
    const QStringList arg = app.arguments();
    const int iGrab = int(arg.indexOf(QStringLiteral("--grab")));
    // Made absolute before the working directory moves into the temporary one.
    const QString cartellaGrab = iGrab >= 0 && iGrab + 1 < arg.size() ? QDir(arg[iGrab + 1]).absolutePath() : QString();

    QTemporaryDir cartella;
    QDir::setCurrent(cartella.path());
    creaDatabase(QStringLiteral("Ristavo.db"));
    apriDatabase();
    QElapsedTimer t;
    t.start();
    riempi();
    std::printf("database: %s bookings, %lld ms to fill\n",
                qPrintable(valoreSQL(QStringLiteral("select count(*) from bookings"))), t.elapsed());
    leggiOpzioni();

    QSqlQuery piano(connessione());
    // Column 3 of SQLite's EXPLAIN QUERY PLAN is the detail text, which shows whether the totals
    // query reads an index or scans the table.
    piano.exec(QStringLiteral("explain query plan select giorno, pasto, zona, count(*), sum(coperti) from bookings "
                              "where stato <> 'C' group by giorno, pasto, stato, zona"));
    while (piano.next())
        std::printf("plan: %s\n", qPrintable(piano.value(3).toString()));

    for (int tipo : {kPerGiorno, kPerMese}) {
        // The global is set for each kind before that kind's window is built and its report
        // written.
        tipoStatistica = tipo;
        QList<double> apertura, totali;
        for (int giro = 0; giro < 7; ++giro) {
            t.restart();
            calcolaTotali(tipo);
            totali << t.nsecsElapsed() / 1e6;

            t.restart();
            {
                // The window lives only inside this block, so each round builds it anew, and the
                // first round's time covers cold caches.
                frmStatSMS d;
                d.show();
                QCoreApplication::processEvents();
                // Grabbing forces a real paint of the chart, which showing alone might postpone.
                const QPixmap quadro = d.grab(); // the chart really drawn
                apertura << t.nsecsElapsed() / 1e6;
                if (giro == 0 && !cartellaGrab.isEmpty())
                    quadro.save(cartellaGrab + (tipo == kPerGiorno ? "/statistiche_giorni.png" : "/statistiche_mesi.png"));
            }
            // Lets events left by the destroyed window run outside the next round's timing.
            QCoreApplication::processEvents();
        }
        std::printf("%s: window open %.1f ms first, %.1f ms median; totals alone %.1f ms median\n",
                    tipo == kPerGiorno ? "per weekday" : "per month", apertura.first(), mediana(apertura),
                    mediana(totali));

        // The totals are computed once more outside the timer, so only writing the report is
        // measured.
        const TotaliStatistica tot = calcolaTotali(tipo);
        t.restart();
        const QString pagina = scriviDettaglio(tot);
        std::printf("%s: report %s written in %.1f ms\n", tipo == kPerGiorno ? "per weekday" : "per month",
                    qPrintable(pagina), t.nsecsElapsed() / 1e6);
    }
    return 0;
}
