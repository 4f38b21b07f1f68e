// Settings load of both programs and the key writer, on a real database.

#include "../postgres/archivioprova.h"
#include "database.h"
#include "opzioni.h"
#include "runner.h"

#include <QTemporaryDir>
#include <QtTest>

// Each test runs in its own subfolder of the temporary folder, with a new test archive and a fresh
// database connection, so param rows written by one test never reach another.
class TestOpzioni : public QObject {
    Q_OBJECT

    QTemporaryDir cartella;
    // Working folder from before init; cleanup returns to it so every test starts its relative
    // paths from the same place.
    QString iniziale;

    // Adds one param row through the runner with bound values; it never replaces, so two calls
    // with one key leave two rows, which the duplicate and scriviParametro tests rely on.
    static void riga(const QString& k, const QVariant& v)
    {
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"), {k, v});
    }

private slots:
    void init()
    {
        iniziale = QDir::currentPath();
        // The subfolder is named after the test function so each test opens its own database file.
        const QString sotto = cartella.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        QDir().mkpath(sotto);
        QDir::setCurrent(sotto);
        QFile::remove(QString::fromLatin1(kNomeDatabase));
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
        // Resets the settings to the type's defaults, then sets OPZ_INOUT to a dirty value so a
        // test can tell a value loaded by leggiOpzioni from one left in memory.
        opzioni() = Opzioni();
        opzioni().OPZ_INOUT = QStringLiteral("sporco");
    }

    void cleanup()
    {
        // The database is closed before leaving the folder, so the next init opens a file of its
        // own.
        chiudiDatabase();
        QDir::setCurrent(iniziale);
    }

    // With no param rows the full load must fill the checked fields from its defaults, replacing
    // the dirty OPZ_INOUT from init with 20.
    void tabellaVuotaDaIPredefiniti()
    {
        leggiOpzioni();
        const Opzioni& o = opzioni();
        QVERIFY(!comeBooleano(o.OPZ_COPAUTO));
        QVERIFY(comeBooleano(o.OPZ_CANCSMS));
        QCOMPARE(o.OPZ_GGCANCSMS, QStringLiteral("15"));
        // The four limits are joined to compare them at once: "12:00" + "14:30" + "19:30" +
        // "21:30".
        QCOMPARE(o.OPZ_LIMIT_PA + o.OPZ_LIMIT_PB + o.OPZ_LIMIT_CA + o.OPZ_LIMIT_CB,
                 QStringLiteral("12:0014:3019:3021:30"));
        QCOMPARE(o.OPZ_INOUT, QStringLiteral("20"));
        QVERIFY(o.SEM_NOLINE);
        QCOMPARE(o.OPZ_CLOSEG.toInt(), 0);
        // VAL_CREDIT defaults to a text with a decimal comma, not to a number.
        QCOMPARE(o.VAL_CREDIT, QStringLiteral("0,00"));
    }

    // Stored values come back with surrounding spaces trimmed, and a key the settings do not know
    // is ignored without failing the load.
    void valoriLettiConRitagli()
    {
        riga(QStringLiteral("OPZ_MAXCOPF"), QStringLiteral("20"));
        riga(QStringLiteral("OPZ_OPER"), QStringLiteral("  TIM "));
        riga(QStringLiteral("VAL_CREDIT"), QStringLiteral(" 12,50 "));
        riga(QStringLiteral("OPZ_DENOM"), QStringLiteral(" Da Mario "));
        riga(QStringLiteral("OPZ_CLOSEG"), QStringLiteral("1"));
        riga(QStringLiteral("OPZ_CLOSEP"), QStringLiteral("C"));
        riga(QStringLiteral("SCONOSCIUTA"), QStringLiteral("x"));
        leggiOpzioni();
        QCOMPARE(opzioni().OPZ_MAXCOPF, QStringLiteral("20"));
        QCOMPARE(opzioni().OPZ_OPER, QStringLiteral("TIM"));
        QCOMPARE(opzioni().VAL_CREDIT, QStringLiteral("12,50"));
        QCOMPARE(opzioni().OPZ_DENOM, QStringLiteral("Da Mario"));
        // OPZ_CLOSEG and OPZ_CLOSEP are read through toInt and toString, so they hold variants
        // rather than plain text.
        QCOMPARE(opzioni().OPZ_CLOSEG.toInt(), 1);
        QCOMPARE(opzioni().OPZ_CLOSEP.toString(), QStringLiteral("C"));
    }

    // A load for one key touches only that field: with its row gone it keeps the old value, and
    // other fields keep what the earlier full load read.
    void chiaveSingolaLasciaGliAltri()
    {
        riga(QStringLiteral("OPZ_INOUT"), QStringLiteral("5"));
        riga(QStringLiteral("OPZ_MAXCOPN"), QStringLiteral("30"));
        leggiOpzioni();
        scriviSQL(QStringLiteral("delete from param"));
        riga(QStringLiteral("OPZ_MAXCOPN"), QStringLiteral("40"));
        leggiOpzioni(QStringLiteral("OPZ_INOUT")); // row gone: keeps 5, not the default 20
        QCOMPARE(opzioni().OPZ_INOUT, QStringLiteral("5"));
        // Still 30 although the table now holds 40, because only OPZ_INOUT was asked for.
        QCOMPARE(opzioni().OPZ_MAXCOPN, QStringLiteral("30"));
        leggiOpzioni(QStringLiteral("OPZ_MAXCOPN"));
        QCOMPARE(opzioni().OPZ_MAXCOPN, QStringLiteral("40"));
    }

    // A Null value is skipped, leaving OPZ_CLOSEG at its default 0; with two rows for one key the
    // later insert, 30, is the one kept.
    void nullSaltatoEDuplicatoVinceLUltimo()
    {
        riga(QStringLiteral("OPZ_CLOSEG"), QVariant());
        riga(QStringLiteral("OPZ_INOUT"), QStringLiteral("10"));
        riga(QStringLiteral("OPZ_INOUT"), QStringLiteral("30"));
        leggiOpzioni();
        QCOMPARE(opzioni().OPZ_CLOSEG.toInt(), 0);
        QCOMPARE(opzioni().OPZ_INOUT, QStringLiteral("30"));
    }

    // Among these rows only "False" and "0" read as false; any other number, -1 and 7 too, reads
    // as true.
    void semNoLine_data()
    {
        QTest::addColumn<QString>("valore");
        QTest::addColumn<bool>("atteso");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("7") << "7" << true;
    }

    void semNoLine()
    {
        QFETCH(QString, valore);
        QFETCH(bool, atteso);
        riga(QStringLiteral("SEM_NOLINE"), valore);
        // Preset to the opposite of the expected result, so a load that left the field unchanged
        // fails the comparison.
        opzioni().SEM_NOLINE = !atteso;
        leggiOpzioni(QStringLiteral("SEM_NOLINE"));
        QCOMPARE(opzioni().SEM_NOLINE, atteso);
    }

    // The gateway settings have their own store and loader; the preset "vecchio" must be
    // overwritten, and a key that only shares a prefix, OPZXCOMTEL, must not be taken for
    // OPZ_COMTEL.
    void caricamentoDelGateway()
    {
        riga(QStringLiteral("OPZ_COMTEL"), QStringLiteral("/dev/ttyUSB0"));
        riga(QStringLiteral("OPZ_PIN"), QStringLiteral("1234"));
        riga(QStringLiteral("OPZ_OPER"), QStringLiteral(" WIND "));
        riga(QStringLiteral("OPZXCOMTEL"), QStringLiteral("non mia"));
        opzioniGateway().OPZ_COMTEL = QStringLiteral("vecchio");
        leggiOpzioniGateway();
        QCOMPARE(opzioniGateway().OPZ_COMTEL, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(opzioniGateway().OPZ_PIN, QStringLiteral("1234"));
        QCOMPARE(opzioniGateway().OPZ_OPER, QStringLiteral("WIND"));
        // With the OPZ rows deleted, the next gateway load empties OPZ_COMTEL instead of keeping
        // the previous value.
        scriviSQL(QStringLiteral("delete from param where chiave like 'OPZ%'"));
        leggiOpzioniGateway();
        QCOMPARE(opzioniGateway().OPZ_COMTEL, QString());
    }

    // scriviParametro must leave exactly one row for the key even when two already exist; the
    // count checks that both old duplicates went.
    void scrittoreSostituisceLaChiave()
    {
        riga(QStringLiteral("OPZ_COPAUTO"), QStringLiteral("0"));
        riga(QStringLiteral("OPZ_COPAUTO"), QStringLiteral("0"));
        scriviParametro(QStringLiteral("OPZ_COPAUTO"), QStringLiteral("1"));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param where chiave = 'OPZ_COPAUTO'")),
                 QStringLiteral("1"));
        leggiOpzioni(QStringLiteral("OPZ_COPAUTO"));
        QCOMPARE(opzioni().OPZ_COPAUTO, QStringLiteral("1"));
    }
};

// Generates main; the moc include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestOpzioni)
#include "test_opzioni.moc"
