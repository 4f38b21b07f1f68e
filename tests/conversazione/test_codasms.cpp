/*
 * Exercises the outgoing SMS queue against the test database that BancoDialoghi sets up. The
 * helper sms queues one row through accodaSMS and then forces its state directly in smsout, so
 * each test can start from any mix of states. The tests then call the queue functions (annullaSMS,
 * inviaDiNuovoSMS, annullaCampagna, paginaCoda, contaCoda, campagne) and read the result back from
 * smsout. The last test drives the frmCodaSMS window through its buttons, with the prompter of
 * BancoDialoghi answering the confirmation question.
 */
#include "../dialoghi/banco_dialoghi.h"
#include "accodasms.h"
#include "codasms.h"
#include "frmcodasms.h"
#include "promozioni.h"
#include "statosms.h"
#include "tiposms.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

// The outgoing queue on a real database: what may be cancelled and sent
// again, promotions stopped as a whole, the pages and filters of the window.

namespace {

// One row of smsout in the given state; `giorno` the day it was queued.
qint64 sms(int stato, int tipo = kTipoRisposta, qint64 idBook = 0, const QString& dest = QStringLiteral("+393331234567"))
{
    // Queued through the normal path first, then overwritten: only waiting rows keep a null
    // data_invio, all others get a fixed send time.
    NuovoSMS n;
    n.dest = dest;
    n.testo = QStringLiteral("Testo ") + QString::number(stato);
    n.tipo = tipo;
    n.idBook = idBook;
    const qint64 id = accodaSMS(n);
    // Only a waiting row keeps a null data_invio; every other state gets a fixed send time.
    scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ?"),
              {stato, stato == kSmsDaInviare ? QVariant() : QVariant(QStringLiteral("2026-12-15 10:00:05")), id});
    return id;
}

QString statoDi(qint64 id)
{
    // The state comes back as text, which is why the tests compare against strings such as "8".
    return val(QStringLiteral("select stato from smsout where id_smsout = ?"), {id});
}

} // namespace

class TestCodaSMS : public QObject {
    Q_OBJECT

private slots:
    void annullaSoloCioCheAttende();
    void inviaDiNuovoFallitiEIgnoti();
    void campagnaAnnullataIntera();
    void pagineEFiltri();
    void finestraAnnullaEInviaDiNuovo();
};

// Cancelling must touch only rows still waiting; sent, failed and in-flight rows keep their state.
void TestCodaSMS::annullaSoloCioCheAttende()
{
    BancoDialoghi b;
    Pren p;
    p.cliente = nuovoCliente(QStringLiteral("+393331234567"), QStringLiteral("ROSSI"));
    p.stato = QStringLiteral("A");
    const qint64 idBook = nuovaPrenotazione(p);
    // The confirmation SMS is tied to a booking, so cancelling it can be checked against the
    // booking's link.
    const qint64 conferma = sms(kSmsDaInviare, kTipoRisposta, idBook);
    // Linking the booking to this SMS lets the test check that cancelling clears id_smsout_rif.
    scriviSQL(QStringLiteral("update bookings set id_smsout_rif = ? where id_book = ?"), {conferma, idBook});
    QList<qint64> ids{conferma};
    // One row for each of the other states, in this order, so attesi below lines up index by index
    // with ids.
    for (int stato : {kSmsInInvio, kSmsInviato, kSmsEsitoIgnoto, kSmsNonInviato, kSmsAnnullato})
        ids << sms(stato);
    ids << sms(kSmsDaInviare, kTipoAvviso);
    // Of the seven rows, only the confirmation and the notice are waiting.
    QCOMPARE(smsInAttesa(), 2);

    // The return value counts only the rows actually cancelled: 2 of the 7 ids passed.
    QCOMPARE(annullaSMS(ids), 2);
    // The two waiting rows, first and last, end with the same stored state as the row that was
    // already cancelled; the others keep theirs.
    const QStringList attesi{"8", "2", "1", "3", "9", "8", "8"};
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(statoDi(ids[i]), attesi[i]);
    QCOMPARE(smsInAttesa(), 0);
    // The confirmation never went: the booking no longer shows as confirmed.
    QCOMPARE(val(QStringLiteral("select id_smsout_rif from bookings where id_book = ?"), {idBook}), QStringLiteral("0"));
    // Nothing left to cancel.
    QCOMPARE(annullaSMS(ids), 0);
}

void TestCodaSMS::inviaDiNuovoFallitiEIgnoti()
{
    BancoDialoghi b;
    QList<qint64> ids;
    for (int stato : {kSmsDaInviare, kSmsInInvio, kSmsInviato, kSmsEsitoIgnoto, kSmsNonInviato, kSmsAnnullato})
        ids << sms(stato);
    // Only the rows of unknown outcome and the failed row qualify: 2 of 6.
    QCOMPARE(inviaDiNuovoSMS(ids), 2);
    // The two resent rows return to the waiting state "0", as the row that never left does;
    // in-flight, sent and cancelled rows are untouched.
    const QStringList attesi{"0", "2", "1", "0", "0", "8"};
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(statoDi(ids[i]), attesi[i]);
    // Back in the queue as if never tried.
    QCOMPARE(val(QStringLiteral("select count(*) from smsout where stato = 0 and data_invio is null")),
             QStringLiteral("3"));
    // The original waiting row plus the two resent ones.
    QCOMPARE(smsInAttesa(), 3);
}

void TestCodaSMS::campagnaAnnullataIntera()
{
    BancoDialoghi b;
    const QStringList telefoni{"+393330000001", "+393330000002", "+393330000003"};
    // Both campaigns go to the same three phones, so only id_campagna tells their SMS apart.
    const qint64 prima = accodaPromozione(QStringLiteral("Menu di Natale"), telefoni, oggiProva(), {},
                                          QStringLiteral("Tutti"));
    const qint64 seconda = accodaPromozione(QStringLiteral("Capodanno"), telefoni, oggiProva(), {},
                                            QStringLiteral("V.I.P."));
    // A plain answer SMS outside any campaign, to show that cancelling a campaign leaves it alone.
    const qint64 risposta = sms(kSmsDaInviare);
    // The gateway took one of the first campaign already.
    scriviSQL(QStringLiteral("update smsout set stato = ? where id_smsout = (select min(id_smsout) from smsout)"),
              {kSmsInviato});

    // Campaigns come back newest first: the second one queued is at index 0.
    QList<Campagna> c = campagne();
    QCOMPARE(c.size(), 2);
    QCOMPARE(c[0].id, seconda);
    // numero counts all SMS of the campaign, inAttesa only those still waiting: 3 queued, 1
    // already sent.
    QCOMPARE(c[1].numero, 3);
    QCOMPARE(c[1].inAttesa, 2);
    QVERIFY(c[1].testo.startsWith(QLatin1String("Menu di Natale ")));
    QVERIFY(descrizioneCampagna(c[1]).endsWith(QLatin1String("(3 SMS, 2 in attesa)")));

    // Only the two waiting SMS of the first campaign are cancelled; the one already sent is not
    // counted.
    QCOMPARE(annullaCampagna(prima), 2);
    // The other campaign and the answer wait still.
    QCOMPARE(val(QStringLiteral("select count(*) from smsout where id_campagna = ? and stato = 0"), {seconda}),
             QStringLiteral("3"));
    QCOMPARE(statoDi(risposta), QStringLiteral("0"));
    QCOMPARE(val(QStringLiteral("select count(*) from smsout where id_campagna = ? and stato = ?"),
                 {prima, kSmsAnnullato}),
             QStringLiteral("2"));
    // A second call finds nothing still waiting and returns 0.
    QCOMPARE(annullaCampagna(prima), 0);
}

void TestCodaSMS::pagineEFiltri()
{
    BancoDialoghi b;
    // 450 SMS queued on the 14th and 15th, of three kinds and two states.
    for (int i = 0; i < 450; ++i) {
        // Rows 0 to 149 fall on the 14th and the rest on the 15th, each one second after the
        // previous, starting at 09:00.
        impostaAdesso(QDateTime(QDate(2026, 12, i < 150 ? 14 : 15), QTime(9, 0).addSecs(i)));
        // i % 3 cycles through promotion, answer and reminder, so each kind gets 150 rows.
        const qint64 id = sms(kSmsDaInviare, i % 3 == 0 ? kTipoPromozione : i % 3 == 1 ? kTipoRisposta : kTipoPromemoria);
        // Odd i are marked sent, so half of each kind is sent and half waits.
        if (i % 2)
            scriviSQL(QStringLiteral("update smsout set stato = ? where id_smsout = ?"), {kSmsInviato, id});
    }
    // The newest id; pages run newest first, so it heads the first page.
    const qint64 ultimo = val(QStringLiteral("select max(id_smsout) from smsout")).toLongLong();

    FiltroCoda tutti;
    // A starting id of 0 means the first page; later pages start after the last id of the page
    // before.
    QList<RigaCoda> p1 = paginaCoda(tutti, 0, 200);
    QCOMPARE(p1.size(), 200);
    QCOMPARE(p1.first().id, ultimo);
    // Page two starts after page one's last id and page three after page two's: 200 + 200 + 50 =
    // 450.
    QList<RigaCoda> p3 = paginaCoda(tutti, paginaCoda(tutti, p1.last().id, 200).last().id, 200);
    QCOMPARE(p3.size(), 50);
    // With consecutive ids, the oldest row is 449 below the newest.
    QCOMPARE(p3.last().id, ultimo - 449);
    QCOMPARE(contaCoda(tutti), 450);

    FiltroCoda f;
    f.stato = kSmsInviato;
    f.tipo = kTipoPromozione;
    // A row is a sent promotion when i is odd and a multiple of 3, that is i = 3, 9, 15, …; that
    // is one in six of 450, so 75.
    QCOMPARE(contaCoda(f), 75);
    for (const RigaCoda& r : paginaCoda(f, 0, 200))
        QVERIFY(r.stato == kSmsInviato && r.tipo == kTipoPromozione);
    f = {};
    f.giorno = QDate(2026, 12, 14);
    QCOMPARE(contaCoda(f), 150);
    // Newest first within the 14th is i = 149, queued at 09:00 plus 149 seconds, which is
    // 09:02:29.
    QCOMPARE(paginaCoda(f, 0, 200).first().accodato, QStringLiteral("14/12/2026 09:02:29"));
    f.giorno = QDate(2026, 12, 13);
    // A day with no rows gives a count of 0 and an empty page.
    QCOMPARE(contaCoda(f), 0);
    QVERIFY(paginaCoda(f, 0, 200).isEmpty());
}

void TestCodaSMS::finestraAnnullaEInviaDiNuovo()
{
    BancoDialoghi b;
    nuovoCliente(QStringLiteral("+393331234567"), QStringLiteral("ROSSI"));
    const qint64 fallito = sms(kSmsNonInviato);
    const qint64 attesa1 = sms(kSmsDaInviare);
    const qint64 attesa2 = sms(kSmsDaInviare, kTipoAvviso);
    const qint64 inviato = sms(kSmsInviato);

    // The window loads the queue when it is built, before any filter is chosen.
    frmCodaSMS d;
    d.show();
    // All four rows are shown, whatever their state.
    QCOMPARE(d.labConteggio->text(), QStringLiteral("4 SMS"));
    QCOMPARE(d.tabellaCoda->model()->rowCount(), 4);
    // Newest first, the customer's name beside the phone.
    QCOMPARE(d.tabellaCoda->model()->index(0, 1).data().toString(), QStringLiteral("+393331234567"));
    QCOMPARE(d.tabellaCoda->model()->index(0, 2).data().toString(), QStringLiteral("ROSSI"));
    // Column 4 shows the state as a word, not as the stored number.
    QCOMPARE(d.tabellaCoda->model()->index(0, 4).data().toString(), QStringLiteral("Inviato"));

    // Every row selected: only the waiting ones are cancelled.
    d.tabellaCoda->selectAll();
    // With a mixed selection both buttons are on; the buttons themselves decide which rows they
    // act on.
    QVERIFY(d.cmdAnnullaInvio->isEnabled() && d.cmdInviaDiNuovo->isEnabled());
    // The prompter answers yes to the single confirmation question the button asks.
    b.prompter.risposteDomanda = {true};
    d.cmdAnnullaInvio->click();
    // The question counts only the rows that can be cancelled, 2 of the 4 selected.
    QCOMPARE(b.prompter.richieste.first().testo, QStringLiteral("Annullare l'invio di 2 SMS in attesa?"));
    QCOMPARE(statoDi(attesa1), QStringLiteral("8"));
    QCOMPARE(statoDi(attesa2), QStringLiteral("8"));
    QCOMPARE(statoDi(inviato), QStringLiteral("1"));

    // Filtered to the failed ones, then sent again.
    d.listaStato->setCurrentIndex(d.listaStato->findData(kSmsNonInviato));
    // The state filter leaves only the failed SMS.
    QCOMPARE(d.tabellaCoda->model()->rowCount(), 1);
    d.tabellaCoda->selectRow(0);
    // A failed SMS cannot be cancelled, so that button turns off for this selection.
    QVERIFY(!d.cmdAnnullaInvio->isEnabled());
    b.prompter.risposteDomanda = {true};
    d.cmdInviaDiNuovo->click();
    // The failed SMS is back in the waiting state.
    QCOMPARE(statoDi(fallito), QStringLiteral("0"));
    // The row no longer matches the failed-only filter, so the view empties and the counter
    // follows it.
    QCOMPARE(d.tabellaCoda->model()->rowCount(), 0);
    QCOMPARE(d.labConteggio->text(), QStringLiteral("0 SMS"));
}

QTEST_MAIN(TestCodaSMS)
#include "test_codasms.moc"
