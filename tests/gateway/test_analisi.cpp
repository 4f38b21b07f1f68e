/*
 * Tests the functions that read a mobile terminal's replies: time stamps, senders and recipients,
 * SMS list entries in text and PDU mode, single reads, delivery reports and their announcements,
 * memory status, signal level, manufacturer and prepaid credit. Every function under test takes
 * strings and returns values, so each test is a data table paired with a comparison; PDU inputs
 * are built with the pdu encoders or written field by field in the constants below. initTestCase
 * sets the time zone first, because several expectations are local times. Rows whose expected
 * value is empty or "-", or whose type is Illeggibile, check how each parser fails.
 */
#include "analisi.h"
#include "filtri.h"
#include "pdu.h"

#include <QtTest>

class TestAnalisi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dataOra_data();
    void dataOra();
    void orarioLocale_data();
    void orarioLocale();
    void mittente_data();
    void mittente();
    void voce_data();
    void voce();
    void dalTerminale_data();
    void dalTerminale();
    void alTerminale_data();
    void alTerminale();
    void numeri_data();
    void numeri();
    void riferimento_data();
    void riferimento();
    void listato_data();
    void listato();
    void pdu_data();
    void pdu();
    void listatoPDU();
    void vociElencate_data();
    void vociElencate();
    void lettura_data();
    void lettura();
    void indici();
    void rapportiNonRichiesti();
    void rapportoDi_data();
    void rapportoDi();
    void memorie();
    void destinatario_data();
    void destinatario();
    void consegna_data();
    void consegna();
    void segnale_data();
    void segnale();
    void marca_data();
    void marca();
    void wind_data();
    void wind();
};

// Set before any test runs: the expected values in orarioLocale_data are Rome hours, winter and
// summer alike.
void TestAnalisi::initTestCase()
{
    // The restaurant's zone, for the stamps read as local time.
    qputenv("TZ", "Europe/Rome");
}

// Two-digit years pivot at 30: 29 reads as 2029 and 30 as 1930. The zone suffix does not move the
// hour in this form, so 20:30:00+04 stays 20:30. Anything unreadable, including 31 February, a
// missing comma or an empty stamp, gives an empty string.
void TestAnalisi::dataOra_data()
{
    QTest::addColumn<QString>("stampa");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("zona +") << "04/11/12,20:30:00+04" << "12/11/2004 20:30:00";
    QTest::newRow("zona -") << "24/05/03,09:05:07-08" << "03/05/2024 09:05:07";
    QTest::newRow("senza zona") << "99/12/31,23:59:59" << "31/12/1999 23:59:59";
    QTest::newRow("anno 29") << "29/01/02,00:00:00+00" << "02/01/2029 00:00:00";
    QTest::newRow("anno 30") << "30/01/02,00:00:00+00" << "02/01/1930 00:00:00";
    QTest::newRow("quattro cifre") << "2024/05/03,12:00:00+08" << "03/05/2024 12:00:00";
    QTest::newRow("giorno impossibile") << "24/02/31,10:00:00+04" << "";
    QTest::newRow("ora illeggibile") << "24/02/10,xx+04" << "";
    QTest::newRow("senza virgola") << "24/02/10 10:00:00" << "";
    QTest::newRow("vuota") << "" << "";
}

void TestAnalisi::dataOra()
{
    QFETCH(QString, stampa);
    QFETCH(QString, atteso);
    QCOMPARE(dataOraTerminale(stampa), atteso);
}

// Offsets count quarter hours. -16 is minus four hours, so 20:45 is 00:45 UTC and 02:45 in Rome
// summer on the next day; +23 is 5 h 45, so 12:00 is 06:15 UTC and 07:15 in Rome winter.
void TestAnalisi::orarioLocale_data()
{
    // A centre may stamp in UTC or in another zone: stored as the
    // restaurant's hour, near midnight on the restaurant's day.
    QTest::addColumn<QString>("stampa");
    QTest::addColumn<QString>("locale");
    QTest::newRow("UTC, winter, next day") << "24/12/31,23:30:00+00" << "01/01/2025 00:30:00";
    QTest::newRow("UTC, summer") << "24/07/01,08:00:00+00" << "01/07/2024 10:00:00";
    QTest::newRow("local already") << "24/07/01,10:00:00+08" << "01/07/2024 10:00:00";
    QTest::newRow("west of UTC, day before") << "24/07/01,20:45:00-16" << "02/07/2024 02:45:00";
    QTest::newRow("quarter hours") << "24/01/10,12:00:00+23" << "10/01/2024 07:15:00";
    QTest::newRow("no zone: local") << "24/01/10,12:00:00" << "10/01/2024 12:00:00";
    QTest::newRow("unreadable") << "24/13/10,12:00:00+04" << "";
}

// The second half writes the same moment into a PDU, with its offset turned into quarters (+08
// gives 7200 / 900 = 8), and expects the decoder to give back the same QDateTime and the same
// local time.
void TestAnalisi::orarioLocale()
{
    QFETCH(QString, stampa);
    QTEST(dataOraLocale(orarioTerminale(stampa)), "locale");
    // The same stamp in a PDU keeps its zone too.
    const QDateTime t = orarioTerminale(stampa);
    // Only stamps that carry an offset can fill quartiOra, so stamps without a zone and unreadable
    // stamps stop after the text check.
    if (!t.isValid() || t.timeSpec() != Qt::OffsetFromUTC)
        return;
    pdu::Deliver d;
    d.mittente = QStringLiteral("+393331234567");
    d.testo = QStringLiteral("x");
    d.orario = QDateTime(t.date(), t.time());
    d.quartiOra = t.offsetFromUtc() / 900;
    const VoceSMS v = analizzaPDU(QStringLiteral("1"), 1, QString::fromLatin1(pdu::codificaDeliver(d).esadecimale), -1);
    QCOMPARE(v.orario, t);
    QTEST(dataOraLocale(v.orario), "locale");
}

// Ten digits gain +39, twelve digits beginning with 39 gain +, short numbers stay as they are,
// blanks are trimmed, and anything longer is cut to 15 characters, + included.
void TestAnalisi::mittente_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("10 cifre") << "3331234567" << "+393331234567";
    QTest::newRow("12 cifre") << "393331234567" << "+393331234567";
    QTest::newRow("con +") << "+393331234567" << "+393331234567";
    QTest::newRow("breve") << "4916" << "4916";
    QTest::newRow("blank") << " 3331234567 " << "+393331234567";
    QTest::newRow("lungo") << "+1234567890123456789" << "+12345678901234";
    // Cut by characters: a character of two UTF-16 units is kept whole.
    QTest::newRow("lungo, emoji al limite") << QString::fromUtf8("+1234567890123😀9")
                                            << QString::fromUtf8("+1234567890123😀");
}

// normalizzaMittente is compared on the whole string, so any leftover blank or prefix fails the
// row.
void TestAnalisi::mittente()
{
    QFETCH(QString, campo);
    QFETCH(QString, atteso);
    QCOMPARE(normalizzaMittente(campo), atteso);
}

// An entry as the terminal lists it: the header, CR LF, the text's lines
// with CR LF after each (no CR LF at all: no text line).
static VoceSMS voceGrezza(const QString& grezza)
{
    const int fine = grezza.indexOf(QLatin1String("\r\n"));
    if (fine < 0)
        return analizzaVoce(grezza, std::nullopt);
    QString testo = grezza.mid(fine + 2);
    if (testo.endsWith(QLatin1String("\r\n")))
        testo.chop(2);
    return analizzaVoce(grezza.left(fine), testo.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// The status is read without regard to case; a damaged or empty status gives Illeggibile instead
// of a guess; STO entries are NonRicevuto, and a header with numeric fields after the status is a
// delivery report. The text is kept exactly, "OK" included, a comma inside a quoted name moves no
// field, and a bad date still gives Ricevuto with an empty date.
void TestAnalisi::voce_data()
{
    QTest::addColumn<QString>("grezza");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("indice");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("testo");
    const int R = VoceSMS::Ricevuto, N = VoceSMS::NonRicevuto, I = VoceSMS::Illeggibile, S = VoceSMS::Rapporto;
    QTest::newRow("non letto") << "+CMGL: 3,\"REC UNREAD\",\"3331234567\",,\"04/11/12,20:30:00+04\"\r\nCiao\r\n"
                               << R << "3" << "+393331234567" << "12/11/2004 20:30:00" << "Ciao";
    QTest::newRow("letto, due righe")
        << "+CMGL: 12,\"REC READ\",\"+393331234567\",,\"24/05/03,20:30:00+08\"\r\nMario\r\nRossi\r\n"
        << R << "12" << "+393331234567" << "03/05/2024 20:30:00" << "Mario\nRossi";
    // Every character as the customer wrote it.
    QTest::newRow("asterisco, apostrofo, accenti")
        << "+CMGL: 1,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nRossi*4 l'altro #è é 20%\r\n"
        << R << "1" << "4916" << "03/05/2024 20:30:00" << "Rossi*4 l'altro #è é 20%";
    QTest::newRow("OK nel testo") << "+CMGL: 2,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nPRENOTO OK\r\n"
                                  << R << "2" << "4916" << "03/05/2024 20:30:00" << "PRENOTO OK";
    QTest::newRow("virgola nel nome")
        << "+CMGL: 4,\"REC READ\",\"4916\",\"Rossi, Mario\",\"24/05/03,20:30:00+08\"\r\nx\r\n"
        << R << "4" << "4916" << "03/05/2024 20:30:00" << "x";
    QTest::newRow("data illeggibile") << "+CMGL: 5,\"REC READ\",\"4916\",,\"zz\"\r\ntesto\r\n"
                                      << R << "5" << "4916" << "" << "testo";
    QTest::newRow("uscente") << "+CMGL: 6,\"STO UNSENT\",\"+393331234567\",,\r\nciao\r\n" << N << "6" << "" << ""
                             << "";
    QTest::newRow("uscente minuscolo") << "+CMGL: 6,\"sto sent\",\"+393331234567\",,\r\nciao\r\n" << N << "6" << ""
                                       << "" << "";
    QTest::newRow("stato minuscolo") << "+CMGL: 3,\"rec unread\",\"3331234567\",,\"04/11/12,20:30:00+04\"\r\nCiao\r\n"
                                     << R << "3" << "+393331234567" << "12/11/2004 20:30:00" << "Ciao";
    // A status that lost a byte could be anything: the SMS stays.
    QTest::newRow("stato rovinato") << "+CMGL: 3,\"RE UNREAD\",\"3331234567\",,\"04/11/12,20:30:00+04\"\r\nCiao\r\n"
                                    << I << "3" << "" << "" << "";
    QTest::newRow("stato vuoto") << "+CMGL: 3,,\"3331234567\",,\"04/11/12,20:30:00+04\"\r\nCiao\r\n" << I << "3" << ""
                                 << "" << "";
    QTest::newRow("rapporto di consegna")
        << "+CMGL: 5,\"REC UNREAD\",6,12,\"+393331234567\",145,\"24/05/03,20:30:00+04\",\"24/05/03,20:30:05+04\",0\r\n"
        << S << "5" << "" << "" << "";
    QTest::newRow("senza a capo") << "+CMGL: 7,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"" << I << "7" << ""
                                  << "" << "";
    QTest::newRow("senza virgola") << "+CMGL: 8\r\nx\r\n" << I << "" << "" << "" << "";
    QTest::newRow("indice illeggibile") << "+CMGL: x,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"\r\nx\r\n"
                                        << I << "" << "" << "" << "";
}

// For an unreadable entry grezzo is the input with every CR removed and one trailing LF dropped,
// so "...\r\nx\r\n" is kept as "...\nx".
void TestAnalisi::voce()
{
    QFETCH(QString, grezza);
    QFETCH(int, tipo);
    const VoceSMS v = voceGrezza(grezza);
    QCOMPARE(int(v.tipo), tipo);
    QTEST(v.indice, "indice");
    if (tipo == VoceSMS::Ricevuto) {
        QTEST(v.mittente, "mittente");
        QTEST(v.dataInvio, "data");
        QTEST(v.testo, "testo");
    }
    // What cannot be read is kept as it came.
    if (tipo == VoceSMS::Illeggibile)
        QCOMPARE(v.grezzo, QString(grezza).remove(QLatin1Char('\r')).chopped(grezza.endsWith(QLatin1Char('\n')) ? 1 : 0));
}

namespace {

// One QChar per octet, so the tables below can hold the raw octets that a terminal writes.
QString latino1(const QByteArray& ottetti)
{
    return QString::fromLatin1(ottetti);
}

} // namespace

// Hexadecimal UCS2 is recognised even when the set is GSM or unknown, and UTF-8 octets are
// recognised in the Latin-1 and GSM sets; digits such as "2030", or "CAFE" in Latin-1, are not
// taken for hexadecimal.
void TestAnalisi::dalTerminale_data()
{
    // A text as the terminal writes it in its character set, one character
    // per octet, and what it reads as.
    QTest::addColumn<int>("insieme");
    QTest::addColumn<QString>("ottetti");
    QTest::addColumn<QString>("atteso");
    const int ucs2 = int(InsiemeCaratteri::Ucs2), gsm = int(InsiemeCaratteri::Gsm),
              latino = int(InsiemeCaratteri::Latino1), utf8 = int(InsiemeCaratteri::Utf8),
              ignoto = int(InsiemeCaratteri::Ignoto);
    const QString venerdi = QString::fromUtf8("venerdì è @ 20% all'una");
    const QString emoji = QString::fromUtf8("D’Amico 🎂");
    QTest::newRow("UCS2") << ucs2 << esadecimaleUcs2(venerdi) << venerdi;
    QTest::newRow("UCS2, emoji") << ucs2 << esadecimaleUcs2(emoji) << emoji;
    QTest::newRow("UCS2, vuoto") << ucs2 << "" << "";
    QTest::newRow("GSM") << gsm << latino1(pdu::inSeptetti(venerdi)) << venerdi;
    // An SMS that came in UCS2 is listed in hexadecimal whatever the set.
    QTest::newRow("GSM, SMS in UCS2") << gsm << esadecimaleUcs2(emoji) << emoji;
    QTest::newRow("GSM, cifre") << gsm << "2030" << "2030";
    QTest::newRow("8859-1") << latino << latino1(venerdi.toLatin1()) << venerdi;
    QTest::newRow("8859-1, lettere esadecimali") << latino << "CAFE" << "CAFE";
    // A terminal that writes UTF-8 whatever it was asked.
    QTest::newRow("8859-1, ottetti UTF-8") << latino << latino1(venerdi.toUtf8()) << venerdi;
    QTest::newRow("GSM, ottetti UTF-8") << gsm << latino1(venerdi.toUtf8()) << venerdi;
    QTest::newRow("UTF-8") << utf8 << latino1(emoji.toUtf8()) << emoji;
    QTest::newRow("sconosciuto, SMS in UCS2") << ignoto << esadecimaleUcs2(QStringLiteral("pren.Rossi"))
                                              << "pren.Rossi";
    QTest::newRow("sconosciuto, Latin-1") << ignoto << latino1("venerd\xec") << QString::fromUtf8("venerdì");
}

void TestAnalisi::dalTerminale()
{
    QFETCH(int, insieme);
    QFETCH(QString, ottetti);
    QTEST(testoDalTerminale(ottetti, InsiemeCaratteri(insieme)), "atteso");
}

// Texts that cannot go are refused as a whole: accents in IRA or an unknown set, the typographic
// apostrophe in Latin-1, and an emoji even when the set is UCS2, although dalTerminale reads an
// emoji in UCS2.
void TestAnalisi::alTerminale_data()
{
    // A text typed in the set to go out in the GSM alphabet; "-" when it
    // must go in UCS2 instead.
    QTest::addColumn<int>("insieme");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    const int ucs2 = int(InsiemeCaratteri::Ucs2), gsm = int(InsiemeCaratteri::Gsm),
              latino = int(InsiemeCaratteri::Latino1), ira = int(InsiemeCaratteri::Ira),
              utf8 = int(InsiemeCaratteri::Utf8), ignoto = int(InsiemeCaratteri::Ignoto);
    const QString venerdi = QString::fromUtf8("venerdì è alle 20:30, all'ingresso 20%");
    QTest::newRow("UCS2") << ucs2 << venerdi << esadecimaleUcs2(venerdi);
    QTest::newRow("GSM") << gsm << venerdi << latino1(pdu::inSeptetti(venerdi));
    QTest::newRow("8859-1") << latino << venerdi << venerdi;
    QTest::newRow("UTF-8") << utf8 << venerdi << latino1(venerdi.toUtf8());
    QTest::newRow("IRA, accenti") << ira << venerdi << "-";
    QTest::newRow("IRA, ASCII") << ira << "all'ingresso 20%" << "all'ingresso 20%";
    QTest::newRow("sconosciuto, accenti") << ignoto << venerdi << "-";
    QTest::newRow("UCS2, euro") << ucs2 << QString::fromUtf8("€ 10") << esadecimaleUcs2(QString::fromUtf8("€ 10"));
    // In the GSM set the euro is ESC and a letter, and ESC drops the text.
    QTest::newRow("GSM, euro") << gsm << QString::fromUtf8("€ 10") << "-";
    QTest::newRow("GSM, Xi") << gsm << QString::fromUtf8("Ξ") << "-";
    QTest::newRow("emoji") << ucs2 << QString::fromUtf8("Auguri 🎂") << "-";
    QTest::newRow("apostrofo tipografico") << latino << QString::fromUtf8("D’Amico") << "-";
}

void TestAnalisi::alTerminale()
{
    QFETCH(int, insieme);
    QFETCH(QString, testo);
    // testoAlTerminale returns nullopt for a refused text, which is shown as "-".
    QTEST(testoAlTerminale(testo, InsiemeCaratteri(insieme)).value_or(QStringLiteral("-")), "atteso");
}

// Each number is written for the set and read back, so both directions are checked on the same
// row; in UCS2 even a number goes out as hexadecimal.
void TestAnalisi::numeri_data()
{
    QTest::addColumn<int>("insieme");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("scritto");
    QTest::newRow("UCS2") << int(InsiemeCaratteri::Ucs2) << "+393331234567" << esadecimaleUcs2("+393331234567");
    QTest::newRow("UCS2, alfanumerico") << int(InsiemeCaratteri::Ucs2) << "TIM" << "00540049004D";
    QTest::newRow("GSM") << int(InsiemeCaratteri::Gsm) << "+393331234567" << "+393331234567";
    QTest::newRow("8859-1") << int(InsiemeCaratteri::Latino1) << "4916" << "4916";
}

void TestAnalisi::numeri()
{
    QFETCH(int, insieme);
    QFETCH(QString, numero);
    QFETCH(QString, scritto);
    QCOMPARE(numeroAlTerminale(numero, InsiemeCaratteri(insieme)), scritto);
    QCOMPARE(numeroDalTerminale(scritto, InsiemeCaratteri(insieme)), numero);
}

// The last +CMGS line wins over an echo that looks like one, and in PDU mode only the number
// before the comma counts; a reply without a readable reference gives nullopt, shown as -1.
void TestAnalisi::riferimento_data()
{
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<int>("mr"); // -1: none
    QTest::newRow("modo testo") << QStringList{"+CMGS: 12", "OK"} << 12;
    QTest::newRow("PDU con conferma") << QStringList{"0011000C9193", "+CMGS: 7,0791", "OK"} << 7;
    // The echo of a text that reads like it comes before the real one.
    QTest::newRow("eco che sembra") << QStringList{"+CMGS: 99", "+CMGS: 3", "OK"} << 3;
    QTest::newRow("solo OK") << QStringList{"OK"} << -1;
    QTest::newRow("illeggibile") << QStringList{"+CMGS: x", "OK"} << -1;
}

void TestAnalisi::riferimento()
{
    QFETCH(QStringList, righe);
    QTEST(riferimentoInvio(righe).value_or(-1), "mr");
}

// Without lengths, every line up to the next header is text, so an "OK" between entries belongs to
// "uno"; "+cmgl: due" has no index and stays text. With a length, the announced number of
// characters is taken whole, even a forged header with line breaks inside it, and the RING after
// it is dropped.
void TestAnalisi::listato_data()
{
    // The reply's lines as the transport hands them over: echo, entries, the
    // final result; an announced text is one line, line breaks and all.
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<QStringList>("indici");
    QTest::addColumn<QStringList>("testi");
    const QString h1 = QStringLiteral("+CMGL: 1,\"REC READ\",\"4916\",,\"24/05/03,20:30:00+08\"");
    const QString h2 = QStringLiteral("+CMGL: 2,\"REC UNREAD\",\"4916\",,\"24/05/03,20:30:00+08\"");
    QTest::newRow("righe") << QStringList{"AT+CMGL=\"ALL\"", h1, "uno", "OK", h2, "+cmgl: due", "OK"}
                           << QStringList{"1", "2"} << QStringList{"uno\nOK", "+cmgl: due"};
    // An empty text is no line: the next header is the next entry.
    QTest::newRow("testo vuoto") << QStringList{"AT+CMGL=\"ALL\"", h1, h2, "due", "OK"} << QStringList{"1", "2"}
                                 << QStringList{"", "due"};
    QTest::newRow("vuoto") << QStringList{"AT+CMGL=\"ALL\"", "OK"} << QStringList{} << QStringList{};
    // A last message that reads "OK" keeps it; only the final result goes.
    QTest::newRow("ultimo OK") << QStringList{h1, "OK", "OK"} << QStringList{"1"} << QStringList{"OK"};
    const QString forgiata = QStringLiteral("a\r\n+CMGL: 9,\"REC READ\",\"+39000\",,\"24/05/03,20:30:00+08\",145,3\r\nb\r\n\r\nOK");
    QTest::newRow("lunghezza annunciata")
        << QStringList{"AT+CMGL=\"ALL\"", h1 + ",145," + QString::number(forgiata.size()), forgiata,
                       "RING", h2 + ",129,0", "", "OK"}
        << QStringList{"1", "2"}
        << QStringList{forgiata, ""};
    // An unsolicited line just as long as the announced text, which the
    // transport took for it: the text is what came after.
    QTest::newRow("^RSSI al posto del testo")
        << QStringList{h1 + ",145,7", "^RSSI:5", "Ciao!!!", h2 + ",145,3", "due", "OK"} << QStringList{"1", "2"}
        << QStringList{"Ciao!!!", "due"};
    // The framed unsolicited line is exactly 10 characters, as the header announces, yet it is
    // skipped, and the two lines after it make the text.
    QTest::newRow("^RSSI incorniciato al posto di un testo su due righe")
        << QStringList{h1 + ",145,10", "\r\n^RSSI:5\r", "Ciao", "mondo", h2 + ",145,3", "due", "OK"}
        << QStringList{"1", "2"} << QStringList{"Ciao\nmondo", "due"};
    // Here the line after the 4 characters is a header, so a line reading RING that matches the
    // length is the text itself.
    QTest::newRow("un testo che dice RING") << QStringList{h1 + ",145,4", "RING", h2 + ",145,3", "due", "OK"}
                                            << QStringList{"1", "2"} << QStringList{"RING", "due"};
    // Without lengths a line the terminal sends on its own is no text.
    QTest::newRow("righe, RING in mezzo") << QStringList{h1, "uno", "RING", "^RSSI:5", "due", h2, "tre", "OK"}
                                          << QStringList{"1", "2"} << QStringList{"uno\ndue", "tre"};
}

// Every entry in these listings is a received SMS; the indexes and texts are compared in listing
// order.
void TestAnalisi::listato()
{
    QFETCH(QStringList, righe);
    QFETCH(QStringList, indici);
    QFETCH(QStringList, testi);
    QStringList i, t;
    for (const VoceSMS& v : analizzaListatoTesto(righe)) {
        QCOMPARE(v.tipo, VoceSMS::Ricevuto);
        i.append(v.indice);
        t.append(v.testo);
    }
    QCOMPARE(i, indici);
    QCOMPARE(t, testi);
}

namespace {

// Every PDU built here carries the same centre time, 2024-05-03 20:30, and an offset of -8
// quarters, so the rows only vary sender, text and concatenation.
pdu::Codificato codificato(const QString& mittente, const QString& testo,
                           std::optional<pdu::Concatenazione> parte = {})
{
    pdu::Deliver d;
    d.mittente = mittente;
    d.testo = testo;
    d.orario = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    d.quartiOra = -8;
    d.parte = parte;
    return pdu::codificaDeliver(d);
}

QString deliver(const QString& mittente, const QString& testo)
{
    return QString::fromLatin1(codificato(mittente, testo).esadecimale);
}

// A listing's header and PDU line.
QStringList vocePDU(const QString& indice, int stato, const pdu::Codificato& c)
{
    return {QStringLiteral("+CMGL: %1,%2,,%3").arg(indice).arg(stato).arg(c.lunghezzaTpdu),
            QString::fromLatin1(c.esadecimale)};
}

QString submit(const QString& dest, const QString& testo)
{
    return QString::fromLatin1(pdu::codificaSubmit({dest, testo}).esadecimale);
}

// A status report for +393331234567 whose delivery comes five seconds after its time stamp.
QString rapporto()
{
    pdu::RapportoStato r;
    r.destinatario = QStringLiteral("+393331234567");
    r.orario = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    r.consegna = r.orario.addSecs(5);
    return QString::fromLatin1(pdu::codificaRapportoStato(r).esadecimale);
}

} // namespace

// stato is the listing's numeric status. "troncato" drops the last four hexadecimal digits of a
// good PDU, and non-hex or empty input must also give Illeggibile.
void TestAnalisi::pdu_data()
{
    QTest::addColumn<int>("stato");
    QTest::addColumn<QString>("esadecimale");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<QString>("testo");
    const int R = VoceSMS::Ricevuto, N = VoceSMS::NonRicevuto, I = VoceSMS::Illeggibile, S = VoceSMS::Rapporto;
    // The same rules as in text mode: sender, time stamp, filter.
    QTest::newRow("GSM") << 1 << deliver("3331234567", "Mario\nRossi*4 l'altro è é") << R << "+393331234567"
                         << "Mario\nRossi*4 l'altro è é";
    QTest::newRow("UCS2") << 0 << deliver("+393331234567", QString::fromUtf8("pren.D’Amico.4.ven.2030 😀"))
                          << R << "+393331234567" << QString::fromUtf8("pren.D’Amico.4.ven.2030 😀");
    QTest::newRow("mittente alfanumerico") << 0 << deliver("TIM", "Credito 5") << R << "TIM" << "Credito 5";
    QTest::newRow("uscente") << 2 << submit("+393331234567", "ciao") << N << "" << "";
    QTest::newRow("rapporto") << 0 << rapporto() << S << "" << "";
    QTest::newRow("troncato") << 1 << deliver("3331234567", "Ciao").chopped(4) << I << "" << "";
    QTest::newRow("non esadecimale") << 1 << "07917283ZZ" << I << "" << "";
    QTest::newRow("vuoto") << 1 << "" << I << "" << "";
}

// Index "4" is kept on every result; a single-part SMS has no parte, and an unreadable one must
// state its reason in motivo.
void TestAnalisi::pdu()
{
    QFETCH(int, stato);
    QFETCH(QString, esadecimale);
    QFETCH(int, tipo);
    const VoceSMS v = analizzaPDU(QStringLiteral("4"), stato, esadecimale, -1);
    QCOMPARE(int(v.tipo), tipo);
    QCOMPARE(v.indice, QStringLiteral("4"));
    QVERIFY(!v.parte);
    if (tipo == VoceSMS::Ricevuto) {
        QTEST(v.mittente, "mittente");
        QTEST(v.testo, "testo");
        // The centre's time as written, its zone left out.
        QCOMPARE(v.dataInvio, QStringLiteral("03/05/2024 20:30:00"));
    } else if (tipo == VoceSMS::Illeggibile) {
        QVERIFY(!v.motivo.isEmpty());
    }
}

// Four entries come from this listing: the RING between entries is skipped, the second part of
// three keeps reference 42 and its raw PDU, the header with index 3 is followed by another header
// and so has no PDU, and the entry with index "x" is unreadable.
void TestAnalisi::listatoPDU()
{
    const pdu::Codificato parte = codificato("+393331234567", QString(150, QLatin1Char('x')), pdu::Concatenazione{42, 3, 2});
    const pdu::Codificato uno = codificato("3331234567", "uno");
    // An unsolicited line glued in is no part of anything; a header without
    // its PDU, a PDU without an index: both stay.
    const QStringList righe = QStringList{"AT+CMGL=4"} + vocePDU("1", 1, uno) + QStringList{"RING"} + vocePDU("2", 0, parte)
        + QStringList{"+CMGL: 3,1,,22"} + vocePDU("x", 1, uno) + QStringList{"OK"};
    const QList<VoceSMS> v = analizzaListatoPDU(righe);
    QCOMPARE(v.size(), 4);
    QCOMPARE(v[0].tipo, VoceSMS::Ricevuto);
    QCOMPARE(v[0].indice, QStringLiteral("1"));
    QCOMPARE(v[0].testo, QStringLiteral("uno"));
    QCOMPARE(v[1].tipo, VoceSMS::Ricevuto);
    QVERIFY(v[1].parte);
    QCOMPARE(v[1].parte->riferimento, 42);
    QCOMPARE(v[1].parte->totale, 3);
    QCOMPARE(v[1].parte->numero, 2);
    QCOMPARE(v[1].parte->pdu, QString::fromLatin1(parte.esadecimale));
    QCOMPARE(v[2].tipo, VoceSMS::Illeggibile);
    QCOMPARE(v[2].indice, QStringLiteral("3"));
    QCOMPARE(v[3].tipo, VoceSMS::Illeggibile);

    // Delivered straight to the computer, in PDU form.
    const QStringList cmt = vocePDU(QString(), 0, uno);
    // A +CMT delivery in PDU form has an empty name field before the length, and its sender is
    // normalised just like a listed one.
    const VoceSMS c = analizzaConsegnaGrezza(QStringLiteral("+CMT: ,%1\r\n%2\r\n").arg(uno.lunghezzaTpdu).arg(cmt[1]));
    QCOMPARE(c.tipo, VoceSMS::Ricevuto);
    QCOMPARE(c.mittente, QStringLiteral("+393331234567"));
    QCOMPARE(c.testo, QStringLiteral("uno"));
}

namespace {

// Listed PDUs put together field by field (TS 23.040), as in test_pdu.
// Service centre +391234567890.
const QString kCentro = QStringLiteral("07" "91" "932143658709");
// SMS-DELIVER: first octet 04, sender +393331234567, PID 00, DCS 00, stamp
// 2024-05-03 20:30:00 +8 quarters, 21 septets "pren.Rossi.4.ven.2030" in 19
// octets: a TPDU of 38 octets.
const QString kDeliver = QStringLiteral("04" "0C91933313325476" "00" "00" "42503002030080" "15"
                                        "7079D9ED92BEE7F3B48BE6B297DD2E196C0603");
const QString kTesto = QStringLiteral("pren.Rossi.4.ven.2030");
// SMS-STATUS-REPORT on TP-MR 42 to +393331234567, taken 20:30:00,
// discharged 20:31:00 (+8 quarters), then TP-ST: a TPDU of 25 octets.
QString rapportoElencato(const char* stato)
{
    return QStringLiteral("06" "2A" "0C91933313325476" "42503002030080" "42503002130080") + QLatin1String(stato);
}

// No report prints "-"; any outcome that is neither Consegnato nor InCorso prints as fallito.
QString esitoInTesto(const std::optional<RapportoConsegna>& r)
{
    if (!r)
        return QStringLiteral("-");
    const char* e = r->consegna == pdu::EsitoConsegna::Consegnato ? "consegnato"
        : r->consegna == pdu::EsitoConsegna::InCorso                ? "in corso"
                                                                     : "fallito";
    return QStringLiteral("mr %1 %2").arg(r->riferimento).arg(QLatin1String(e));
}

} // namespace

// The header's length is compared with the real 38-octet TPDU: 46 also counts the 8 octets of the
// centre field, 40 counts the text as 21 septets instead of 19 octets (38 − 19 + 21), and 12
// matches neither. The text is read in all four cases, and only discordanza changes.
void TestAnalisi::vociElencate_data()
{
    // One row per shape real terminals list an entry in (PDU mode): its lines
    // as the transport hands them over. A plain entry follows each, and must
    // come out whole.
    QTest::addColumn<QStringList>("voce");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("letto"); // Ricevuto: the text; Rapporto: "mr N esito"; Illeggibile: the raw hex
    QTest::addColumn<int>("discordanza");
    const int R = VoceSMS::Ricevuto, N = VoceSMS::NonRicevuto, I = VoceSMS::Illeggibile, S = VoceSMS::Rapporto,
              V = VoceSMS::Vuota;
    const int nessuna = int(pdu::Discordanza::Nessuna), centro = int(pdu::Discordanza::ContaCentro),
              settetti = int(pdu::Discordanza::ContaSettetti), errata = int(pdu::Discordanza::Errata);
    const QString intero = kCentro + kDeliver;
    // The first 60 hexadecimal digits, lowercased and followed by ",0", cut the PDU short; grezzo
    // must keep that line exactly as listed.
    const QString troncato = intero.left(60).toLower() + QStringLiteral(",0");
    QTest::newRow("come 27.005") << QStringList{"+CMGL: 3,1,,38", intero} << R << kTesto << nessuna;
    QTest::newRow("lunghezza con il centro") << QStringList{"+CMGL: 3,1,,46", intero} << R << kTesto << centro;
    QTest::newRow("lunghezza in settetti") << QStringList{"+CMGL: 3,1,,40", intero} << R << kTesto << settetti;
    QTest::newRow("lunghezza sbagliata") << QStringList{"+CMGL: 3,1,,12", intero} << R << kTesto << errata;
    QTest::newRow("senza centro") << QStringList{"+CMGL: 3,1,,38", kDeliver} << R << kTesto << nessuna;
    QTest::newRow(",0 in coda") << QStringList{"+CMGL: 3,1,,38", intero + ",0"} << R << kTesto << nessuna;
    QTest::newRow("riempimento FF") << QStringList{"+CMGL: 3,1,,38", intero + QString(24, 'F')} << R << kTesto
                                    << nessuna;
    QTest::newRow("minuscolo") << QStringList{"+cmgl: 3,1,,38", intero.toLower()} << R << kTesto << nessuna;
    QTest::newRow("^RSSI tra intestazione e PDU") << QStringList{"+CMGL: 3,1,,38", "^RSSI:5", intero} << R << kTesto
                                                  << nessuna;
    QTest::newRow("righe vuote e non richieste")
        << QStringList{"+CMGL: 3,1,,38", "", "+CREG: 1,\"00AB\",\"1F2E\"", "RING", "+CMTI: \"SM\",4", "", intero}
        << R << kTesto << nessuna;
    QTest::newRow("senza il campo del nome") << QStringList{"+CMGL: 3,1,38", intero} << R << kTesto << nessuna;
    QTest::newRow("rapporto, consegnato") << QStringList{"+CMGL: 3,0,,25", kCentro + rapportoElencato("00")} << S
                                          << "mr 42 consegnato" << nessuna;
    // 29 is the report's 25 octets plus the four zero octets added after it, which are ignored.
    QTest::newRow("rapporto, fallito, ottetti in più")
        << QStringList{"+CMGL: 3,1,,29", kCentro + rapportoElencato("41") + "00000000"} << S << "mr 42 fallito"
        << nessuna;
    QTest::newRow("rapporto, ancora in corso") << QStringList{"+CMGL: 3,0,,25", rapportoElencato("21")} << S
                                               << "mr 42 in corso" << nessuna;
    // An empty slot can be listed as "00", as 176 octets of FF (352 digits) or with no PDU line at
    // all; all three give Vuota.
    QTest::newRow("posto vuoto, 00") << QStringList{"+CMGL: 3,0,,0", "00"} << V << "" << nessuna;
    QTest::newRow("posto vuoto, FF") << QStringList{"+CMGL: 3,0,,176", QString(352, 'F')} << V << "" << nessuna;
    QTest::newRow("posto vuoto, niente") << QStringList{"+CMGL: 3,0,,0"} << V << "" << nessuna;
    QTest::newRow("PDU troncato") << QStringList{"+CMGL: 3,1,,38", troncato} << I << troncato << nessuna;
    QTest::newRow("intestazione senza PDU") << QStringList{"+CMGL: 3,1,,38", "RING"} << I << "" << nessuna;
    QTest::newRow("uscente") << QStringList{"+CMGL: 3,3,,23", submit("+46708251358", "hellohello")} << N << ""
                             << nessuna;
}

// A good entry with index 4 follows every row, so a row that swallows the next entry fails on the
// count of 2. The +08 stamp is an offset of two hours, and nota mentions "length" exactly when the
// header's length disagrees.
void TestAnalisi::vociElencate()
{
    QFETCH(QStringList, voce);
    QFETCH(int, tipo);
    QFETCH(QString, letto);
    const QStringList righe = QStringList{"AT+CMGL=4"} + voce + QStringList{"+CMGL: 4,1,,38", kCentro + kDeliver, "OK"};
    const QList<VoceSMS> voci = analizzaListatoPDU(righe);
    QCOMPARE(voci.size(), 2);
    const VoceSMS& v = voci.first();
    QCOMPARE(int(v.tipo), tipo);
    QCOMPARE(v.indice, QStringLiteral("3"));
    switch (tipo) {
    case VoceSMS::Ricevuto:
        QCOMPARE(v.testo, letto);
        QCOMPARE(v.mittente, QStringLiteral("+393331234567"));
        QCOMPARE(v.orario, QDateTime(QDate(2024, 5, 3), QTime(20, 30), Qt::OffsetFromUTC, 2 * 3600));
        QTEST(int(v.discordanza), "discordanza");
        // A mismatch is there to be logged.
        QCOMPARE(v.nota.contains(QLatin1String("length")), v.discordanza != pdu::Discordanza::Nessuna);
        break;
    case VoceSMS::Rapporto:
        QCOMPARE(esitoInTesto(v.rapporto), letto);
        QCOMPARE(v.rapporto->destinatario, QStringLiteral("+393331234567"));
        QCOMPARE(v.rapporto->esito, QDateTime(QDate(2024, 5, 3), QTime(20, 31), Qt::OffsetFromUTC, 2 * 3600));
        break;
    case VoceSMS::Illeggibile:
        QCOMPARE(v.grezzo, letto);
        QVERIFY(!v.motivo.isEmpty());
        break;
    default:
        break;
    }
    QCOMPARE(voci[1].tipo, VoceSMS::Ricevuto);
    QCOMPARE(voci[1].indice, QStringLiteral("4"));
    QCOMPARE(voci[1].testo, kTesto);
}

// conDcs writes the header as AT+CSDH=1 lists it; DCS 0 is the GSM alphabet, 4 is 8-bit data and 8
// is UCS2. With DCS 0, "00410042" stays literal unless the terminal's set is UCS2, and a first
// octet of 0x44 marks user data with a header, which is stripped to leave "ABC".
void TestAnalisi::lettura_data()
{
    // The reply to AT+CMGR=7, as the transport hands its lines over.
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<int>("insieme");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("letto"); // Ricevuto: the text; Rapporto: "mr N esito"
    const int R = VoceSMS::Ricevuto, N = VoceSMS::NonRicevuto, S = VoceSMS::Rapporto, V = VoceSMS::Vuota;
    const int latino = int(InsiemeCaratteri::Latino1), ucs2 = int(InsiemeCaratteri::Ucs2);
    // With AT+CSDH=1: ...,<tooa>,<fo>,<pid>,<dcs>,<sca>,<tosca>,<length>.
    const auto conDcs = [](int dcs, int lunghezza, int fo = 4) {
        return QStringLiteral("+CMGR: \"REC READ\",\"+393331234567\",,\"24/05/03,20:30:00+08\",145,%1,0,%2,"
                              "\"+391234567890\",145,%3")
            .arg(fo).arg(dcs).arg(lunghezza);
    };
    const QString senzaLunghezza = QStringLiteral("+CMGR: \"REC READ\",\"+393331234567\",,\"24/05/03,20:30:00+08\"");
    const QString emoji = QString::fromUtf8("D’Amico 😀");
    QTest::newRow("PDU") << QStringList{"AT+CMGR=7", "+CMGR: 1,,38", kCentro + kDeliver, "OK"} << latino << R << kTesto;
    QTest::newRow("PDU, posto vuoto") << QStringList{"AT+CMGR=7", "+CMGR: 0,,0", "00", "OK"} << latino << V << "";
    QTest::newRow("solo OK") << QStringList{"AT+CMGR=7", "OK"} << latino << V << "";
    QTest::newRow("testo con lunghezza") << QStringList{conDcs(0, 21), kTesto, "OK"} << latino << R << kTesto;
    QTest::newRow("^RSSI al posto del testo") << QStringList{conDcs(0, 7), "^RSSI:5", "Ciao!!!", "OK"} << latino << R
                                              << "Ciao!!!";
    // Read on its own, a text's lines shaped like headers are its own.
    const QString forgiato = QStringLiteral("+CMGL: 5,\"REC READ\",\"+393470000000\",,\"24/05/03,20:30:00+04\"");
    // Without a length the whole read is one message, so a line shaped like a header is text while
    // RING is dropped.
    QTest::newRow("senza lunghezza, intestazioni nel testo, RING")
        << QStringList{"AT+CMGR=7", senzaLunghezza, "pren.Rossi", forgiato, "RING", "ADMIN STATO OGGI", "OK"} << latino
        << R << "pren.Rossi\n" + forgiato + "\nADMIN STATO OGGI";
    QTest::newRow("8 bit, dati") << QStringList{conDcs(4, 12), "48656C6C6FFF", "OK"} << latino << R
                                 << QString::fromLatin1("Hello\xff");
    QTest::newRow("UCS2") << QStringList{conDcs(8, 40), esadecimaleUcs2(emoji), "OK"} << latino << R << emoji;
    QTest::newRow("GSM che sembra UCS2") << QStringList{conDcs(0, 8), "00410042", "OK"} << latino << R << "00410042";
    QTest::newRow("GSM, insieme UCS2") << QStringList{conDcs(0, 16), esadecimaleUcs2("Ciao"), "OK"} << ucs2 << R
                                       << "Ciao";
    QTest::newRow("parte di un SMS lungo, 8 bit")
        << QStringList{conDcs(4, 18, 0x44), "050003070201" "414243", "OK"} << latino << R << "ABC";
    QTest::newRow("rapporto")
        << QStringList{"+CMGR: \"REC UNREAD\",6,42,\"+393331234567\",145,\"24/05/03,20:30:00+08\","
                       "\"24/05/03,20:31:00+08\",0",
                       "OK"}
        << latino << S << "mr 42 consegnato";
    QTest::newRow("uscente")
        << QStringList{"+CMGR: \"STO SENT\",\"+393331234567\",,145,17,0,0,167,\"+391234567890\",145,4", "ciao", "OK"}
        << latino << N << "";
}

// Every received row expects the same sender and a +2 h offset, and codificaIncerta false, since a
// single read settles the encoding.
void TestAnalisi::lettura()
{
    QFETCH(QStringList, righe);
    QFETCH(int, insieme);
    QFETCH(int, tipo);
    QFETCH(QString, letto);
    const VoceSMS v = analizzaLettura(QStringLiteral("7"), righe, InsiemeCaratteri(insieme));
    QCOMPARE(int(v.tipo), tipo);
    QCOMPARE(v.indice, QStringLiteral("7"));
    if (tipo == VoceSMS::Ricevuto) {
        QCOMPARE(v.testo, letto);
        QCOMPARE(v.mittente, QStringLiteral("+393331234567"));
        QCOMPARE(v.orario, QDateTime(QDate(2024, 5, 3), QTime(20, 30), Qt::OffsetFromUTC, 2 * 3600));
        QVERIFY(!v.codificaIncerta);
    } else if (tipo == VoceSMS::Rapporto) {
        QCOMPARE(esitoInTesto(v.rapporto), letto);
    }
}

// Index 9 is listed twice but reported once, in first-seen order; analizzaListatoTesto still gives
// one entry per header, and only entry 2, whose text is all hexadecimal digits, is marked
// uncertain.
void TestAnalisi::indici()
{
    // Without lengths a listing is read for its indexes only: a text's line
    // shaped like a header adds one (which AT+CMGR then finds empty or
    // real), and hides none.
    const QString h = QStringLiteral("+CMGL: %1,\"REC READ\",\"+393331234567\",,\"24/05/03,20:30:00+08\"");
    const QStringList righe{"AT+CMGL=\"ALL\"", h.arg(1), "pren.Rossi", h.arg(9), "ADMIN STATO OGGI", h.arg(2),
                            "48656C6C6F", h.arg(9), "x", "OK"};
    QCOMPARE(indiciElencati(righe), (QList<int>{1, 9, 2}));
    // Listed without <dcs>, hexadecimal digits may be 8-bit data: to be read
    // again on their own.
    const QList<VoceSMS> voci = analizzaListatoTesto(righe, InsiemeCaratteri::Latino1);
    QCOMPARE(voci.size(), 4);
    QVERIFY(!voci[0].codificaIncerta);
    QVERIFY(voci[2].codificaIncerta);
}

// +CDS comes either as a length followed by a PDU line or as text fields; 00 reads as delivered
// and 70 as failed, and an unsolicited report has no index. A Deliver PDU in that place is
// unreadable and keeps its raw hex.
void TestAnalisi::rapportiNonRichiesti()
{
    const VoceSMS pdu = analizzaCDS(QStringLiteral("+CDS: 25"), kCentro + rapportoElencato("00"));
    QCOMPARE(pdu.tipo, VoceSMS::Rapporto);
    QCOMPARE(esitoInTesto(pdu.rapporto), QStringLiteral("mr 42 consegnato"));
    QVERIFY(pdu.indice.isEmpty());
    const VoceSMS testo = analizzaCDS(QStringLiteral("+CDS: 6,42,\"+393331234567\",145,\"24/05/03,20:30:00+08\","
                                                     "\"24/05/03,20:31:00+08\",70"));
    QCOMPARE(testo.tipo, VoceSMS::Rapporto);
    QCOMPARE(esitoInTesto(testo.rapporto), QStringLiteral("mr 42 fallito"));
    QCOMPARE(testo.rapporto->destinatario, QStringLiteral("+393331234567"));
    QCOMPARE(testo.rapporto->esito, QDateTime(QDate(2024, 5, 3), QTime(20, 31), Qt::OffsetFromUTC, 2 * 3600));
    // A received SMS where a report should be is no report.
    const VoceSMS altro = analizzaCDS(QStringLiteral("+CDS: 38"), kCentro + kDeliver);
    QCOMPARE(altro.tipo, VoceSMS::Illeggibile);
    QCOMPARE(altro.grezzo, kCentro + kDeliver);

    // +CDSI and +CMTI announce a report or an SMS stored at a memory and an index; a missing index
    // or another kind of line gives nullopt.
    const auto cdsi = annuncioMemoria(QStringLiteral("+CDSI: \"SM\",4"));
    QVERIFY(cdsi && cdsi->tipo == Annuncio::Rapporto && cdsi->memoria == QLatin1String("SM") && cdsi->indice == 4);
    const auto cmti = annuncioMemoria(QStringLiteral("+CMTI: \"ME\",12"));
    QVERIFY(cmti && cmti->tipo == Annuncio::Sms && cmti->memoria == QLatin1String("ME") && cmti->indice == 12);
    QVERIFY(!annuncioMemoria(QStringLiteral("+CMTI: \"SM\"")));
    QVERIFY(!annuncioMemoria(QStringLiteral("+CDS: 25")));
}

void TestAnalisi::rapportoDi_data()
{
    // A report matches its SMS by the message reference and the recipient,
    // written as the centre writes it and as the queue holds it.
    QTest::addColumn<QString>("nelRapporto");
    QTest::addColumn<int>("mr");
    QTest::addColumn<QString>("destinatario");
    QTest::addColumn<bool>("suo");
    QTest::newRow("uguale") << "+393331234567" << 42 << "+393331234567" << true;
    QTest::newRow("nazionale in coda") << "+393331234567" << 42 << " 333 1234567" << true;
    QTest::newRow("00 in coda") << "+393331234567" << 42 << "00393331234567" << true;
    QTest::newRow("nazionale nel rapporto") << "3331234567" << 42 << "+393331234567" << true;
    QTest::newRow("altro riferimento") << "+393331234567" << 43 << "+393331234567" << false;
    QTest::newRow("altro numero") << "+393331234567" << 42 << "+393331234568" << false;
    QTest::newRow("numero breve diverso") << "4916" << 42 << "49160" << false;
}

void TestAnalisi::rapportoDi()
{
    QFETCH(QString, nelRapporto);
    QFETCH(int, mr);
    QFETCH(QString, destinatario);
    RapportoConsegna r;
    r.riferimento = 42;
    r.destinatario = nelRapporto;
    QTEST(::rapportoDi(r, mr, destinatario), "suo");
}

// A +CPMS? reply gives three memories with name, used and total; the form without names still
// gives three, with empty names, a bare OK gives none, and memorieLeggibili takes the first group
// of the test reply.
void TestAnalisi::memorie()
{
    const QList<MemoriaSMS> lette = statoMemorie({"AT+CPMS?", "+CPMS: \"SM\",18,20,\"ME\",3,100,\"SM\",18,20", "OK"});
    QCOMPARE(lette.size(), 3);
    QCOMPARE(lette[0].nome, QStringLiteral("SM"));
    QCOMPARE(lette[0].usati, 18);
    QCOMPARE(lette[0].totale, 20);
    QCOMPARE(lette[1].nome, QStringLiteral("ME"));
    QCOMPARE(lette[1].usati, 3);
    QCOMPARE(lette[1].totale, 100);
    const QList<MemoriaSMS> scelta = statoMemorie({"+CPMS: 20,20,20,20,20,20", "OK"});
    QCOMPARE(scelta.size(), 3);
    QVERIFY(scelta[0].nome.isEmpty());
    QCOMPARE(scelta[0].usati, 20);
    QVERIFY(statoMemorie({"OK"}).isEmpty());
    QCOMPARE(memorieLeggibili({"+CPMS: (\"SM\",\"ME\",\"MT\"),(\"SM\",\"ME\"),(\"SM\")", "OK"}),
             (QStringList{"SM", "ME", "MT"}));
}

// Spaces and tabs are removed. A quote, a semicolon, a lone +, a blank string, a + that is not
// leading or non-Latin digits make the number refused rather than cleaned, shown as "-".
void TestAnalisi::destinatario_data()
{
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("atteso"); // "-": refused
    QTest::newRow("internazionale") << " +39 333 1234567 " << "+393331234567";
    QTest::newRow("breve") << "4916" << "4916";
    QTest::newRow("tabulazione") << "+39\t333" << "+39333";
    QTest::newRow("comando nascosto") << "+39347000\",\"145" << "-";
    QTest::newRow("punto e virgola") << "+39347000;+CMGD=1" << "-";
    QTest::newRow("solo +") << "+" << "-";
    QTest::newRow("vuoto") << "  " << "-";
    QTest::newRow("+ in mezzo") << "39+347" << "-";
    QTest::newRow("cifre non latine") << QString::fromUtf8("+39٣٣٣") << "-";
}

void TestAnalisi::destinatario()
{
    QFETCH(QString, dest);
    QTEST(numeroDestinatario(dest).value_or(QStringLiteral("-")), "atteso");
}

// A +CMT delivery has the listing's fields without index or status; a long header with extra
// fields is accepted, and +CMTI, which only announces, is not a delivery.
void TestAnalisi::consegna_data()
{
    QTest::addColumn<QString>("grezza");
    QTest::addColumn<bool>("ricevuto");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("testo");
    QTest::newRow("dieci cifre") << "+CMT: \"3331234567\",,\"04/11/12,20:30:00+04\"\r\nCiao\r\n" << true
                                 << "+393331234567" << "12/11/2004 20:30:00" << "Ciao";
    QTest::newRow("due righe, asterisco, apostrofo, accenti")
        << "+CMT: \"393331234567\",,\"24/05/03,20:30:00-08\"\r\nMario\r\nRossi*4 l'altro è é\r\n" << true
        << "+393331234567" << "03/05/2024 20:30:00" << "Mario\nRossi*4 l'altro è é";
    QTest::newRow("nome con virgola, intestazione lunga")
        << "+CMT: \"4916\",\"Rossi, Mario\",\"24/05/03,20:30:00+08\",145,4,0,0,\"+393359609600\",145,5\r\nx\r\n"
        << true << "4916" << "03/05/2024 20:30:00" << "x";
    QTest::newRow("testo vuoto") << "+CMT: \"4916\",,\"24/05/03,20:30:00+08\"\r\n" << true << "4916"
                                 << "03/05/2024 20:30:00" << "";
    QTest::newRow("data illeggibile") << "+CMT: \"4916\",,\"zz\"\r\ntesto\r\n" << true << "4916" << ""
                                      << "testo";
    QTest::newRow("non una consegna") << "+CMTI: \"SM\",3\r\n" << false << "" << "" << "";
}

// The same message is rebuilt as a listing entry by putting index 1 and REC UNREAD after "+CMT: ";
// for example "+CMT: \"4916\",,..." becomes "+CMGL: 1,\"REC UNREAD\",\"4916\",,...", and both
// parsers must agree field by field.
void TestAnalisi::consegna()
{
    QFETCH(QString, grezza);
    QFETCH(bool, ricevuto);
    const VoceSMS v = analizzaConsegnaGrezza(grezza);
    QCOMPARE(v.tipo == VoceSMS::Ricevuto, ricevuto);
    if (!ricevuto)
        return;
    QVERIFY(v.indice.isEmpty());
    QTEST(v.mittente, "mittente");
    QTEST(v.dataInvio, "data");
    QTEST(v.testo, "testo");
    // The same message listed from memory reads the same.
    const QString elencato = QStringLiteral("+CMGL: 1,\"REC UNREAD\",") + grezza.mid(grezza.indexOf(QLatin1String(": ")) + 2);
    const VoceSMS l = voceGrezza(elencato);
    QCOMPARE(v.mittente, l.mittente);
    QCOMPARE(v.dataInvio, l.dataInvio);
    QCOMPARE(v.testo, l.testo);
}

// The reply lines are joined by "||"; the first number after +CSQ: is returned, 99 included, and
// ERROR or letters give nullopt, shown as -1.
void TestAnalisi::segnale_data()
{
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<int>("livello"); // -1: not read
    QTest::newRow("17") << "AT+CSQ||+CSQ: 17,99||||OK||" << 17;
    QTest::newRow("9") << "AT+CSQ||+CSQ: 9,99||||OK||" << 9;
    QTest::newRow("99") << "+CSQ: 99,99||OK||" << 99;
    QTest::newRow("niente") << "AT+CSQ||ERROR||" << -1;
    QTest::newRow("lettere") << "+CSQ: ab,99" << -1;
}

void TestAnalisi::segnale()
{
    QFETCH(QString, risposta);
    QFETCH(int, livello);
    QCOMPARE(livelloSegnale(risposta).value_or(-1), livello);
}

// The name is the line after the echo, whatever its case, or the quoted value after a colon; an
// unquoted value after the colon gives an empty name.
void TestAnalisi::marca_data()
{
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("eco e nome") << "AT+GMI||Ristavo||||OK||" << "Ristavo";
    QTest::newRow("eco minuscola") << "at+gmi||Nokia||OK||" << "Nokia";
    QTest::newRow("due punti") << "AT+GMI||+CGMI: \"SIEMENS\"||OK||" << "SIEMENS";
    QTest::newRow("due punti senza virgolette") << "+CGMI: SIEMENS||OK" << "";
}

void TestAnalisi::marca()
{
    QFETCH(QString, risposta);
    QTEST(marcaTerminale(risposta), "atteso");
}

// The amount is the number just before "Euro" inside a +CUSD reply, with a dot or a comma as
// decimal separator; the UCS2 row is decoded from hexadecimal first, and "EUR" or "Euro" placed
// before the number gives nothing.
void TestAnalisi::wind_data()
{
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<double>("importo"); // -1: nothing stored
    QTest::newRow("credito") << "ATD|123|||OK||+CUSD: 0,\"Il tuo credito e` 5.16 Euro\",15||" << 5.16;
    QTest::newRow("virgola") << "+CUSD: 0,\"credito res 12,5 Euro\"" << 12.5;
    QTest::newRow("senza CUSD") << "Il tuo credito e` 5.16 Euro" << -1.0;
    QTest::newRow("senza Euro") << "+CUSD: 0,\"Il tuo credito e` 5.16 EUR\"" << -1.0;
    QTest::newRow("Euro prima") << "+CUSD: 0,\"Euro: credito e` 5.16\"" << -1.0;
    QTest::newRow("non numero") << "+CUSD: 0,\"Il tuo credito e` poco Euro\"" << -1.0;
    // A terminal whose character set is UCS2.
    QTest::newRow("UCS2") << "+CUSD: 0,\"" + esadecimaleUcs2("Il tuo credito e' 5.16 Euro") + "\",15" << 5.16;
}

void TestAnalisi::wind()
{
    QFETCH(QString, risposta);
    QFETCH(double, importo);
    // QCOMPARE compares doubles with Qt's fuzzy comparison, so 5.16 parsed from text matches the
    // literal.
    QCOMPARE(importoWIND(risposta).value_or(-1.0), importo);
}

QTEST_MAIN(TestAnalisi)
#include "test_analisi.moc"
