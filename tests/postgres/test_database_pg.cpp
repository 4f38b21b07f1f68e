// The database layer on a real PostgreSQL server beside SQLite: opening by
// the setting, the schema made and upgraded the same on both, identity keys,
// the hidden insertion order, the dialect's expressions, transactions and
// the runners' error log, and the password kept out of every record.

#include "database.h"
#include "dialetto.h"
#include "errorlog.h"
#include "opzioni.h"
#include "runner.h"
#include "serverprova.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString leggiLog()
{
    return leggiFile(percorsoLogErrori());
}

QStringList righe(const QString& sql, const QVariantList& valori = {})
{
    QStringList out;
    for (const Riga& riga : righeSQL(sql, valori)) {
        QStringList r;
        for (int i = 0; i < riga.numeroCampi(); ++i)
            r << riga.testoCampo(i);
        out << r.join('|');
    }
    return out;
}

} // namespace

class TestDatabasePg : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cartella;
    CartellaDiProva qui;
    std::unique_ptr<DatabaseProva> server;

    // Opens the engine named by the test's "motore" column: a new SQLite
    // file, or a new PostgreSQL database through RISTAVO_DB.
    void apri(const QString& motore)
    {
        if (motore == QLatin1String("sqlite")) {
            QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
            QVERIFY(apriDatabase());
            QCOMPARE(motoreAperto(), MotoreDatabase::SQLite);
            return;
        }
        server = std::make_unique<DatabaseProva>();
        QVERIFY2(server->valido(), "no PostgreSQL test server: run through ctest");
        qputenv(kVariabileDatabase, server->url().toUtf8());
        QVERIFY(apriDatabase());
        QCOMPARE(motoreAperto(), MotoreDatabase::PostgreSQL);
        QVERIFY(!schemaPresente(connessione()));
        QVERIFY(creaTabelle(connessione()));
    }

    static void motori()
    {
        QTest::addColumn<QString>("motore");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

private slots:
    void init() { qui.entra(cartella); }

    void cleanup()
    {
        server.reset();
        qui.esci();
    }

    // The same tables, columns, keys and indexes as a new SQLite file.
    void schemaComeSuSQLite()
    {
        QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
        QVERIFY(apriDatabase(QStringLiteral("Ristavo.db")));
        QStringList tabelle, indici;
        QMap<QString, QStringList> colonne;
        QMap<QString, QString> chiavi;
        {
            const QSqlDatabase file = connessione();
            tabelle = tabelleDi(file);
            indici = indiciDi(file);
            for (const QString& t : tabelle) {
                colonne[t] = colonneDi(file, t);
                chiavi[t] = chiaveDi(file, t);
            }
        }
        QCOMPARE(tabelle, tabelleDelloSchema());
        QVERIFY(tabelle.contains(QStringLiteral("smsin_parti")));
        chiudiDatabase();

        apri(QStringLiteral("postgresql"));
        const QSqlDatabase pg = connessione();
        QCOMPARE(tabelleDi(pg), tabelle);
        QCOMPARE(indiciDi(pg), indici);
        for (const QString& t : tabelle) {
            QCOMPARE(colonneDi(pg, t), colonne.value(t));
            QCOMPARE(chiaveDi(pg, t), chiavi.value(t));
        }
        QVERIFY(schemaPresente(pg));
        // A second creation finds the tables there and changes nothing.
        QVERIFY(!creaTabelle(pg));
        QCOMPARE(tabelleDi(pg), tabelle);
    }

    void aggiornaSchemaCompletaUnDatabaseVecchio_data() { motori(); }
    void aggiornaSchemaCompletaUnDatabaseVecchio()
    {
        QFETCH(QString, motore);
        apri(motore);
        scriviSQL(QStringLiteral("insert into smsin_parti (mitt, riferimento, totale, numero, stato)"
                                 " values (?, ?, ?, ?, 0)"),
                  {QStringLiteral("+39333"), 7, 2, 1});
        // A database made before the parts of long SMS were kept.
        scriviSQL(QStringLiteral("drop table smsin_parti"));
        scriviSQL(QStringLiteral("drop index ix_smsin_doppi"));
        QVERIFY(!tabelleDi(connessione()).contains(QStringLiteral("smsin_parti")));

        aggiornaSchema();
        aggiornaSchema(); // at every start: the second finds everything there
        QVERIFY(tabelleDi(connessione()).contains(QStringLiteral("smsin_parti")));
        QVERIFY(indiciDi(connessione()).contains(QStringLiteral("ix_smsin_doppi")));
        scriviSQL(QStringLiteral("insert into smsin_parti (mitt, riferimento, totale, numero, stato)"
                                 " values (?, ?, ?, ?, 0)"),
                  {QStringLiteral("+39333"), 7, 2, 1});
        QCOMPARE(valoreSQL(QStringLiteral("select max(id_parte) from smsin_parti")), QStringLiteral("1"));
        QCOMPARE(leggiLog(), QString());
    }

    // Keys come from the database in increasing order, and rows copied with
    // their keys leave the next key past the greatest.
    void chiaviCrescenti_data() { motori(); }
    void chiaviCrescenti()
    {
        QFETCH(QString, motore);
        apri(motore);
        const QString inserisci = QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, '')");
        scriviSQL(inserisci, {QStringLiteral("+391"), QStringLiteral("Primo")});
        scriviSQL(inserisci, {QStringLiteral("+392"), QStringLiteral("Secondo")});
        QCOMPARE(valoreSQL(QStringLiteral("select max(id_mittente) from mittenti")), QStringLiteral("2"));

        scriviSQL(QStringLiteral("insert into mittenti (id_mittente, telefono, nominativo, tipo) values (?, ?, ?, '')"),
                  {500, QStringLiteral("+39500"), QStringLiteral("Copiato")});
        QString errore;
        QVERIFY2(allineaChiavi(connessione(), &errore), qPrintable(errore));
        scriviSQL(inserisci, {QStringLiteral("+393"), QStringLiteral("Dopo la copia")});
        QCOMPARE(valoreSQL(QStringLiteral("select id_mittente from mittenti where telefono = ?"),
                           {QStringLiteral("+393")}),
                 QStringLiteral("501"));
    }

    // "order by rowid" is the order of insertion on both: the later row of
    // a key written twice wins in the settings load.
    void ordineDiInserimento_data() { motori(); }
    void ordineDiInserimento()
    {
        QFETCH(QString, motore);
        apri(motore);
        for (const char* v : {"30", "5", "17"})
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                      {QStringLiteral("OPZ_INOUT"), QString::fromLatin1(v)});
        QCOMPARE(righe(QStringLiteral("select valore from param where chiave = ? order by rowid"),
                       {QStringLiteral("OPZ_INOUT")}),
                 QStringList({QStringLiteral("30"), QStringLiteral("5"), QStringLiteral("17")}));
        leggiOpzioni();
        QCOMPARE(opzioni().OPZ_INOUT, QStringLiteral("17"));
        scriviParametro(QStringLiteral("OPZ_DENOM"), QStringLiteral("Trattoria dell'Oca"));
        leggiOpzioni(QStringLiteral("OPZ_DENOM"));
        QCOMPARE(opzioni().OPZ_DENOM, QStringLiteral("Trattoria dell'Oca"));
    }

    // Text compares and sorts byte by byte ("[" between the upper- and the
    // lower-case letters, accented ones last), and only ASCII letters fold.
    void testoComeSuSQLite_data() { motori(); }
    void testoComeSuSQLite()
    {
        QFETCH(QString, motore);
        apri(motore);
        for (const char* nome : {"alfa", "Zeta", "Èmilia", "ROSSI", "Ω", "bruno", "Bruno", "[ditta]"})
            scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, '')"),
                      {QStringLiteral("+39"), QString::fromUtf8(nome)});
        QCOMPARE(righe(QStringLiteral("select nominativo from mittenti order by nominativo, id_mittente")),
                 QStringList({QStringLiteral("Bruno"), QStringLiteral("ROSSI"), QStringLiteral("Zeta"),
                              QStringLiteral("[ditta]"), QStringLiteral("alfa"), QStringLiteral("bruno"),
                              QStringLiteral("Èmilia"), QStringLiteral("Ω")}));
        const MotoreDatabase m = motoreAperto();
        const QString nominativo = QStringLiteral("nominativo");
        const QString conta = QStringLiteral("select count(*) from mittenti where ") + confrontoSenzaMaiuscole(m, nominativo);
        QCOMPARE(valoreSQL(conta, {QStringLiteral("Rossi")}), QStringLiteral("1"));
        QCOMPARE(valoreSQL(conta, {QStringLiteral("èmilia")}), QStringLiteral("0"));
        QCOMPARE(valoreSQL(conta, {QStringLiteral("ÈMILIA")}), QStringLiteral("1"));
        // The letter ranges of the customers' list: without folding "alfa"
        // and "bruno" would sort after "G".
        QCOMPARE(righe(QStringLiteral("select nominativo from mittenti where ") + confrontoSenzaMaiuscole(m, nominativo, QStringLiteral(">="))
                           + QStringLiteral(" and ") + confrontoSenzaMaiuscole(m, nominativo, QStringLiteral("<="))
                           + QStringLiteral(" order by id_mittente"),
                       {QStringLiteral("A"), QStringLiteral("G")}),
                 QStringList({QStringLiteral("alfa"), QStringLiteral("bruno"), QStringLiteral("Bruno")}));
        QCOMPARE(valoreSQL(QStringLiteral("select count(*) from param where chiave like 'OPZ\\_%' escape '\\'")),
                 QStringLiteral("0"));
    }

    void espressioniDiData_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("giorno");
        QTest::addColumn<QString>("mese");
        QTest::addColumn<QString>("giornoSettimana");
        for (const char* m : {"sqlite", "postgresql"}) {
            const QByteArray t(m);
            QTest::newRow(t + " venerdì") << m << "2024-05-03" << "5" << "5";
            QTest::newRow(t + " domenica") << m << "2024-12-29" << "12" << "7";
            QTest::newRow(t + " lunedì") << m << "2025-01-06" << "1" << "1";
        }
    }

    void espressioniDiData()
    {
        QFETCH(QString, motore);
        QFETCH(QString, giorno);
        QFETCH(QString, mese);
        QFETCH(QString, giornoSettimana);
        apri(motore);
        scriviSQL(QStringLiteral("insert into bookings (giorno, coperti, stato) values (?, 2, 'A')"), {giorno});
        const MotoreDatabase m = motoreAperto();
        QCOMPARE(righe(QStringLiteral("select %1, %2 from bookings")
                           .arg(meseDi(m, QStringLiteral("giorno")), giornoSettimanaDi(m, QStringLiteral("giorno")))),
                 QStringList(mese + '|' + giornoSettimana));
    }

    void transazioni_data() { motori(); }
    void transazioni()
    {
        QFETCH(QString, motore);
        apri(motore);
        {
            Transazione t;
            scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, stato) values (?, ?, 0)"),
                      {QStringLiteral("+39"), QStringLiteral("annullato")});
        }
        {
            Transazione t;
            scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, stato) values (?, ?, 0)"),
                      {QStringLiteral("+39"), QStringLiteral("confermato")});
            t.conferma();
        }
        QCOMPARE(righe(QStringLiteral("select messaggio from smsin")), QStringList(QStringLiteral("confermato")));
    }

    // A statement that fails and then succeeds: one failure record in one
    // line with the server's code, then the recovery line.
    void erroreDelServerNelRegistro()
    {
        apri(QStringLiteral("postgresql"));
        int pause = 0;
        impostaPausaTentativi([&] {
            if (++pause == 1)
                QVERIFY(server->eseguiQui(QStringLiteral("create table arrivata_tardi (x integer)")));
        });
        scriviSQL(QStringLiteral("insert into arrivata_tardi (x) values (?)"), {42});
        QCOMPARE(pause, 1);
        const QStringList log = leggiLog().split(QStringLiteral("\r\n"));
        QCOMPARE(log.size(), 5); // empty line, error, statement, recovery, end
        QVERIFY2(log.at(1).contains(QStringLiteral(" - Errore SQL n° 0: ")), qPrintable(log.at(1)));
        QVERIFY2(log.at(1).endsWith(QLatin1String("(42P01)")), qPrintable(log.at(1)));
        QVERIFY2(log.at(1).contains(QLatin1String("arrivata_tardi")), qPrintable(log.at(1)));
        QCOMPARE(log.at(2), QStringLiteral("insert into arrivata_tardi (x) values (42)"));
        QVERIFY(log.at(3).endsWith(QLatin1String(" - Comando SQL recuperato dopo 1 tentativo/i.")));
        QCOMPARE(valoreSQL(QStringLiteral("select x from arrivata_tardi")), QStringLiteral("42"));
    }

    // A server that refuses the login, or that is not there: false at once,
    // the reason in the log with the URL masked, never the password.
    void collegamentoRifiutato_data()
    {
        QTest::addColumn<bool>("portaChiusa");
        QTest::newRow("password sbagliata") << false;
        QTest::newRow("nessun server") << true;
    }

    void collegamentoRifiutato()
    {
        QFETCH(bool, portaChiusa);
        DATABASE_PROVA(db);
        ServerDatabase s = db.server();
        s.password = QStringLiteral("Sbagliata:@/%\\ segreta");
        if (portaChiusa)
            s.porta = 1;
        qputenv(kVariabileDatabase, urlDi(s).toUtf8());
        const ImpostazioneDatabase imp = leggiImpostazioneDatabase();
        QVERIFY(imp.valida());
        QVERIFY(!apriDatabase());
        const QString log = leggiLog();
        QVERIFY2(log.contains(QStringLiteral("Impossibile collegarsi a ") + urlMascherato(s)), qPrintable(log));
        QVERIFY2(log.contains(portaChiusa ? QLatin1String("Connection refused") : QLatin1String("password")),
                 qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("segreta")), qPrintable(log));
        QVERIFY(!log.contains(QString::fromLatin1(QUrl::toPercentEncoding(s.password))));
        const QString messaggio = messaggioArchivioNonAperto(imp);
        QVERIFY(messaggio.contains(urlMascherato(s)));
        QVERIFY(!messaggio.contains(QLatin1String("segreta")));
    }

    // Once connected, a record that would hold the server's password (a
    // value bound in a failing statement) shows it masked.
    void passwordMaiNelRegistro()
    {
        apri(QStringLiteral("postgresql"));
        const QString password = server->server().password;
        registraErroreSQL(0, QStringLiteral("prova"),
                          QStringLiteral("select '%1', '%2'")
                              .arg(password, QString::fromLatin1(QUrl::toPercentEncoding(password))));
        const QString log = leggiLog();
        QVERIFY2(log.contains(QLatin1String("select '****', '****'")), qPrintable(log));
        QVERIFY(!log.contains(password));
    }
};

QTEST_GUILESS_MAIN(TestDatabasePg)
#include "test_database_pg.moc"
