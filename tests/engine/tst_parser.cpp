/*
 * Checks analizzaSMS, which turns a message text into an SMSLetto: either a command with its
 * fields, or a refusal with a reason. The fixture gives every test Tuesday 15/12/2026 at 10:00 and
 * the default options. Tests that need another moment move the clock with impostaAdesso and pass
 * the sending and receiving times themselves. Results go through riassunto, so a single string
 * compares all the fields at once.
 */
#include "banco.h"

// What the parser read, one field after the other, separated by "|":
// command, name, covers as written, day as written, time, day, area, meal,
// notes. Fields a command does not fill are empty.
static QString riassunto(const SMSLetto& l)
{
    // Scartato maps to an empty word, so a refused message shows an empty first field.
    static const QMap<ComandoSMS, QString> parole{
        {ComandoSMS::Scartato, ""},   {ComandoSMS::Prenota, "PREN"}, {ComandoSMS::Cancella, "CANC"},
        {ComandoSMS::Stato, "STAT"},  {ComandoSMS::Avvia, "INIT"},   {ComandoSMS::Ferma, "STOP"},
    };
    // An invalid giorno prints as an empty text, as in the INIT and STOP rows.
    return QStringList{parole.value(l.comando), l.nome, l.copertiScritti, l.giornoScritto, l.ora,
                       l.giorno.toString("dd/MM/yyyy"), l.zona, l.pasto, l.note}
        .join('|');
}

// The parser reads no database; the fixture gives it the settings and the clock.
class TestParser : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;

private slots:
    void init() { banco = std::make_unique<Banco>(); }
    void cleanup() { banco.reset(); }

    void comandi_data();
    void comandi();
    void rifiuti_data();
    void rifiuti();
    void giornoDellaSettimanaDalGiornoDiInvio_data();
    void giornoDellaSettimanaDalGiornoDiInvio();
    void ricevutoDopoMezzanotteEPassato();
    void oggiAUnOraGiaPassata_data();
    void oggiAUnOraGiaPassata();
    void statSceglieIlPastoDallOrologio_data();
    void statSceglieIlPastoDallOrologio();
    void limitiDeiPastiDalleOpzioni();
    void testiStraniNonRomponoNulla_data();
    void testiStraniNonRomponoNulla();
};

void TestParser::comandi_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("campi");
    // Sent and received on Tuesday 15/12/2026.
    QTest::newRow("gio F") << "pren.Aldo Ferri.4.gio. 20. F"
                           << "PREN|ALDO FERRI|4|GIO|20|17/12/2026|F|C|";
    // The ":" is dropped, so "20:30" is kept as 2030; the "-" and "," forms in the rows below end
    // the same way.
    QTest::newRow("sab 20:30 N") << "pren.Aldo Ferri.2.sab. 20:30. N"
                                 << "PREN|ALDO FERRI|2|SAB|2030|19/12/2026|N|C|";
    // A weekday word gives the next such day counted from the sending day. From Tuesday, "lun" is
    // 21/12, six days on, while "mar" in the next row is the same day.
    QTest::newRow("lun next week") << "pren.Aldo Ferri.4.lun. 21 .N"
                                   << "PREN|ALDO FERRI|4|LUN|21|21/12/2026|N|C|";
    // A fifth field that is not an area becomes notes, and the area falls back to N. Each notes
    // field is followed by one space.
    QTest::newRow("mar same day, notes") << "pren.Aldo Ferri.10. mar. 2030. Ciao e grazie"
                                         << "PREN|ALDO FERRI|10|MAR|2030|15/12/2026|N|C|Ciao e grazie ";
    // With no area field at all, the area is N.
    QTest::newRow("no area") << "pren.Aldo Ferri.4 .ven. 21"
                             << "PREN|ALDO FERRI|4|VEN|21|18/12/2026|N|C|";
    QTest::newRow("covers trimmed") << "pren.Lina Conti. 6 .gio .20"
                                    << "PREN|LINA CONTI|6|GIO|20|17/12/2026|N|C|";
    QTest::newRow("sab 2030 F") << "pren.Piero Sala. 3 .sab .2030 .F"
                                << "PREN|PIERO SALA|3|SAB|2030|19/12/2026|F|C|";
    // 1230 makes the meal lunch, P; the evening times above give C.
    QTest::newRow("lunch") << "PREN.NERI.4.GIO.1230" << "PREN|NERI|4|GIO|1230|17/12/2026|N|P|";
    QTest::newRow("time 20-30") << "PREN.NERI.4.GIO.20-30" << "PREN|NERI|4|GIO|2030|17/12/2026|N|C|";
    QTest::newRow("time 20,30") << "PREN.NERI.4.GIO.20,30" << "PREN|NERI|4|GIO|2030|17/12/2026|N|C|";
    // A date without a year takes the current year and keeps its dashes as written; the full date
    // in the next row is printed padded, as 03/01/2027.
    QTest::newRow("date with dash, no year") << "pren.Neri.2.24-12.20"
                                             << "PREN|NERI|2|24-12|20|24/12/2026|N|C|";
    QTest::newRow("date with year") << "pren.Neri.2.3/1/2027.20"
                                    << "PREN|NERI|2|3/1/2027|20|03/01/2027|N|C|";
    // The area is upper-cased, and each later field joins the notes followed by a space.
    QTest::newRow("notes after area") << "pren.Neri.2.gio.20.f.seggiolone. compleanno"
                                      << "PREN|NERI|2|GIO|20|17/12/2026|F|C|seggiolone compleanno ";
    // Two empty fields after the area give notes of two spaces.
    QTest::newRow("empty notes field") << "pren.Neri.2.gio.20.N.."
                                       << "PREN|NERI|2|GIO|20|17/12/2026|N|C|  ";
    // Without a meal, STAT picks one from the clock, lunch at 10:00. Without a day it takes today,
    // and an unknown meal such as X is ignored.
    QTest::newRow("stat alone") << "stat" << "STAT|||||15/12/2026||P|";
    QTest::newRow("stat gio X") << "STAT.GIO.X" << "STAT|||||17/12/2026||P|";
    QTest::newRow("stat date C") << "stat.20/12/2026.c" << "STAT|||||20/12/2026||C|";
    // CANC leaves the meal empty unless one is given.
    QTest::newRow("canc sab") << "CANC.SAB" << "CANC|||||19/12/2026|||";
    QTest::newRow("canc sab P") << "CANC.SAB.P" << "CANC|||||19/12/2026||P|";
    QTest::newRow("canc alone") << "canc" << "CANC|||||15/12/2026|||";
    // INIT and STOP ignore extra fields, and the command word is matched after trimming and in any
    // case.
    QTest::newRow("init extra") << "init.qualcosa" << "INIT||||||||";
    QTest::newRow("stop") << " Stop " << "STOP||||||||";
}

void TestParser::comandi()
{
    QFETCH(QString, testo);
    QFETCH(QString, campi);
    const SMSLetto l = analizzaSMS(testo, adesso(), adesso());
    QVERIFY2(l.valido(), qPrintable(l.motivo));
    QCOMPARE(l.motivo, QString());
    QCOMPARE(riassunto(l), campi);
    // For a booking, the stored number must equal the written covers read as an integer.
    if (l.comando == ComandoSMS::Prenota)
        QCOMPARE(l.coperti, l.copertiScritti.toLongLong());
}

void TestParser::rifiuti_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("motivo");
    // Each reason is a fixed prefix plus the offending field. Dashes in a date are turned into
    // "/", as 11-08-2004 becomes 11/08/2004.
    const QString passato = "LA DATA SI RIFERISCE AD UN GIORNO PASSATO: ";
    const QString fuori = "ORARIO FUORI DEI LIMITI IMPOSTATI: ";
    const QString coperti = "NUMERO DEI COPERTI NON VALIDO: ";
    const QString giorno = "GIORNO NON VALIDO: ";
    QTest::newRow("past 2004") << "pren.Aldo Ferri.25 .11-08-2004 .21" << passato + "11/08/2004";
    QTest::newRow("past 01-09-2004") << "pren.Lina Conti. 15. 01-09-2004. 21" << passato + "01/09/2004";
    QTest::newRow("yesterday") << "pren.Neri.2.14/12/2026.20" << passato + "14/12/2026";
    // With the default limits, 22 and 9:30 are refused, and 25:00 is quoted as 2500. A sign still
    // reads as a number, so "+20" is out of limits rather than not valid, unlike "2e3" below.
    QTest::newRow("22 out") << "pren.Aldo Ferri.5 .mer .22" << fuori + "22";
    QTest::newRow("930 out") << "PREN.NERI.4.GIO.930" << fuori + "930";
    QTest::newRow("25:00 out") << "PREN.NERI.4.GIO.25:00" << fuori + "2500";
    QTest::newRow("signed time out") << "PREN.NERI.4.GIO.+20" << fuori + "+20";
    // Covers must be a whole number from 1 to 9999. Words, decimals, zero, negatives, 10000 and
    // exponents are all refused.
    QTest::newRow("quattro") << "PREN.NERI.quattro.GIO.2030" << coperti + "quattro";
    QTest::newRow("4,5") << "PREN.NERI.4,5.GIO.2030" << coperti + "4,5";
    QTest::newRow("zero") << "PREN.NERI.0.GIO.2030" << coperti + "0";
    QTest::newRow("negative") << "PREN.NERI.-3.GIO.2030" << coperti + "-3";
    QTest::newRow("huge") << "PREN.NERI.10000.GIO.2030" << coperti + "10000";
    QTest::newRow("exponent") << "PREN.NERI.1e3.GIO.2030" << coperti + "1e3";
    // Only short weekday words and real dates pass: LUNEDI, 31 February and a date followed by
    // words are refused.
    QTest::newRow("LUNEDI") << "PREN.NERI.4.LUNEDI.2030" << giorno + "LUNEDI";
    QTest::newRow("31/02") << "PREN.NERI.4.31-02.2030" << giorno + "31/02";
    QTest::newRow("date with words") << "PREN.NERI.4.24/12 sera.2030" << giorno + "24/12 sera";
    QTest::newRow("canc domani") << "CANC.domani" << giorno + "domani";
    QTest::newRow("dashes turned") << "PREN.NERI.4.31-02-2027.2030" << giorno + "31/02/2027";
    QTest::newRow("stat bad day") << "stat.lunedi" << giorno + "lunedi";
    // An empty day field gives the prefix with nothing after it.
    QTest::newRow("canc empty day") << "CANC." << giorno;
    QTest::newRow("time words") << "PREN.NERI.4.GIO.alle otto" << "ORARIO NON VALIDO: alle otto";
    QTest::newRow("time exponent") << "PREN.NERI.4.GIO.2e3" << "ORARIO NON VALIDO: 2e3";
    QTest::newRow("Ciao") << "Ciao" << "COMANDO NON RICONOSCIUTO: Ciao";
    QTest::newRow("empty") << "" << "COMANDO NON RICONOSCIUTO: ";
    QTest::newRow("lone dot") << "." << "COMANDO NON RICONOSCIUTO: ";
    // The first field is trimmed before it is both matched and quoted.
    QTest::newRow("first field as written") << " prenota .x" << "COMANDO NON RICONOSCIUTO: prenota";
    // Missing fields: the first missing one is the reason.
    QTest::newRow("pren only") << "PREN" << coperti;
    QTest::newRow("no day") << "PREN.NERI.4" << giorno;
    QTest::newRow("no time") << "PREN.NERI.4.GIO" << "ORARIO NON VALIDO: ";
    // Checks in their order: covers before day before time.
    QTest::newRow("covers first") << "PREN.NERI.x.ieri.y" << coperti + "x";
    // A past date with a time out of limits is refused for the time, so the limits are checked
    // before the past.
    QTest::newRow("past after limits") << "PREN.NERI.4.01/01/2020.23" << fuori + "23";
}

void TestParser::rifiuti()
{
    QFETCH(QString, testo);
    QFETCH(QString, motivo);
    const SMSLetto l = analizzaSMS(testo, adesso(), adesso());
    QVERIFY(!l.valido());
    QCOMPARE(l.motivo, motivo);
}

void TestParser::giornoDellaSettimanaDalGiornoDiInvio_data()
{
    QTest::addColumn<QDate>("invio");
    QTest::addColumn<QString>("giorno");
    QTest::addColumn<QString>("atteso");
    // Sunday 13/12/2026: "lun" is the next day, "dom" the day itself.
    QTest::newRow("sun lun") << QDate(2026, 12, 13) << "lun" << "14/12/2026";
    QTest::newRow("sun dom") << QDate(2026, 12, 13) << "dom" << "13/12/2026";
    // From a Wednesday, "mar" is the following Tuesday, six days on, never the day before.
    QTest::newRow("wed mar") << QDate(2026, 12, 16) << "mar" << "22/12/2026";
}

void TestParser::giornoDellaSettimanaDalGiornoDiInvio()
{
    QFETCH(QDate, invio);
    QFETCH(QString, giorno);
    QFETCH(QString, atteso);
    // The clock is an hour after sending on the same date, so the weekday is counted from the
    // sending day.
    impostaAdesso(QDateTime(invio, QTime(9, 0)));
    const SMSLetto l = analizzaSMS("pren.x.2." + giorno + ".20", QDateTime(invio, QTime(8, 0)), adesso());
    QVERIFY2(l.valido(), qPrintable(l.motivo));
    QCOMPARE(l.giorno.toString("dd/MM/yyyy"), atteso);
}

void TestParser::ricevutoDopoMezzanotteEPassato()
{
    // Sent Monday 23:59 for "LUN", received Tuesday.
    const QDateTime invio(QDate(2026, 12, 14), QTime(23, 59));
    // "LUN" resolves from the sending day to 14/12, which is already past on the receiving day.
    const QDateTime ricez(QDate(2026, 12, 15), QTime(0, 2));
    impostaAdesso(ricez);
    SMSLetto l = analizzaSMS("PREN.NERI.2.LUN.20", invio, ricez);
    QVERIFY(!l.valido());
    QCOMPARE(l.motivo, QString("LA DATA SI RIFERISCE AD UN GIORNO PASSATO: 14/12/2026"));
    // Processed still on Monday but stored after midnight: past by the receiving day.
    impostaAdesso(invio);
    l = analizzaSMS("PREN.NERI.2.LUN.20", invio, ricez);
    QVERIFY(!l.valido());
    // Only the prefix is checked here.
    QVERIFY(l.motivo.startsWith("LA DATA SI RIFERISCE AD UN GIORNO PASSATO: "));
}

// Processed on Tuesday 15/12/2026 at 13:00: today at an earlier time is
// refused like a past day, with its own reason.
void TestParser::oggiAUnOraGiaPassata_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("motivo"); // empty: accepted
    const QString passata = "ORARIO GIÀ PASSATO: ";
    // The time is compared with the clock at 13:00, not with the sending time of 12:00: 12:30 is
    // refused even though it is after sending.
    QTest::newRow("today 12:30") << "pren.Neri.2.mar.1230" << passata + "1230";
    QTest::newRow("today 12:59 written with colon") << "pren.Neri.2.mar.12:59" << passata + "1259";
    // The current minute itself is accepted; only earlier minutes are refused.
    QTest::newRow("today, this very minute") << "pren.Neri.2.mar.1300" << "";
    // "14" gives the hours alone and reads as 14:00.
    QTest::newRow("today 14, in hours") << "pren.Neri.2.mar.14" << "";
    QTest::newRow("today at dinner") << "pren.Neri.2.mar.2030" << "";
    QTest::newRow("tomorrow 12:30") << "pren.Neri.2.mer.1230" << "";
    // Today written as a date gets the same check as "mar".
    QTest::newRow("today by date") << "pren.Neri.2.15/12/2026.1230" << passata + "1230";
}

void TestParser::oggiAUnOraGiaPassata()
{
    QFETCH(QString, testo);
    QFETCH(QString, motivo);
    impostaAdesso(martedi(13, 0));
    const QDateTime invio = martedi(12, 0);
    const SMSLetto l = analizzaSMS(testo, invio, invio);
    // An empty reason means the message must be valid.
    QCOMPARE(l.valido(), motivo.isEmpty());
    QCOMPARE(l.motivo, motivo);
}

void TestParser::statSceglieIlPastoDallOrologio_data()
{
    QTest::addColumn<QTime>("ora");
    QTest::addColumn<QString>("pasto");
    // 14:30 itself still picks lunch; from 14:31 STAT picks dinner, with or without a day.
    QTest::newRow("14:30") << QTime(14, 30) << "P";
    QTest::newRow("14:31") << QTime(14, 31) << "C";
    QTest::newRow("08:00") << QTime(8, 0) << "P";
}

void TestParser::statSceglieIlPastoDallOrologio()
{
    QFETCH(QTime, ora);
    QFETCH(QString, pasto);
    impostaAdesso(QDateTime(QDate(2026, 12, 15), ora));
    for (const char* testo : {"stat", "STAT.GIO"}) {
        const SMSLetto l = analizzaSMS(testo, adesso(), adesso());
        QVERIFY(l.valido());
        QCOMPARE(l.pasto, pasto);
    }
}

void TestParser::limitiDeiPastiDalleOpzioni()
{
    // With these dinner limits, 22, refused by default, becomes a valid dinner time, while 23:30
    // falls past the new upper limit.
    opzione("OPZ_LIMIT_CA", "18:00");
    opzione("OPZ_LIMIT_CB", "23:00");
    const SMSLetto l = analizzaSMS("PREN.NERI.4.GIO.22", adesso(), adesso());
    QVERIFY(l.valido());
    QCOMPARE(l.pasto, QString("C"));
    QVERIFY(!analizzaSMS("PREN.NERI.4.GIO.2330", adesso(), adesso()).valido());
}

void TestParser::testiStraniNonRomponoNulla_data()
{
    QTest::addColumn<QString>("testo");
    // Each text must either parse into consistent fields or be refused with one of the known
    // reasons; none may end in an unknown reason.
    QTest::newRow("dots") << QString(159, '.');
    QTest::newRow("symbols") << QString(159, '%');
    QTest::newRow("quotes") << "PREN.O'Neil \"x\"; drop table bookings;--.2.gio.20";
    QTest::newRow("long name") << "PREN." + QString(150, 'A') + ".2.gio.20";
    QTest::newRow("long number") << "PREN.A." + QString(150, '9') + ".gio.20";
    QTest::newRow("far year") << "PREN.A.2.01/01/9999.20";
    QTest::newRow("year zero") << "PREN.A.2.01/01/0000.20";
    QTest::newRow("3 digit year") << "PREN.A.2.01/01/202.20";
    QTest::newRow("huge day") << "PREN.A.2.99999999999999999999/1.20";
    QTest::newRow("newlines") << "PREN\n.A\r\n.2.gio.20";
    QTest::newRow("unicode") << QString::fromUtf8("PREN.Çà😀.2.gio.20");
    QTest::newRow("signed covers") << "PREN.A.+2.gio.20";
    QTest::newRow("nan") << "PREN.A.nan.gio.inf";
}

void TestParser::testiStraniNonRomponoNulla()
{
    QFETCH(QString, testo);
    // These are only prefixes, checked in any order.
    static const QStringList motivi{
        "COMANDO NON RICONOSCIUTO: ", "NUMERO DEI COPERTI NON VALIDO: ", "GIORNO NON VALIDO: ",
        "ORARIO NON VALIDO: ", "ORARIO FUORI DEI LIMITI IMPOSTATI: ",
        "LA DATA SI RIFERISCE AD UN GIORNO PASSATO: ", "ORARIO GIÀ PASSATO: "};
    const SMSLetto l = analizzaSMS(testo, adesso(), adesso());
    if (l.valido()) {
        QVERIFY(l.motivo.isEmpty());
        if (l.comando == ComandoSMS::Prenota) {
            QVERIFY(l.giorno.isValid());
            // Covers that cannot be read count as 0 and fail the range check. The stored number
            // must equal the read value truncated to an integer.
            const double c = leggiNumero(l.copertiScritti).value_or(0);
            QVERIFY(c >= 1 && c <= 9999);
            QCOMPARE(l.coperti, qint64(c));
        }
    } else {
        bool noto = false;
        for (const QString& m : motivi)
            noto = noto || l.motivo.startsWith(m);
        QVERIFY2(noto, qPrintable(l.motivo));
    }
}

QTEST_MAIN(TestParser)
#include "tst_parser.moc"
