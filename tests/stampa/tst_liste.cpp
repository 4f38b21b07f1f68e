/*
 * Tests stampaLista, which writes a list of waiting or accepted bookings for one day and meal to
 * an HTML page under liste and opens it. The pages are compared byte for byte with pages built
 * here. Each test gets a fresh BancoStampa from init, and the opening hook is replaced so that it
 * only records URLs. Further tests cover separate pages for each list and meal, an information
 * message and no file when nothing matches, and an error message when the folder cannot be
 * written.
 */
#include "banco_stampa.h"
#include "liste.h"
#include "pagine.h"

#include <QFile>
#include <QFileInfo>

// QFETCH of a TipoLista column needs the type registered as a metatype.
Q_DECLARE_METATYPE(TipoLista)

// The printable lists of waiting and accepted bookings: the page written in
// full, its opening in the browser, and the days with nothing to list.
class TestListe : public QObject {
    Q_OBJECT

    std::unique_ptr<BancoStampa> banco;
    // This holds each URL the replaced opening hook received, in order.
    QStringList aperte;

    static QString file() { return QStringLiteral("liste/lista_attesa-20-05-2026-cena.htm"); }
    static QString fileAccettate() { return QStringLiteral("liste/lista_accettate-20-05-2026-cena.htm"); }

    // A missing file reads as "<assente>", so a page that was never written cannot match an empty
    // expected page.
    static QByteArray letto(const QString& percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
    }

    static QByteArray pagina(const QStringList& righe)
    {
        QByteArray b;
        for (const QString& r : righe)
            b += r.toUtf8() + "\r\n";
        return b;
    }

    static QString intestazione(const QString& titolo, const QString& testata)
    {
        // The title text is joined straight to the date, so each titolo ends with its own space.
        // The image path uses the current folder, so this is called after the fixture has moved
        // into the temporary folder.
        return QStringLiteral("<html><meta charset=utf-8><title>Ristavo - ") + titolo
            + QStringLiteral("mercoledì 20 maggio 2026</title><table border=0 width=100%><tr><td width=125>"
                             "<img src='file://")
            + QDir::currentPath()
            + QStringLiteral("/img/ristavo.jpg' border=0 width=125></td><td align=center><font size=3 "
                             "face=verdana color=#000077><b>Ristavo<br>")
            + testata
            + QStringLiteral("<br><br>di mercoledì 20 maggio 2026</font></td><td width=125>&nbsp;</td></tr>"
                             "</table><center>");
    }

    static QString cella(int numero, const QString& dettagli)
    {
        // Each booking takes a number cell and a details cell, and two bookings share a table row.
        // For example, three bookings give the rows (1, 2) and (3).
        return QStringLiteral("<td width=6% align=center valign=middle><font face=verdana size=4 color=#000077><b>%1"
                              "</b></font></td><td width=44% align=left valign=top><font face=verdana size=2 color=#000077>")
                   .arg(numero)
            + dettagli;
    }

    // The list is numbered by receipt time: waiting ROSSI 10:00, BIANCHI 10:05, VERDI 10:10, then
    // accepted NERI 09:00, GIALLI 09:30. BIANCHI shows how an hour of "20" prints as 20:00, how
    // its name is HTML-escaped and how a note of blanks is left out.
    static void fixture()
    {
        // Received out of their order of insertion: the list follows the
        // time of receipt.
        prenota({.nome = "BIANCHI <b> & CO", .coperti = 2, .stato = "L", .zona = "N", .ora = "20",
                 .nota = QStringLiteral("   "), .ricevuta = "2026-05-19 10:05:00"});
        // A note with a trailing space is printed as stored.
        prenota({.nome = "ROSSI MARIO", .coperti = 4, .stato = "L", .nota = QStringLiteral("seggiolone "),
                 .ricevuta = "2026-05-19 10:00:00"});
        prenota({.nome = "VERDI", .coperti = 3, .stato = "L", .ora = "2100", .ricevuta = "2026-05-19 10:10:00"});
        // An empty note gives no Note line, and with no table only "<br> " comes before the zone.
        prenota({.nome = "GIALLI", .coperti = 5, .stato = "A", .ora = "2045", .nota = QStringLiteral(""),
                 .ricevuta = "2026-05-18 09:30:00"});
        // Table " 12 " is printed trimmed as 12, and zone N reads "non fumatori".
        prenota({.nome = "NERI", .coperti = 2, .stato = "A", .zona = "N", .ora = "2000",
                 .tavolo = QStringLiteral(" 12 "), .nota = QStringLiteral("anniversario"),
                 .ricevuta = "2026-05-18 09:00:00"});
        // Not on either list of Wednesday's dinner.
        prenota({.nome = "A PRANZO", .stato = "L", .pasto = "P"});
        // A cancelled booking is on neither list.
        prenota({.nome = "CANCELLATA", .stato = "C"});
        prenota({.nome = "GIOVEDI", .stato = "A", .giorno = kGiorno.addDays(1)});
    }

    // Closes a row of two bookings and adds a separator line.
    const QString riga = QStringLiteral("</tr><tr><td colspan=4><hr height=1></td></tr>");
    const QString apertura = QStringLiteral("<table border=0 width=100% cellspacing=1 cellpadding=0>"
                                            "<tr><td colspan=4><hr height=1></td></tr>");
    const QString chiusura = QStringLiteral("</table></center></html>");

private slots:
    void init()
    {
        banco = std::make_unique<BancoStampa>();
        aperte.clear();
        // The hook reports success without opening any browser.
        impostaApertura([this](const QString& url) {
            aperte << url;
            return true;
        });
    }
    void cleanup()
    {
        // The hook is cleared before the fixture is torn down.
        impostaApertura({});
        banco.reset();
    }

    void listaAttesaPoiAccettate()
    {
        fixture();
        // The return value is the page's path relative to the working folder.
        QCOMPARE(stampaLista(TipoLista::Attesa, kGiorno, QStringLiteral("C")), file());
        const QByteArray attesa = pagina({
            intestazione(QStringLiteral("Prenotazioni in lista d'attesa di "),
                         QStringLiteral("Prenotazioni in lista d'attesa")),
            apertura,
            QStringLiteral("<tr>")
                + cella(1, QStringLiteral("<b>ROSSI MARIO</b> per <b>4</b> persone<br>alle ore <b>20:30</b> "
                                          "<i>- zona fumatori -</i><br>Note: <i>seggiolone </i></td>"))
                + cella(2, QStringLiteral("<b>BIANCHI &lt;b&gt; &amp; CO</b> per <b>2</b> persone<br>alle ore "
                                          "<b>20:00</b> <i>- zona non fumatori -</i></td>"))
                + riga,
            QStringLiteral("<tr>")
                + cella(3, QStringLiteral("<b>VERDI</b> per <b>3</b> persone<br>alle ore <b>21:00</b> "
                                          "<i>- zona fumatori -</i></td>"))
                + riga,
            chiusura,
        });
        QCOMPARE(letto(file()), attesa);
        QCOMPARE(aperte, QStringList{QStringLiteral("file://") + QFileInfo(file()).absoluteFilePath()});
        // A successful print shows no message.
        QVERIFY(banco->domande.richieste.isEmpty());

        // The accepted list of the same day has a page of its own.
        QCOMPARE(stampaLista(TipoLista::Accettate, kGiorno, QStringLiteral("C")), fileAccettate());
        const QByteArray accettate = pagina({
            intestazione(QStringLiteral("Prenotazioni accettate "), QStringLiteral("Prenotazioni accettate")),
            apertura,
            QStringLiteral("<tr>")
                + cella(1, QStringLiteral("<b>NERI</b> per <b>2</b> persone<br>alle ore <b>20:00</b><br> "
                                          "Tavolo <b>12</b> <i>- zona non fumatori -</i><br>Note: "
                                          "<i>anniversario</i></td>"))
                + cella(2, QStringLiteral("<b>GIALLI</b> per <b>5</b> persone<br>alle ore <b>20:45</b><br> "
                                          "<i>- zona fumatori -</i></td>"))
                + riga,
            chiusura,
        });
        QCOMPARE(letto(fileAccettate()), accettate);
        // Printing the accepted list leaves the waiting page as it was.
        QCOMPARE(letto(file()), attesa);
        QCOMPARE(aperte.size(), 2);
    }

    // Each list and meal its own page: printing one never replaces another.
    void unaPaginaPerListaEPasto()
    {
        // One booking for each list and meal of the same day.
        prenota({.nome = "ATTESA PRANZO", .stato = "L", .pasto = "P"});
        prenota({.nome = "ACCETTATA PRANZO", .stato = "A", .pasto = "P"});
        prenota({.nome = "ATTESA CENA", .stato = "L"});
        prenota({.nome = "ACCETTATA CENA", .stato = "A"});
        const std::pair<TipoLista, QString> liste[] = {{TipoLista::Attesa, "P"}, {TipoLista::Accettate, "P"},
                                                       {TipoLista::Attesa, "C"}, {TipoLista::Accettate, "C"}};
        QStringList pagine;
        for (const auto& [tipo, pasto] : liste)
            pagine << stampaLista(tipo, kGiorno, pasto);
        // Meal P names its pages "pranzo" and meal C names them "cena".
        QCOMPARE(pagine, (QStringList{"liste/lista_attesa-20-05-2026-pranzo.htm",
                                      "liste/lista_accettate-20-05-2026-pranzo.htm",
                                      "liste/lista_attesa-20-05-2026-cena.htm",
                                      "liste/lista_accettate-20-05-2026-cena.htm"}));
        const char* nomi[] = {"ATTESA PRANZO", "ACCETTATA PRANZO", "ATTESA CENA", "ACCETTATA CENA"};
        for (int i = 0; i < 4; ++i) {
            const QByteArray testo = letto(pagine[i]);
            for (int j = 0; j < 4; ++j)
                QCOMPARE(testo.contains(QByteArray("<b>") + nomi[j] + "</b>"), i == j);
        }
    }

    void nienteDaElencare_data()
    {
        QTest::addColumn<TipoLista>("tipo");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("attesa") << TipoLista::Attesa << QStringLiteral("Nessuna prenotazione in lista d'attesa");
        QTest::newRow("accettate") << TipoLista::Accettate << QStringLiteral("Nessuna prenotazione accettata");
    }
    void nienteDaElencare()
    {
        QFETCH(TipoLista, tipo);
        QFETCH(QString, messaggio);
        // Only other days, other meals and cancelled bookings.
        prenota({.nome = "A PRANZO", .stato = "L", .pasto = "P"});
        prenota({.nome = "A PRANZO OK", .stato = "A", .pasto = "P"});
        prenota({.nome = "CANCELLATA", .stato = "C"});
        prenota({.nome = "GIOVEDI", .stato = "A", .giorno = kGiorno.addDays(1)});
        // With nothing to list, an empty path is returned.
        QVERIFY(stampaLista(tipo, kGiorno, QStringLiteral("C")).isEmpty());
        // Exactly one information box is shown, with the text that matches the list type.
        QCOMPARE(banco->domande.richieste.size(), 1);
        const auto& r = banco->domande.richieste.first();
        QCOMPARE(r.testo, messaggio);
        QCOMPARE(r.titolo, QStringLiteral("Ristavo"));
        QCOMPARE(r.icona, Prompter::Icona::Informazione);
        // No page is written.
        QVERIFY(!QFileInfo::exists(file()));
        QVERIFY(aperte.isEmpty());
    }

    // A page that cannot be written is said so and not opened.
    void cartellaNonScrivibile()
    {
        // A plain file named liste takes the folder's place, so the page cannot be created.
        QVERIFY(QDir(QStringLiteral("liste")).removeRecursively());
        QFile ostacolo(QStringLiteral("liste"));
        QVERIFY(ostacolo.open(QIODevice::WriteOnly));
        ostacolo.close();
        prenota({.nome = "ROSSI", .stato = "A"});
        QVERIFY(stampaLista(TipoLista::Accettate, kGiorno, QStringLiteral("C")).isEmpty());
        QCOMPARE(banco->domande.richieste.size(), 1);
        // Only the start of the message is checked.
        QVERIFY(banco->domande.richieste.first().testo.startsWith(QStringLiteral("Impossibile scrivere la lista")));
        // A page that failed to be written is not opened.
        QVERIFY(aperte.isEmpty());
    }
};

QTEST_MAIN(TestListe)
#include "tst_liste.moc"
