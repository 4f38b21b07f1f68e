// Italian formats, date and number reading, text filters, the pause.

#include "filtri.h"
#include "credito.h"
#include "italiano.h"
#include "orologio.h"
#include "pagine.h"
#include "prompter.h"
#include "runner.h"

#include <QtTest>

class TestTesti : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after every test function; it restores the clock that date and
    // pausaAMezzanotte fix with impostaAdesso, so a fixed time never leaks into the next test.
    void cleanup() { ripristinaOrologio(); }

    // Every row formats Friday 3 May 2024. dddd and ddd give the full and three-letter Italian
    // day, mmmm and mmm the full and short month, and mm the month number. dd pads the day to two
    // digits and d does not, while yy and yyyy give two and four year digits.
    void formati_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("dddd dd mmmm") << "dddd dd mmmm" << "venerdì 03 maggio";
        QTest::newRow("ddd d mmmm") << "ddd d mmmm" << "ven 3 maggio";
        QTest::newRow("ddd dd mmm") << "ddd dd mmm" << "ven 03 mag";
        QTest::newRow("dddd d") << "dddd d" << "venerdì 3";
        QTest::newRow("dd mmm yy") << "dd mmm yy" << "03 mag 24";
        QTest::newRow("dddd, dd mmm yy") << "dddd, dd mmm yy" << "venerdì, 03 mag 24";
        QTest::newRow("dddd") << "dddd" << "venerdì";
        QTest::newRow("yyyy-mm-dd") << "yyyy-mm-dd" << "2024-05-03";
        QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << "03/05/2024";
        QTest::newRow("yyyymmdd") << "yyyymmdd" << "20240503";
    }

    void formati()
    {
        QFETCH(QString, formato);
        QFETCH(QString, atteso);
        QCOMPARE(formattaData(QDate(2024, 5, 3), formato), atteso);
    }

    // formattaImporto writes a decimal comma and at least two decimals, yet keeps a third when one
    // is there: 1.125 shows as "1,125", not rounded.
    void dataLungaEImporti()
    {
        QCOMPARE(dataLunga(QDate(2024, 5, 3)), QStringLiteral("venerdì 3 maggio 2024"));
        QCOMPARE(formattaImporto(12.5), QStringLiteral("12,50"));
        QCOMPARE(formattaImporto(4.99), QStringLiteral("4,99"));
        QCOMPARE(formattaImporto(0), QStringLiteral("0,00"));
        QCOMPARE(formattaImporto(1.125), QStringLiteral("1,125"));
    }

    // Dates are read day first with / or -, or as ISO with - or /. A two-digit year 04 becomes
    // 2004 but 30 becomes 1930, and a missing year takes the clock's year. A time with dots comes
    // back with colons. An impossible day, month or hour, a word, empty text or a three-digit year
    // gives no result.
    void date_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("iso"); // empty: not a date
        QTest::newRow("giorno prima") << "03/05/2024" << "2024-05-03";
        QTest::newRow("con trattini") << "3-5-2024" << "2024-05-03";
        QTest::newRow("anno a due cifre") << "11/08/04" << "2004-08-11";
        QTest::newRow("anno 30") << "01/01/30" << "1930-01-01";
        QTest::newRow("senza anno") << "25/12" << "2026-12-25";
        QTest::newRow("iso") << "2024-05-03" << "2024-05-03";
        QTest::newRow("iso barre") << "2024/05/03" << "2024-05-03";
        QTest::newRow("con ora punti") << "03/05/2024 20.30.00" << "2024-05-03 20:30:00";
        QTest::newRow("iso con ora") << "2024-05-03 20:30:05" << "2024-05-03 20:30:05";
        QTest::newRow("31 febbraio") << "31/02/2024" << "";
        QTest::newRow("mese 13") << "01/13/2024" << "";
        QTest::newRow("parola") << "domani" << "";
        QTest::newRow("vuoto") << "" << "";
        QTest::newRow("ora sbagliata") << "03/05/2024 25.00.00" << "";
        QTest::newRow("anno a tre cifre") << "03/05/202" << "";
    }

    void date()
    {
        QFETCH(QString, testo);
        QFETCH(QString, iso);
        // Fixing the clock on 1 June 2026 is what turns "25/12" into 2026-12-25.
        impostaAdesso(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
        const auto r = inISO(testo);
        // When no date is expected, any value returned anyway is printed in the failure message.
        if (iso.isEmpty())
            QVERIFY2(!r, qPrintable(r.value_or(QString())));
        else
            QCOMPARE(r.value_or(QStringLiteral("<nessuna>")), iso);
    }

    // leggiNumero trims blanks and takes a comma or a dot as the decimal mark, but refuses
    // exponents, empty text and inner blanks. leggiIntero refuses a decimal. numeroIniziale reads
    // the leading digits and gives 0 when there are none.
    void numeri()
    {
        QCOMPARE(leggiNumero(QStringLiteral(" 12,50 ")).value_or(-1), 12.5);
        QCOMPARE(leggiNumero(QStringLiteral("4.99")).value_or(-1), 4.99);
        QVERIFY(!leggiNumero(QStringLiteral("1e3")));
        QVERIFY(!leggiNumero(QStringLiteral("")));
        QVERIFY(!leggiNumero(QStringLiteral("12 50")));
        QCOMPARE(leggiIntero(QStringLiteral(" -3 ")).value_or(0), -3);
        QVERIFY(!leggiIntero(QStringLiteral("4,5")));
        QCOMPARE(numeroIniziale(QStringLiteral("20abc")), 20);
        QCOMPARE(numeroIniziale(QStringLiteral("abc")), 0);
    }

    // A stored time as it is read, and a typed time as it is stored: a
    // wrong hour width or a lost leading zero shows here.
    void orari_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("mostrato");
        QTest::addColumn<QString>("scritto");
        // orarioMostrato pads a three- or four-digit time to HH:MM and shows anything else
        // unchanged, as "9.30" does. orarioDaScrivere also accepts a colon or a dot and gives four
        // digits. It gives nothing for minutes over 59, hour 24, five digits, a bare trailing
        // colon, empty text or letters.
        QTest::newRow("ore e minuti") << "2030" << "20:30" << "2030";
        QTest::newRow("solo ore") << "20" << "20:00" << "2000";
        QTest::newRow("una cifra d'ora") << "930" << "09:30" << "0930";
        QTest::newRow("ora di una cifra") << "9" << "09:00" << "0900";
        QTest::newRow("mezzanotte") << "0000" << "00:00" << "0000";
        QTest::newRow("due punti") << "20:30" << "20:30" << "2030";
        QTest::newRow("punto") << "9.30" << "9.30" << "0930";
        QTest::newRow("minuti 60") << "2060" << "2060" << "";
        QTest::newRow("ore 24") << "2400" << "2400" << "";
        QTest::newRow("cinque cifre") << "20300" << "20300" << "";
        QTest::newRow("due punti senza minuti") << "20:" << "20:" << "";
        QTest::newRow("vuoto") << "" << "" << "";
        QTest::newRow("lettere") << "abc" << "abc" << "";
    }
    void orari()
    {
        QFETCH(QString, testo);
        QFETCH(QString, mostrato);
        QFETCH(QString, scritto);
        QCOMPARE(orarioMostrato(testo), mostrato);
        QCOMPARE(orarioDaScrivere(testo).value_or(QString()), scritto);
    }

    // The credit of an operator known only by its USSD code.
    void importoInEuro_data()
    {
        QTest::addColumn<QString>("risposta");
        QTest::addColumn<double>("importo"); // -1: none
        // The amount must sit next to € or the word euro, in any case and before or after, with a
        // colon allowed. The first such amount wins, as 4,00 does over 2 in the bonus row. Numbers
        // with no symbol beside them, like 12/05 or "3 SMS", are passed over, and "Europa" does
        // not count as the symbol.
        QTest::newRow("cifra prima del simbolo") << "+CUSD: 0,\"Credito residuo: 12,50 €. Grazie\",15" << 12.5;
        QTest::newRow("simbolo attaccato") << "Credito 3.20€" << 3.2;
        QTest::newRow("simbolo prima") << "Il tuo credito: € 7,05 al 12/05" << 7.05;
        QTest::newRow("Euro dopo") << "+CUSD: 0,\"Saldo 5.16 Euro\",15" << 5.16;
        QTest::newRow("EURO prima con due punti") << "CREDITO EURO: 0,99" << 0.99;
        QTest::newRow("intero") << "Hai 10 euro di credito" << 10.0;
        QTest::newRow("la prima cifra col segno") << "Credito 4,00 euro, bonus 2 euro" << 4.0;
        QTest::newRow("altre cifre ignorate") << "Il 12/05 hai 3 SMS, credito euro 1,5" << 1.5;
        // The pipes are what PulisciSTR puts in place of *, #, CR and LF, and the amount is still
        // found between them.
        QTest::newRow("barre del terminale") << "Credito|residuo 2,30| Euro" << 2.3;
        QTest::newRow("senza simbolo") << "Credito residuo 12,50" << -1.0;
        QTest::newRow("europa non e euro") << "Chiamate in Europa 5 minuti" << -1.0;
        QTest::newRow("vuoto") << "" << -1.0;
    }
    void importoInEuro()
    {
        QFETCH(QString, risposta);
        QFETCH(double, importo);
        QCOMPARE(::importoInEuro(risposta).value_or(-1.0), importo);
    }

    void codiceUSSD_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<bool>("valido");
        // A valid code starts with * or #, holds only digits and *, and ends with #. Anything
        // after that final #, such as a semicolon and a second command or a carriage return, is
        // refused, and 21 characters are too many.
        QTest::newRow("asterisco") << "*123#" << true;
        QTest::newRow("cancelletto") << "#100#" << true;
        QTest::newRow("con parametri") << "*121*2#" << true;
        QTest::newRow("senza cancelletto finale") << "*123" << false;
        QTest::newRow("numero") << "404" << false;
        QTest::newRow("comando in coda") << "*123#;+CMGD=1" << false;
        QTest::newRow("a capo") << "*123#\rATH" << false;
        QTest::newRow("lettere") << "*12A#" << false;
        QTest::newRow("vuoto") << "" << false;
        QTest::newRow("troppo lungo") << "*" + QString(19, '1') + "#" << false;
    }
    void codiceUSSD()
    {
        QFETCH(QString, codice);
        QFETCH(bool, valido);
        QCOMPARE(eCodiceUSSD(codice), valido);
    }

    void filtraCarattere_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tasto");
        QTest::addColumn<int>("atteso");
        QTest::newRow("I 7") << "I" << int('7') << int('7');
        QTest::newRow("I meno") << "I" << int('-') << int('-');
        QTest::newRow("I a") << "I" << int('a') << 0;
        QTest::newRow("I punto") << "I" << int('.') << 0;
        QTest::newRow("I piu") << "I" << int('+') << 0;
        QTest::newRow("I spazio") << "I" << int(' ') << 0;
        QTest::newRow("I backspace") << "I" << 8 << 8;
        // Names and SMS texts keep what staff type: nothing of it can break
        // a statement or an SMS any more.
        QTest::newRow("C apostrofo") << "C" << int('\'') << int('\'');
        QTest::newRow("C e grave") << "C" << 0xE8 << 0xE8;
        QTest::newRow("C punto e virgola") << "C" << int(';') << int(';');
        QTest::newRow("C tabulazione") << "C" << 9 << 0;
        QTest::newRow("M apostrofo") << "M" << int('\'') << int('\'');
        QTest::newRow("M domanda") << "M" << int('?') << int('?');
        QTest::newRow("M e grave") << "M" << 0xE8 << 0xE8;
        QTest::newRow("M parentesi") << "M" << int('(') << int('(');
        QTest::newRow("M e commerciale") << "M" << int('&') << int('&');
        QTest::newRow("M percento") << "M" << int('%') << int('%');
        QTest::newRow("M euro") << "M" << 0x20AC << 0x20AC;
        // Half of a surrogate pair passes on its own, so an emoji is not dropped one half at a
        // time.
        QTest::newRow("M meta di emoji") << "M" << 0xD83D << 0xD83D;
        QTest::newRow("M escape") << "M" << 27 << 0;
        QTest::newRow("M canc") << "M" << 127 << 0;
        QTest::newRow("X lettera") << "X" << int('a') << 0;
        QTest::newRow("X backspace") << "X" << 8 << 8;
    }

    void filtraCarattere()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tasto);
        QFETCH(int, atteso);
        QCOMPARE(::filtraCarattere(tipo, tasto), atteso);
    }

    // PulisciSTR rewrites its argument in place and returns the same text: the apostrophe becomes
    // a backtick, and *, CR, LF and # become pipes.
    void pulisciRisposta()
    {
        QString s = QStringLiteral("a'b*c\r\n#");
        const QString r = PulisciSTR(s);
        QCOMPARE(r, QStringLiteral("a`b|c|||"));
        QCOMPARE(s, r);
    }

    // primiCaratteri counts characters, not UTF-16 units. e counts as one and is kept or left out
    // whole, 0 gives empty text, and a lone high half counts as one character by itself, even at
    // the end.
    void primiCaratteri_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("atteso");
        const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QChar alta(0xD83D);
        QTest::newRow("shorter") << "abc" << 10 << "abc";
        QTest::newRow("plain") << "abcdef" << 4 << "abcd";
        QTest::newRow("zero") << "abc" << 0 << "";
        QTest::newRow("emoji is last kept") << "ab" + e + "c" << 3 << "ab" + e;
        QTest::newRow("emoji is first left out") << "abc" + e << 3 << "abc";
        QTest::newRow("emoji only") << e + e + e << 2 << e + e;
        QTest::newRow("accented") << QStringLiteral("èàù") << 2 << QStringLiteral("èà");
        QTest::newRow("lone high half counts as one") << QString(alta) + "ab" << 2 << QString(alta) + "a";
        QTest::newRow("lone high half at the end") << "a" + QString(alta) << 5 << "a" + QString(alta);
    }

    void primiCaratteri()
    {
        QFETCH(QString, testo);
        QFETCH(int, n);
        QFETCH(QString, atteso);
        QCOMPARE(::primiCaratteri(testo, n), atteso);
    }

    // From 23:59:59.500 on the fixed clock, a one-second pause must end on 4 May and before
    // 00:00:02. The wait therefore carries over midnight and ends less than 1.5 s after its
    // target.
    void pausaAMezzanotte()
    {
        impostaAdesso(QDateTime(QDate(2024, 5, 3), QTime(23, 59, 59, 500)));
        attendiSecondi(1);
        const QDateTime fine = adesso();
        QCOMPARE(fine.date(), QDate(2024, 5, 4));
        QVERIFY(fine.time() < QTime(0, 0, 2));
    }

    void pagine()
    {
        // testoHTML escapes <, >, & and both kinds of quote, the apostrophe as &#39;.
        QCOMPARE(testoHTML(QStringLiteral("<b>R&B \"O'Hara\"</b>")),
                 QStringLiteral("&lt;b&gt;R&amp;B &quot;O&#39;Hara&quot;&lt;/b&gt;"));

        QTemporaryDir dir;
        const QString pagina = dir.filePath(QStringLiteral("p.htm"));
        QVERIFY(scriviPagina(pagina, {QStringLiteral("<html>"), QStringLiteral("Lunedì")}));
        // The second write replaces the first page rather than adding to it, and every line, the
        // last included, ends with CR LF.
        QVERIFY(scriviPagina(pagina, {QStringLiteral("<p>"), QStringLiteral("Venerdì")}));
        QFile f(pagina);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<p>\r\nVenerd\xc3\xac\r\n"));
        // Writing into a folder that does not exist returns false.
        QVERIFY(!scriviPagina(dir.filePath(QStringLiteral("manca/p.htm")), {}));
        QVERIFY(urlFile(pagina).startsWith(QStringLiteral("file:///")));

        // Nothing opens the page: the operator is told where it is.
        PrompterScriptato p;
        impostaPrompter(&p);
        QStringList avvisi;
        impostaAvvisoPagina([&](const QString& percorso) { avvisi << percorso; });
        QString aperto;
        impostaApertura([&](const QString& url) { aperto = url; return false; });
        QVERIFY(!apriPagina(pagina));
        QCOMPARE(aperto, urlFile(pagina));
        QCOMPARE(p.richieste.size(), 1);
        QVERIFY(p.richieste[0].testo.endsWith(QDir::toNativeSeparators(pagina)));
        QVERIFY(avvisi.isEmpty());
        // Handed to the desktop: no box, but the window is told where it is.
        impostaApertura([&](const QString&) { return true; });
        QVERIFY(apriPagina(pagina));
        QCOMPARE(p.richieste.size(), 1);
        QCOMPARE(avvisi, QStringList{QDir::toNativeSeparators(pagina)});
        // Clearing the hooks matters because the lambdas capture locals of this function that end
        // when it returns.
        impostaAvvisoPagina({});
        impostaApertura({});
        impostaPrompter(nullptr);
    }
};

QTEST_MAIN(TestTesti)
#include "test_testi.moc"
