/*
 * Checks the figures for one day and meal, counted from bookings and from outgoing and incoming
 * SMS, and the status text built from them. figureGiorno reads the database. testoStato only
 * formats a FigureGiorno it is handed. rispondiStato joins the two and queues the text as a single
 * smsout row.
 */
#include "banco.h"

class TestFigure : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;

    // Every booking belongs to mittente 1, is named X and is set at 20. The values follow the
    // column order coperti, giorno, zona, pasto, stato, id_smsout_rif.
    static void prenotazione(const QString& giorno, const QString& pasto, const QString& zona,
                             const QString& stato, int coperti, int smsout)
    {
        scriviSQL("insert into bookings (id_mittente, nominativo, coperti, giorno, ora, zona,"
                  " pasto, stato, id_smsout_rif) values (1, 'X', ?, ?, '20', ?, ?, ?, ?)",
                  {coperti, giorno, zona, pasto, stato, smsout});
    }

private slots:
    void init() { banco = std::make_unique<Banco>(); }
    void cleanup() { banco.reset(); }

    void figureDelGiorno();
    void giornoVuoto();
    void testoDelloStato();
    void rispostaAllAmministratore();
};

void TestFigure::figureDelGiorno()
{
    const QString g = "2026-12-18";
    prenotazione(g, "C", "F", "L", 3, 0);
    prenotazione(g, "C", "N", "L", 2, 0);
    prenotazione(g, "C", "F", "A", 4, 0);
    prenotazione(g, "C", "", "A", 5, 7);   // any zone but N is smoking
    prenotazione(g, "C", "N", "A", 6, -1); // confirmed without SMS
    prenotazione(g, "C", "N", "C", 8, 0);
    // The lunch booking and the next day's booking carry 100 covers each; none of those covers may
    // appear in the dinner figures.
    prenotazione(g, "P", "F", "L", 100, 0);
    prenotazione("2026-12-19", "C", "F", "L", 100, 0);
    scriviSQL("insert into smsout (dest, messaggio, id_book_rif, giorno, pasto, stato) values"
              " ('x', 'y', 4, ?, 'C', 9), ('x', 'y', 0, ?, 'C', 0), ('x', 'y', 5, ?, 'P', 0)",
              {g, g, g});
    // scartati must come out as 2, the number of smsin rows with stato 9; the row with stato 1 is
    // left out, and none of these rows carries a day.
    scriviSQL("insert into smsin (mitt, messaggio, stato) values ('a', 'b', 9), ('a', 'b', 9),"
              " ('a', 'b', 1)");

    const FigureGiorno f = figureGiorno(QDate(2026, 12, 18), "C");
    QCOMPARE(f.inAttesa, 2);
    QCOMPARE(f.accettate, 3);
    QCOMPARE(f.smsConferma, 1);
    QCOMPARE(f.cancellate, 1);
    QCOMPARE(f.scartati, 2);
    // Row 0 of coperti is smoking and row 1 is zone N. The columns are waiting (L), accepted with
    // id_smsout_rif 0, accepted with any other id_smsout_rif (7 or -1 here), and cancelled (C).
    const int fumatori[4] = {3, 4, 5, 0};
    const int nonFumatori[4] = {2, 0, 6, 8};
    for (int s = 0; s < 4; ++s) {
        QCOMPARE(f.coperti[0][s], fumatori[s]);
        QCOMPARE(f.coperti[1][s], nonFumatori[s]);
    }
}

void TestFigure::giornoVuoto()
{
    // A fresh fixture has no rows, so every count and all eight cover cells are zero.
    const FigureGiorno f = figureGiorno(QDate(2026, 12, 18), "P");
    QCOMPARE(f.inAttesa + f.accettate + f.smsConferma + f.cancellate + f.scartati, 0);
    for (int z = 0; z < 2; ++z)
        for (int s = 0; s < 4; ++s)
            QCOMPARE(f.coperti[z][s], 0);
}

void TestFigure::testoDelloStato()
{
    FigureGiorno f;
    f.inAttesa = 2;
    f.accettate = 10;
    f.smsConferma = 8;
    f.cancellate = 1;
    f.coperti[0][0] = 3;
    f.coperti[1][0] = 2;
    f.coperti[0][1] = 4;
    f.coperti[1][1] = 2;
    f.coperti[0][2] = 20;
    f.coperti[1][2] = 8;
    // The booking counts are printed straight from the fields, and the covers are summed over both
    // zones. Waiting: 3+2=5. Accepted, columns 1 and 2: 4+2+20+8=34. Confirmed, column 2 alone:
    // 20+8=28. Cancelled: 0+2=2. "C" prints as CENA and "P" as PRANZO.
    f.coperti[1][3] = 2;
    // Saturday 20 November 2021.
    QCOMPARE(testoStato(QDate(2021, 11, 20), "C", f),
             QString("CENA di sab 20 nov. IN ATTESA: 2 pren. (5 cop.); ACCETTATE: 10 pren. "
                     "(34 cop.) di cui CONF.: 8 pren. (28 cop.); CANC.: 1 pren. (2 cop.); "));
    QVERIFY(testoStato(QDate(2021, 11, 20), "P", f).startsWith("PRANZO di sab 20 nov. "));
}

void TestFigure::rispostaAllAmministratore()
{
    prenotazione("2026-12-18", "P", "F", "L", 3, 0);
    prenotazione("2026-12-18", "C", "F", "L", 50, 0);
    // Only the lunch booking is counted; the dinner one with 50 covers stays out. The reply is
    // stored with stato 0, id_book_rif 0 and the day and meal that were asked for.
    rispondiStato("+39333000001", QDate(2026, 12, 18), "P");
    const auto r = righe("select dest, messaggio, stato, id_book_rif, giorno, pasto from smsout");
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0], (QStringList{"+39333000001",
                                "PRANZO di ven 18 dic. IN ATTESA: 1 pren. (3 cop.); ACCETTATE: 0 "
                                "pren. (0 cop.) di cui CONF.: 0 pren. (0 cop.); CANC.: 0 pren. "
                                "(0 cop.); ",
                                "0", "0", "2026-12-18", "P"}));
}

QTEST_MAIN(TestFigure)
#include "tst_figure.moc"
