// The choice of the database (environment, settings file, default), the
// reading of PostgreSQL URLs and the masking of their password in every text
// meant for a person or a log.

#include "errorlog.h"
#include "impostazionedb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kNessuno = QStringLiteral("<nessuno>");

void scriviFile(const QString& percorso, const QString& testo)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo.toUtf8());
}
} // namespace

class TestImpostazioneDb : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cartella;

private slots:
    void cleanup()
    {
        qunsetenv(kVariabileDatabase);
        QFile::remove(cartella.filePath(QString::fromLatin1(kFileImpostazioni)));
    }

    void sceltaDelDatabase_data()
    {
        QTest::addColumn<QString>("variabile");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("suServer");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("origine");
        QTest::addColumn<QString>("errore");

        const QString urlFile = QStringLiteral("postgresql://ristavo:segreta@sala.locale:5433/dal_file");
        const QString urlVar = QStringLiteral("postgresql://ristavo:segreta@server/da_variabile");
        QTest::newRow("nulla: il file Ristavo.db") << kNessuno << kNessuno << false << "" << "" << "" << "";
        QTest::newRow("file") << kNessuno << "database = " + urlFile << true << "sala.locale" << "dal_file"
                              << "Ristavo.conf" << "";
        QTest::newRow("file con commenti e spazi")
            << kNessuno << "# postazione della cassa\n\n   database=" + urlFile + "   \r\n# fine\n" << true
            << "sala.locale" << "dal_file" << "Ristavo.conf" << "";
        QTest::newRow("chiave in maiuscolo") << kNessuno << "Database = " + urlFile << true << "sala.locale"
                                             << "dal_file" << "Ristavo.conf" << "";
        QTest::newRow("file senza riga database") << kNessuno << "# niente\n" << false << "" << "" << "" << "";
        QTest::newRow("file che chiede sqlite") << kNessuno << "database = sqlite" << false << "" << ""
                                                << "Ristavo.conf" << "";
        QTest::newRow("variabile") << urlVar << kNessuno << true << "server" << "da_variabile" << "RISTAVO_DB" << "";
        QTest::newRow("entrambi: vince la variabile") << urlVar << "database = " + urlFile << true << "server"
                                                      << "da_variabile" << "RISTAVO_DB" << "";
        QTest::newRow("variabile sqlite batte il file") << "SQLite" << "database = " + urlFile << false << "" << ""
                                                        << "RISTAVO_DB" << "";
        QTest::newRow("variabile vuota: conta il file") << "  " << "database = " + urlFile << true << "sala.locale"
                                                        << "dal_file" << "Ristavo.conf" << "";
        QTest::newRow("variabile malformata") << "mysql://ristavo:segreta@server/db" << kNessuno << true << "" << ""
                                              << "RISTAVO_DB" << "deve cominciare con postgresql://";
        QTest::newRow("variabile malformata batte un file buono")
            << "postgresql://ristavo:segreta@server:porta/db" << "database = " + urlFile << true << "" << ""
            << "RISTAVO_DB" << "porta non valida";
        QTest::newRow("file malformato") << kNessuno << "database = postgresql://ristavo:segreta@server/" << true
                                         << "" << "" << "Ristavo.conf" << "manca il nome del database";
        QTest::newRow("chiave sbagliata") << kNessuno << "databse = " + urlFile << false << "" << "" << ""
                                          << "riga 1: chiave sconosciuta «databse»";
        QTest::newRow("riga senza uguale") << kNessuno << "# cassa\n" + urlFile << false << "" << "" << ""
                                           << "riga 2: serve chiave = valore";
        QTest::newRow("chiave ripetuta") << kNessuno << "database = sqlite\ndatabase = " + urlFile << false << ""
                                         << "" << "" << "riga 2: «database» c'è già alla riga 1";
        QTest::newRow("valore non riconosciuto") << kNessuno << "database = /srv/Ristavo.db" << true << "" << ""
                                                 << "Ristavo.conf" << "deve cominciare con postgresql://";
    }

    void sceltaDelDatabase()
    {
        QFETCH(QString, variabile);
        QFETCH(QString, file);
        QFETCH(bool, suServer);
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, origine);
        QFETCH(QString, errore);
        if (variabile != kNessuno)
            qputenv(kVariabileDatabase, variabile.toUtf8());
        if (file != kNessuno)
            scriviFile(cartella.filePath(QString::fromLatin1(kFileImpostazioni)), file);

        const ImpostazioneDatabase imp = leggiImpostazioneDatabase(cartella.path());
        QCOMPARE(imp.errore.isEmpty(), errore.isEmpty());
        QVERIFY2(imp.errore.contains(errore), qPrintable(imp.errore));
        QVERIFY2(!imp.errore.contains(QLatin1String("segreta")), qPrintable(imp.errore));
        if (!errore.isEmpty()) {
            // The message shown before the program closes says why, without
            // the password.
            const QString msg = messaggioArchivioNonAperto(imp);
            QVERIFY(msg.contains(errore));
            QVERIFY(!msg.contains(QLatin1String("segreta")));
            return;
        }
        QCOMPARE(imp.suServer(), suServer);
        QCOMPARE(imp.origine, origine);
        QCOMPARE(imp.server.host, host);
        QCOMPARE(imp.server.database, database);
        QCOMPARE(imp.fileSQLite, QDir(cartella.path()).absoluteFilePath(QStringLiteral("Ristavo.db")));
        if (suServer) {
            QCOMPARE(imp.server.password, QStringLiteral("segreta"));
            QVERIFY(!imp.descrizione().contains(QLatin1String("segreta")));
        } else {
            QCOMPARE(imp.descrizione(), imp.fileSQLite);
        }
    }

    // Which workstation drives the terminal: only a server needs saying so.
    void postazioneConTelefono_data()
    {
        QTest::addColumn<QString>("variabile");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("telefono");
        QTest::addColumn<QString>("errore");
        const QString url = QStringLiteral("database = postgresql://ristavo:segreta@server/ristavo\n");
        QTest::newRow("sqlite: sempre") << kNessuno << kNessuno << true << "";
        QTest::newRow("sqlite: anche se il file dice no") << kNessuno << "telefono = no" << true << "";
        QTest::newRow("server senza riga: no") << kNessuno << url << false << "";
        QTest::newRow("server, sì") << kNessuno << url + "Telefono = Sì" << true << "";
        QTest::newRow("server, si senza accento") << kNessuno << "telefono=si\n" + url << true << "";
        QTest::newRow("server, no") << kNessuno << url + "telefono = no" << false << "";
        QTest::newRow("variabile e file con sì")
            << "postgresql://ristavo@server/ristavo" << "telefono = sì" << true << "";
        QTest::newRow("valore sbagliato") << kNessuno << url + "telefono = forse" << false
                                          << "riga 2: «telefono» vale sì o no";
        QTest::newRow("ripetuta") << kNessuno << url + "telefono = sì\ntelefono = no" << false
                                  << "riga 3: «telefono» c'è già alla riga 2";
        QTest::newRow("chiave sbagliata elenca le ammesse") << kNessuno << url + "telefomo = sì" << false
                                                            << "sono ammesse: database, telefono";
    }

    void postazioneConTelefono()
    {
        QFETCH(QString, variabile);
        QFETCH(QString, file);
        QFETCH(bool, telefono);
        QFETCH(QString, errore);
        if (variabile != kNessuno)
            qputenv(kVariabileDatabase, variabile.toUtf8());
        if (file != kNessuno)
            scriviFile(cartella.filePath(QString::fromLatin1(kFileImpostazioni)), file);
        const ImpostazioneDatabase imp = leggiImpostazioneDatabase(cartella.path());
        QVERIFY2(imp.errore.contains(errore), qPrintable(imp.errore));
        QCOMPARE(imp.errore.isEmpty(), errore.isEmpty());
        if (errore.isEmpty())
            QCOMPARE(imp.telefono, telefono);
    }

    void letturaURL_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("utente");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("opzioni");
        QTest::addColumn<QString>("errore");

        QTest::newRow("completo") << "postgresql://ristavo:segreta@db.sala:6543/prenotazioni" << "db.sala" << 6543
                                  << "ristavo" << "segreta" << "prenotazioni" << "" << "";
        QTest::newRow("codifica percentuale")
            << "postgresql://mar%C3%ACa:se%40gr%3Aet%2Fa%25%20x@db.sala/risto%20rante" << "db.sala" << 5432
            << "marìa" << "se@gr:et/a% x" << "risto rante" << "" << "";
        QTest::newRow("senza porta") << "postgresql://ristavo:segreta@db.sala/p" << "db.sala" << 5432 << "ristavo"
                                     << "segreta" << "p" << "" << "";
        QTest::newRow("senza utente") << "postgresql://db.sala:5433/p" << "db.sala" << 5433 << "" << "" << "p"
                                      << "" << "";
        QTest::newRow("utente senza password") << "postgresql://ristavo@db.sala/p" << "db.sala" << 5432
                                               << "ristavo" << "" << "p" << "" << "";
        QTest::newRow("chiocciola non codificata nella password")
            << "postgresql://ristavo:seg@reta@db.sala/p" << "db.sala" << 5432 << "ristavo" << "seg@reta" << "p"
            << "" << "";
        QTest::newRow("IPv6") << "postgresql://ristavo@[::1]:5433/p" << "::1" << 5433 << "ristavo" << "" << "p"
                              << "" << "";
        QTest::newRow("socket locale") << "postgresql:///ristavo" << "" << 5432 << "" << "" << "ristavo" << ""
                                       << "";
        QTest::newRow("schema breve") << "postgres://u@h/p" << "h" << 5432 << "u" << "" << "p" << "" << "";
        QTest::newRow("opzioni") << "postgresql://u:segreta@h/p?sslmode=require&connect_timeout=5" << "h" << 5432
                                 << "u" << "segreta" << "p" << "sslmode=require;connect_timeout=5" << "";

        const auto errore = [](const char* nome, const char* url, const char* motivo) {
            QTest::newRow(nome) << url << "" << 0 << "" << "" << "" << "" << motivo;
        };
        errore("altro schema", "mysql://u:segreta@h/p", "deve cominciare con postgresql://");
        errore("niente database", "postgresql://u:segreta@h:5432/", "manca il nome del database");
        errore("solo server", "postgresql://h", "manca il nome del database");
        errore("porta fuori misura", "postgresql://u:segreta@h:99999/p", "porta non valida");
        errore("porta non numerica", "postgresql://u:segreta@h:54x2/p", "porta non valida");
        // Without "@" the password would look like a port: never quoted.
        errore("password senza chiocciola", "postgresql://u:segreta/p", "porta non valida");
        errore("percentuale sbagliata", "postgresql://u:seg%zzreta@h/p", "codifica con «%» non valida nella password");
        errore("opzione sconosciuta", "postgresql://u:segreta@h/p?password=segreta", "opzione sconosciuta «password»");
        errore("sslmode sconosciuto", "postgresql://u:segreta@h/p?sslmode=forse", "valore «forse» non ammesso per sslmode");
        errore("attesa non numerica", "postgresql://u:segreta@h/p?connect_timeout=molto", "connect_timeout vuole un numero");
        errore("punto e virgola", "postgresql://u:segreta@h/p?application_name=a;b", "vuoto o con «;»");
        errore("IPv6 senza parentesi chiusa", "postgresql://u:segreta@[::1/p", "manca la «]»");
        errore("IPv6 senza parentesi", "postgresql://u:segreta@::1:5432/p", "tra parentesi quadre");
    }

    void letturaURL()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(int, porta);
        QFETCH(QString, utente);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, opzioni);
        QFETCH(QString, errore);

        ServerDatabase s;
        QString motivo;
        const bool ok = leggiURL(url, &s, &motivo);
        QCOMPARE(ok, errore.isEmpty());
        if (!ok) {
            QVERIFY2(motivo.contains(errore), qPrintable(motivo));
            QVERIFY2(!motivo.contains(QLatin1String("segreta")), qPrintable(motivo));
            return;
        }
        QCOMPARE(s.host, host);
        QCOMPARE(s.porta, porta);
        QCOMPARE(s.utente, utente);
        QCOMPARE(s.password, password);
        QCOMPARE(s.database, database);
        QStringList lette;
        for (const auto& [n, v] : s.opzioni)
            lette << n + '=' + v;
        QCOMPARE(lette.join(';'), opzioni);

        // What people and tools see never holds the password, and the masked
        // URL reads back as the same database.
        const QString mascherato = urlMascherato(s);
        QVERIFY2(password.isEmpty() || !mascherato.contains(password), qPrintable(mascherato));
        QCOMPARE(mascherato.contains(QLatin1String(":****@")), !password.isEmpty());
        ServerDatabase riletto;
        QVERIFY2(leggiURL(mascherato, &riletto, &motivo), qPrintable(motivo));
        QCOMPARE(riletto.host, s.host);
        QCOMPARE(riletto.porta, s.porta);
        QCOMPARE(riletto.database, s.database);
        QVERIFY(!opzioniDriver(s, QStringLiteral("ristavo")).contains(QLatin1String("segreta")));
        QVERIFY(!stringaConnessione(s, QStringLiteral("ristavo")).contains(QLatin1String("segreta")));
    }

    void mascheraTesti_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("url") << "postgresql://u:segreta@h/p" << "postgresql://u:****@h/p";
        QTest::newRow("in una frase") << "Indirizzo: postgresql://u:segreta@h:5432/p. Fine"
                                      << "Indirizzo: postgresql://u:****@h:5432/p. Fine";
        QTest::newRow("chiocciole nella password") << "postgresql://u:se@gr@eta@h/p" << "postgresql://u:****@h/p";
        QTest::newRow("senza chiocciola") << "postgresql://u:segreta/p" << "postgresql://u:****/p";
        QTest::newRow("porta resta") << "postgresql://h:5432/p" << "postgresql://h:5432/p";
        QTest::newRow("utente senza password") << "postgresql://u@h:5432/p" << "postgresql://u@h:5432/p";
        QTest::newRow("non un url") << "Ristavo.db" << "Ristavo.db";
    }

    void mascheraTesti()
    {
        QFETCH(QString, testo);
        QFETCH(QString, atteso);
        QCOMPARE(mascheraURL(testo), atteso);
    }

    // The options reach libpq as one string: quotes and backslashes in a
    // value must not end it early.
    void stringaConnessioneConApici()
    {
        ServerDatabase s;
        QString motivo;
        QVERIFY(leggiURL(QStringLiteral("postgresql://o%27brien:segreta@h/p%5Cq?application_name=cassa%27%20uno"),
                         &s, &motivo));
        const QString c = stringaConnessione(s, QStringLiteral("ristavo"));
        QVERIFY2(c.contains(QLatin1String("user='o\\'brien'")), qPrintable(c));
        QVERIFY2(c.contains(QLatin1String("dbname='p\\\\q'")), qPrintable(c));
        QVERIFY2(c.contains(QLatin1String("application_name='cassa\\' uno'")), qPrintable(c));
        QVERIFY2(c.contains(QLatin1String("connect_timeout=10")), qPrintable(c));
        QVERIFY(!c.contains(QLatin1String("password")));
        QVERIFY(!c.contains(QLatin1String("segreta")));
    }

    void segretoMaiNelRegistro()
    {
        const QString iniziale = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cartella.path()));
        nascondiNelRegistro(QStringLiteral("p@ss:w/rd"));
        registraErroreSQL(7, QStringLiteral("autenticazione fallita con p@ss:w/rd"),
                          QStringLiteral("select 'p%40ss%3Aw%2Frd'"));
        QFile f(percorsoLogErrori());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        QVERIFY2(log.contains(QLatin1String("autenticazione fallita con ****")), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String("select '****'")), qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("p@ss")));
        QDir::setCurrent(iniziale);
    }
};

QTEST_GUILESS_MAIN(TestImpostazioneDb)
#include "test_impostazionedb.moc"
