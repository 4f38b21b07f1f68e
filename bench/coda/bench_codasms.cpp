// The queue window with 200 000 outgoing SMS: time to open it, to apply each
// filter (first page and count), to read the next page as the list scrolls,
// the count of waiting SMS the status bar shows, and cancelling a whole
// promotion of about 6 700 SMS. Prints medians in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_codasms [--grab coda.png]

#include "../banco_bench.h"
#include "codasms.h"
#include "frmcodasms.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "statosms.h"
#include "tiposms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>
#include <functional>

namespace {
// Queue size; the fill spreads it over 100 days, 2 000 SMS a day.
constexpr int kSMS = 200000;
// Customers 1 to 5 000; each SMS goes to one of them in turn, by the remainder of its number.
constexpr int kClienti = 5000;

// 200 000 SMS over 100 days: one in three a promotion of one of ten
// campaigns, the rest answers, reminders, notices; most sent, some
// waiting, failed, of unknown outcome or cancelled.
void riempi()
{
    QSqlQuery q(connessione());
    // Opens one transaction for every insert below, committed at the end, so the ten campaign
    // inserts do not each commit on their own.
    q.exec(QStringLiteral("begin"));
    // Recursive CTE counting i from 1 to 5 000: phones +393331000001 to +393331005000, the same
    // numbers the queue addresses below.
    q.exec(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) "
                          "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                          "select '+39333' || (1000000 + i), 'CLIENTE ' || i, '' from n")
               .arg(kClienti));
    // Ten campaigns created on September 11 to 20, each declaring 200 000 / 30 = 6 666 SMS, close
    // to the count the queue gives each campaign id.
    for (int c = 1; c <= 10; ++c)
        q.exec(QStringLiteral("insert into campagne (dt_creazione, testo, destinatari, numero_sms) values "
                              "('2026-09-%1 10:00:00', 'Offerta numero %2. Per non ricevere più offerte: STOP', "
                              "'Tutti', %3)")
                   .arg(c + 10)
                   .arg(c)
                   .arg(kSMS / 30));
    // Each i from 1 to 200 000 becomes one SMS. The state is the first matching case, so i = 97 ×
    // 89 takes the value of the % 97 test. Every third i refers to booking i. The day is i × 100 /
    // 200 000 days after September 1 in integer arithmetic, so i = 200 000 lands on day 100. The
    // kind is 3 for multiples of 3, 1 for i % 3 = 1, else 2 or 5 by parity (i = 2 gives 2, i = 5
    // gives 5). Multiples of 3 get campaign 1 + i % 10.
    q.exec(QStringLiteral(
        "insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, tipo, data_coda, data_invio, "
        "id_campagna) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "select '+39333' || (1000000 + 1 + i % %2), 'Messaggio di prova numero ' || i, "
        "case when i % 97 = 0 then 0 when i % 89 = 0 then 9 when i % 83 = 0 then 3 when i % 79 = 0 then 8 else 1 end, "
        "case when i % 3 = 1 then i else 0 end, date('2026-09-01', '+' || (i * 100 / %1) || ' days'), '-', "
        "case i % 3 when 0 then 3 when 1 then 1 else 2 + i % 2 * 3 end, "
        "datetime('2026-09-01', '+' || (i * 100 / %1) || ' days', '+' || (i % 40000) || ' seconds'), null, "
        "case when i % 3 = 0 then 1 + i % 10 else 0 end from n")
               .arg(kSMS)
               .arg(kClienti));
    q.exec(QStringLiteral("commit"));
    // Gathers table and index statistics so SQLite's query planner works from this data's real
    // sizes during the timings.
    q.exec(QStringLiteral("analyze"));
}

// Runs f the given number of times, handling pending events after each so work f leaves queued is
// timed too, and returns the median in milliseconds; with 5 runs that is the third fastest.
double misura(const std::function<void()>& f, int volte = 5)
{
    QList<double> t;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer c;
        c.start();
        f();
        QCoreApplication::processEvents();
        t << c.nsecsElapsed() / 1e6;
    }
    return mediana(t);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Must come first: it moves into a fresh temporary folder and creates and opens the database
    // that riempi fills.
    BancoBench banco(app.arguments());
    QElapsedTimer t;
    t.start();
    riempi();
    leggiOpzioni();
    // A moment after the last queued day, December 10 (September 1 plus 100 days).
    impostaAdesso(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    std::printf("database: %s SMS, %s waiting, %lld ms to fill\n",
                qPrintable(valoreSQL(QStringLiteral("select count(*) from smsout"))),
                qPrintable(valoreSQL(QStringLiteral("select count(*) from smsout where stato = 0"))), t.elapsed());

    // 21 runs, so the median is the 11th.
    std::printf("status bar count of waiting SMS: median %.2f ms\n", misura([] { smsInAttesa(); }, 21));

    // Declared outside the timed lambda so the window from the last run stays open for the steps
    // below; each new assignment destroys the previous window inside the timing.
    std::unique_ptr<frmCodaSMS> d;
    const double apertura = misura([&] {
        d = std::make_unique<frmCodaSMS>();
        d->show();
    });
    std::printf("open the window (first page of every SMS and their count): median %.1f ms\n", apertura);
    if (!banco.fileImmagine.isEmpty())
        d->grab().save(banco.fileImmagine);

    const double pagina = misura([&] {
        // An invalid parent index asks the table's model for the rows after those already loaded;
        // nine runs read nine successive pages.
        d->tabellaCoda->model()->fetchMore({});
    }, 9);
    std::printf("next page of 200 while scrolling: median %.2f ms\n", pagina);

    struct Filtro {
        const char* nome;
        std::function<void()> imposta;
    };
    // Selects the entry whose item data equals dato; if none matches, findData gives -1 and the
    // combo is left with no selection.
    const auto sceltaIn = [](QComboBox* c, int dato) { c->setCurrentIndex(c->findData(dato)); };
    // Applied in this order on the same window, each step changing only what it sets, so a filter
    // builds on the ones before: "day and state: waiting" keeps the day chosen by "day".
    const Filtro filtri[] = {
        {"state: waiting", [&] { sceltaIn(d->listaStato, kSmsDaInviare); }},
        {"state: sent", [&] { sceltaIn(d->listaStato, kSmsInviato); }},
        {"kind: reminder", [&] { sceltaIn(d->listaStato, -1); sceltaIn(d->listaTipo, kTipoPromemoria); }},
        {"kind: promotion, state: failed",
         [&] { sceltaIn(d->listaTipo, kTipoPromozione); sceltaIn(d->listaStato, kSmsNonInviato); }},
        {"day", [&] {
             // Clears kind and state left by the previous filters so the day is measured alone.
             sceltaIn(d->listaTipo, -1);
             sceltaIn(d->listaStato, -1);
             d->dataGiorno->setDate(QDate(2026, 10, 20));
             d->ckGiorno->setChecked(true);
         }},
        {"day and state: waiting", [&] { sceltaIn(d->listaStato, kSmsDaInviare); }},
        {"campaign", [&] {
             // Drops the day and the state; the kind was already cleared by the day step.
             d->ckGiorno->setChecked(false);
             sceltaIn(d->listaStato, -1);
             // Chosen by position in the list, not by item data.
             d->listaCampagna->setCurrentIndex(3);
         }},
    };
    for (const Filtro& f : filtri) {
        f.imposta();
        const double ms = misura([&] { d->aggiorna(); });
        // The count is taken after the timing, so it does not add to the median.
        std::printf("filter %-32s (%lld SMS): median %.1f ms\n", f.nome, contaCoda(d->filtro()), ms);
    }

    const qint64 campagna = 5;
    // Puts every SMS of campaign 5 in the waiting state first, since riempi gave them the general
    // mix of states. Campaign 5 takes the i that are multiples of 3 with i % 10 = 4, that is i %
    // 30 = 24: 6 666 SMS.
    scriviSQL(QStringLiteral("update smsout set stato = ? where id_campagna = ?"), {kSmsDaInviare, campagna});
    QElapsedTimer c;
    c.start();
    // Timed once, not through misura.
    const int annullati = annullaCampagna(campagna);
    std::printf("cancel a whole promotion (%d SMS waiting): %.1f ms\n", annullati, c.nsecsElapsed() / 1e6);
    return 0;
}
