// Moving a restaurant's SQLite file onto a PostgreSQL server: every row with
// its key and its values, the next keys past the copied ones, the counts of
// every table, and the refusals (a database not empty, a program open on
// the folder, a value the server cannot take, a password on the command
// line).

#include "avvio.h"
#include "database.h"
#include "dialetto.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "serverprova.h"
#include "sposta.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Every row of every table, columns in the schema's order, rows in the order
// of their key (or of insertion), values as text.
QMap<QString, QStringList> contenuto(const QSqlDatabase& db)
{
    QMap<QString, QStringList> out;
    for (const QString& t : tabelleDelloSchema()) {
        const QString chiave = chiaveDi(db, t);
        QSqlQuery q(db);
        q.exec(QStringLiteral("select %1 from %2 order by %3")
                   .arg(colonneDi(db, t).join(QStringLiteral(", ")), t,
                        chiave.isEmpty() ? QStringLiteral("rowid") : chiave));
        while (q.next()) {
            QStringList riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
            out[t] << riga.join('|');
        }
    }
    return out;
}

qint64 righeSulServer(const DatabaseProva& db)
{
    QString errore;
    qint64 totale = 0;
    {
        QSqlDatabase c = collegaServer(db.server(), QStringLiteral("conta"), &errore);
        for (const QString& t : tabelleDi(c)) {
            QSqlQuery q(c);
            q.exec(QStringLiteral("select count(*) from ") + t);
            if (q.next())
                totale += q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conta"));
    return totale;
}

} // namespace

class TestSposta : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cartella;
    CartellaDiProva qui;

    // A restaurant after some days of work: the sample SMS made into
    // bookings, customers and counters, answers queued and sent, settings
    // (one key written twice), place cards, parts of a long SMS, and texts
    // with apostrophes, accents and Nulls.
    void riempiArchivio()
    {
        QVERIFY(creaDatabase(QStringLiteral("Ristavo.db")));
        QVERIFY(apriDatabase(QStringLiteral("Ristavo.db")));
        leggiOpzioni();
        caricaMessaggiEsempio();
        Ricevi();
        scriviSQL(QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, ?)"),
                  {QStringLiteral("+393331234567"), QStringLiteral("D'Amico Niccolò 🍝"), QVariant()});
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, data_invio)"
                                 " values (?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("+393331234567"), QStringLiteral("Prenotazione confermata, a venerdì!"), 1, 3,
                   QStringLiteral("2026-12-18"), QStringLiteral("C"), QStringLiteral("2026-12-15 10:01:02")});
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto)"
                                 " values (?, ?, 0, 0, ?, '-')"),
                  {QStringLiteral("+393331234567"), QStringLiteral("Promozione"), QStringLiteral("2026-12-15")});
        scriviSQL(QStringLiteral("update bookings set tavolo = ?, nota = ? where id_book = 2"),
                  {QStringLiteral("12"), QStringLiteral("seggiolone; arriviamo \"tardi\" ☺")});
        scriviParametro(QStringLiteral("OPZ_DENOM"), QStringLiteral("Trattoria dell'Oca"));
        for (const char* v : {"30", "15"})
            scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                      {QStringLiteral("OPZ_INOUT"), QString::fromLatin1(v)});
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"), {QStringLiteral("OPZ_PIN"), QVariant()});
        scriviSQL(QStringLiteral("insert into segnaposto (nome1, cop1, dataora1, tav1, zona1) values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("ROSSI"), QStringLiteral("4"), QStringLiteral("venerdì 18 dicembre, ore 2030"),
                   QStringLiteral("7"), QStringLiteral("(fumatori)")});
        scriviSQL(QStringLiteral("insert into smsin_parti (mitt, riferimento, riferimento16, totale, numero,"
                                 " data_invio, data_ricez, pdu, lunghezza, stato) values (?, 42, 0, 3, 1, ?, ?, ?, 153, 0)"),
                  {QStringLiteral("+393331234568"), QStringLiteral("2026-12-15 09:00:00"),
                   QStringLiteral("2026-12-15 09:00:05"), QStringLiteral("0791934433")});
        scriviSQL(QStringLiteral("insert into log_bookings (dt_evento, id_book, evento) values (?, 1, ?)"),
                  {QStringLiteral("2026-12-15 09:00:00"), QStringLiteral("prova")});
        // Deleted rows leave holes in the keys: they must stay holes.
        scriviSQL(QStringLiteral("delete from smsin where id_smsin in (2, 5)"));
        QVERIFY(valoreSQL(QStringLiteral("select count(*) from bookings")).toInt() > 10);
        chiudiDatabase();
    }

    QMap<QString, QStringList> contenutoDelFile()
    {
        QMap<QString, QStringList> c;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lettura"));
            db.setDatabaseName(QStringLiteral("Ristavo.db"));
            db.open();
            c = contenuto(db);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lettura"));
        return c;
    }

private slots:
    void init()
    {
        qui.entra(cartella);
        impostaAdesso(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        riempiArchivio();
    }

    void cleanup()
    {
        ripristinaOrologio();
        qui.esci();
    }

    void spostaTuttoConLeChiavi_data()
    {
        QTest::addColumn<bool>("tabelleGiaFatte");
        QTest::newRow("database nuovo") << false;
        QTest::newRow("tabelle vuote fatte da Ristavo") << true;
    }

    void spostaTuttoConLeChiavi()
    {
        QFETCH(bool, tabelleGiaFatte);
        DATABASE_PROVA(db);
        if (tabelleGiaFatte) {
            QVERIFY(apriDatabase(db.impostazione()));
            QVERIFY(creaTabelle(connessione()));
            chiudiDatabase();
        }
        const QMap<QString, QStringList> prima = contenutoDelFile();

        const EsitoSpostamento esito = spostaSuServer(QStringLiteral("Ristavo.db"), db.server());
        QVERIFY2(esito.riuscito, qPrintable(esito.errore));
        QCOMPARE(esito.conteggi.size(), tabelleDelloSchema().size());
        for (const ConteggioTabella& c : esito.conteggi) {
            QCOMPARE(c.nelFile, qint64(prima.value(c.tabella).size()));
            QCOMPARE(c.sulServer, c.nelFile);
        }
        const QStringList rapporto = rapportoSpostamento(esito, QStringLiteral("Ristavo.db"));
        QVERIFY2(rapporto.last().startsWith(QLatin1String("Spostamento riuscito: ")), qPrintable(rapporto.last()));

        QVERIFY(apriDatabase(db.impostazione()));
        const QMap<QString, QStringList> dopo = contenuto(connessione());
        for (const QString& t : tabelleDelloSchema())
            QCOMPARE(dopo.value(t), prima.value(t));

        // The next rows get keys past the copied ones, and the settings load
        // reads the later of two rows of a key, as on the file.
        const qint64 massimo = valoreSQL(QStringLiteral("select max(id_book) from bookings")).toLongLong();
        scriviSQL(QStringLiteral("insert into bookings (nominativo, coperti, giorno, stato) values (?, 2, ?, 'L')"),
                  {QStringLiteral("NUOVO"), QStringLiteral("2026-12-20")});
        QCOMPARE(valoreSQL(QStringLiteral("select id_book from bookings where nominativo = ?"), {QStringLiteral("NUOVO")})
                     .toLongLong(),
                 massimo + 1);
        leggiOpzioni();
        QCOMPARE(opzioni().OPZ_INOUT, QStringLiteral("15"));
        QCOMPARE(opzioni().OPZ_DENOM, QStringLiteral("Trattoria dell'Oca"));
    }

    void rifiuti_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("tabella estranea") << "estranea" << "contiene la tabella «altro», che non è di Ristavo";
        QTest::newRow("dati già presenti") << "dati" << "la tabella param ha già 1 righe";
        QTest::newRow("Ristavo aperto") << "aperto" << "Ristavo o Telvara è aperto sulla cartella";
        QTest::newRow("numero che non è un numero") << "valore"
                                                    << "la colonna coperti vuole un numero intero e contiene «molti»";
        QTest::newRow("archivio mancante") << "mancante" << "non esiste";
    }

    // Nothing is written to the server, and the reason is said.
    void rifiuti()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        DATABASE_PROVA(db);
        QString file = QStringLiteral("Ristavo.db");
        std::unique_ptr<QLockFile> blocco;
        qint64 righeAttese = 0;
        if (caso == QLatin1String("estranea")) {
            QVERIFY(db.eseguiQui(QStringLiteral("create table altro (x integer)")));
        } else if (caso == QLatin1String("dati")) {
            QVERIFY(apriDatabase(db.impostazione()));
            QVERIFY(creaTabelle(connessione()));
            scriviParametro(QStringLiteral("OPZ_DENOM"), QStringLiteral("Altro ristorante"));
            chiudiDatabase();
            righeAttese = 1;
        } else if (caso == QLatin1String("aperto")) {
            blocco = std::make_unique<QLockFile>(QDir::current().absoluteFilePath(QStringLiteral("Ristavo.lock")));
            QVERIFY(blocco->tryLock(0));
        } else if (caso == QLatin1String("valore")) {
            QVERIFY(apriDatabase(QStringLiteral("Ristavo.db")));
            scriviSQL(QStringLiteral("update bookings set coperti = 'molti' where id_book = 3"));
            chiudiDatabase();
        } else {
            file = QStringLiteral("Assente.db");
        }

        const EsitoSpostamento esito = spostaSuServer(file, db.server());
        QVERIFY(!esito.riuscito);
        QVERIFY(esito.conteggi.isEmpty());
        QVERIFY2(esito.errore.contains(motivo), qPrintable(esito.errore));
        QVERIFY(!esito.errore.contains(db.server().password));
        QCOMPARE(righeSulServer(db), righeAttese);
    }

    // The command as the staff run it, from the data folder whose
    // Ristavo.conf names the server: the counts printed, the password never.
    void comandoDallaCartellaDeiDati()
    {
        DATABASE_PROVA(db);
        QFile conf(QStringLiteral("Ristavo.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(("# cassa\ndatabase = " + db.url() + "\n").toUtf8());
        conf.close();

        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qEnvironmentVariable("RISTAVO_BIN_DIR") + QStringLiteral("/ristavo-sposta"), QStringList());
        QVERIFY(p.waitForFinished(120000));
        const QString uscita = QString::fromUtf8(p.readAll());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(uscita.contains(QStringLiteral("Spostamento di %1 in %2")
                                     .arg(QDir::current().absoluteFilePath(QStringLiteral("Ristavo.db")),
                                          urlMascherato(db.server()))),
                 qPrintable(uscita));
        QVERIFY2(uscita.contains(QRegularExpression(QStringLiteral("\\nbookings +(\\d+) +\\1\\n"))), qPrintable(uscita));
        QVERIFY2(uscita.contains(QLatin1String("Spostamento riuscito: ")), qPrintable(uscita));
        QVERIFY(!uscita.contains(db.server().password));
        QVERIFY(righeSulServer(db) > 0);
    }

    void comandoSbagliato_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("password sulla riga di comando")
            << QStringList({QStringLiteral("--su"), QStringLiteral("postgresql://ristavo:segreta@server/ristavo")})
            << "La password non va scritta sulla riga di comando";
        QTest::newRow("nessun server") << QStringList() << "Manca il database di destinazione";
        QTest::newRow("argomento sconosciuto")
            << QStringList({QStringLiteral("postgresql://ristavo:segreta@server/ristavo")}) << "Argomento non valido";
        QTest::newRow("indirizzo sbagliato")
            << QStringList({QStringLiteral("--su"), QStringLiteral("postgresql://ristavo:segreta@server:x/ristavo")})
            << "porta non valida";
    }

    void comandoSbagliato()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, messaggio);
        QString testoUscita, testoErrori;
        QTextStream uscita(&testoUscita), errori(&testoErrori);
        QCOMPARE(comandoSposta(argomenti, uscita, errori), 2);
        QVERIFY2(testoErrori.contains(messaggio), qPrintable(testoErrori));
        QVERIFY(!testoErrori.contains(QLatin1String("segreta")));
        QVERIFY(!testoUscita.contains(QLatin1String("segreta")));
    }
};

QTEST_GUILESS_MAIN(TestSposta)
#include "test_sposta.moc"
