// The runners on a real database (the SQLite file, or a database of the
// test server): retries, the error log, the stop after the limit of each kind
// of statement (in a child process), results held by the caller, valoreSQL,
// bound values, transactions, two processes sharing the database, and a
// server connection dropped.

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

// Reads the whole error log as UTF-8; a log that was never written reads as an empty string.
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
    // Qt finds connections by name; the destructor removes this name again.
    explicit AltraConnessione(const QString& nome = QStringLiteral("altra"))
    {
        db = altraConnessioneProva(nome);
    }
    // The handle is closed and emptied before removeDatabase, because Qt warns and keeps the
    // connection while a QSqlDatabase still refers to it.
    ~AltraConnessione()
    {
        const QString n = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(n);
    }
    // Runs plain SQL on this connection only, outside the runners, so a failure is neither retried
    // nor logged; the result is only whether exec succeeded.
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
    // Server process id of the programs' own connection, read through the runner; the second
    // connection then asks the server to end that process.
    const int processo = valoreSQL(QStringLiteral("select pg_backend_pid()")).toInt();
    AltraConnessione altra;
    QSqlQuery q(altra.db);
    q.prepare(QStringLiteral("select pg_terminate_backend(?)"));
    q.addBindValue(processo);
    // False when exec fails, when there is no row, or when the server reports it did not end the
    // process.
    return q.exec() && q.next() && q.value(0).toBool();
}

// Child modes, run by re-executing this test binary.
int figlioArresto(const QStringList& a)
{
    // a: programma runner
    PrompterScriptato p;
    // The scripted prompter prints each request to stdout, where the parent looks for the closing
    // message.
    p.stampaRichieste = true;
    impostaPrompter(&p);
    impostaProgramma(a.at(0) == QLatin1String("telvara") ? Programma::Telvara : Programma::Ristavo);
    // A no-op pause between attempts, as in TestRunner::init.
    impostaPausaTentativi([] {});
    apriDatabase();
    // Statements on tabella_assente are expected to fail on every attempt, so each runner retries
    // until the limit stops the process.
    const QString lettura = QStringLiteral("select x from tabella_assente where x = ?");
    const QString scrittura = QStringLiteral("insert into tabella_assente (x) values (?)");
    const QString runner = a.at(1);
    // Any runner name not matched here selects inserisciConChiave; the tests pass "chiave" for it.
    if (runner == QLatin1String("righe"))
        righeSQL(lettura, {1});
    else if (runner == QLatin1String("riga"))
        rigaSQL(lettura, {1});
    else if (runner == QLatin1String("valore"))
        valoreSQL(lettura, {1});
    else if (runner == QLatin1String("scrivi"))
        scriviSQL(scrittura, {1});
    else
        inserisciConChiave(scrittura, {1}, QStringLiteral("x"));
    // Printed only if the runner returned instead of stopping the process; the parent fails when
    // it sees this text.
    std::printf("NON ARRESTATO\n");
    return 0;
}

// A second process writes into the same database while the parent's connection stays open, as the
// other program would.
int figlioInserisce()
{
    impostaProgramma(Programma::Telvara);
    apriDatabase();
    scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                             "values (?, ?, ?, ?, 0)"),
              {QStringLiteral("+393331112222"), QStringLiteral("pren.Rossi.4.ven.2030"),
               QStringLiteral("2024-05-03 20:00:00"), QStringLiteral("2024-05-03 20:00:05")});
    return 0;
}

// Holds a write lock from a separate process for ms milliseconds: it begins a transaction, inserts
// a row, prints BLOCCATO so the parent knows the lock is held, then sleeps before committing.
int figlioBlocca(int ms)
{
    AltraConnessione c(QStringLiteral("blocco"));
    // The begin statement comes from the engine of this connection, so the same child runs on the
    // file and on the server.
    c.esegui(inizioTransazione(motoreDi(c.db)));
    // A server lets others insert beside an open insert: the table is locked.
    if (provaSuServer())
        c.esegui(QStringLiteral("lock table param in exclusive mode"));
    c.esegui(QStringLiteral("insert into param (chiave, valore) values ('BLOCCO', 'x')"));
    std::printf("BLOCCATO\n");
    // stdout to a pipe is block buffered; without the flush the parent's waitForReadyRead would
    // not see BLOCCATO until the child ends.
    std::fflush(stdout);
    QThread::msleep(ms);
    c.esegui(QStringLiteral("commit"));
    return 0;
}

} // namespace

// Each test runs in a subfolder named after its function and data tag, with a new test archive,
// the program set to Ristavo, the scripted prompter and a no-op retry pause; cleanup undoes these
// globals.
class TestRunner : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cartella;
    QString cartellaIniziale;
    // Installed as the global prompter; tests check its richieste to prove no message reached the
    // user.
    PrompterScriptato prompt;

    // Restarts this same binary with arguments that main recognises as a child mode; the child
    // runs in the current test folder so it opens the same database. The process is owned by the
    // test object.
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
        // The data tag is part of the folder name so each data row gets its own database file.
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
        // The globals set in init are cleared before the database closes.
        impostaPausaTentativi({});
        impostaPrompter(nullptr);
        chiudiDatabase();
        QDir::setCurrent(cartellaIniziale);
    }

    // The insert fails until the pause handler creates the table on its second call, so the third
    // attempt succeeds and the log holds two failures and one recovery line.
    void recuperoDopoDueFallimenti()
    {
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            if (++fallimenti == 2) {
                AltraConnessione c;
                // Created through a separate connection, as the other program would.
                QVERIFY(c.esegui(QStringLiteral("create table tardiva (x integer)")));
            }
        });
        scriviSQL(QStringLiteral("insert into tardiva (x) values (?)"), {7});
        QCOMPARE(valoreSQL(QStringLiteral("select x from tardiva")), QStringLiteral("7"));

        // Split on CR LF: part 0 is empty, 1 the error line, 2 the statement, 3 to 5 the second
        // record the same way, 6 the recovery line and 7 the empty tail after the final CR LF.
        const QStringList righe = leggiLog().split(QStringLiteral("\r\n"));
        // two records of three lines, one recovery line, and the final CR LF
        QCOMPARE(righe.size(), 8);
        // SQLite's error number; the server's code is a SQLSTATE, in the text.
        const QString numero = provaSuServer() ? QStringLiteral(" - Errore SQL n° 0: ") : QStringLiteral(" - Errore SQL n° 1: ");
        // Each failure record is an empty line, the error line with number and text, then the
        // statement with its bound value written in place of the placeholder.
        for (int r : {0, 3}) {
            QCOMPARE(righe.at(r), QString());
            QVERIFY2(righe.at(r + 1).contains(numero), qPrintable(righe.at(r + 1)));
            QVERIFY(righe.at(r + 1).contains(QStringLiteral("tardiva")));
            QCOMPARE(righe.at(r + 2), QStringLiteral("insert into tardiva (x) values (7)"));
        }
        // The recovery line carries a timestamp and the number of failed attempts, 2 here.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - Comando SQL "
                                                  "recuperato dopo 2 tentativo/i\\.$"))
                    .match(righe.at(6))
                    .hasMatch());
        QCOMPARE(righe.at(7), QString());
        QVERIFY(prompt.richieste.isEmpty());
    }

    // The handler runs statements of its own through the same runner; the statement tried again
    // must still be the first insert into tardiva, not the last one the handler ran.
    void ripetutoLoStessoComandoDopoAltriNellaPausa()
    {
        // During the pause another handler runs statements of its own.
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            if (++fallimenti == 1) {
                scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('ALTRO', ?)"), {1});
                scriviSQL(QStringLiteral("create table tardiva (x integer)"));
            }
        });
        scriviSQL(QStringLiteral("insert into tardiva (x) values (?)"), {7});
        QCOMPARE(valoreSQL(QStringLiteral("select x from tardiva")), QStringLiteral("7"));
        // One param row: the handler's insert ran once and was not repeated by the retry.
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("1"));
        // One failure only, since the handler created the table during the first pause.
        QCOMPARE(fallimenti, 1);
    }

    // A value wrapped by segreto is stored as given but written to the log as a quoted '****', so
    // the log never holds the plain value.
    void valoreSegretoNonFinisceNelLog()
    {
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            if (++fallimenti == 1) {
                AltraConnessione c;
                QVERIFY(c.esegui(QStringLiteral("create table tardiva (x text)")));
            }
        });
        scriviSQL(QStringLiteral("insert into tardiva (x) values (?)"), {segreto(QStringLiteral("4321"))});
        QCOMPARE(valoreSQL(QStringLiteral("select x from tardiva")), QStringLiteral("4321"));
        const QString log = leggiLog();
        QVERIFY(log.contains(QStringLiteral("insert into tardiva (x) values ('****')")));
        QVERIFY(!log.contains(QStringLiteral("4321")));
    }

    // A statement that succeeds on its first attempt creates no log file at all.
    void successoNonScriveNulla()
    {
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                  {QStringLiteral("K"), QStringLiteral("V")});
        QCOMPARE(valoreSQL(QStringLiteral("select valore from param where chiave = ?"), {QStringLiteral("K")}),
                 QStringLiteral("V"));
        QVERIFY(!QFile::exists(percorsoLogErrori()));
    }

    // The limit goes with what a statement does: walking rows, reading one
    // row or value, writing; the gateway bears 50 failures of any kind.
    void arrestoAlLimite_data()
    {
        QTest::addColumn<QString>("prog");
        QTest::addColumn<QString>("runner");
        QTest::addColumn<int>("limite");
        QTest::addColumn<QString>("registrata");
        const QString lettura = QStringLiteral("select x from tabella_assente where x = 1");
        const QString scrittura = QStringLiteral("insert into tabella_assente (x) values (1)");
        QTest::newRow("ristavo righeSQL") << "ristavo" << "righe" << 50 << lettura;
        QTest::newRow("ristavo rigaSQL") << "ristavo" << "riga" << 20 << lettura;
        QTest::newRow("ristavo valoreSQL") << "ristavo" << "valore" << 20 << lettura;
        QTest::newRow("ristavo scriviSQL") << "ristavo" << "scrivi" << 25 << scrittura;
        // inserisciConChiave logs its statement with " returning x" added, x being the key column
        // passed to it.
        QTest::newRow("ristavo inserisciConChiave") << "ristavo" << "chiave" << 25 << scrittura + " returning x";
        QTest::newRow("telvara righeSQL") << "telvara" << "righe" << 50 << lettura;
        QTest::newRow("telvara rigaSQL") << "telvara" << "riga" << 50 << lettura;
        QTest::newRow("telvara valoreSQL") << "telvara" << "valore" << 50 << lettura;
        QTest::newRow("telvara scriviSQL") << "telvara" << "scrivi" << 50 << scrittura;
    }

    void arrestoAlLimite()
    {
        QFETCH(QString, prog);
        QFETCH(QString, runner);
        QFETCH(int, limite);
        QFETCH(QString, registrata);
        // The parent's connection is closed before the child opens the database.
        chiudiDatabase();
        QProcess* p = avviaFiglio({QStringLiteral("--figlio-arresto"), prog, runner});
        QVERIFY(p->waitForFinished(60000));
        // A nonzero exit code shows the process was stopped rather than returning normally.
        QVERIFY(p->exitCode() != 0);
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        // The closing message must appear exactly once, with the same title for both programs.
        QCOMPARE(out.count(QStringLiteral("MESSAGGIO|Ristavo|Si è verificato un errore interno. Il "
                                          "programma verrà chiuso per sicurezza.\nSe il problema "
                                          "persiste contattare il fornitore del software.")),
                 1);
        QVERIFY(!out.contains(QStringLiteral("NON ARRESTATO")));
        const QString log = leggiLog();
        // Each attempt logs one error line and one copy of the statement, so both counts equal the
        // row's limit, for example 20 for rigaSQL in the ristavo row.
        QCOMPARE(log.count(QStringLiteral(" - Errore SQL n° ")), limite);
        QCOMPARE(log.count(registrata + QStringLiteral("\r\n")), limite);
        // The log ends with the failed-recovery line and never claims a recovery.
        QVERIFY(log.endsWith(QStringLiteral(" - Il tentativo di recupero è fallito\r\n")));
        QVERIFY(!log.contains(QStringLiteral("recuperato")));
    }

    // Expected: empty count, max and sum all give "0", an empty text "0", no row "-1", text comes
    // back trimmed, and a large integer stays exact.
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
        // 12345678901 is beyond 32 bits, so the result must not pass through an int on the way to
        // text.
        QTest::newRow("intero") << "select 12345678901" << "12345678901";
    }

    void valoreSQLCasi()
    {
        QFETCH(QString, sql);
        QFETCH(QString, atteso);
        QCOMPARE(::valoreSQL(sql), atteso);
    }

    // Quotes, a semicolon and a comment marker in a bound value are stored verbatim and no second
    // statement runs: bookings is still there and empty.
    void valoriLegatiRestanoValori()
    {
        const QString insidioso = QStringLiteral("O'Hara\"; drop table bookings; --");
        scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, '')"),
                  {QStringLiteral("123"), insidioso});
        QCOMPARE(valoreSQL(QStringLiteral("select nominativo from mittenti where telefono = ?"),
                           {QStringLiteral("123")}),
                 insidioso);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from bookings")), QStringLiteral("0"));

        // Per the count below, QString() is stored as an empty text while QVariant() is stored as
        // NULL.
        scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"),
                  {QStringLiteral("456"), QString(), QVariant()});
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from mittenti where nominativo = '' and tipo is null")),
                 QStringLiteral("1"));
    }

    // The day-month-year date becomes the ISO day used below; the two inserts give ids up to 2,
    // and the day's seats add to 2 + 3 = 5.
    void maxDopoInsertEDataGiornoPrima()
    {
        const auto iso = inISO(QStringLiteral("03/05/2024"));
        QVERIFY(iso);
        scriviSQL(QStringLiteral("insert into bookings (giorno, coperti, stato) values (?, 2, 'L')"), {*iso});
        scriviSQL(QStringLiteral("insert into bookings (giorno, coperti, stato) values (?, 3, 'L')"), {*iso});
        QCOMPARE(valoreSQL(QStringLiteral("select max(id_book) from bookings")), QStringLiteral("2"));
        QCOMPARE(valoreSQL(QStringLiteral("select sum(coperti) from bookings where giorno = ?"),
                           {QStringLiteral("2024-05-03")}),
                 QStringLiteral("5"));
    }

    void risultatoPerNomeEPosizione()
    {
        scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values ('1', 'ANNA', 'V')"));
        scriviSQL(QStringLiteral("insert into bookings (id_mittente, nominativo, coperti, stato) "
                                 "values (1, 'ANNA', 4, 'A')"));
        const QString sql = QStringLiteral("select id_book, bookings.nominativo, coperti, mittenti.tipo, bookings.nota"
                                           " from bookings, mittenti where mittenti.id_mittente = bookings.id_mittente");
        // righeSQL holds every row and the column names; rigaSQL gives the first row or nothing.
        const Righe righe = righeSQL(sql);
        QCOMPARE(righe.conteggio(), 1);
        QCOMPARE(righe.colonne().size(), 5);
        const std::optional<Riga> riga = rigaSQL(sql);
        QVERIFY(riga);
        for (const Riga& r : {righe.at(0), *riga}) {
            // A field is found by table-qualified name, by bare name in any letter case, or by
            // position; an unknown name or a position past the last column gives a null value
            // instead of an error.
            QCOMPARE(r.testoCampo(QStringLiteral("bookings.nominativo")), QStringLiteral("ANNA"));
            QCOMPARE(r.testoCampo(QStringLiteral("NOMINATIVO")), QStringLiteral("ANNA"));
            QCOMPARE(r.campo(2).toInt(), 4);
            QCOMPARE(r.testoCampo(QStringLiteral("mittenti.tipo")), QStringLiteral("V"));
            QVERIFY(r.campo(QStringLiteral("assente")).isNull());
            QVERIFY(r.campo(5).isNull());
            // A Null field reads as an empty text.
            QVERIFY(r.campo(QStringLiteral("nota")).isNull());
            QCOMPARE(r.testoCampo(QStringLiteral("nota")), QString());
        }
        // With no match rigaSQL gives an empty optional and righeSQL an empty set.
        QVERIFY(!rigaSQL(sql + QStringLiteral(" and coperti > ?"), {4}));
        QVERIFY(righeSQL(sql + QStringLiteral(" and coperti > ?"), {4}).isEmpty());
    }

    // The point of rows held by the caller: while they are walked, a
    // statement's retry pause lets a handler (a timer, the watch of the
    // database) run its own statements, the same query too. The rows walked
    // stay those read; the handler sees the database as it is.
    void risultatoTenutoNonCambiaNellaPausa()
    {
        scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values ('1', 'ANNA', 'V')"));
        scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values ('2', 'BRUNO', '')"));
        const QString elenco = QStringLiteral("select telefono, nominativo from mittenti order by telefono");
        // Both results are taken before the handler changes the table.
        const Righe righe = righeSQL(elenco);
        const std::optional<Riga> prima = rigaSQL(elenco);
        int fallimenti = 0;
        impostaPausaTentativi([&] {
            // The handler acts only in the first pause; later calls return at once.
            if (++fallimenti > 1)
                return;
            // scriviSQL returns the number of rows changed, 2 here since the update has no where
            // clause.
            QCOMPARE(scriviSQL(QStringLiteral("update mittenti set nominativo = ?"), {QStringLiteral("ALTRO")}), 2);
            const Righe dalGestore = righeSQL(elenco);
            QCOMPARE(dalGestore.conteggio(), 2);
            QCOMPARE(dalGestore.at(0).testoCampo(1), QStringLiteral("ALTRO"));
            QCOMPARE(rigaSQL(elenco)->testoCampo(1), QStringLiteral("ALTRO"));
            scriviSQL(QStringLiteral("create table tardiva (telefono text, nominativo text)"));
        });
        QStringList visti;
        // The held rows are walked while the handler updates mittenti; the names seen must still
        // be the ones read before the update.
        for (const Riga& r : righe) {
            // The first insert fails once: the table comes during its pause.
            scriviSQL(QStringLiteral("insert into tardiva (telefono, nominativo) values (?, ?)"),
                      {r.testoCampo(QStringLiteral("telefono")), r.testoCampo(QStringLiteral("nominativo"))});
            visti << r.testoCampo(QStringLiteral("nominativo"));
        }
        QCOMPARE(fallimenti, 1);
        QCOMPARE(visti, QStringList({QStringLiteral("ANNA"), QStringLiteral("BRUNO")}));
        QVERIFY(prima);
        QCOMPARE(prima->testoCampo(1), QStringLiteral("ANNA"));
        QStringList copiati;
        for (const Riga& r : righeSQL(QStringLiteral("select nominativo from tardiva order by telefono")))
            copiati << r.testoCampo(0);
        QCOMPARE(copiati, visti);
    }

    // A confirmed inner Transazione does not commit on its own: the outer one, destroyed without
    // conferma, undoes both inserts.
    void transazioneAnnullataENidificata()
    {
        {
            Transazione t;
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('A', '1')"));
            {
                Transazione interna;
                scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('B', '1')"));
                interna.conferma();
            }
            // left without conferma: both rows go
        }
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("0"));
        {
            Transazione t;
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('A', '1')"));
            t.conferma();
        }
        // A confirmed outer transaction keeps its row.
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("1"));
    }

    void dueProcessiSulloStessoFile()
    {
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from smsin")), QStringLiteral("0"));
        // The child inserts into smsin while this connection stays open; its row must then be
        // visible here.
        QProcess* p = avviaFiglio({QStringLiteral("--figlio-inserisce")});
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(valoreSQL(QStringLiteral("select mitt from smsin where stato = 0")),
                 QStringLiteral("+393331112222"));
    }

    void databaseOccupatoERiprovato()
    {
        // Clearing the pause handler restores the normal pause between attempts, so the retries
        // last long enough for the child to commit.
        impostaPausaTentativi({});
        // The child holds the lock 1500 ms longer than kAttesaOccupatoMs, so at least one attempt
        // is expected to fail as busy before a retry succeeds.
        QProcess* p = avviaFiglio({QStringLiteral("--figlio-blocca"), QString::number(kAttesaOccupatoMs + 1500)});
        // Waiting for BLOCCATO makes sure the lock is held before this insert is tried.
        QVERIFY(p->waitForReadyRead(10000));
        QVERIFY(p->readAllStandardOutput().contains("BLOCCATO"));
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('DOPO', 'x')"));
        QVERIFY(p->waitForFinished(20000));
        // Two rows: the child's BLOCCO and this DOPO.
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
            // The table appears in the second pause, so the insert into tardiva succeeds on its
            // third attempt within the open transaction.
            if (++fallimenti == 2)
                scriviSQL(QStringLiteral("create table tardiva (x integer)"));
        });
        {
            Transazione t;
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                      {QStringLiteral("PRIMA"), QStringLiteral("1")});
            scriviSQL(QStringLiteral("insert into tardiva (x) values (?)"), {7});
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                      {QStringLiteral("DOPO"), QStringLiteral("1")});
            t.conferma();
        }
        QCOMPARE(fallimenti, 2);
        // Read through a separate connection to show the commit happened: both param rows and the
        // tardiva value are visible outside.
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
        scriviSQL(insert, {QStringLiteral("PRIMA"), QStringLiteral("1")});
        // The backend id before the drop is compared with the one after to prove a new connection
        // was opened.
        const QString processo = valoreSQL(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(chiudiConnessioneDeiProgrammi());
        scriviSQL(insert, {QStringLiteral("DOPO"), QStringLiteral("1")});
        QVERIFY(valoreSQL(QStringLiteral("select pg_backend_pid()")) != processo);
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("2"));
        const QString log = leggiLog();
        // Exactly one failure is logged, the attempt on the ended connection; the retry reconnects
        // and succeeds.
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
        // The process stop is replaced by a throw, so the test survives the stop and the exception
        // unwinds the Transazione.
        impostaArresto([] { throw Arresto{}; });
        bool arrestato = false;
        try {
            Transazione t;
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('DENTRO', '1')"));
            QVERIFY(chiudiConnessioneDeiProgrammi());
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values ('ANCHE', '1')"));
            t.conferma();
        } catch (const Arresto&) {
            arrestato = true;
        }
        impostaArresto({});
        QVERIFY(arrestato);
        // The write runner tried up to its limit before the stop.
        QCOMPARE(leggiLog().count(QStringLiteral(" - Errore SQL n° ")), limiteTentativi(Operazione::Scrivere));
        // Outside the transaction the next statement connects again.
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param")), QStringLiteral("0"));
    }

    void fileMancanteNonVieneCreato()
    {
        if (provaSuServer())
            QSKIP("a test of the file");
        chiudiDatabase();
        // Opening a missing file fails and must not create it.
        QVERIFY(!apriDatabase(QStringLiteral("Assente.db")));
        QVERIFY(!QFile::exists(QStringLiteral("Assente.db")));
        QVERIFY(!creaDatabase(QString::fromLatin1(kNomeDatabase))); // never over an existing file
        // The usual database still opens afterwards.
        QVERIFY(apriDatabase());
    }

    // Line ends are CR LF, which recuperoDopoDueFallimenti splits the log on.
    void aCapoCRLF() { QCOMPARE(::aCapo(), QStringLiteral("\r\n")); }
};

// The same binary serves as the child of the process tests: the first argument picks a child mode,
// otherwise the test suite runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Sizes count the program path: --figlio-arresto needs a program and a runner after it,
    // --figlio-blocca a time in milliseconds.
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
