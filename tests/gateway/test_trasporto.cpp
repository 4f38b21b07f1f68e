/*
 * Tests an AT-command transport at two levels. The lower level covers the pieces on their own: the
 * result table (TabellaRisultati), the splitter (DivisoreRighe) that turns serial chunks into
 * line, announced-text and prompt events, the header parser (seguitoIntestazione), the per-command
 * collector (ComandoAT) that separates echo, reply and unsolicited lines, and the SMS collector
 * (RaccoltaCMT). These tests feed characters or prefixed line lists straight in. The higher level
 * starts a SimControl terminal, opens its port with TrasportoAT and checks replies, delivered-SMS
 * and unsolicited signals, timeouts and the loss of the line.
 */
#include "simcontrol.h"
#include "trasporto.h"

#include <QSerialPort>
#include <QtTest>

using Evento = DivisoreRighe::Evento;

// Each private slot is one test run by QTEST_MAIN, and a slot ending in _data supplies the rows
// its namesake reads with QFETCH and QTEST.
class TestTrasporto : public QObject {
    Q_OBJECT
private slots:
    void tabella_data();
    void tabella();
    void tabellaEstesa();
    void divisore();
    void divisorePrompt_data();
    void divisorePrompt();
    void seguito_data();
    void seguito();
    void divisoreTestoAnnunciato();
    void divisoreRigaIntrusa_data();
    void divisoreRigaIntrusa();
    void elenco_data();
    void elenco();
    void comando_data();
    void comando();
    void eco_data();
    void eco();
    void raccolta_data();
    void raccolta();
    void consegnaDalTerminale();
    void ecoDelTesto();
    void rispostaLenta_data();
    void rispostaLenta();
    void rispostaTardiva_data();
    void rispostaTardiva();
    void lineaPersa_data();
    void lineaPersa();
};

void TestTrasporto::tabella_data()
{
    // The expected EsitoFinale is stored as an int so that a plain column can also hold the -1
    // marker.
    QTest::addColumn<QString>("riga");
    QTest::addColumn<int>("esito"); // -1: not a final result
    QTest::newRow("OK") << "OK" << int(EsitoFinale::Successo);
    QTest::newRow("ERROR") << "ERROR" << int(EsitoFinale::Errore);
    QTest::newRow("CME") << "+CME ERROR: 16" << int(EsitoFinale::Errore);
    QTest::newRow("CMS") << "+CMS ERROR: 500" << int(EsitoFinale::Errore);
    // These lines end a command but count as neither success nor error.
    QTest::newRow("NO CARRIER") << "NO CARRIER" << int(EsitoFinale::Altro);
    QTest::newRow("BUSY") << "BUSY" << int(EsitoFinale::Altro);
    QTest::newRow("CONNECT 9600") << "CONNECT 9600" << int(EsitoFinale::Altro);
    // Whole-line, case-sensitive matching: a result word followed by other text, or written in
    // lower case, is not a final result.
    QTest::newRow("OK in un testo") << "OK grazie" << -1;
    QTest::newRow("minuscolo") << "ok" << -1;
    QTest::newRow("informazione") << "+CSQ: 17,99" << -1;
}

void TestTrasporto::tabella()
{
    QFETCH(QString, riga);
    QFETCH(int, esito);
    // classifica gives an empty value for a line that is not a result, which is mapped to -1 to
    // match the column.
    const auto e = TabellaRisultati::standard().classifica(riga);
    QCOMPARE(e ? int(*e) : -1, esito);
}

void TestTrasporto::tabellaEstesa()
{
    auto t = TabellaRisultati::standard();
    // The line is unknown before aggiungi and classified as Errore after it, so a table can be
    // extended at run time beyond the standard entries.
    QVERIFY(!t.classifica(QStringLiteral("COMMAND NOT SUPPORT")));
    t.aggiungi(QStringLiteral("COMMAND NOT SUPPORT"), false, EsitoFinale::Errore);
    QCOMPARE(t.classifica(QStringLiteral("COMMAND NOT SUPPORT")), EsitoFinale::Errore);
}

void TestTrasporto::divisore()
{
    // The three chunks are cut in the middle of a line and between a CR and its LF, so the
    // splitter has to carry partial lines across calls.
    DivisoreRighe d;
    // Chunks cut anywhere; echo ends with CR alone, results are framed CR LF.
    QList<Evento> e = d.aggiungi(QStringLiteral("AT+CSQ\r\r\n+CS"));
    e += d.aggiungi(QStringLiteral("Q: 17,99\r"));
    e += d.aggiungi(QStringLiteral("\n\r\nOK\r\n"));
    // Each event is {type, text, dopoVuota}. All three are after an empty line: the echo opens the
    // stream, and each result is preceded by a CR LF pair of its own.
    const QList<Evento> atteso = {{Evento::Riga, QStringLiteral("AT+CSQ"), true},
                                  {Evento::Riga, QStringLiteral("+CSQ: 17,99"), true},
                                  {Evento::Riga, QStringLiteral("OK"), true}};
    QCOMPARE(e, atteso);
    // Lines of one text follow each other without an empty line between.
    e = d.aggiungi(QStringLiteral("\r\n+CMGL: 1\r\nMario\r\nOK\r\n\r\nOK\r\n"));
    // The splitter reports that "Mario" and the first "OK" follow the header directly, while the
    // second OK follows an empty line. ComandoAT relies on this flag to tell an OK inside a text
    // from the final result.
    QCOMPARE(e.size(), 4);
    QVERIFY(e[0].dopoVuota);
    QVERIFY(!e[1].dopoVuota);
    QVERIFY(!e[2].dopoVuota);
    QVERIFY(e[3].dopoVuota);
    // Latin-1 characters pass through.
    e = d.aggiungi(QString::fromLatin1("\r\nciao \xe8\r\n"));
    // value(0) yields a default event when nothing came, so a missing line fails the comparison
    // instead of indexing out of range.
    QCOMPARE(e.value(0).testo, QString::fromUtf8("ciao è"));
}

void TestTrasporto::divisorePrompt_data()
{
    QTest::addColumn<QString>("prompt");
    // Both forms are tried, because a terminal may send the prompt with or without its trailing
    // space.
    QTest::newRow("con lo spazio") << "> ";
    QTest::newRow("senza spazio") << ">";
}

void TestTrasporto::divisorePrompt()
{
    QFETCH(QString, prompt);
    DivisoreRighe d;
    // Without a submission under way "> " is just the start of a line.
    QVERIFY(d.aggiungi(QStringLiteral("\r\n> ")).isEmpty());
    // The buffered "> " joins with "x" into a single ordinary line.
    QCOMPARE(d.aggiungi(QStringLiteral("x\r\n")).value(0).testo, QStringLiteral("> x"));
    // With attendiPrompt set, a prompt at the end of the chunk becomes a Prompt event after the
    // echo line. An empty residuo shows its characters were consumed and will not prefix the next
    // line.
    d.attendiPrompt = true;
    const auto e = d.aggiungi(QStringLiteral("at+cmgs=\"123\"\r\r\n") + prompt);
    QCOMPARE(e.size(), 2);
    QCOMPARE(e[1].tipo, Evento::Prompt);
    QVERIFY(d.residuo().isEmpty());
    // The echo of the text that follows starts with the text itself.
    d.attendiPrompt = false;
    // After attendiPrompt is cleared, the next line carries no "> " prefix, which confirms nothing
    // of the prompt was left behind.
    QCOMPARE(d.aggiungi(QStringLiteral("ciao\r\n")).value(0).testo, QStringLiteral("ciao"));
}

void TestTrasporto::seguito_data()
{
    QTest::addColumn<QString>("riga");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("lunghezza");
    // The SeguitoSMS kinds are kept as ints to fit the int column: Righe means ordinary lines
    // follow, while Pdu and Testo carry the length of what follows.
    const int R = SeguitoSMS::Righe, P = SeguitoSMS::Pdu, T = SeguitoSMS::Testo;
    const QString stampa = QStringLiteral("\"24/05/03,20:30:00+04\"");
    QTest::newRow("CMGL PDU") << "+CMGL: 1,1,,27" << P << 27;
    // A quoted name that contains a comma must not shift the fields, so the length is still read
    // as 27.
    QTest::newRow("CMGL PDU con nome") << "+CMGL: 1,1,\"Rossi, Mario\",27" << P << 27;
    QTest::newRow("CMGL testo con lunghezza") << "+CMGL: 3,\"REC READ\",\"+393331234567\",," + stampa + ",145,12"
                                              << T << 12;
    QTest::newRow("CMGL uscente con lunghezza") << "+CMGL: 4,\"STO UNSENT\",\"+39333\",,,129,5" << T << 5;
    // A text-mode header without a trailing length gives Righe, and the text is then read line by
    // line.
    QTest::newRow("CMGL testo senza lunghezza") << "+CMGL: 3,\"REC READ\",\"+393331234567\",," + stampa << R << 0;
    // A status report ends with a number too: its status, no text follows.
    QTest::newRow("CMGL rapporto") << "+CMGL: 5,\"REC UNREAD\",6,12,\"+39333\",145," + stampa + "," + stampa + ",0"
                                   << R << 0;
    // A length that no text can have is not trusted, and the header falls back to Righe.
    QTest::newRow("CMGL lunghezza impossibile")
        << "+CMGL: 3,\"REC READ\",\"+39333\",," + stampa + ",145,99999" << R << 0;
    QTest::newRow("CMGR PDU") << "+CMGR: 1,,27" << P << 27;
    QTest::newRow("CMGR testo") << "+CMGR: \"REC READ\",\"+39333\",," + stampa + ",145,4,0,0,\"+39000\",145,5" << T
                                << 5;
    QTest::newRow("CMT PDU") << "+CMT: ,27" << P << 27;
    // A length of 0 is still an announced text, just an empty one.
    QTest::newRow("CMT testo") << "+CMT: \"+39333\",," + stampa + ",145,4,0,0,\"+39000\",145,0" << T << 0;
    QTest::newRow("CMT senza lunghezza") << "+CMT: \"+39333\",," + stampa << R << 0;
    // A storage notice announces nothing to read after it.
    QTest::newRow("CMTI") << "+CMTI: \"SM\",3" << R << 0;
}

void TestTrasporto::seguito()
{
    QFETCH(QString, riga);
    QFETCH(int, tipo);
    const SeguitoSMS s = seguitoIntestazione(riga);
    QCOMPARE(int(s.tipo), tipo);
    // Rows of kind Righe carry 0, but their length is not compared, because nothing is announced.
    if (tipo != SeguitoSMS::Righe)
        QTEST(s.lunghezza, "lunghezza");
}

void TestTrasporto::divisoreTestoAnnunciato()
{
    // The text is taken by its length: its line breaks, a header or an "OK"
    // inside it end nothing. Chunks cut anywhere, even between the CR and
    // the LF after the header.
    const QString h = QStringLiteral("+CMGL: 1,\"REC READ\",\"+39333\",,\"24/05/03,20:30:00+04\",145,");
    // The text holds a line break, a header-like line, an empty line and an OK, so only its
    // announced length can end it. It is 28 characters long, which makes its length two digits.
    const QString testo = QStringLiteral("a\r\n+CMGL: 9,\"REC READ\"\r\n\r\nOK");
    // The second header announces length 0, so an empty Testo event comes right after it, followed
    // by the empty line and the final OK.
    const QString dati = QStringLiteral("\r\n") + h + QString::number(testo.size()) + QStringLiteral("\r\n") + testo
        + QStringLiteral("\r\n") + h + QStringLiteral("0\r\n\r\n\r\nOK\r\n");
    // The data opens with CR LF, then the header and its two-digit length. A cut of h.size()+5
    // ends the first chunk on the CR after the header, and h.size()+6 ends it just after the LF.
    for (const int taglio : {1, 3, int(h.size()) + 5, int(h.size()) + 6}) {
        DivisoreRighe d;
        // testiAnnunciati switches the splitter to reading a text by its announced length.
        d.testiAnnunciati = true;
        QList<Evento> e;
        for (int i = 0; i < dati.size(); i += taglio)
            e += d.aggiungi(dati.mid(i, taglio));
        // The second header is not after an empty line, because it follows the text directly. The
        // Testo events themselves are also flagged as not after an empty line.
        const QList<Evento> atteso = {{Evento::Riga, h + QString::number(testo.size()), true},
                                      {Evento::Testo, testo, false},
                                      {Evento::Riga, h + QStringLiteral("0"), false},
                                      {Evento::Testo, QString(), false},
                                      {Evento::Riga, QStringLiteral("OK"), true}};
        QCOMPARE(e, atteso);
        // An empty testoInterrotto means every announced text arrived in full.
        QVERIFY(!d.testoInterrotto());
    }
    // A text cut short is known as such.
    DivisoreRighe d;
    d.testiAnnunciati = true;
    d.aggiungi(h + QStringLiteral("5\r\nab"));
    // The header announces 5 characters but only "ab" arrives, so testoInterrotto returns the
    // partial text. value_or("-") makes an empty answer fail visibly.
    QCOMPARE(d.testoInterrotto().value_or(QStringLiteral("-")), QStringLiteral("ab"));
    // Unless the terminal was asked for the lengths, a header inside a
    // text swallows nothing.
    DivisoreRighe senza;
    // Read as plain lines, the data gives three events: the header, "ab" and OK.
    QCOMPARE(senza.aggiungi(h + QStringLiteral("5\r\nab\r\n\r\nOK\r\n")).size(), 3);
}

void TestTrasporto::divisoreRigaIntrusa_data()
{
    // What a terminal puts between a header and the text it announced is
    // a line of its own; a text that itself begins so is whole.
    QTest::addColumn<QString>("inserto");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("intruse");
    const QString t = QStringLiteral("pren.Rossi.4.ven.2030");
    // A framed RING between the header and its text is reported as its own line, and the text
    // after it is still taken whole.
    QTest::newRow("RING incorniciato") << "\r\nRING\r\n" << t << QStringList{"RING"};
    // An intruding line also counts when no empty line frames it.
    QTest::newRow("^RSSI senza riga vuota") << "^RSSI:5\r\n" << t << QStringList{"^RSSI:5"};
    QTest::newRow("due righe") << "\r\nRING\r\n\r\n+CMTI: \"SM\",3\r\n" << t << QStringList{"RING", "+CMTI: \"SM\",3"};
    QTest::newRow("testo breve") << "\r\nRING\r\n" << "ok" << QStringList{"RING"};
    // With nothing inserted, a text that itself starts like an unsolicited line is taken whole and
    // nothing is split off.
    QTest::newRow("un testo che comincia con RING") << "" << "RING\r\nanche questo" << QStringList{};
    QTest::newRow("un testo che comincia a capo con RING") << "" << "\r\nRING\r\nx" << QStringList{};
}

void TestTrasporto::divisoreRigaIntrusa()
{
    QFETCH(QString, inserto);
    QFETCH(QString, testo);
    QFETCH(QStringList, intruse);
    const QString h = QStringLiteral("+CMGL: 1,\"REC READ\",\"+39333\",,\"24/05/03,20:30:00+04\",145,")
        + QString::number(testo.size());
    const QString dati = QStringLiteral("\r\n") + h + QStringLiteral("\r\n") + inserto + testo + QStringLiteral("\r\n\r\nOK\r\n");
    // Expected order: the header after an empty line, each intruder as a separate line, then the
    // whole text, then OK.
    QList<Evento> atteso{{Evento::Riga, h, true}};
    for (const QString& r : intruse)
        atteso.append({Evento::Riga, r, true});
    atteso += QList<Evento>{{Evento::Testo, testo, false}, {Evento::Riga, QStringLiteral("OK"), true}};
    // The row is fed one and two characters at a time and then in one piece, and each way must
    // give the same events.
    for (const int taglio : {1, 2, int(dati.size())}) {
        DivisoreRighe d;
        d.testiAnnunciati = true;
        QList<Evento> e;
        for (int i = 0; i < dati.size(); i += taglio)
            e += d.aggiungi(dati.mid(i, taglio));
        QCOMPARE(e, atteso);
    }
}

// A whole reply, as characters, through the splitter and the command as the
// transport joins them.
void TestTrasporto::elenco_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("dati");
    QTest::addColumn<bool>("completo");
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<QStringList>("nonRichieste");
    // t1 embeds an empty line, an OK and a RING, so it can only be delimited by its announced
    // length.
    const QString t1 = QStringLiteral("a\r\n\r\nOK\r\nRING\r\nb");
    const QString h1 = QStringLiteral("+CMGL: 1,\"REC READ\",\"+39333\",,\"24/05/03,20:30:00+04\",145,")
        + QString::number(t1.size());
    // The length of 2 matches the "ok" text that follows this header.
    const QString h2 = QStringLiteral("+CMGL: 2,\"REC READ\",\"+39333\",,\"24/05/03,20:30:00+04\",145,2");
    // The final result right after a text, without the empty line before it.
    QTest::newRow("testi annunciati")
        << "AT+CMGL=\"ALL\""
        << "AT+CMGL=\"ALL\"\r\r\n" + h1 + "\r\n" + t1 + "\r\nRING\r\n" + h2 + "\r\nok\r\nOK\r\n" << true
        << QStringList{"AT+CMGL=\"ALL\"", h1, t1, h2, "ok", "OK"} << QStringList{"RING"};
    // The header announces t1.size() characters but fewer arrive, so the OK inside is swallowed as
    // text. The command is then not complete, and only the echo and header are its lines.
    QTest::newRow("testo annunciato non finito")
        << "AT+CMGL=\"ALL\"" << "AT+CMGL=\"ALL\"\r\r\n" + h1 + "\r\na\r\n\r\nOK\r\n" << false
        << QStringList{"AT+CMGL=\"ALL\"", h1} << QStringList{};
    // In PDU form each PDU is an ordinary line, and a RING between entries still goes to
    // nonRichieste.
    QTest::newRow("PDU") << "AT+CMGL=4"
                         << "AT+CMGL=4\r\r\n+CMGL: 1,1,,3\r\n0791AB\r\nRING\r\n+CMGL: 2,1,,3\r\n07A1B2\r\nOK\r\n"
                         << true << QStringList{"AT+CMGL=4", "+CMGL: 1,1,,3", "0791AB", "+CMGL: 2,1,,3", "07A1B2", "OK"}
                         << QStringList{"RING"};
}

void TestTrasporto::elenco()
{
    QFETCH(QString, comando);
    QFETCH(QString, dati);
    const TabellaRisultati t = TabellaRisultati::standard();
    // Both flags are false, as comando() computes for a command that is not ATD...#.
    ComandoAT c(comando, &t, false, false);
    DivisoreRighe d;
    d.testiAnnunciati = true;
    // Testo events go to ComandoAT::testo and all others to riga with their dopoVuota flag, the
    // way the transport joins the two parts.
    for (const Evento& e : d.aggiungi(dati)) {
        if (e.tipo == Evento::Testo)
            c.testo(e.testo);
        else
            c.riga(e.testo, e.dopoVuota);
    }
    QTEST(c.completo(), "completo");
    QTEST(c.righe(), "righe");
    QTEST(c.nonRichieste, "nonRichieste");
}

// A reply fed line by line, each "~" marking a line that follows the previous
// one without an empty line between (an SMS text in a listing), each "="
// an announced text (taken by its length).
static void alimenta(ComandoAT& c, const QStringList& righe)
{
    for (const QString& r : righe) {
        // An "=" line is passed whole to testo, without the dopoVuota flag that riga takes.
        if (r.startsWith(QLatin1Char('='))) {
            c.testo(r.mid(1));
            continue;
        }
        // A "~" line is passed as not after an empty line, and any other line as after one.
        const bool unita = r.startsWith(QLatin1Char('~'));
        c.riga(unita ? r.mid(1) : r, !unita);
    }
}

void TestTrasporto::comando_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<bool>("completo");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("errore");
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<QStringList>("nonRichieste");

    // risposta ends every line it keeps with CR LF, the echo included.
    QTest::newRow("OK") << "AT" << QStringList{"AT", "OK"} << true << true << false << "AT\r\nOK\r\n" << QStringList{};
    QTest::newRow("errore CMS") << "AT+CMGL=\"ALL\"" << QStringList{"AT+CMGL=\"ALL\"", "+CMS ERROR: 303"} << true
                                << false << true << "AT+CMGL=\"ALL\"\r\n+CMS ERROR: 303\r\n" << QStringList{};
    // Without a final result the command stays incomplete, and it is neither ok nor an error.
    QTest::newRow("nessuna risposta") << "AT" << QStringList{"AT"} << false << false << false << "AT\r\n"
                                      << QStringList{};
    // Unsolicited lines in the middle of a reply leave risposta and are listed in nonRichieste in
    // their order.
    QTest::newRow("non richieste in mezzo")
        << "AT+CSQ" << QStringList{"AT+CSQ", "RING", "+CSQ: 17,99", "+CMTI: \"SM\",3", "OK"} << true << true << false
        << "AT+CSQ\r\n+CSQ: 17,99\r\nOK\r\n" << QStringList{"RING", "+CMTI: \"SM\",3"};
    // The "~OK" right after a +CMT header is that SMS's text, so both go to nonRichieste. Only the
    // OK after an empty line ends the command.
    QTest::newRow("CMT con il suo testo")
        << "AT" << QStringList{"AT", "+CMT: \"+39333\",,\"24/05/03,20:30:00+08\"", "~OK", "OK"} << true << true << false
        << "AT\r\nOK\r\n" << QStringList{"+CMT: \"+39333\",,\"24/05/03,20:30:00+08\"", "OK"};
    // A +CUSD line after a command that is not ATD...# does not keep it open and is unsolicited.
    QTest::newRow("CUSD tardivo non chiude")
        << "AT+CMGF=1" << QStringList{"AT+CMGF=1", "+CUSD: 0,\"credito 1 Euro\",15", "OK"} << true << true << false
        << "AT+CMGF=1\r\nOK\r\n" << QStringList{"+CUSD: 0,\"credito 1 Euro\",15"};
    // Inside a listing, "~OK" and "~RING" are texts: they stay in the reply and close nothing.
    QTest::newRow("elenco con OK e RING nel testo")
        << "AT+CMGL=\"ALL\""
        << QStringList{"AT+CMGL=\"ALL\"", "+CMGL: 1,\"REC READ\"", "~OK", "~RING", "+CMGL: 2,\"REC READ\"", "~ciao",
                       "OK"}
        << true << true << false
        << "AT+CMGL=\"ALL\"\r\n+CMGL: 1,\"REC READ\"\r\nOK\r\nRING\r\n+CMGL: 2,\"REC READ\"\r\nciao\r\nOK\r\n"
        << QStringList{};
    QTest::newRow("elenco vuoto") << "AT+CMGL=\"ALL\"" << QStringList{"AT+CMGL=\"ALL\"", "OK"} << true << true << false
                                  << "AT+CMGL=\"ALL\"\r\nOK\r\n" << QStringList{};
    // For ATD...# the +CUSD line that follows OK is part of the reply.
    QTest::newRow("USSD dopo OK") << "ATD*123#"
                                  << QStringList{"ATD*123#", "OK", "+CUSD: 0,\"Il tuo credito e' 5.16 Euro\",15"}
                                  << true << true << false
                                  << "ATD*123#\r\nOK\r\n+CUSD: 0,\"Il tuo credito e' 5.16 Euro\",15\r\n" << QStringList{};
    // A +CUSD string broken over two lines is kept with both its lines.
    QTest::newRow("USSD su due righe")
        << "ATD*123#" << QStringList{"ATD*123#", "OK", "+CUSD: 0,\"Credito", "5.16 Euro\",15"} << true << true << false
        << "ATD*123#\r\nOK\r\n+CUSD: 0,\"Credito\r\n5.16 Euro\",15\r\n" << QStringList{};
    // An OK without the awaited +CUSD gives esitoOk but leaves the command incomplete.
    QTest::newRow("USSD atteso") << "ATD*123#" << QStringList{"ATD*123#", "OK"} << false << true << false
                                 << "ATD*123#\r\nOK\r\n" << QStringList{};
    // ERROR ends a USSD command at once, with no +CUSD awaited.
    QTest::newRow("USSD rifiutato") << "ATD*123#" << QStringList{"ATD*123#", "ERROR"} << true << false << true
                                    << "ATD*123#\r\nERROR\r\n" << QStringList{};
    // The echo of an SMS text that reads like a result is not the result.
    QTest::newRow("testo OK inviato")
        << QStringLiteral("OK\x1a") << QStringList{"~OK", "~+CMGS: 3", "OK"} << true << true << false
        << "OK\r\n+CMGS: 3\r\nOK\r\n" << QStringList{};
    // A rejection that follows the echoed text directly, without an empty line, still ends the
    // command as an error.
    QTest::newRow("testo OK rifiutato")
        << QStringLiteral("OK\x1a") << QStringList{"~OK", "~+CMS ERROR: 500"} << true << false << true
        << "OK\r\n+CMS ERROR: 500\r\n" << QStringList{};
    QTest::newRow("testo ERROR inviato")
        << QStringLiteral("ERROR\x1a") << QStringList{"~ERROR", "~+CMGS: 4", "OK"} << true << true << false
        << "ERROR\r\n+CMGS: 4\r\nOK\r\n" << QStringList{};
    // NO CARRIER completes the command, but as neither ok nor an error.
    QTest::newRow("NO CARRIER") << "ATD404" << QStringList{"ATD404", "NO CARRIER"} << true << false << false
                                << "ATD404\r\nNO CARRIER\r\n" << QStringList{};
}

void TestTrasporto::comando()
{
    QFETCH(QString, comando);
    QFETCH(QStringList, righe);
    const TabellaRisultati t = TabellaRisultati::standard();
    const QString m = comando.toUpper();
    // The USSD flag is tested on the upper-cased command: "ATD*123#" sets it, while "ATD404" lacks
    // the "#" and does not.
    ComandoAT c(comando, &t, false, m.startsWith(QLatin1String("ATD")) && m.endsWith(QLatin1Char('#')));
    alimenta(c, righe);
    QTEST(c.completo(), "completo");
    QTEST(c.esitoOk(), "ok");
    QTEST(c.errore(), "errore");
    QTEST(c.risposta(), "risposta");
    QTEST(c.nonRichieste, "nonRichieste");
}

// What is known of the terminal's echo decides which line is the echo and
// which lines belong to the command at all. "senzaEco": the time runs out.
void TestTrasporto::eco_data()
{
    QTest::addColumn<int>("eco");
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<bool>("senzaEco");
    QTest::addColumn<bool>("completo");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<QStringList>("nonRichieste");
    // Eco values are kept as ints to fit the column, and Eco(eco) turns them back.
    const int si = int(Eco::Si), no = int(Eco::No), boh = int(Eco::Sconosciuta);
    // A text that reads like a result, from a terminal that does not echo.
    QTest::newRow("testo OK, senza eco") << no << QStringLiteral("OK\x1a") << QStringList{"+CMGS: 3", "OK"} << false
                                        << true << true << "+CMGS: 3\r\nOK\r\n" << QStringList{};
    QTest::newRow("testo OK, eco ignota") << boh << QStringLiteral("OK\x1a") << QStringList{"+CMGS: 3", "OK"} << false
                                         << true << true << "+CMGS: 3\r\nOK\r\n" << QStringList{};
    QTest::newRow("testo OK con eco") << si << QStringLiteral("OK\x1a") << QStringList{"~OK", "~+CMGS: 3", "OK"}
                                      << false << true << true << "OK\r\n+CMGS: 3\r\nOK\r\n" << QStringList{};
    // The late reply of an earlier command comes before this one's echo.
    QTest::newRow("risposta tardiva prima dell'eco")
        << si << "AT+CMGF=1" << QStringList{"+CSQ: 20,99", "OK", "AT+CMGF=1", "OK"} << false << true << true
        << "AT+CMGF=1\r\nOK\r\n" << QStringList{"+CSQ: 20,99", "OK"};
    // A lone OK before the expected echo is held back: nothing is complete, and risposta is empty.
    QTest::newRow("eco attesa") << si << "AT+CMGF=1" << QStringList{"OK"} << false << false << false << ""
                                << QStringList{};
    // Calling senzaEco gives up on the echo, so the held OK becomes the reply and completes the
    // command.
    QTest::newRow("eco mai arrivata") << si << "AT+CMGF=1" << QStringList{"OK"} << true << true << true << "OK\r\n"
                                      << QStringList{};
    // A late listing's entry, its text announced: the text waits with its
    // header for the echo, and neither is this command's reply nor logged.
    const QString h = QStringLiteral("+CMGL: 1,\"REC READ\",\"+39333\",,\"24/05/03,20:30:00+04\",145,5");
    // Held lines seen before the echo are released to nonRichieste as the header and its OK. The
    // text between them goes to neither.
    QTest::newRow("testo annunciato tardivo prima dell'eco")
        << si << "AT+CPMS=\"ME\"" << QStringList{h, "=Mario", "OK", "AT+CPMS=\"ME\"", "+CPMS: 0,30", "OK"} << false
        << true << true << "AT+CPMS=\"ME\"\r\n+CPMS: 0,30\r\nOK\r\n" << QStringList{h, "OK"};
    // The terminal stopped echoing: the listing held back is read in its
    // order, each text after its header.
    QTest::newRow("elenco trattenuto, eco mai arrivata")
        << si << "AT+CMGL=\"ALL\"" << QStringList{h, "=Mario", h, "=Luigi", "OK"} << true << true << true
        << h + "\r\nMario\r\n" + h + "\r\nLuigi\r\nOK\r\n" << QStringList{};
    // With the echo unknown, an "AT" after another line is not taken as the echo. Both lines stay
    // in the reply, and nothing completes it.
    QTest::newRow("eco nel mezzo non conta") << boh << "AT" << QStringList{"+CSQ: 1", "AT"} << false << false << false
                                             << "+CSQ: 1\r\nAT\r\n" << QStringList{};
}

void TestTrasporto::eco()
{
    QFETCH(int, eco);
    QFETCH(QString, comando);
    QFETCH(QStringList, righe);
    const TabellaRisultati t = TabellaRisultati::standard();
    ComandoAT c(comando, &t, false, false, Eco(eco));
    alimenta(c, righe);
    QFETCH(bool, senzaEco);
    // senzaEco is called after every line is fed, as it would be when the wait for the echo runs
    // out.
    if (senzaEco)
        c.senzaEco();
    QTEST(c.completo(), "completo");
    QTEST(c.esitoOk(), "ok");
    QTEST(c.risposta(), "risposta");
    QTEST(c.nonRichieste, "nonRichieste");
}

// Lines fed to RaccoltaCMT: "~" as above, "!" a line known to belong to
// something else (echo, listing text), "=" an announced text.
void TestTrasporto::raccolta_data()
{
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<bool>("concludi");
    QTest::addColumn<QStringList>("pronti");
    QTest::addColumn<QStringList>("rifiutate");
    const QString h = QStringLiteral("+CMT: \"+393331234567\",,\"24/05/03,20:30:00+08\"");
    const QString h2 = QStringLiteral("+CMT: \"4916\",,\"24/05/03,20:31:00+08\"");
    // The OK after an empty line is not part of the SMS: riga refuses it, and the SMS is ready
    // with its one text line.
    QTest::newRow("una riga") << QStringList{h, "~Ciao", "OK"} << false << QStringList{h + "\r\nCiao\r\n"}
                              << QStringList{"OK"};
    // "~OK" is a text line. The +CUSD after an empty line ends the SMS and is refused.
    QTest::newRow("due righe, la seconda OK")
        << QStringList{h, "~Mario", "~OK", "+CUSD: 0,\"credito 1 Euro\",15"} << false
        << QStringList{h + "\r\nMario\r\nOK\r\n"} << QStringList{"+CUSD: 0,\"credito 1 Euro\",15"};
    // A header followed at once by a framed line gives an SMS with an empty text.
    QTest::newRow("testo vuoto") << QStringList{h, "OK"} << false << QStringList{h + "\r\n"} << QStringList{"OK"};
    // Until a later line ends the text, the SMS is held and nothing is ready.
    QTest::newRow("in attesa della fine") << QStringList{h, "~Ciao"} << false << QStringList{} << QStringList{};
    // concludi releases an SMS whose end never arrived.
    QTest::newRow("concluso da chi chiama") << QStringList{h, "~Ciao"} << true << QStringList{h + "\r\nCiao\r\n"}
                                            << QStringList{};
    // A line known to be someone else's ends the text and is refused, even though it follows the
    // text directly.
    QTest::newRow("eco del comando dopo il testo")
        << QStringList{h, "~Ciao", "!~AT+CNMI=0,0"} << false << QStringList{h + "\r\nCiao\r\n"}
        << QStringList{"AT+CNMI=0,0"};
    // A new header ends the SMS before it. concludi then releases the second.
    QTest::newRow("due di seguito") << QStringList{h, "~uno", h2, "~due"} << true
                                    << QStringList{h + "\r\nuno\r\n", h2 + "\r\ndue\r\n"} << QStringList{};
    // A header that belongs to a listing text starts nothing and is refused.
    QTest::newRow("testo di un elenco") << QStringList{"!~" + h} << true << QStringList{} << QStringList{h};
    // A storage notice is not collected, so riga refuses it.
    QTest::newRow("avviso di SMS memorizzato") << QStringList{"+CMTI: \"SM\",3"} << true << QStringList{}
                                               << QStringList{"+CMTI: \"SM\",3"};
    // In PDU form the PDU follows, even where a listing's text would.
    QTest::newRow("PDU in un elenco") << QStringList{"+CMT: ,3", "!~0791AB", "!~ciao"} << false
                                      << QStringList{"+CMT: ,3\r\n0791AB\r\n"} << QStringList{"ciao"};
    // Expected: an OK in place of the PDU is not taken, so the SMS is ready with its header alone
    // and the OK is refused.
    QTest::newRow("PDU mancante") << QStringList{"+CMT: ,3", "~OK"} << false << QStringList{"+CMT: ,3\r\n"}
                                  << QStringList{"OK"};
    const QString ht = QStringLiteral("+CMT: \"+39333\",,\"24/05/03,20:30:00+08\",145,4,0,0,\"+39000\",145,8");
    // The announced text is appended whole, inner line breaks and OK included, followed by CR LF.
    // The following "~OK" is refused.
    QTest::newRow("testo annunciato") << QStringList{ht, "=a\r\n\r\nOK\r\n", "~OK"} << false
                                      << QStringList{ht + "\r\na\r\n\r\nOK\r\n\r\n"} << QStringList{"OK"};
    // If the announced text comes as lines instead, it is still collected line by line and the
    // final OK is refused.
    QTest::newRow("testo annunciato letto a righe") << QStringList{ht, "~Mario", "~Rossi", "OK"} << false
                                                    << QStringList{ht + "\r\nMario\r\nRossi\r\n"} << QStringList{"OK"};
}

void TestTrasporto::raccolta()
{
    QFETCH(QStringList, righe);
    QFETCH(bool, concludi);
    RaccoltaCMT r;
    QStringList rifiutate;
    // Each line is taken by value, so its prefixes can be stripped without touching the row's
    // data.
    for (QString riga : std::as_const(righe)) {
        if (riga.startsWith(QLatin1Char('='))) {
            // testo and riga return false for what they refuse, and that is what the rifiutate
            // column lists.
            if (!r.testo(riga.mid(1)))
                rifiutate.append(riga.mid(1));
            continue;
        }
        // "!" is stripped before "~", so a "!~" prefix marks a line as both someone else's and not
        // after an empty line.
        const bool altrui = riga.startsWith(QLatin1Char('!'));
        if (altrui)
            riga.remove(0, 1);
        const bool unita = riga.startsWith(QLatin1Char('~'));
        if (unita)
            riga.remove(0, 1);
        // The second argument is the after-empty-line flag and the third marks the line as
        // belonging elsewhere.
        if (!r.riga(riga, !unita, altrui))
            rifiutate.append(riga);
    }
    if (concludi)
        r.concludi();
    QTEST(r.pronti, "pronti");
    QTEST(rifiutate, "rifiutate");
}

// A terminal set to hand new SMS over: one that arrives between commands is
// delivered before the next command's echo, one that arrives last is
// delivered when the line closes.
void TestTrasporto::consegnaDalTerminale()
{
    SimControl sim;
    // On failure, start's error string is shown as the verify message.
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    TrasportoAT t;
    QStringList consegnati;
    QStringList altre;
    connect(&t, &TrasportoAT::smsConsegnato, this, [&](const QString& b) { consegnati.append(b); });
    connect(&t, &TrasportoAT::nonRichiesta, this, [&](const QString& r) { altre.append(r); });
    QVERIFY(t.apri(sim.portPath()));
    // Text mode and the delivery setting are set before any SMS is injected.
    QVERIFY(t.esegui(QStringLiteral("AT+CMGF=1"), false, false).ok);
    QVERIFY(t.esegui(QStringLiteral("AT+CNMI=2,2"), false, false).ok);

    SimIncoming quando;
    quando.time = QDateTime(QDate(2024, 5, 3), QTime(20, 30, 0));
    QVERIFY(sim.inject(QStringLiteral("+393331234567"), QStringLiteral("Mario\nRossi"), quando));
    // The injected SMS arrives before this command's echo, so it leaves the AT reply and is
    // emitted as smsConsegnato.
    const auto r = t.esegui(QStringLiteral("AT"), false, false);
    QVERIFY(r.ok);
    QCOMPARE(r.testo, QStringLiteral("AT\r\nOK\r\n"));
    // The two-line body comes back as two CR LF-terminated lines after the header.
    QCOMPARE(consegnati,
             QStringList{"+CMT: \"+393331234567\",,\"24/05/03,20:30:00+04\"\r\nMario\r\nRossi\r\n"});

    // Read, but nothing after it tells that its text is over.
    QSignalSpy letto(t.findChild<QSerialPort*>(), &QSerialPort::readyRead);
    QVERIFY(sim.inject(QStringLiteral("4916"), QStringLiteral("ultimo"), quando));
    QVERIFY(letto.wait(5000));
    // Nothing after the second SMS ends its text, so it is not yet delivered.
    QCOMPARE(consegnati.size(), 1);
    t.chiudi();
    // Closing the line delivers the held SMS.
    QCOMPARE(consegnati.size(), 2);
    QCOMPARE(consegnati[1], QStringLiteral("+CMT: \"4916\",,\"24/05/03,20:30:00+04\"\r\nultimo\r\n"));
    // Neither SMS, nor any line of them, may surface as an unsolicited line.
    QVERIFY2(altre.isEmpty(), qPrintable(altre.join('|')));
}

// The echo of an SMS text is neither its result nor a delivered SMS, whatever
// it reads like.
void TestTrasporto::ecoDelTesto()
{
    // Under this option, the rows expect the first text sent to succeed and the second to be
    // rejected.
    SimControl sim({QStringLiteral("--fail-send-at"), QStringLiteral("2")});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    TrasportoAT t;
    QStringList consegnati;
    connect(&t, &TrasportoAT::smsConsegnato, this, [&](const QString& b) { consegnati.append(b); });
    QVERIFY(t.apri(sim.portPath()));
    QVERIFY(t.esegui(QStringLiteral("AT+CMGF=1"), false, false).ok);
    QVERIFY(t.esegui(QStringLiteral("AT+CNMI=2,2"), false, false).ok);

    const struct {
        QString testo;
        bool ok;
    } casi[] = {{QStringLiteral("+CMT: 4916"), true}, {QStringLiteral("OK"), false}};
    for (const auto& c : casi) {
        // The second argument asks esegui to wait for the prompt, which must be reported.
        QVERIFY(t.esegui(QStringLiteral("AT+CMGS=\"+393331234567\""), true, false).prompt);
        // The text is sent with the third argument set, and its echo has to be kept out of both
        // the result and delivered SMS.
        const auto r = t.esegui(c.testo + QChar(26), false, true);
        QCOMPARE(r.ok, c.ok);
        QCOMPARE(r.errore, !c.ok);
        // The reply must begin with the echo of the text itself.
        QVERIFY2(r.testo.startsWith(c.testo + QStringLiteral("\r\n")), qPrintable(r.testo));
    }
    t.chiudi();
    QVERIFY2(consegnati.isEmpty(), qPrintable(consegnati.join('|')));
    // Both texts reached the simulated terminal as sends.
    QCOMPARE(sim.sent().size(), 2);
}

// Each wait is bounded by the terminal's silence, not by the length of its
// reply: a long listing on a slow line is read to its end.
void TestTrasporto::rispostaLenta_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<int>("quanti");
    QTest::addColumn<int>("lunghezza");
    // Three short SMS, each listing line arriving after a 900 ms pause.
    QTest::newRow("righe a 0,9 s") << QStringList{"--line-delay", "900"} << 3 << 10;
    // Twenty-five SMS of 150 characters on a slow line make the whole listing take far longer than
    // any single pause.
    QTest::newRow("9600 baud") << QStringList{"--line-speed", "960"} << 25 << 150;
}

void TestTrasporto::rispostaLenta()
{
    QFETCH(QStringList, opzioni);
    QFETCH(int, quanti);
    QFETCH(int, lunghezza);
    SimControl sim(opzioni);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    for (int i = 0; i < quanti; ++i)
        QVERIFY(sim.inject(QStringLiteral("+39333000%1").arg(i, 4, 10, QLatin1Char('0')),
                           QString(lunghezza, QLatin1Char('a' + i % 26))));
    TrasportoAT t;
    QVERIFY(t.apri(sim.portPath()));
    QVERIFY(t.esegui(QStringLiteral("AT+CMGF=1"), false, false).ok);
    const auto r = t.esegui(QStringLiteral("AT+CMGL=\"ALL\""), false, false);
    QVERIFY(r.ok);
    // Every injected SMS must appear in the listing, which proves the read went on to its final
    // result.
    QCOMPARE(r.testo.count(QStringLiteral("+CMGL:")), quanti);
}

// A reply that comes after its command gave up is never taken for the next
// command's: with echo, what comes before the next echo is not its reply;
// without, the line must fall quiet before the next command leaves.
void TestTrasporto::rispostaTardiva_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<int>("quiete");
    // The terminal answers after 700 ms, later than the 500 ms this test allows the AT+CSQ
    // command.
    QTest::newRow("con eco") << QStringList{"--delay", "700"} << 0;
    // Without echo, a 1000 ms quiet period has to elapse before the next command is sent, so the
    // late reply is drained first.
    QTest::newRow("senza eco") << QStringList{"--delay", "700", "--echo-off"} << 1000;
}

void TestTrasporto::rispostaTardiva()
{
    QFETCH(QStringList, opzioni);
    SimControl sim(opzioni);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    TrasportoAT t;
    QFETCH(int, quiete);
    t.tempi.quiete = quiete;
    QStringList altre;
    connect(&t, &TrasportoAT::nonRichiesta, this, [&](const QString& r) { altre.append(r); });
    QVERIFY(t.apri(sim.portPath()));
    QVERIFY(t.esegui(QStringLiteral("AT"), false, false).ok);

    // The command gives up after 500 ms and reports scaduto, while its reply is still on its way.
    QVERIFY(t.esegui(QStringLiteral("AT+CSQ"), false, false, 500).scaduto);
    auto r = t.esegui(QStringLiteral("AT+CMGF=1"), false, false);
    QVERIFY(r.ok);
    // The late +CSQ reply must not be in the next command's reply, and it is emitted as an
    // unsolicited line instead.
    QVERIFY2(!r.testo.contains(QStringLiteral("CSQ")), qPrintable(r.testo));
    QVERIFY2(altre.contains(QStringLiteral("+CSQ: 20,99")), qPrintable(altre.join('|')));
    // And every later reply is its own command's.
    r = t.esegui(QStringLiteral("AT+CSQ"), false, false);
    QVERIFY(r.ok);
    QVERIFY(r.testo.contains(QStringLiteral("+CSQ: 20,99")));
    // A timed-out command alone does not mark the line as lost.
    QVERIFY(!t.lineaPersa());
}

// A terminal that is gone: the line is closed (a port that is gone would
// keep the event loop busy), and nothing more is sent or waited for.
void TestTrasporto::lineaPersa_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<QStringList>("comandi");
    // The terminal unplugs when it receives AT+CSQ instead of answering it.
    QTest::newRow("staccato invece di rispondere") << QStringList{"--unplug", "AT+CSQ"}
                                                   << QStringList{"AT", "AT+CSQ"};
    // Its echo, then nothing: the next command gets not a byte.
    QTest::newRow("bloccato") << QStringList{"--hang", "AT+CSQ"} << QStringList{"AT", "AT+CSQ", "AT"};
    // Here the terminal answers AT+CSQ and unplugs afterwards, while no command is running.
    QTest::newRow("staccato dopo la risposta, tra due comandi") << QStringList{"--unplug-after", "AT+CSQ"}
                                                                 << QStringList{"AT+CSQ"};
}

void TestTrasporto::lineaPersa()
{
    QFETCH(QStringList, opzioni);
    QFETCH(QStringList, comandi);
    SimControl sim(opzioni);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    TrasportoAT t;
    // The 1000 ms reply limit bounds each wait on the silent terminal.
    t.tempi.risposta = 1000;
    QSignalSpy perso(&t, &TrasportoAT::collegamentoPerso);
    QVERIFY(t.apri(sim.portPath()));
    // The individual results are not checked: the test checks the state that follows them.
    for (const QString& c : std::as_const(comandi))
        t.esegui(c, false, false);
    // Polled for up to 10 s, since the loss may be noticed only after a wait runs out.
    QTRY_VERIFY_WITH_TIMEOUT(t.lineaPersa(), 10000);
    QTRY_VERIFY(!t.aperto());
    // The loss is signalled exactly once.
    QCOMPARE(perso.size(), 1);
    const int inviati = sim.commands().size();
    const auto r = t.esegui(QStringLiteral("AT"), false, false);
    // After the loss, esegui returns at once with lineaPersa and scaduto set, and without ok.
    QVERIFY(r.lineaPersa && r.scaduto && !r.ok);
    // The simulator's command count is unchanged, so nothing was written to the lost line.
    QCOMPARE(sim.commands().size(), inviati);
    QCOMPARE(perso.size(), 1);
}

// QTEST_MAIN runs every slot. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestTrasporto)
#include "test_trasporto.moc"
