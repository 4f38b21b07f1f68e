// The questions asked before a likely mistake, on a real database: a table
// given twice, a zone over its covers, a black-listed customer accepted.

#include "avvertenze.h"
#include "banco.h"

#include <QtTest>

namespace {
// The messages expected below name this day as "venerdì 18 dicembre".
const QDate kGiorno(2026, 12, 18);

// Inserts a booking at ora '2030', which messages show as 20:30. By default it is a dinner ("C")
// on kGiorno with no table. Returns the new id_book.
qint64 prenota(qint64 cliente, const QString& nome, int coperti, const QString& zona, const QString& stato,
               const QString& pasto = QStringLiteral("C"), const QString& tavolo = QString(),
               const QDate& giorno = kGiorno)
{
    return inserisciConChiave(QStringLiteral("insert into bookings (id_mittente, nominativo, coperti, giorno, ora,"
                                             " zona, pasto, stato, tavolo) values (?, ?, ?, ?, '2030', ?, ?, ?, ?)"),
                              {cliente, nome, coperti, dataISO(giorno), zona, pasto, stato, tavolo},
                              QStringLiteral("id_book"));
}
} // namespace

class TestAvvertenze : public QObject {
    Q_OBJECT
private slots:
    // Another booking's state, meal and table, against the table chosen. The question comes only
    // for a non-empty table that another booking holds at the same meal ignoring blanks, when that
    // booking is not in state "C". A waiting booking ("L") counts.
    void tavolo_data()
    {
        QTest::addColumn<QString>("statoAltra");
        QTest::addColumn<QString>("pastoAltra");
        QTest::addColumn<QString>("tavoloAltra");
        QTest::addColumn<QString>("tavolo");
        QTest::addColumn<bool>("chiede");
        QTest::newRow("stesso tavolo, stessa cena") << "A" << "C" << "5" << "5" << true;
        QTest::newRow("in attesa conta") << "L" << "C" << "5" << "5" << true;
        QTest::newRow("blank intorno") << "A" << "C" << " 5 " << "5" << true;
        QTest::newRow("cancellata no") << "C" << "C" << "5" << "5" << false;
        QTest::newRow("altro pasto no") << "A" << "P" << "5" << "5" << false;
        QTest::newRow("altro tavolo no") << "A" << "C" << "6" << "5" << false;
        QTest::newRow("tavolo vuoto no") << "A" << "C" << "" << "" << false;
    }
    void tavolo()
    {
        QFETCH(QString, statoAltra);
        QFETCH(QString, pastoAltra);
        QFETCH(QString, tavoloAltra);
        QFETCH(QString, tavolo);
        QFETCH(bool, chiede);
        Banco banco;
        const qint64 c = inserisciMittente(QStringLiteral("+393331112222"), QStringLiteral("Rossi"), QString());
        prenota(c, QStringLiteral("Bianchi"), 4, QStringLiteral("N"), statoAltra, pastoAltra, tavoloAltra);
        // The booking being edited is waiting with no table. The expected question names the other
        // booking's nominativo and time.
        const qint64 mia = prenota(c, QStringLiteral("Rossi"), 2, QStringLiteral("N"), QStringLiteral("L"));
        const QString domanda = domandaTavoloOccupato(mia, tavolo, kGiorno, QStringLiteral("C"));
        QCOMPARE(!domanda.isEmpty(), chiede);
        if (chiede)
            QCOMPARE(domanda, QStringLiteral("Il tavolo 5 è già assegnato alla prenotazione di Bianchi delle 20:30"
                                             " per la stessa cena.\nVuoi assegnarlo comunque?"));
    }

    // The booking's own row is left out of the check, so re-saving table 5 finds no clash.
    void tavoloDellaStessaPrenotazione()
    {
        // Saving a booking's own table again asks nothing.
        Banco banco;
        const qint64 c = inserisciMittente(QStringLiteral("+393331112222"), QStringLiteral("Rossi"), QString());
        const qint64 mia = prenota(c, QStringLiteral("Rossi"), 2, QStringLiteral("N"), QStringLiteral("A"),
                                   QStringLiteral("C"), QStringLiteral("5"));
        QVERIFY(domandaTavoloOccupato(mia, QStringLiteral("5"), kGiorno, QStringLiteral("C")).isEmpty());
    }

    // Accepted covers already there, the maximum, the booking accepted and
    // how it was before: the question comes only when accepting raises the
    // zone over its maximum.
    void oltreMassimo_data()
    {
        QTest::addColumn<QString>("massimo");
        QTest::addColumn<int>("accettati");
        QTest::addColumn<QString>("statoPrima");
        QTest::addColumn<QString>("zonaPrima");
        QTest::addColumn<int>("copertiPrima");
        QTest::addColumn<QString>("zona");
        QTest::addColumn<int>("coperti");
        QTest::addColumn<QString>("atteso");
        // Traced: 40 + 11 = 51 is over 50. For "con piu coperti", 45 + 5 already accepted, with 5
        // replaced by 8, gives 53. For "spostata di zona", the 10 covers move from F into N: 45 +
        // 10 = 55. A maximum of "0" means no limit, and an unchanged or smaller booking never
        // asks.
        QTest::newRow("ci sta") << "50" << 40 << "L" << "N" << 10 << "N" << 10 << "";
        QTest::newRow("uno di troppo") << "50" << 40 << "L" << "N" << 11 << "N" << 11 << "51";
        QTest::newRow("nessun massimo") << "0" << 40 << "L" << "N" << 11 << "N" << 11 << "";
        QTest::newRow("altra zona libera") << "50" << 40 << "L" << "F" << 20 << "F" << 20 << "";
        QTest::newRow("gia accettata uguale") << "50" << 60 << "A" << "N" << 10 << "N" << 10 << "";
        QTest::newRow("gia accettata con piu coperti") << "50" << 45 << "A" << "N" << 5 << "N" << 8 << "53";
        QTest::newRow("gia accettata con meno coperti") << "50" << 60 << "A" << "N" << 10 << "N" << 4 << "";
        QTest::newRow("spostata di zona") << "50" << 45 << "A" << "F" << 10 << "N" << 10 << "55";
        QTest::newRow("nuova prenotazione") << "50" << 45 << "" << "" << 0 << "N" << 6 << "51";
    }
    void oltreMassimo()
    {
        QFETCH(QString, massimo);
        QFETCH(int, accettati);
        QFETCH(QString, statoPrima);
        QFETCH(QString, zonaPrima);
        QFETCH(int, copertiPrima);
        QFETCH(QString, zona);
        QFETCH(int, coperti);
        QFETCH(QString, atteso);
        Banco banco;
        // Only the non-smoking maximum is set, so "altra zona libera" in F is never limited.
        opzione(QStringLiteral("OPZ_DISPCOPN"), massimo);
        const qint64 c = inserisciMittente(QStringLiteral("+393331112222"), QStringLiteral("Rossi"), QString());
        prenota(c, QStringLiteral("Altri"), accettati, QStringLiteral("N"), QStringLiteral("A"));
        // The same covers at lunch, and waiting at dinner, never count.
        prenota(c, QStringLiteral("Pranzo"), 30, QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("P"));
        prenota(c, QStringLiteral("Attesa"), 30, QStringLiteral("N"), QStringLiteral("L"));
        // Id 0 stands for a booking not yet saved, so nothing already accepted is replaced.
        const qint64 id = statoPrima.isEmpty()
            ? 0
            : prenota(c, QStringLiteral("Rossi"), copertiPrima, zonaPrima, statoPrima);
        const QString domanda =
            domandaOltreMassimo({Accettazione{id, kGiorno, QStringLiteral("C"), zona, coperti}});
        if (atteso.isEmpty()) {
            QCOMPARE(domanda, QString());
        } else {
            QCOMPARE(domanda, QStringLiteral("Accettando si superano i coperti disponibili:\n"
                                             "- zona non fumatori, cena di venerdì 18 dicembre: ")
                                  + atteso + QStringLiteral(" coperti su 50\nVuoi accettare comunque?"));
        }
    }

    void oltreMassimoDiPiuPrenotazioni()
    {
        // Three waiting bookings accepted together are summed; each zone
        // is asked about on its own line.
        Banco banco;
        // N gets 6 + 6 = 12 and F gets 12, each over 10. The smoking line comes first. One booking
        // of 6 alone stays within 10 and asks nothing.
        opzione(QStringLiteral("OPZ_DISPCOPF"), QStringLiteral("10"));
        opzione(QStringLiteral("OPZ_DISPCOPN"), QStringLiteral("10"));
        const qint64 c = inserisciMittente(QStringLiteral("+393331112222"), QStringLiteral("Rossi"), QString());
        const QList<qint64> ids{prenota(c, QStringLiteral("A"), 6, QStringLiteral("N"), QStringLiteral("L")),
                                prenota(c, QStringLiteral("B"), 6, QStringLiteral("N"), QStringLiteral("L")),
                                prenota(c, QStringLiteral("C"), 12, QStringLiteral("F"), QStringLiteral("L"))};
        QCOMPARE(accettazioniDi(ids).size(), 3);
        QCOMPARE(domandaOltreMassimo(accettazioniDi(ids)),
                 QStringLiteral("Accettando si superano i coperti disponibili:\n"
                                "- zona fumatori, cena di venerdì 18 dicembre: 12 coperti su 10\n"
                                "- zona non fumatori, cena di venerdì 18 dicembre: 12 coperti su 10\n"
                                "Vuoi accettare comunque?"));
        QVERIFY(domandaOltreMassimo(accettazioniDi({ids[0]})).isEmpty());
    }

    void listaNera()
    {
        Banco banco;
        // The third field marks the sender; "B" puts Neri on the black list.
        const qint64 nero = inserisciMittente(QStringLiteral("+393331112222"), QStringLiteral("Neri"), QStringLiteral("B"));
        const qint64 vip = inserisciMittente(QStringLiteral("+393331113333"), QStringLiteral("Vip"), QStringLiteral("V"));
        const qint64 attesa = prenota(nero, QStringLiteral("Neri"), 2, QStringLiteral("N"), QStringLiteral("L"));
        const qint64 accettata = prenota(nero, QStringLiteral("Neri"), 2, QStringLiteral("N"), QStringLiteral("A"),
                                         QStringLiteral("P"));
        const qint64 altra = prenota(vip, QStringLiteral("Vip"), 2, QStringLiteral("N"), QStringLiteral("L"));
        // Only waiting bookings of black-listed senders are named; Vip's is not.
        QCOMPARE(domandaListaNeraPrenotazioni({attesa, altra}),
                 QStringLiteral("Il cliente Neri è nella lista nera.\nVuoi accettare comunque?"));
        // Accepted already: nothing new to ask.
        QVERIFY(domandaListaNeraPrenotazioni({accettata, altra}).isEmpty());
        // " B" with a leading blank still counts as black-listed. Bruni's booking in state "C" is
        // still asked about, and two names are joined with "e" in a plural sentence.
        const qint64 nero2 = inserisciMittente(QStringLiteral("+393331114444"), QStringLiteral("Bruni"), QStringLiteral(" B"));
        const qint64 seconda = prenota(nero2, QStringLiteral("Bruni"), 2, QStringLiteral("N"), QStringLiteral("C"));
        QCOMPARE(domandaListaNeraPrenotazioni({attesa, seconda}),
                 QStringLiteral("I clienti Neri e Bruni sono nella lista nera.\nVuoi accettare comunque?"));
        // The number is trimmed before lookup. A number that is not black-listed, or an empty one,
        // gives no question.
        QCOMPARE(domandaListaNeraNumero(QStringLiteral(" +393331112222 ")),
                 QStringLiteral("Il cliente Neri (+393331112222) è nella lista nera.\nVuoi accettare comunque?"));
        QVERIFY(domandaListaNeraNumero(QStringLiteral("+393331113333")).isEmpty());
        QVERIFY(domandaListaNeraNumero(QString()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAvvertenze)
#include "test_avvertenze.moc"
