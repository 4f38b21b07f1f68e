// The phone rule shared by every queue of SMS, and the measure of an SMS
// text shared by the SMS boxes.

#include "telefono.h"
#include "testosms.h"

#include <QtTest>

// QtTest runs each slot ending in _data to fill a table, then calls the slot of the same name once
// per row, which reads the columns back with QFETCH.
class TestSMS : public QObject {
    Q_OBJECT

private slots:
    // Every accepted form reduces to the same key of digits with the country code. Blanks are
    // trimmed, a leading + or 00 is dropped, and a 9- or 10-digit national number gains 39 in
    // front, so "3331234567" becomes "393331234567". Three, four or eight digits are refused, and
    // so are a 14-digit time stamp, a + with too few or 16 digits, a dash, an inner blank and
    // letters.
    void numeroDiTelefono_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("chiave"); // empty: not a phone number
        QTest::newRow("international") << "+393331234567" << "393331234567";
        QTest::newRow("international, blanks around") << " +393331234567 " << "393331234567";
        QTest::newRow("with 00") << "00393331234567" << "393331234567";
        QTest::newRow("national mobile") << "3331234567" << "393331234567";
        QTest::newRow("national, 9 digits") << "333123456" << "39333123456";
        QTest::newRow("country code without +") << "393331234567" << "393331234567";
        QTest::newRow("foreign") << "+4915112345678" << "4915112345678";
        QTest::newRow("manual booking's time stamp") << "20261215103000" << "";
        QTest::newRow("sample sender") << "761" << "";
        QTest::newRow("operator's service number") << "4916" << "";
        QTest::newRow("8 digits") << "12345678" << "";
        QTest::newRow("+ and too few digits") << "+39111" << "";
        QTest::newRow("+ and 16 digits") << "+3933312345678901" << "";
        QTest::newRow("dash") << "333-1234567" << "";
        QTest::newRow("blank inside") << "333 1234567" << "";
        QTest::newRow("letters") << "TIM" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no row (-1)") << "-1" << "";
    }
    void numeroDiTelefono()
    {
        QFETCH(QString, numero);
        QFETCH(QString, chiave);
        // Ties the two functions together: a text counts as a phone number exactly when its key is
        // non-empty.
        QCOMPARE(eNumeroTelefono(numero), !chiave.isEmpty());
        QCOMPARE(chiaveTelefono(numero), chiave);
    }

    // Characters counted as the SMS alphabet spends them: septets in GSM
    // 7-bit, 16-bit units in UCS2; SMS per recipient as the gateway splits.
    void misura_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("gsm7");
        QTest::addColumn<int>("caratteri");
        QTest::addColumn<int>("sms");
        // The rows rely on e taking two UTF-16 units, so "Buon anno " plus e measures 10 + 2 = 12.
        const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("empty") << "" << true << 0 << 0;
        QTest::newRow("plain") << "20% di sconto all'ingresso" << true << 26 << 1;
        QTest::newRow("Italian accents of the GSM alphabet") << "Però è così" << true << 11 << 1;
        // Escaped GSM characters cost two septets each: this 18-character text holds [, ] and €,
        // so it measures 18 + 3 = 21.
        QTest::newRow("escaped characters count two") << "Menu [pesce] a 25€" << true << 21 << 1;
        // One character outside the GSM alphabet turns the whole text into UCS2, even though the
        // accents in the row above fit GSM.
        QTest::newRow("capital E grave is UCS2") << "È aperto" << false << 8 << 1;
        QTest::newRow("emoji counts two units") << "Buon anno " + e << false << 12 << 1;
        QTest::newRow("160 GSM: one SMS") << QString(160, 'a') << true << 160 << 1;
        QTest::newRow("161 GSM: two") << QString(161, 'a') << true << 161 << 2;
        QTest::newRow("70 UCS2: one SMS") << "È" + QString(69, 'a') << false << 70 << 1;
        QTest::newRow("71 UCS2: two") << "È" + QString(70, 'a') << false << 71 << 2;
        // 71 units need two parts and 135 need three, so a part of a split UCS2 text holds at most
        // 67 units, fewer than the 70 of a single SMS.
        QTest::newRow("135 UCS2: three") << "È" + QString(134, 'a') << false << 135 << 3;
    }
    void misura()
    {
        QFETCH(QString, testo);
        QFETCH(bool, gsm7);
        QFETCH(int, caratteri);
        QFETCH(int, sms);
        // disponibili is taken from the 135 passed here: "plain" leaves 135 - 26 = 109, and a
        // 135-unit text leaves 0.
        const MisuraSMS m = misuraSMS(testo, 135);
        QCOMPARE(m.gsm7, gsm7);
        QCOMPARE(m.caratteri, caratteri);
        QCOMPARE(m.disponibili, 135 - caratteri);
        QCOMPARE(m.sms, sms);
        QVERIFY(m.nonInviabili.isEmpty());
    }

    // Unsendable characters are listed once each, in order of first appearance: 0x85 occurs twice
    // but is listed once. The warning names them as four-digit uppercase U+ codes, and a text with
    // none gives an empty warning.
    void nonInviabili()
    {
        const QString testo = QStringLiteral("Ciao") + QChar(0x85) + QChar(0xD800) + QStringLiteral("a") + QChar(0x85)
            + QChar(0xFFFF);
        const MisuraSMS m = misuraSMS(testo, 135);
        QCOMPARE(m.nonInviabili, (QList<char32_t>{0x85, 0xD800, 0xFFFF}));
        QCOMPARE(avvisoNonInviabili(m),
                 QStringLiteral("Il testo contiene caratteri che non possono essere inviati via SMS "
                                "(U+0085, U+D800, U+FFFF). Toglierli e riprovare."));
        QVERIFY(avvisoNonInviabili(misuraSMS(QStringLiteral("Tutto va: & ( ' % 😀 ü ñ ç"), 135)).isEmpty());
    }

    // inizioCheSta keeps the longest start whose measure fits massimo. "abc€" would cost 3 + 2 =
    // 5, so the € goes. With È present the text counts by units, so "abÈd" is 4. e is never split,
    // so "abc" + e (5 units) keeps "abc", while "ab" + e is exactly 4.
    void inizioCheSta_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("massimo");
        QTest::addColumn<QString>("inizio");
        const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("fits") << "abc" << 5 << "abc";
        QTest::newRow("plain cut") << "abcdef" << 4 << "abcd";
        QTest::newRow("an escaped character does not fit half") << "abc€" << 4 << "abc";
        QTest::newRow("the UCS2 part counts by units") << "abÈdef" << 4 << "abÈd";
        QTest::newRow("an emoji is never cut in half") << "abc" + e << 4 << "abc";
        QTest::newRow("the emoji fits whole") << "ab" + e + "c" << 4 << "ab" + e;
    }
    void inizioCheSta()
    {
        QFETCH(QString, testo);
        QFETCH(int, massimo);
        QFETCH(QString, inizio);
        QCOMPARE(::inizioCheSta(testo, massimo), inizio);
    }
};

QTEST_MAIN(TestSMS)
#include "test_sms.moc"
