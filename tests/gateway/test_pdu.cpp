/*
 * Tests the SMS PDU codec in pdu.h against published and hand-built PDUs. The suite covers
 * decoding of deliver, submit and status-report PDUs, refusal of malformed or cut input, lenient
 * reading of terminal listings, encoding with round trips, splitting long text into concatenated
 * or standalone parts, and joining the parts again. Most slots are data-driven: a `_data` function
 * declares columns and rows, and `QTEST` compares a value with the current row's column of that
 * name. The helpers turn the optional part and the timestamp into text, so rows can state them as
 * strings, with "" for none or invalid.
 */
#include "pdu.h"

#include <QtTest>

using pdu::Codifica;
using pdu::Concatenazione;
using pdu::Tipo;

// Needed so the enums can be table columns: `addColumn<Tipo>` and `QTEST` on `Tipo` or `Codifica`
// only compile for registered metatypes.
Q_DECLARE_METATYPE(pdu::Tipo)
Q_DECLARE_METATYPE(pdu::Codifica)

namespace {

// "ref/total/number" with a trailing "w" for a 16-bit reference; "" for none.
QString parteInTesto(const std::optional<Concatenazione>& p)
{
    // No concatenation header decoded, or the part was refused, as in the row whose part number
    // exceeds the total.
    if (!p)
        return {};
    // Example: reference 4660, total 3, number 2 with a 16-bit reference gives "4660/3/2w"; an
    // 8-bit one gives "204/2/1".
    return QStringLiteral("%1/%2/%3%4").arg(p->riferimento).arg(p->totale).arg(p->numero)
        .arg(p->riferimento16 ? QStringLiteral("w") : QString());
}

QString orarioInTesto(const QDateTime& t)
{
    // An invalid time, as from a month-13 stamp or a submit that carries none, becomes "", which
    // is what those rows expect.
    return t.isValid() ? t.toString(Qt::ISODate) : QString();
}

// Published and hand-made PDUs that decode.
struct Vettore {
    // Shown in failure messages, so a failing vector or cut length can be told apart.
    const char* nome;
    // Hex text. `troncati` reads it with `QByteArray::fromHex`; `unione` passes it straight to
    // `decodificaEsadecimale`.
    const char* esadecimale;
};
// Every entry must decode: `troncati` checks each whole PDU first, then cuts and mutates it, and
// `unione` uses the first entry as a single unconcatenated message.
const Vettore kValidi[] = {
    {"deliver, published", "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37"},
    {"submit, published", "0011000B916407281553F80000AA0AE8329BFD4697D9EC37"},
    {"alphanumeric TIM", "000406D0D464130000425030020300400C4379999CA6BF75A0DAA60C"},
    {"ucs2", "0791933300000000040C9193331332547600084221133295958914004420190041006D00690063006F0020D83DDE00"},
    {"euro", "00040AA1331332547600004250302100008810C3B79BFED68164B54D194400BDD7"},
    {"concat 8", "00440C919333133254760000425030210000400B050003CC020186E9F01B"},
    {"report", "00062A0C91933313325476425030210000404250302100504000"},
};

} // namespace

// Each `_data` slot feeds the slot named without the suffix; the other slots run once.
class TestPdu : public QObject {
    Q_OBJECT
private slots:
    void decodifica_data();
    void decodifica();
    void rapportoStato();
    void illeggibili_data();
    void illeggibili();
    void troncati();
    void lunghezzaDelListato();
    void elencato_data();
    void elencato();
    void submitPubblicato();
    void andataERitorno_data();
    void andataERitorno();
    void codificaRifiutata_data();
    void codificaRifiutata();
    void divisione_data();
    void divisione();
    void divisioneInSMSSingoli_data();
    void divisioneInSMSSingoli();
    void datiUtenteGrezzi_data();
    void datiUtenteGrezzi();
    void unione();
};

void TestPdu::decodifica_data()
{
    QTest::addColumn<QByteArray>("esadecimale");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("centro");
    QTest::addColumn<QString>("indirizzo");
    QTest::addColumn<int>("tipoIndirizzo");
    QTest::addColumn<Codifica>("codifica");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("orario");
    QTest::addColumn<int>("quarti");
    QTest::addColumn<QString>("parte");

    // The quarters column is the zone in quarter hours: 8 × 15 minutes = +02:00, as the expected
    // stamp shows. Type 0xC8 is kept as read.
    QTest::newRow("published deliver, subscriber number, 1999, +2h")
        << QByteArray("07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37") << Tipo::Deliver
        << "+27381000015" << "27838890001" << 0xC8 << Codifica::Gsm7 << "hellohello"
        << "1999-03-29T15:16:59+02:00" << 8 << "";
    // The centre column is empty because the PDU carries no service centre; a sender of letters
    // comes back as text ("TIM") with its type 0xD0.
    QTest::newRow("alphanumeric sender, no service centre")
        << QByteArray("000406D0D464130000425030020300400C4379999CA6BF75A0DAA60C") << Tipo::Deliver << ""
        << "TIM" << 0xD0 << Codifica::Gsm7 << QString::fromUtf8("Credito: 5€") << "2024-05-03T20:30:00+01:00" << 4
        << "";
    // -18 quarters × 15 minutes = -270 minutes = -04:30. The emoji needs a surrogate pair, which
    // UCS2 carries as two units.
    QTest::newRow("ucs2 with apostrophe and emoji, zone -4:30")
        << QByteArray("0791933300000000040C9193331332547600084221133295958914004420190041006D00690063006F0020D83DDE00")
        << Tipo::Deliver << "+393300000000" << "+393331234567" << 0x91 << Codifica::Ucs2
        << QString::fromUtf8("D’Amico 😀") << "2024-12-31T23:59:59-04:30" << -18 << "";
    QTest::newRow("gsm euro and e grave, national number, zone -2h")
        << QByteArray("00040AA1331332547600004250302100008810C3B79BFED68164B54D194400BDD7") << Tipo::Deliver << ""
        << "3331234567" << 0xA1 << Codifica::Gsm7 << QString::fromUtf8("Conto: 25€ è ok")
        << "2024-05-03T12:00:00-02:00" << -8 << "";
    // "204/2/1": 8-bit reference 204, part 1 of 2. The GSM text after the header must skip one
    // fill bit to start on a septet boundary.
    QTest::newRow("8-bit reference, one fill bit after the header")
        << QByteArray("00440C919333133254760000425030210000400B050003CC020186E9F01B") << Tipo::Deliver << ""
        << "+393331234567" << 0x91 << Codifica::Gsm7 << "Ciao" << "2024-05-03T12:00:00+01:00" << 4 << "204/2/1";
    QTest::newRow("16-bit reference, ucs2")
        << QByteArray("00440C919333133254760008425030210000400D060804123403020063006900F2") << Tipo::Deliver << ""
        << "+393331234567" << 0x91 << Codifica::Ucs2 << QString::fromUtf8("ciò") << "2024-05-03T12:00:00+01:00" << 4
        << "4660/3/2w";
    // With a 16-bit reference the header ends exactly on a septet boundary, so no fill bits are
    // skipped; the `w` in the expected part marks the 16-bit reference.
    QTest::newRow("16-bit reference, gsm, no fill bits")
        << QByteArray("00440C919333133254760000425030210000400C06080412340303E6B4BB0C") << Tipo::Deliver << ""
        << "+393331234567" << 0x91 << Codifica::Gsm7 << "fine" << "2024-05-03T12:00:00+01:00" << 4 << "4660/3/3w";
    // An unknown header element is stepped over by its length, and the concatenation element after
    // it is still found.
    QTest::newRow("other header element skipped")
        << QByteArray("00440C919333133254760000425030210000400F0A0A030004000003070202C0E701") << Tipo::Deliver << ""
        << "+393331234567" << 0x91 << Codifica::Gsm7 << "xy" << "2024-05-03T12:00:00+01:00" << 4 << "7/2/2";
    QTest::newRow("8-bit data read as Latin-1")
        << QByteArray("00040C91933313325476000442503021000040030102FF") << Tipo::Deliver << "" << "+393331234567"
        << 0x91 << Codifica::Bit8 << QString::fromLatin1("\x01\x02\xff") << "2024-05-03T12:00:00+01:00" << 4 << "";
    // A bad date leaves the message valid: the text is read, the time is reported invalid (""
    // here), and the zone is still 4 quarters.
    QTest::newRow("month 13: text read, no time")
        << QByteArray("00040C9193331332547600004231302100004002EF35") << Tipo::Deliver << "" << "+393331234567"
        << 0x91 << Codifica::Gsm7 << "ok" << "" << 4 << "";
    // A header whose part number exceeds the total is dropped, not trusted, yet the message stays
    // valid with its text.
    QTest::newRow("part number above the total: no part")
        << QByteArray("00440C919333133254760000425030210000400B050003CC020386E9F01B") << Tipo::Deliver << ""
        << "+393331234567" << 0x91 << Codifica::Gsm7 << "Ciao" << "2024-05-03T12:00:00+01:00" << 4 << "";
    // Neither escape makes the message invalid; the expected text is "A ".
    QTest::newRow("lone escape and undefined escape")
        << QByteArray("00040C91933313325476000042503021000040039BE006") << Tipo::Deliver << "" << "+393331234567"
        << 0x91 << Codifica::Gsm7 << "A " << "2024-05-03T12:00:00+01:00" << 4 << "";
    // A submit has no centre timestamp, so the time is "" and quarters are 0.
    QTest::newRow("stored outgoing entry")
        << QByteArray("0011000B916407281553F80000AA0AE8329BFD4697D9EC37") << Tipo::Submit << "" << "+46708251358"
        << 0x91 << Codifica::Gsm7 << "hellohello" << "" << 0 << "";
}

void TestPdu::decodifica()
{
    // The remaining columns are read by `QTEST` directly from the row.
    QFETCH(QByteArray, esadecimale);
    const pdu::SmsPdu m = pdu::decodificaEsadecimale(esadecimale);
    // The decoder's error text is the failure message, so a refused vector says why.
    QVERIFY2(m.valido, qPrintable(m.errore));
    QTEST(m.tipo, "tipo");
    QTEST(m.centro, "centro");
    QTEST(m.indirizzo, "indirizzo");
    QTEST(m.tipoIndirizzo, "tipoIndirizzo");
    QTEST(m.codifica, "codifica");
    QTEST(m.testo, "testo");
    QTEST(orarioInTesto(m.orario), "orario");
    QTEST(m.quartiOra, "quarti");
    QTEST(parteInTesto(m.parte), "parte");
}

void TestPdu::rapportoStato()
{
    // A status report carries no text. `mr` is the submit's message reference, `consegna` the
    // discharge time, and `stato` the TP-ST value (0 here).
    const pdu::SmsPdu m = pdu::decodificaEsadecimale("00062A0C91933313325476425030210000404250302100504000");
    QVERIFY2(m.valido, qPrintable(m.errore));
    QCOMPARE(m.tipo, Tipo::RapportoStato);
    QCOMPARE(m.mr, 42);
    QCOMPARE(m.indirizzo, "+393331234567");
    QCOMPARE(orarioInTesto(m.consegna), "2024-05-03T12:00:05+01:00");
    QCOMPARE(m.stato, 0);
    QVERIFY(m.testo.isEmpty());
}

void TestPdu::illeggibili_data()
{
    QTest::addColumn<QByteArray>("esadecimale");
    // Even when a PDU is refused, the type is reported once its first octet past the centre has
    // been read. Input that fails earlier reports `Sconosciuto`.
    QTest::addColumn<Tipo>("tipo"); // what can still be told

    // These first rows fail before any TPDU octet is read: bad hex, an odd digit count, or a
    // service centre that is missing or runs past the input.
    QTest::newRow("empty") << QByteArray("") << Tipo::Sconosciuto;
    QTest::newRow("odd digits") << QByteArray("000") << Tipo::Sconosciuto;
    QTest::newRow("not hexadecimal") << QByteArray("00GG") << Tipo::Sconosciuto;
    QTest::newRow("blank inside") << QByteArray("00 04") << Tipo::Sconosciuto;
    QTest::newRow("service centre only") << QByteArray("00") << Tipo::Sconosciuto;
    QTest::newRow("service centre too long") << QByteArray("0C91") << Tipo::Sconosciuto;
    QTest::newRow("address of 255 digits") << QByteArray("0004FF91") << Tipo::Deliver;
    QTest::newRow("user data longer than the PDU")
        << QByteArray("00040C9193331332547600004250302100004005EF35") << Tipo::Deliver;
    // The user-data length says 161 septets, one more than the 160 that 140 octets hold.
    QTest::newRow("161 septets") << QByteArray("00040C91933313325476000042503021000040A1") << Tipo::Deliver;
    QTest::newRow("header longer than the user data")
        << QByteArray("00440C91933313325476000842503021000040020500") << Tipo::Deliver;
    QTest::newRow("header element overruns the header")
        << QByteArray("00440C919333133254760008425030210000400604000700000000") << Tipo::Deliver;
    QTest::newRow("ucs2 with an odd octet")
        << QByteArray("00040C919333133254760008425030210000400300410042") << Tipo::Deliver;
    QTest::newRow("compressed text")
        << QByteArray("00040C9193331332547600204250302100004002EF35") << Tipo::Deliver;
    // The length "06" counts septets, yet the six header octets alone take more bits than six
    // septets hold.
    QTest::newRow("gsm header fills every septet")
        << QByteArray("00440C91933313325476000042503021000040" "06" "050003010201") << Tipo::Deliver;
    QTest::newRow("status report without status")
        << QByteArray("00062A0C919333133254764250302100004042503021005040") << Tipo::RapportoStato;
    // A stored submit whose validity field is cut must still fail with its type known.
    QTest::newRow("stored outgoing entry cut in its validity")
        << QByteArray("0019000B916407281553F80000AA") << Tipo::Submit;
}

void TestPdu::illeggibili()
{
    QFETCH(QByteArray, esadecimale);
    const pdu::SmsPdu m = pdu::decodificaEsadecimale(esadecimale);
    // A refusal must always explain itself: `valido` false with an empty `errore` fails the row.
    QVERIFY(!m.valido);
    QVERIFY(!m.errore.isEmpty());
    QTEST(m.tipo, "tipo");
}

// Every proper prefix of a good PDU is refused, and so is every PDU with one
// octet changed to a length or header value that points past the end: none
// may read beyond its input (the sanitizer build checks the reads).
void TestPdu::troncati()
{
    // For a PDU of L octets this checks L prefixes and 3 × L single-octet mutations.
    for (const Vettore& v : kValidi) {
        const QByteArray intero = QByteArray::fromHex(v.esadecimale);
        QVERIFY2(pdu::decodifica(intero).valido, v.nome);
        for (qsizetype n = 0; n < intero.size(); ++n) {
            const QByteArray parziale = intero.left(n);
            // The view is given exactly n octets, so any read past the prefix goes beyond the
            // buffer and the sanitizer reports it.
            QVERIFY2(!pdu::decodifica(QByteArrayView(parziale.constData(), n)).valido,
                     qPrintable(QStringLiteral("%1 cut to %2 octets").arg(v.nome).arg(n)));
        }
        for (qsizetype i = 0; i < intero.size(); ++i) {
            for (int valore : {0x00, 0x7F, 0xFF}) {
                QByteArray mutato = intero;
                mutato[i] = char(valore);
                const pdu::SmsPdu m = pdu::decodifica(QByteArrayView(mutato.constData(), mutato.size()));
                // A mutated PDU may still decode; the rule is only that a refusal carries an
                // error.
                QVERIFY(m.valido || !m.errore.isEmpty());
            }
        }
    }
}

void TestPdu::lunghezzaDelListato()
{
    const QByteArray con = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";
    // Skipping 16 hex digits drops the 8-octet service-centre field. The whole PDU is 36 octets,
    // so the TPDU is 36 - 8 = 28, and that length fits both strings.
    const QByteArray senzaCentro = con.mid(16);
    QVERIFY(pdu::decodificaEsadecimale(con, 28).valido);
    // A terminal that leaves the service centre out: the PDU is the TPDU.
    const pdu::SmsPdu m = pdu::decodificaEsadecimale(" " + senzaCentro + "\r\n", 28);
    QVERIFY2(m.valido, qPrintable(m.errore));
    QCOMPARE(m.testo, "hellohello");
    QVERIFY(m.centro.isEmpty());
    // A length that does not match means a garbled line.
    const pdu::SmsPdu errata = pdu::decodificaEsadecimale(con, 27);
    QVERIFY(!errata.valido);
    QCOMPARE(errata.tipo, Tipo::Deliver);
}

namespace {

// Listed PDUs put together field by field (TS 23.040).
// Service centre +391234567890: length 7 (type and 6 octets), type 0x91.
const QByteArray kCentro = "07" "91" "932143658709";
// SMS-DELIVER: first octet 04 (no more messages), sender +393331234567
// (12 digits, 0x91), PID 00, DCS 00 (GSM 7-bit), stamp 2024-05-03 20:30:00
// +8 quarters, UDL 21 septets, "pren.Rossi.4.ven.2030" packed in 19 octets.
const QByteArray kDeliver = "04" "0C91933313325476" "00" "00" "42503002030080" "15"
                            "7079D9ED92BEE7F3B48BE6B297DD2E196C0603"; // 38 octets
// SMS-STATUS-REPORT: first octet 06, TP-MR 42, recipient +393331234567,
// centre's stamp 20:30:00, discharge 20:31:00 (both +8 quarters), TP-ST.
QByteArray rapporto(const char* stato)
{
    // 25 octets: first octet, reference, a 7-octet address, two 7-octet stamps and the one status
    // octet the caller appends.
    return QByteArray("06" "2A" "0C91933313325476" "42503002030080" "42503002130080") + stato; // 25 octets
}

} // namespace

void TestPdu::elencato_data()
{
    // One row per shape a listing gives a PDU in: what it is read as, and
    // what the length of the listing was taken for.
    QTest::addColumn<QByteArray>("riga");
    QTest::addColumn<int>("lunghezza");
    QTest::addColumn<QString>("letto"); // "Ciao..." text, "mr 42 st 0", "vuoto", "illeggibile"
    QTest::addColumn<int>("discordanza");
    QTest::addColumn<QString>("tollerato");
    // The expected `Discordanza` is compared as an int, so the column holds the enum's value.
    const int nessuna = int(pdu::Discordanza::Nessuna), centro = int(pdu::Discordanza::ContaCentro),
              settetti = int(pdu::Discordanza::ContaSettetti), errata = int(pdu::Discordanza::Errata);
    const QString testo = QStringLiteral("pren.Rossi.4.ven.2030");
    const QByteArray intero = kCentro + kDeliver;
    // 38 is the TPDU length alone: `kDeliver` without the 8 centre octets.
    QTest::newRow("as 27.005 has it") << intero << 38 << testo << nessuna << "";
    // 46 = 38 + 8, the length with the centre counted.
    QTest::newRow("length counts the service centre") << intero << 46 << testo << centro << "";
    // 40 = 38 - 19 + 21: the 19 user-data octets counted as their 21 septets.
    QTest::newRow("length counts septets") << intero << 40 << testo << settetti << "";
    QTest::newRow("length plainly wrong") << intero << 12 << testo << errata << "";
    // -1 passes no length, so nothing can disagree.
    QTest::newRow("no length") << intero << -1 << testo << nessuna << "";
    QTest::newRow("no service centre") << kDeliver << 38 << testo << nessuna << "no service centre";
    // Without a centre, 99 matches no known miscount; the PDU is still read.
    QTest::newRow("no service centre, wrong length") << kDeliver << 99 << testo << errata << "no service centre";
    // A centre-length octet of 00 is the normal way to say "no centre", so it is not reported as
    // tolerated.
    QTest::newRow("empty service centre") << "00" + kDeliver << 38 << testo << nessuna << "";
    QTest::newRow("trailing ,0") << intero + ",0" << 38 << testo << nessuna << "trailing \",0\"";
    // 20 'F' digits are 10 trailing 0xFF octets, ignored when the length excludes them.
    QTest::newRow("FF padding") << intero + QByteArray(20, 'F') << 38 << testo << nessuna << "FF padding";
    // 12 'F' digits are 6 octets, and 44 = 38 + 6 counts them, which matches no known miscount.
    QTest::newRow("FF padding counted") << intero + QByteArray(12, 'F') << 44 << testo << errata << "FF padding";
    QTest::newRow("lower-case") << intero.toLower() << 38 << testo << nessuna << "lower-case";
    QTest::newRow("report, delivered") << kCentro + rapporto("00") << 25 << "mr 42 st 0" << nessuna << "";
    QTest::newRow("report, permanent failure, no centre") << rapporto("41") << 25 << "mr 42 st 65" << nessuna
                                                          << "no service centre";
    // TP-PI 00 announces nothing; what follows it is no field at all.
    QTest::newRow("report, extra octets") << kCentro + rapporto("00") + "00000000" << 29 << "mr 42 st 0" << nessuna
                                          << "extra octets";
    // 33 = 25 + 8 centre octets.
    QTest::newRow("report, length counts the centre") << kCentro + rapporto("20") << 33 << "mr 42 st 32" << centro << "";
    QTest::newRow("empty place, 00") << QByteArray("00") << 0 << "vuoto" << nessuna << "";
    // 352 digits are 176 octets of 0xFF, all filler: an empty storage place, not a broken PDU.
    QTest::newRow("empty place, FF filler") << QByteArray(352, 'F') << 176 << "vuoto" << nessuna << "";
    // 1 + 175 octets; the length 175 leaves out the 00 centre octet.
    QTest::newRow("empty place, 00 then FF") << "00" + QByteArray(350, 'F') << 175 << "vuoto" << nessuna << "";
    // Cutting 10 hex digits removes 5 user-data octets, so the listing is not empty but cannot be
    // read.
    QTest::newRow("cut in the user data") << intero.chopped(10) << 38 << "illeggibile" << nessuna << "";
    QTest::newRow("not hexadecimal") << QByteArray("0791ZZ") << 3 << "illeggibile" << nessuna << "";
    QTest::newRow("nothing where a PDU should be") << QByteArray() << 38 << "illeggibile" << nessuna << "";
}

void TestPdu::elencato()
{
    QFETCH(QByteArray, riga);
    QFETCH(int, lunghezza);
    QFETCH(QString, letto);
    QFETCH(QString, tollerato);
    // `Elencato` bundles the decoded message, whether the place was empty, which miscount the
    // length showed, and the tolerances used.
    const pdu::Elencato e = pdu::leggiElencato(riga, lunghezza);
    if (letto == QLatin1String("vuoto")) {
        QVERIFY(e.vuoto);
        return;
    }
    QVERIFY(!e.vuoto);
    // An unreadable listing still counts as a message, just an invalid one with an error.
    if (letto == QLatin1String("illeggibile")) {
        QVERIFY(!e.sms.valido);
        QVERIFY(!e.sms.errore.isEmpty());
        return;
    }
    QVERIFY2(e.sms.valido, qPrintable(e.sms.errore));
    // Reports carry no text, so their reference and status stand in for it in the "letto" column.
    const QString visto = e.sms.tipo == Tipo::RapportoStato
        ? QStringLiteral("mr %1 st %2").arg(e.sms.mr).arg(e.sms.stato)
        : e.sms.testo;
    QCOMPARE(visto, letto);
    QCOMPARE(e.sms.indirizzo, "+393331234567");
    // Both DELIVER and the reports carry the stamp 20:30:00 with +8 quarters = +02:00; for a
    // report this is the centre's stamp, not the discharge time.
    QCOMPARE(orarioInTesto(e.sms.orario), "2024-05-03T20:30:00+02:00");
    QTEST(int(e.discordanza), "discordanza");
    if (tollerato.isEmpty())
        QVERIFY2(e.tollerato.isEmpty(), qPrintable(e.tollerato.join(';')));
    else
        QVERIFY2(e.tollerato.contains(tollerato), qPrintable(e.tollerato.join(';')));
    // The message alone reads again by its own length, as the strict
    // decoder reads what is stored.
    const pdu::SmsPdu again = pdu::decodificaEsadecimale(e.esadecimale, e.lunghezzaTpdu);
    // `esadecimale` with `lunghezzaTpdu` must decode strictly, whatever padding, case or length
    // error the listing had.
    QVERIFY2(again.valido, qPrintable(again.errore));
    QCOMPARE(again.tipo, e.sms.tipo);
    QCOMPARE(again.testo, e.sms.testo);
}

void TestPdu::submitPubblicato()
{
    pdu::Submit s;
    s.destinatario = QStringLiteral("+46708251358");
    s.testo = QStringLiteral("hellohello");
    // 4 days = 5760 minutes, which the relative validity format holds exactly, so it decodes to
    // the same value.
    s.validitaMinuti = 4 * 24 * 60;
    const pdu::Codificato c = pdu::codificaSubmit(s);
    QVERIFY2(c.ok, qPrintable(c.errore));
    QCOMPARE(c.esadecimale, QByteArray("0011000B916407281553F80000AA0AE8329BFD4697D9EC37"));
    // 48 hex digits are 24 octets; without the one 00 centre octet the TPDU is 23.
    QCOMPARE(c.lunghezzaTpdu, 23);
    QCOMPARE(pdu::decodificaEsadecimale(c.esadecimale, c.lunghezzaTpdu).validitaMinuti, 4 * 24 * 60);
    // Asking for a status report sets TP-SRR, bit 5 of the first octet.
    s.richiestaStato = true;
    const pdu::Codificato r = pdu::codificaSubmit(s);
    // 0x11 | 0x20 = 0x31: only the first octet changes.
    QCOMPARE(r.esadecimale, QByteArray("0031000B916407281553F80000AA0AE8329BFD4697D9EC37"));
    QVERIFY(pdu::decodificaEsadecimale(r.esadecimale, r.lunghezzaTpdu).richiestaStato);
}

void TestPdu::andataERitorno_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<Codifica>("attesa");
    QTest::addColumn<QString>("parte"); // "" or "ref/total/number[w]"
    // With -1, `validitaMinuti` is left unset and the decoder must report -1 too.
    QTest::addColumn<int>("validita");  // minutes asked, -1 none
    // The relative format has steps: 5 minutes up to 12 hours, then 30 minutes up to a day, then
    // days up to 30, then weeks. A request between steps reads back rounded up.
    QTest::addColumn<int>("validitaLetta");

    QTest::newRow("booking") << "pren.Rossi.4.ven.2030" << Codifica::Gsm7 << "" << -1 << -1;
    QTest::newRow("every extension character")
        << QString::fromUtf8("€ [x] {y} ~|^\\ \f è à ù ì ò Ç é") << Codifica::Gsm7 << "" << 60 << 60;
    // 3 minutes rounds up to the first 5-minute step, so it reads back as 5.
    QTest::newRow("160 septets") << QString(160, QLatin1Char('x')) << Codifica::Gsm7 << "" << 3 << 5;
    // Each euro sign is an escape pair, 80 × 2 = 160 septets. 1000 minutes is past 12 hours: 720 +
    // 30 × 10 = 1020 is the first step not below 1000.
    QTest::newRow("80 euro signs fill 160 septets") << QString(80, QChar(0x20AC)) << Codifica::Gsm7 << "" << 1000 << 1020;
    QTest::newRow("typographic apostrophe goes ucs2")
        << QString::fromUtf8("D’Amico, tavolo per 2 😀") << Codifica::Ucs2 << "" << 3 * 1440 << 3 * 1440;
    // 70 units × 2 octets = 140, the whole user data.
    QTest::newRow("70 ucs2 units") << QString(70, QChar(0x0436)) << Codifica::Ucs2 << "" << -1 << -1;
    // An 8-bit reference header takes 6 octets, padded to 7 septets, leaving 160 - 7 = 153.
    QTest::newRow("gsm part, 8-bit reference") << QString(153, QLatin1Char('a')) << Codifica::Gsm7 << "200/3/3" << -1 << -1;
    QTest::newRow("gsm part, 16-bit reference")
        << QString(152, QLatin1Char('a')) << Codifica::Gsm7 << "65535/2/1w" << 40 * 1440 << 42 * 1440;
    // (140 - 6 header octets) / 2 = 67 units.
    QTest::newRow("ucs2 part") << QString(67, QChar(0x0436)) << Codifica::Ucs2 << "1/2/2" << -1 << -1;
}

void TestPdu::andataERitorno()
{
    QFETCH(QString, testo);
    QFETCH(Codifica, attesa);
    QFETCH(QString, parte);
    QFETCH(int, validita);

    std::optional<Concatenazione> p;
    if (!parte.isEmpty()) {
        // "65535/2/1w" becomes reference 65535, total 2, number 1 with a 16-bit reference;
        // dropping the `w` first lets the numbers split on '/'.
        const QStringList n = QString(parte).remove(QLatin1Char('w')).split(QLatin1Char('/'));
        p = Concatenazione{n[0].toInt(), n[1].toInt(), n[2].toInt(), parte.endsWith(QLatin1Char('w'))};
    }

    pdu::Submit s;
    s.destinatario = QStringLiteral("3331234567");
    s.testo = testo;
    s.parte = p;
    s.mr = 7;
    if (validita >= 0)
        s.validitaMinuti = validita;
    const pdu::Codificato c = pdu::codificaSubmit(s);
    QVERIFY2(c.ok, qPrintable(c.errore));
    QCOMPARE(c.codifica, attesa);
    const pdu::SmsPdu m = pdu::decodificaEsadecimale(c.esadecimale, c.lunghezzaTpdu);
    QVERIFY2(m.valido, qPrintable(m.errore));
    QCOMPARE(m.tipo, Tipo::Submit);
    QCOMPARE(m.indirizzo, "3331234567");
    // A number given without '+' comes back with type 0x81, where '+' numbers elsewhere read 0x91.
    QCOMPARE(m.tipoIndirizzo, 0x81);
    QCOMPARE(m.mr, 7);
    QCOMPARE(m.testo, testo);
    QCOMPARE(m.codifica, attesa);
    QCOMPARE(parteInTesto(m.parte), parte);
    QTEST(m.validitaMinuti, "validitaLetta");

    // The same text as a received SMS, from a name, in a zone west of UTC.
    pdu::Deliver d;
    // A sender made of letters must survive encoding as an alphanumeric address.
    d.mittente = QStringLiteral("Ristorante");
    d.testo = testo;
    d.parte = p;
    d.orario = QDateTime(QDate(2025, 2, 28), QTime(23, 5, 9));
    d.quartiOra = -14;
    const pdu::Codificato cd = pdu::codificaDeliver(d);
    QVERIFY2(cd.ok, qPrintable(cd.errore));
    // Decoded from raw octets, not hex, using the encoder's own TPDU length.
    const pdu::SmsPdu md = pdu::decodifica(cd.ottetti, cd.lunghezzaTpdu);
    QVERIFY2(md.valido, qPrintable(md.errore));
    QCOMPARE(md.tipo, Tipo::Deliver);
    QCOMPARE(md.indirizzo, "Ristorante");
    // The Deliver sets no centre, and the encoder is expected to put this one in.
    QCOMPARE(md.centro, "+390000000000");
    QCOMPARE(md.testo, testo);
    QCOMPARE(parteInTesto(md.parte), parte);
    // -14 quarters × 15 = -210 minutes = -03:30; the local time is kept as given.
    QCOMPARE(orarioInTesto(md.orario), "2025-02-28T23:05:09-03:30");
}

void TestPdu::codificaRifiutata_data()
{
    QTest::addColumn<QString>("destinatario");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("totaleParti"); // 0 none

    QTest::newRow("161 septets") << "+393331234567" << QString(161, QLatin1Char('x')) << 0;
    // The euro takes two septets, so 159 + 2 = 161 is past the limit.
    QTest::newRow("euro sign past 160") << "+393331234567" << QString(159, QLatin1Char('x')) + QChar(0x20AC) << 0;
    QTest::newRow("71 ucs2 units") << "+393331234567" << QString(71, QChar(0x0436)) << 0;
    // A part header leaves 153 septets, so 154 is too many once `parte` is set.
    QTest::newRow("154 septets in a part") << "+393331234567" << QString(154, QLatin1Char('x')) << 2;
    QTest::newRow("no number") << "" << "ciao" << 0;
    QTest::newRow("letters in the number") << "+39333abcd" << "ciao" << 0;
    // 21 digits is past the 20 an address may carry.
    QTest::newRow("21 digits") << QString(21, QLatin1Char('1')) << "ciao" << 0;
}

void TestPdu::codificaRifiutata()
{
    QFETCH(QString, destinatario);
    QFETCH(QString, testo);
    QFETCH(int, totaleParti);
    pdu::Submit s;
    s.destinatario = destinatario;
    s.testo = testo;
    // Reference 1, part 1 of `totaleParti`, 8-bit reference: just enough to add a header.
    if (totaleParti)
        s.parte = Concatenazione{1, totaleParti, 1, false};
    const pdu::Codificato c = pdu::codificaSubmit(s);
    QVERIFY(!c.ok);
    QVERIFY(!c.errore.isEmpty());
    // A refused submit yields no hex at all, so a caller cannot send a partial PDU.
    QVERIFY(c.esadecimale.isEmpty());
}

void TestPdu::divisione_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("riferimento16");
    QTest::addColumn<QList<int>>("lunghezze"); // QString lengths of the parts

    const QString zh(QChar(0x0436));
    const QString emoji = QString::fromUtf8("😀");
    QTest::newRow("fits one") << QString(160, QLatin1Char('a')) << false << QList<int>{160};
    // 161 septets need a header, so parts take 153 each: 153 + 8.
    QTest::newRow("161 septets") << QString(161, QLatin1Char('a')) << false << QList<int>{153, 8};
    // 305 = 152 + 152 + 1 with the 16-bit reference header.
    QTest::newRow("16-bit reference parts") << QString(305, QLatin1Char('a')) << true << QList<int>{152, 152, 1};
    // 152 + 2 septets for the euro would be 154, past 153, so the euro moves to the next part: 1 +
    // 10 = 11.
    QTest::newRow("escape pair not cut")
        << QString(152, QLatin1Char('a')) + QChar(0x20AC) + QString(10, QLatin1Char('b')) << false
        << QList<int>{152, 11};
    QTest::newRow("ucs2 71") << zh.repeated(71) << false << QList<int>{67, 4};
    // 66 units plus the 2-unit emoji is 68, past 67, so the pair moves whole: 2 + 5 = 7.
    QTest::newRow("surrogate pair not cut") << zh.repeated(66) + emoji + zh.repeated(5) << false << QList<int>{66, 7};
}

void TestPdu::divisione()
{
    QFETCH(QString, testo);
    QFETCH(bool, riferimento16);
    QFETCH(QList<int>, lunghezze);
    const pdu::Divisione d = pdu::dividiTesto(testo, std::nullopt, riferimento16);
    QList<int> avute;
    for (const QString& p : d.parti)
        avute << int(p.size());
    QCOMPARE(avute, lunghezze);
    // Joining the parts must give back the text exactly, so nothing is dropped or duplicated at
    // the cuts.
    QCOMPARE(d.parti.join(QString()), testo);
    // Every part fits its SMS.
    for (qsizetype i = 0; i < d.parti.size() && d.parti.size() > 1; ++i) {
        pdu::Deliver m;
        m.mittente = QStringLiteral("+393331234567");
        m.orario = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        m.testo = d.parti[i];
        m.parte = Concatenazione{9, int(d.parti.size()), int(i + 1), riferimento16};
        const pdu::Codificato c = pdu::codificaDeliver(m);
        QVERIFY2(c.ok, qPrintable(c.errore));
    }
}

void TestPdu::divisioneInSMSSingoli_data()
{
    // Parts that are whole SMS, for a terminal without concatenation: each
    // as long as one SMS holds, cut after a blank when the part has one.
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QList<int>>("lunghezze");
    // 40 words of 5 characters; 160 is a multiple of 5, so the first part ends on a blank at 160.
    const QString parole = QStringLiteral("abcd ").repeated(40); // 200 characters
    const QString emoji = QString::fromUtf8("😀");
    QTest::newRow("fits one") << QString(160, QLatin1Char('a')) << QList<int>{160};
    QTest::newRow("between words") << parole << QList<int>{160, 40};
    // With no blank the cut falls at the 160-septet limit.
    QTest::newRow("a word longer than an SMS") << QString(170, QLatin1Char('a')) << QList<int>{160, 10};
    // Each euro counts two septets: 80 × 2 = 160 per SMS, then the remaining 20.
    QTest::newRow("escape pair counts two") << QString(100, QChar(0x20AC)) << QList<int>{80, 20};
    // "ciao " plus an emoji is 7 units; 10 × 7 = 70 fits one UCS2 SMS.
    QTest::newRow("ucs2 fits 70") << (QStringLiteral("ciao ") + emoji).repeated(10) << QList<int>{70};
    // The surrogate pair is not cut: the part ends at the blank before it.
    QTest::newRow("ucs2 beyond") << (QStringLiteral("ciao ") + emoji).repeated(11) << QList<int>{68, 9};
    // "parola " × 15 is 105 units plus 2 for the emoji, which forces UCS2. Ten words are exactly
    // 70 units ending on a blank; 107 - 70 = 37.
    QTest::newRow("ucs2 between words") << QStringLiteral("parola ").repeated(15) + emoji << QList<int>{70, 37};
    // Empty text still yields one empty part.
    QTest::newRow("empty") << QString() << QList<int>{0};
}

void TestPdu::divisioneInSMSSingoli()
{
    QFETCH(QString, testo);
    QFETCH(QList<int>, lunghezze);
    const pdu::Divisione d = pdu::dividiInSMSSingoli(testo);
    QList<int> avute;
    for (const QString& p : d.parti)
        avute << int(p.size());
    QCOMPARE(avute, lunghezze);
    QCOMPARE(d.parti.join(QString()), testo);
    for (const QString& p : d.parti) {
        pdu::Submit m;
        m.destinatario = QStringLiteral("+393331234567");
        m.testo = p;
        // The split's coding is passed on, so a part is encoded as the whole text needs, not only
        // as its own characters would.
        m.codifica = d.codifica;
        const pdu::Codificato c = pdu::codificaSubmit(m);
        QVERIFY2(c.ok, qPrintable(c.errore));
    }
}

void TestPdu::datiUtenteGrezzi_data()
{
    // A part's user data as text mode shows it: its octets, header first,
    // with neither the coding scheme nor the length in septets.
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("codifica");
    // One part with a header, as a listing would show it.
    QTest::newRow("GSM") << QStringLiteral("pren.Rossi.4.ven.2030 nota") << int(Codifica::Gsm7);
    // Eight septets after the header leave seven fill bits.
    QTest::newRow("GSM, sette bit di riempimento") << QStringLiteral("abcdefgh") << int(Codifica::Gsm7);
    // 153 septets is the most a part with an 8-bit reference holds.
    QTest::newRow("GSM, 153 septets") << QString(153, QLatin1Char('x')) << int(Codifica::Gsm7);
    QTest::newRow("UCS2") << QString::fromUtf8("Nicolò 🎂") << int(Codifica::Ucs2);
}

void TestPdu::datiUtenteGrezzi()
{
    QFETCH(QString, testo);
    QFETCH(int, codifica);
    pdu::Deliver m;
    m.mittente = QStringLiteral("+393331234567");
    m.orario = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    m.testo = testo;
    m.codifica = Codifica(codifica);
    // Part 2 of 3, reference 5, 8-bit reference.
    m.parte = Concatenazione{5, 3, 2, false};
    // Encoding then decoding yields `datiUtente`, the user-data octets with the header first,
    // which the raw reader takes next.
    const pdu::SmsPdu inviato = pdu::decodifica(pdu::codificaDeliver(m).ottetti);
    QVERIFY(inviato.valido);
    const pdu::SmsPdu letto = pdu::leggiDatiUtenteGrezzi(inviato.datiUtente, Codifica(codifica));
    QVERIFY2(letto.valido, qPrintable(letto.errore));
    QCOMPARE(letto.testo, testo);
    // The header is parsed from the octets themselves, giving back the same part.
    QCOMPARE(letto.parte, m.parte);
    // No header, no part.
    QVERIFY(!pdu::leggiDatiUtenteGrezzi(QByteArray::fromHex("0A0003"), Codifica::Gsm7).valido);
}

void TestPdu::unione()
{
    // 28 + 300 + 10 = 338 UTF-16 units. The emoji forces UCS2, so at 67 per part the text needs
    // several parts.
    const QString testo = QString::fromUtf8("Buonasera, vorrei prenotare ") + QString(300, QLatin1Char('x'))
                          + QString::fromUtf8(" 😀 grazie");
    const pdu::Divisione d = pdu::dividiTesto(testo);
    QCOMPARE(d.codifica, Codifica::Ucs2);
    QList<pdu::SmsPdu> parti;
    for (qsizetype i = 0; i < d.parti.size(); ++i) {
        pdu::Deliver m;
        m.mittente = QStringLiteral("+393331234567");
        m.orario = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        m.testo = d.parti[i];
        m.parte = Concatenazione{77, int(d.parti.size()), int(i + 1), false};
        // After the loop the list holds the last part first, so `unisciParti` must order the parts
        // by number.
        parti.prepend(pdu::decodifica(pdu::codificaDeliver(m).ottetti)); // arrive in reverse
    }
    QCOMPARE(pdu::unisciParti(parti), std::optional<QString>(testo));
    // Because the list is reversed, the last element is part 1.
    const pdu::SmsPdu ultima = parti.takeLast();
    QVERIFY(!pdu::unisciParti(parti)); // one missing
    // `first()` is the last part, so the list now has that part twice and still lacks part 1.
    parti << parti.first();
    QVERIFY(!pdu::unisciParti(parti)); // one twice, one missing
    parti.removeLast();
    parti << ultima;
    // The duplicate is gone and part 1 is back, so the set is complete again.
    QVERIFY(pdu::unisciParti(parti));
    const pdu::SmsPdu singolo = pdu::decodificaEsadecimale(kValidi[0].esadecimale);
    // A message with no part joins to its own text.
    QCOMPARE(pdu::unisciParti({singolo}), std::optional<QString>(QStringLiteral("hellohello")));
}

// No widgets are used, so the test runs with a `QCoreApplication` and needs no display.
QTEST_GUILESS_MAIN(TestPdu)
#include "test_pdu.moc"
