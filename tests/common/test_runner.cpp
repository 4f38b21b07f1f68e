// Command slots and runners on a real database (the SQLite file, or a
// database of the test server): retries, the error log, the stop after the
// slot's limit (in a child process), valoreSQL, bound values, transactions,
// two processes sharing the database, and a server connection dropped.

#include "../postgres/archivioprova.h"
#include "database.h"
#include "dialetto.h"
#include "errorlog.h"
#include "italiano.h"
#include "prompter.h"
#include "runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString leggiLog()
{
    QFile f(percorsoLogErrori());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A second connection, as the other program would hold.
struct AltraConnessione {
    QSqlDatabase db;
    explicit AltraConnessione(const QString& nome = QStringLiteral("altra"))
    {
        db = altraConnessioneProva(nome);
    }
    ~AltraConnessione()
    {
        const QString n = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(n);
    }
    bool esegui(const QString& sql)
    {
        QSqlQuery q(db);
        return q.exec(sql);
    }
};

// The server ends the programs' connection, as its administrator would;
// false when it did not.
bool chiudiConnessioneDeiProgrammi()
{
    const int processo = valoreSQL(QStringLiteral("select pg_backend_pid()")).toInt();
    AltraConnessione altra;
    QSqlQuery q(altra.db);
    q.prepare(QStringLiteral("select pg_terminate_backend(?)"));
    q.addBindValue(processo);
    return q.exec() && q.next() && q.value(0).toBool();
}

// Child modes, run by re-executing this test binary.
int figlioArresto(const QStringList& a)
{
    // a: programma slot
    PrompterScriptato p;
    p.stampaRichieste = true;
    impostaPrompter(&p);
    impostaProgramma(a.at(0) == QLatin1String("telvara") ? Programma::Telvara : Programma::Ristavo);
    impostaPausaTentativi([] {});
    apriDatabase();
    const QString sql = QStringLiteral("insert into tabella_assente (x) values (?)");
    switch (a.at(1).toInt()) {
    case 1: eseguiSQL(sql, {1}); break;
    case 2: eseguiSQL2(sql, {1}); break;
    case 3: eseguiSQL3(sql, {1}); break;
    default: eseguiSQL4(sql, {1}); break;
    }
    std::printf("NON ARRESTATO\n");
    return 0;
}

int figlioInserisce()
{
    impostaProgramma(Programma::Telvara);
    apriDatabase();
    eseguiSQL3(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                              "values (?, ?, ?, ?, 0)"),
               {QStringLiteral("+393331112222"), QStringLiteral("pren.Rossi.4.ven.2030"),
                QStringLiteral("2024-05-03 20:00:00"), QStringLiteral("2024-05-03 20:00:05")});
    return 0;
}

int figlioBlocca(int ms)
{
    AltraConnessione c(QStringLiteral("blocco"));
    c.esegui(inizioTransazione(motoreDi(c.db)));
    // A server lets others insert beside an open insert: the table is locked.
    if (provaSuServer())
        c.esegui(QStringLiteral("lock table param in exclusive mode"));
    c.esegui(QStringLiteral("insert into param (chiave, valore) values ('BLOCCO', 'x')"));
    std::printf("BLOCCATO\n");
    std::fflush(stdout);
    QThread::msleep(ms);
    c.esegui(QStringLiteral("commit"));
    return 0;
}

} // namespace

class TestRunner : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cartella;
    QString cartellaIniziale;
    PrompterScriptato prompt;

    QProcess* avviaFiglio(const QStringList& args)
    {
        auto* p = new QProcess(this);
        p->setWorkingDirectory(QDir::currentPath());
        p->start(QCoreApplication::applicationFilePath(), args);
        return p;
    }

private slots:
    void init()
    {
        QVERIFY(cartella.isValid());
        cartellaIniziale = QDir::currentPath();
        const QString sotto = cartella.filePath(QString::fromLatin1(QTest::currentTestFunction())
                                                + QString::fromLatin1(QTest::currentDataTag()));
        QDir().mkpath(sotto);
        QDir::setCurrent(sotto);
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
        impostaProgramma(Programma::Ristavo);
        impostaPrompter(&prompt);
        prompt.svuota();
        impostaPausaTentativi([] {});
    }

    void cleanup()
    {
        impostaPausaTentativi({});
        impostaPrompter(nullptr);
        chiudiDatabase();
        QDir::setCurrent(cartellaIniziale);
    }

    void recuperoDopoDueFallimenti()
    {
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            if (++fallimenti == 2) {
                AltraConnessione c;
                QVERIFY(c.esegui(QStringLiteral("create table tardiva (x integer)")));
            }
        });
        eseguiSQL3(QStringLiteral("insert into tardiva (x) values (?)"), {7});
        QCOMPARE(valoreSQL(QStringLiteral("select x from tardiva")), QStringLiteral("7"));

        const QStringList righe = leggiLog().split(QStringLiteral("\r\n"));
        // two records of three lines, one recovery line, and the final CR LF
        QCOMPARE(righe.size(), 8);
        // SQLite's error number; the server's code is a SQLSTATE, in the text.
        const QString numero = provaSuServer() ? QStringLiteral(" - Errore SQL n° 0: ") : QStringLiteral(" - Errore SQL n° 1: ");
        for (int r : {0, 3}) {
            QCOMPARE(righe.at(r), QString());
            QVERIFY2(righe.at(r + 1).contains(numero), qPrintable(righe.at(r + 1)));
            QVERIFY(righe.at(r + 1).contains(QStringLiteral("tardiva")));
            QCOMPARE(righe.at(r + 2), QStringLiteral("insert into tardiva (x) values (7)"));
        }
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - Comando SQL "
                                                  "recuperato dopo 2 tentativo/i\\.$"))
                    .match(righe.at(6))
                    .hasMatch());
        QCOMPARE(righe.at(7), QString());
        QVERIFY(prompt.richieste.isEmpty());
    }

    void ripetutoLoStessoComandoAncheSeLoSlotCambia()
    {
        // During the pause another handler runs its own statement on the slot.
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            if (++fallimenti == 1) {
                eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('ALTRO', ?)"), {1});
                eseguiSQL3(QStringLiteral("create table tardiva (x integer)"));
            }
        });
        eseguiSQL3(QStringLiteral("insert into tardiva (x) values (?)"), {7});
        QCOMPARE(valoreSQL(QStringLiteral("select x from tardiva")), QStringLiteral("7"));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("1"));
        QCOMPARE(fallimenti, 1);
    }

    void valoreSegretoNonFinisceNelLog()
    {
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            if (++fallimenti == 1) {
                AltraConnessione c;
                QVERIFY(c.esegui(QStringLiteral("create table tardiva (x text)")));
            }
        });
        eseguiSQL3(QStringLiteral("insert into tardiva (x) values (?)"), {segreto(QStringLiteral("4321"))});
        QCOMPARE(valoreSQL(QStringLiteral("select x from tardiva")), QStringLiteral("4321"));
        const QString log = leggiLog();
        QVERIFY(log.contains(QStringLiteral("insert into tardiva (x) values ('****')")));
        QVERIFY(!log.contains(QStringLiteral("4321")));
    }

    void successoNonScriveNulla()
    {
        eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                   {QStringLiteral("K"), QStringLiteral("V")});
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = ?"), {QStringLiteral("K")}),
                 QStringLiteral("V"));
        QVERIFY(!QFile::exists(percorsoLogErrori()));
    }

    void arrestoAlLimite_data()
    {
        QTest::addColumn<QString>("prog");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("limite");
        QTest::newRow("ristavo strSQL") << "ristavo" << 1 << 50;
        QTest::newRow("ristavo strSQL2") << "ristavo" << 2 << 20;
        QTest::newRow("ristavo strSQL3") << "ristavo" << 3 << 25;
        QTest::newRow("ristavo strSQL4") << "ristavo" << 4 << 20;
        QTest::newRow("telvara strSQL2") << "telvara" << 2 << 50;
        QTest::newRow("telvara strSQL3") << "telvara" << 3 << 50;
    }

    void arrestoAlLimite()
    {
        QFETCH(QString, prog);
        QFETCH(int, slot);
        QFETCH(int, limite);
        chiudiDatabase();
        QProcess* p = avviaFiglio({QStringLiteral("--figlio-arresto"), prog, QString::number(slot)});
        QVERIFY(p->waitForFinished(60000));
        QVERIFY(p->exitCode() != 0);
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        QCOMPARE(out.count(QStringLiteral("MESSAGGIO|Ristavo|Si è verificato un errore interno. Il "
                                          "programma verrà chiuso per sicurezza.\nSe il problema "
                                          "persiste contattare il fornitore del software.")),
                 1);
        QVERIFY(!out.contains(QStringLiteral("NON ARRESTATO")));
        const QString log = leggiLog();
        QCOMPARE(log.count(QStringLiteral(" - Errore SQL n° ")), limite);
        QCOMPARE(log.count(QStringLiteral("insert into tabella_assente (x) values (1)\r\n")), limite);
        QVERIFY(log.endsWith(QStringLiteral(" - Il tentativo di recupero è fallito\r\n")));
        QVERIFY(!log.contains(QStringLiteral("recuperato")));
    }

    void valoreSQLCasi_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("count vuoto") << "select count(*) from bookings" << "0";
        QTest::newRow("max vuoto") << "select max(id_book) from bookings" << "0";
        QTest::newRow("sum vuota") << "select sum(coperti) from bookings" << "0";
        QTest::newRow("nessuna riga") << "select tipo from mittenti where telefono = '404'" << "-1";
        QTest::newRow("testo con spazi") << "select ' A '" << "A";
        QTest::newRow("testo vuoto") << "select ''" << "0";
        QTest::newRow("intero") << "select 12345678901" << "12345678901";
    }

    void valoreSQLCasi()
    {
        QFETCH(QString, sql);
        QFETCH(QString, atteso);
        QCOMPARE(::valoreSQL(sql), atteso);
        QVERIFY(!dbSMS().strSQL4.aperto());
    }

    void valoriLegatiRestanoValori()
    {
        const QString insidioso = QStringLiteral("O'Hara\"; drop table bookings; --");
        eseguiSQL3(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, '')"),
                   {QStringLiteral("123"), insidioso});
        QCOMPARE(valoreSQL(QStringLiteral("select nominativo from mittenti where telefono = ?"),
                           {QStringLiteral("123")}),
                 insidioso);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("0"));

        eseguiSQL3(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"),
                   {QStringLiteral("456"), QString(), QVariant()});
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from mittenti where nominativo = '' and tipo is null")),
                 QStringLiteral("1"));
    }

    void maxDopoInsertEDataGiornoPrima()
    {
        const auto iso = inISO(QStringLiteral("03/05/2024"));
        QVERIFY(iso);
        eseguiSQL3(QStringLiteral("insert into bookings (giorno, coperti, stato) values (?, 2, 'L')"), {*iso});
        eseguiSQL3(QStringLiteral("insert into bookings (giorno, coperti, stato) values (?, 3, 'L')"), {*iso});
        QCOMPARE(valoreSQL(QStringLiteral("select max(id_book) from bookings")), QStringLiteral("2"));
        QCOMPARE(valoreSQL(QStringLiteral("select sum(coperti) from bookings where giorno = ?"),
                           {QStringLiteral("2024-05-03")}),
                 QStringLiteral("5"));
    }

    void risultatoPerNomeEPosizione()
    {
        eseguiSQL3(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values ('1', 'ANNA', 'V')"));
        eseguiSQL3(QStringLiteral("insert into bookings (id_mittente, nominativo, coperti, stato) "
                                  "values (1, 'ANNA', 4, 'A')"));
        eseguiSQL(QStringLiteral("select id_book, bookings.nominativo, coperti, mittenti.tipo from "
                                 "bookings, mittenti where mittenti.id_mittente = bookings.id_mittente"));
        ComandoSQL& rs = dbSMS().strSQL;
        QCOMPARE(rs.conteggio(), 1);
        rs.primo();
        QCOMPARE(rs.testoCampo(QStringLiteral("bookings.nominativo")), QStringLiteral("ANNA"));
        QCOMPARE(rs.testoCampo(QStringLiteral("NOMINATIVO")), QStringLiteral("ANNA"));
        QCOMPARE(rs.campo(2).toInt(), 4);
        QCOMPARE(rs.testoCampo(QStringLiteral("mittenti.tipo")), QStringLiteral("V"));
        QVERIFY(rs.campo(QStringLiteral("assente")).isNull());
        rs.successivo();
        QVERIFY(rs.eof());
    }

    void transazioneAnnullataENidificata()
    {
        {
            Transazione t;
            eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('A', '1')"));
            {
                Transazione interna;
                eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('B', '1')"));
                interna.conferma();
            }
            // left without conferma: both rows go
        }
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("0"));
        {
            Transazione t;
            eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('A', '1')"));
            t.conferma();
        }
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("1"));
    }

    void dueProcessiSulloStessoFile()
    {
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin")), QStringLiteral("0"));
        QProcess* p = avviaFiglio({QStringLiteral("--figlio-inserisce")});
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(valoreSQL(QStringLiteral("select mitt from smsin where stato = 0")),
                 QStringLiteral("+393331112222"));
    }

    void databaseOccupatoERiprovato()
    {
        impostaPausaTentativi({});
        QProcess* p = avviaFiglio({QStringLiteral("--figlio-blocca"), QString::number(kAttesaOccupatoMs + 1500)});
        QVERIFY(p->waitForReadyRead(10000));
        QVERIFY(p->readAllStandardOutput().contains("BLOCCATO"));
        eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('DOPO', 'x')"));
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("2"));
        const QString log = leggiLog();
        // SQLITE_BUSY; the server's lock time-out.
        QVERIFY2(log.contains(provaSuServer() ? QStringLiteral("(55P03)") : QStringLiteral(" - Errore SQL n° 5: ")),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("recuperato dopo")));
    }

    // A statement of a transaction that fails is tried again alone: what the
    // transaction did before it stays, and it all takes effect together.
    void istruzioneRiprovataNellaTransazione()
    {
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            if (++fallimenti == 2)
                eseguiSQL2(QStringLiteral("create table tardiva (x integer)"));
        });
        {
            Transazione t;
            eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                       {QStringLiteral("PRIMA"), QStringLiteral("1")});
            eseguiSQL3(QStringLiteral("insert into tardiva (x) values (?)"), {7});
            eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                       {QStringLiteral("DOPO"), QStringLiteral("1")});
            t.conferma();
        }
        QCOMPARE(fallimenti, 2);
        AltraConnessione altra;
        QSqlQuery q(altra.db);
        QVERIFY(q.exec(QStringLiteral("select (select count(*) from param), (select x from tardiva)")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 7);
        QVERIFY(leggiLog().contains(QStringLiteral("recuperato dopo 2 tentativo/i")));
    }

    // The server ends the programs' connection (a restart, an administrator):
    // the next statement gets through a new one, prepared statements too.
    void connessioneCadutaRiaperta()
    {
        if (!provaSuServer())
            QSKIP("a file has no connection to lose");
        const QString insert = QStringLiteral("insert into param (chiave, valore) values (?, ?)");
        eseguiSQL3(insert, {QStringLiteral("PRIMA"), QStringLiteral("1")});
        const QString processo = valoreSQL(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(chiudiConnessioneDeiProgrammi());
        eseguiSQL3(insert, {QStringLiteral("DOPO"), QStringLiteral("1")});
        QVERIFY(valoreSQL(QStringLiteral("select pg_backend_pid()")) != processo);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("2"));
        const QString log = leggiLog();
        QCOMPARE(log.count(QStringLiteral(" - Errore SQL n° ")), 1);
        QVERIFY2(log.contains(QStringLiteral("recuperato dopo 1 tentativo/i")), qPrintable(log));
        QVERIFY(prompt.richieste.isEmpty());
    }

    // Dropped inside a transaction, the connection took the work done so far
    // with it: no new one finishes the rest as if it were whole. The attempts
    // fail up to the stop, and nothing of the transaction is kept.
    void connessioneCadutaNellaTransazione()
    {
        if (!provaSuServer())
            QSKIP("a file has no connection to lose");
        struct Arresto {};
        impostaArresto([] { throw Arresto{}; });
        bool arrestato = false;
        try {
            Transazione t;
            eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('DENTRO', '1')"));
            QVERIFY(chiudiConnessioneDeiProgrammi());
            eseguiSQL3(QStringLiteral("insert into param (chiave, valore) values ('ANCHE', '1')"));
            t.conferma();
        } catch (const Arresto&) {
            arrestato = true;
        }
        impostaArresto({});
        QVERIFY(arrestato);
        QCOMPARE(leggiLog().count(QStringLiteral(" - Errore SQL n° ")), limiteTentativi(3));
        // Outside the transaction the next statement connects again.
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("0"));
    }

    void fileMancanteNonVieneCreato()
    {
        if (provaSuServer())
            QSKIP("a test of the file");
        chiudiDatabase();
        QVERIFY(!apriDatabase(QStringLiteral("Assente.db")));
        QVERIFY(!QFile::exists(QStringLiteral("Assente.db")));
        QVERIFY(!creaDatabase(QString::fromLatin1(kNomeDatabase))); // never over an existing file
        QVERIFY(apriDatabase());
    }

    void aCapoCRLF() { QCOMPARE(::aCapo(), QStringLiteral("\r\n")); }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 4 && a.at(1) == QLatin1String("--figlio-arresto"))
        return figlioArresto(a.mid(2));
    if (a.size() >= 2 && a.at(1) == QLatin1String("--figlio-inserisce"))
        return figlioInserisce();
    if (a.size() >= 3 && a.at(1) == QLatin1String("--figlio-blocca"))
        return figlioBlocca(a.at(2).toInt());
    TestRunner t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_runner.moc"
