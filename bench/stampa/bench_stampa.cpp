// Place cards and printable lists of a day with 300 accepted and 300 waiting
// bookings, in a database of 200 000 bookings. Prints the median of each
// step in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_stampa [--pdf segnaposto.pdf]

#include "database.h"
#include "italiano.h"
#include "liste.h"
#include "orologio.h"
#include "pagine.h"
#include "runner.h"
#include "segnaposto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Fills the opened database in one transaction. It adds 5000 senders, 200 000 bookings spread over
// 700 days around `giorno`, and 600 dinners on `giorno` itself. "analyze" at the end gives the
// query planner statistics for the new rows, as a long-used database would have.
void riempi(const QDate& giorno)
{
    QSqlQuery q(connessione());
    q.exec(QStringLiteral("begin"));
    // Each sender gets one of eight surnames picked by i % 8, followed by i, so quotes, ampersands
    // and mixed case reach the printed lists. For example, i = 2 gives D'ANGELO 2 and phone
    // +393331000002.
    q.exec(QStringLiteral(
        "insert into mittenti (telefono, nominativo, tipo) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
        "select '+39333' || (1000000 + i), "
        "  (case i % 8 when 0 then 'ROSSI' when 1 then 'Bianchi' when 2 then 'D''ANGELO' when 3 then 'Esposito' "
        "   when 4 then 'DE LUCA & FIGLI' when 5 then 'Romano' when 6 then 'COLOMBO' else 'Ricci' end)"
        "  || ' ' || i, '' from n"));
    // Other days: the lists and cards must find their day among many.
    q.prepare(QStringLiteral(
        "insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, zona, pasto, nota, "
        "stato, id_smsout_rif, tavolo) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 199999) "
        "select '2026-01-01 10:00:00', i % 5000 + 1, 'Cliente ' || i, 1 + i % 9, "
        "date(?, '+' || (1 + i % 700) || ' days'), '2030', case when i % 2 = 0 then 'F' else 'N' end, "
        "case when i % 3 = 0 then 'P' else 'C' end, 'nota', case i % 4 when 0 then 'L' when 1 then 'C' else 'A' end, "
        "0, null from n"));
    // The base date is 350 days before the day and offsets run 1 to 700, so these rows fall
    // between 349 days before and 350 days after it.
    q.addBindValue(dataISO(giorno.addDays(-350)));
    q.exec();
    // The day: 300 accepted and 300 waiting dinners.
    q.prepare(QStringLiteral(
        "insert into bookings (dt_ricezione, id_mittente, nominativo, coperti, giorno, ora, zona, pasto, nota, "
        "stato, id_smsout_rif, tavolo) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 599) "
        "select datetime('2026-05-01 08:00:00', '+' || i || ' minutes'), i % 5000 + 1, "
        "  (select nominativo from mittenti where id_mittente = i % 5000 + 1), 1 + i % 8, ?, "
        "  case i % 4 when 0 then '1930' when 1 then '2000' when 2 then '2030' else '21' end, "
        "  case when i % 3 = 0 then 'N' else 'F' end, 'C', "
        "  case when i % 5 = 0 then 'seggiolone per il bambino ' when i % 5 = 1 then '  ' else null end, "
        "  case when i % 2 = 0 then 'A' else 'L' end, 0, "
        "  case when i % 6 = 4 then null else cast(1 + i / 2 as text) end from n"));
    // Even i is accepted ('A') and odd i waiting ('L'), giving 300 of each. The table is null when
    // i % 6 = 4, otherwise 1 + i / 2, so rows 0 and 1 share table "1". The note is a text with a
    // trailing space, only spaces, or null, by i % 5.
    q.addBindValue(dataISO(giorno));
    q.exec();
    q.exec(QStringLiteral("commit"));
    q.exec(QStringLiteral("analyze"));
}

// Runs `passo` `volte` times and returns the middle of the sorted times in milliseconds. With 7
// runs this is index 3; with an even count it is the upper of the two middle values. `volte` must
// be at least 1.
double misura(const std::function<void()>& passo, int volte = 7)
{
    QList<double> tempi;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer t;
        t.start();
        passo();
        tempi << t.nsecsElapsed() / 1e6;
    }
    std::sort(tempi.begin(), tempi.end());
    return tempi[tempi.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    // A QApplication, not a core one, because the preview dialog is a widget.
    QApplication app(argc, argv);
    impostaProgramma(Programma::Ristavo);
    const QStringList arg = app.arguments();
    // indexOf gives -1 when the option is absent. Requiring > 0 also skips argument 0, the program
    // itself.
    const int iPdf = int(arg.indexOf(QStringLiteral("--pdf")));
    // The path is made absolute now because the working directory changes to the temporary one
    // below.
    const QString pdfTenuto = iPdf > 0 && iPdf + 1 < arg.size() ? QFileInfo(arg[iPdf + 1]).absoluteFilePath()
                                                                  : QString();

    // Everything is created inside the temporary directory, which is removed when `cartella` goes
    // out of scope at the end of main.
    QTemporaryDir cartella;
    QDir::setCurrent(cartella.path());
    QDir().mkpath(QStringLiteral("liste"));
    creaDatabase(QStringLiteral("Ristavo.db"));
    apriDatabase();
    const QDate giorno(2026, 5, 20);
    // The clock is set to noon of the day being printed, so every run sees the same "now".
    impostaAdesso(QDateTime(giorno, QTime(12, 0)));
    riempi(giorno);
    std::printf("database: %s bookings; the day's dinner: %s accepted, %s waiting\n",
                qPrintable(valoreSQL(QStringLiteral("select count(*) from bookings"))),
                qPrintable(valoreSQL(QStringLiteral("select count(*) from bookings where giorno = ? and pasto = 'C' "
                                                    "and stato = 'A'"), {dataISO(giorno)})),
                qPrintable(valoreSQL(QStringLiteral("select count(*) from bookings where giorno = ? and pasto = 'C' "
                                                    "and stato = 'L'"), {dataISO(giorno)})));

    const QString pdf = cartella.filePath(QStringLiteral("segnaposto.pdf"));
    // Assigned inside each run of the lambda; the printed count comes from the last run.
    int pagine = 0;
    // Measures the refill of the place-card table alone, to tell it apart from drawing in the next
    // measure.
    const double tabella = misura([&] { riempiSegnaposto(giorno, QStringLiteral("C")); });
    const double carte = misura([&] {
        riempiSegnaposto(giorno, QStringLiteral("C"));
        QPdfWriter scrittore(pdf);
        scrittore.setPageSize(QPageSize(QPageSize::A4));
        // At 1200 dpi every card is drawn at print resolution, as a real printout would be.
        scrittore.setResolution(1200);
        pagine = disegnaSegnaposto(scrittore, leggiSegnaposto());
    });
    // The command as the operator meets it: the table refilled and the
    // preview shown with its pages drawn.
    impostaAnteprima([](QPrintPreviewDialog& d) {
        // Showing the dialog and processing events draws its pages. Closing it lets the measured
        // call return without anyone clicking.
        d.show();
        QCoreApplication::processEvents();
        d.close();
    });
    const double anteprima = misura([&] { stampaSegnaposto(giorno, QStringLiteral("C"), nullptr); });
    // The opener accepts any path and does nothing, so writing each list is timed without anything
    // being opened.
    impostaApertura([](const QString&) { return true; });
    const double attesa = misura([&] { stampaLista(TipoLista::Attesa, giorno, QStringLiteral("C")); });
    const double accettate = misura([&] { stampaLista(TipoLista::Accettate, giorno, QStringLiteral("C")); });

    std::printf("place-card table refilled:          %8.1f ms\n", tabella);
    std::printf("place cards, table + PDF (%d pages): %8.1f ms\n", pagine, carte);
    std::printf("place cards, table + preview shown:  %8.1f ms\n", anteprima);
    std::printf("waiting list page written:          %8.1f ms\n", attesa);
    std::printf("accepted list page written:         %8.1f ms\n", accettate);
    if (!pdfTenuto.isEmpty()) {
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(pdfTenuto);
        QFile::copy(pdf, pdfTenuto);
        QFile::copy(fileLista(TipoLista::Accettate, giorno, QStringLiteral("C")),
                    QFileInfo(pdfTenuto).path() + QStringLiteral("/lista.htm"));
    }
    return 0;
}
