// A promotional SMS to 20 000 customers: reading the group and queuing one
// smsout row each, alone and through the dialog's "Prepara SMS" (progress
// window included). Prints the times in milliseconds and whether the
// progress window was shown.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_spot [--clienti N] [--grab avanzamento.png]

#include "database.h"
#include "frmspot.h"
#include "opzioni.h"
#include "orologio.h"
#include "promozioni.h"
#include "prompter.h"
#include "runner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
// Inserts clienti customers and one stat_mittenti row each. Telephones run from "+393331000001"
// upward, every 50th customer gets tipo 'V', and ultima_pren falls 0 to 199 days back by
// id_mittente % 200.
void riempi(int clienti)
{
    QSqlQuery q(connessione());
    q.exec(QStringLiteral("begin"));
    q.prepare(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) "
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                             "select '+39333' || (1000000 + i), 'Cliente ' || i, "
                             "case when i % 50 = 0 then 'V' else '' end from n"));
    // The counter's base row is always 1, so a value of 0 or less still inserts one customer.
    q.addBindValue(clienti);
    q.exec();
    q.exec(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren, tot_coperti, tot_canc, tot_modi, "
                          "ultima_pren) select id_mittente, 1, 2, 0, 0, date('now', '-' || (id_mittente % 200) "
                          "|| ' days') from mittenti"));
    q.exec(QStringLiteral("commit"));
}

// Each run starts on an empty queue, so queuing time does not grow with rows left by the previous
// run.
void svuotaCoda()
{
    QSqlQuery q(connessione());
    q.exec(QStringLiteral("delete from smsout"));
}

// Sorts a copy and takes the upper middle element: index 2 of 5 values, or the higher of the two
// middles for an even count.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Notes when a progress window shows and, on request, takes its picture.
class Osservatore : public QObject {
public:
    QString grab;
    bool visto = false;
    QString titolo, etichetta;
    int massimo = 0;

    // Installed on the whole application, so it sees the Show event of every object. It returns
    // false, so events always continue as normal.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto* p = qobject_cast<QProgressDialog*>(o)) {
                visto = true;
                titolo = p->windowTitle();
                etichetta = p->labelText();
                massimo = p->maximum();
                // The picture is taken 150 ms after showing, with the dialog as context, so it is
                // dropped if the dialog is destroyed first. Every shown dialog saves to the same
                // file.
                if (!grab.isEmpty())
                    QTimer::singleShot(150, p, [p, f = grab] { p->grab().save(f); });
            }
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    impostaProgramma(Programma::Ristavo);
    const QStringList arg = app.arguments();
    int clienti = 20000;
    // Index 0 is the program itself, and the value must follow the option. A non-numeric value
    // gives 0 customers.
    if (const int i = int(arg.indexOf(QStringLiteral("--clienti"))); i > 0 && i + 1 < arg.size())
        clienti = arg[i + 1].toInt();
    Osservatore osservatore;
    if (const int i = int(arg.indexOf(QStringLiteral("--grab"))); i > 0 && i + 1 < arg.size())
        osservatore.grab = arg[i + 1];

    QTemporaryDir cartella;
    QDir::setCurrent(cartella.path());
    creaDatabase(QStringLiteral("Ristavo.db"));
    apriDatabase();
    riempi(clienti);
    leggiOpzioni();
    const QString testo = QStringLiteral("Sabato sera musica dal vivo: prenota il tuo tavolo!");

    QList<double> lettura, coda;
    // Five runs. Reading the group and queuing are timed separately, each on a freshly emptied
    // queue.
    for (int i = 0; i < 5; ++i) {
        svuotaCoda();
        QElapsedTimer t;
        t.start();
        const QStringList telefoni = destinatariPromozione(Destinatari::Tutti, 0, oggi());
        lettura << t.nsecsElapsed() / 1e6;
        t.restart();
        accodaPromozione(testo, telefoni, oggi());
        coda << t.nsecsElapsed() / 1e6;
    }
    std::printf("%d customers: reading the group median %.1f ms, queuing median %.1f ms\n", clienti,
                mediana(lettura), mediana(coda));

    // The whole "Prepara SMS" as the operator runs it, progress window and
    // event handling included; the questions answered at once.
    PrompterScriptato domande;
    // Questions from the dialog are answered by the script instead of waiting for an operator.
    impostaPrompter(&domande);
    app.installEventFilter(&osservatore);
    QList<double> dialogo;
    for (int i = 0; i < 3; ++i) {
        svuotaCoda();
        // The answers are set again before each run, so every run meets the same choices.
        domande.risposteDomanda = {true, false};
        frmSpot d;
        d.show();
        d.testoSMS->setPlainText(testo);
        d.optTutti->setChecked(true);
        QElapsedTimer t;
        t.start();
        // Only preparaSMS is timed, not building, showing or filling the dialog.
        d.preparaSMS();
        dialogo << t.nsecsElapsed() / 1e6;
    }
    // The count reflects the last run only, because the queue is emptied at the start of each run.
    std::printf("\"Prepara SMS\" for %s SMS: median %.1f ms\n",
                qPrintable(valoreSQL(QStringLiteral("select count(*) from smsout"))), mediana(dialogo));
    std::printf("progress window shown: %s", osservatore.visto ? "yes" : "no");
    if (osservatore.visto)
        std::printf(" (\"%s\", \"%s\", 0..%d)", qPrintable(osservatore.titolo), qPrintable(osservatore.etichetta),
                    osservatore.massimo);
    std::printf("\n");
    // The prompter is unset before domande goes out of scope at the end of main.
    impostaPrompter(nullptr);
    chiudiDatabase();
    return 0;
}
