// Several booking managers on one PostgreSQL database: received SMS
// processed once by two workstations at once, with the covers' limit held;
// an operator's change refused when another changed the booking first; the
// server's announcement of a change reaching another workstation's watch;
// only the workstation with the phone starting a gateway.

#include "ascolto.h"
#include "ciclo.h"
#include "database.h"
#include "errorlog.h"
#include "dialetto.h"
#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "orologio.h"
#include "osservatore.h"
#include "postazione.h"
#include "prenotazionevista.h"
#include "runner.h"
#include "scambio.h"
#include "serverprova.h"

#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

QString val(const QString& sql, const QVariantList& valori = {})
{
    return valoreSQL(sql, valori);
}

// A connection of its own to the same database: another workstation.
class AltraPostazione {
public:
    explicit AltraPostazione(const QString& nome = QStringLiteral("altra_postazione")) : nome_(nome)
    {
        QString errore;
        db_ = collegaServer(impostazioneAperta().server, nome_, &errore);
        QVERIFY2(db_.isOpen(), qPrintable(errore));
    }
    ~AltraPostazione()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome_);
    }
    bool esegui(const QString& sql, const QVariantList& valori = {})
    {
        QSqlQuery q(db_);
        // Transaction control cannot be prepared on the server.
        bool ok = valori.isEmpty() ? q.exec(sql) : q.prepare(sql);
        for (const QVariant& v : valori)
            q.addBindValue(v);
        if (!valori.isEmpty())
            ok = ok && q.exec();
        if (!ok) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

private:
    QString nome_;
    QSqlDatabase db_;
};

} // namespace

class TestPostazioniPg : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cartella;
    CartellaDiProva qui;
    std::unique_ptr<DatabaseProva> server;

    // A new database on the test server, this folder's Ristavo.conf naming
    // it (with the phone or without), opened and made.
    void apri(bool telefono)
    {
        server = std::make_unique<DatabaseProva>();
        QVERIFY2(server->valido(), "no PostgreSQL test server: run through ctest");
        QFile f(QStringLiteral("Ristavo.conf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("database = " + server->url() + "\ntelefono = " + (telefono ? "sì" : "no") + "\n").toUtf8());
        f.close();
        QVERIFY2(apriDatabase(), qPrintable(leggiImpostazioneDatabase().errore + leggiFile(percorsoLogErrori())));
        QCOMPARE(motoreAperto(), MotoreDatabase::PostgreSQL);
        QCOMPARE(impostazioneAperta().telefono, telefono);
        QVERIFY(creaTabelle(connessione()));
        leggiOpzioni(QString());
        impostaNomePostazione(QStringLiteral("cassa"));
    }

    // Every gateway this process would start, instead of starting it.
    QStringList lanci;
    void registraLanci()
    {
        lanci.clear();
        impostaLanciatore([this](const QString&, const QStringList& argomenti, const QString&) {
            lanci << argomenti.join(QLatin1Char(' '));
            return true;
        });
        impostaPercorsoTelvara(QCoreApplication::applicationFilePath());
    }

    static void opzione(const QString& chiave, const QString& valore)
    {
        scriviParametro(chiave, valore);
        leggiOpzioni(QString());
    }

private slots:
    void init() { qui.entra(cartella); }

    void cleanup()
    {
        impostaLanciatore({});
        impostaPercorsoTelvara({});
        ripristinaOrologio();
        impostaNomePostazione({});
        qui.esci();
        server.reset();
    }

    // Two booking managers run Ricevi on the same SMS at the same moment:
    // each SMS gives one booking, one customer per number, and the
    // automatic acceptance never goes past the covers of the meal.
    void ricevutiUnaVoltaDaDuePostazioni()
    {
        apri(true);
        opzione(QStringLiteral("OPZ_COPAUTO"), QStringLiteral("1"));
        opzione(QStringLiteral("OPZ_MAXCOPF"), QStringLiteral("20"));
        opzione(QStringLiteral("OPZ_MAXCOPN"), QStringLiteral("20"));
        opzione(QStringLiteral("OPZ_CLOSEG"), QStringLiteral("0"));
        opzione(QStringLiteral("OPZ_COPSMS"), QStringLiteral("1"));
        const int quanti = 80;
        for (int i = 0; i < quanti; ++i) {
            // Every fourth number writes twice: a new customer met by both
            // workstations at once, and a repeated booking.
            const int numero = i % 4 == 3 ? i - 1 : i;
            inserisciConChiave(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato)"
                                              " values (?, ?, ?, ?, 0)"),
                               {QStringLiteral("+39333%1").arg(numero, 7, 10, QLatin1Char('0')),
                                QStringLiteral("pren.Cliente%1.2.gio.20").arg(numero), dataOraISO(adesso()),
                                dataOraISO(adesso())},
                               QStringLiteral("id_smsin"));
        }

        const QString via = QDir::current().filePath(QStringLiteral("via"));
        QList<QProcess*> postazioni;
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kVariabileDatabase), server->url());
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(RICEVENTE), {via});
            QVERIFY(p->waitForStarted());
            postazioni << p;
        }
        QFile(via).open(QIODevice::WriteOnly);
        for (QProcess* p : postazioni) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }

        QCOMPARE(val("select count(*) from smsin where stato = 0"), QStringLiteral("0"));
        QCOMPARE(val("select count(*) from bookings"), QString::number(quanti));
        QCOMPARE(val("select count(*) from (select id_smsin_rif from bookings group by id_smsin_rif"
                     " having count(*) > 1) as doppie"),
                 QStringLiteral("0"));
        QCOMPARE(val("select count(*) from (select telefono from mittenti group by telefono"
                     " having count(*) > 1) as doppi"),
                 QStringLiteral("0"));
        QCOMPARE(val("select count(*) from mittenti"), QString::number(quanti - quanti / 4));
        // Each number that wrote twice: one booking standing, the other a
        // duplicate.
        QCOMPARE(val("select count(*) from bookings where msg_scarto = 'PRENOTAZIONE DUPLICATA'"),
                 QString::number(quanti / 4));
        const qint64 accettati = val("select sum(coperti) from bookings where stato = 'A'").toLongLong();
        QCOMPARE(accettati, 20);
        // Every confirmation refers to its own booking: keys taken from the
        // insert, never from another workstation's row.
        QCOMPARE(val("select count(*) from bookings b, smsout s where b.id_smsout_rif = s.id_smsout"
                     " and s.id_book_rif = b.id_book"),
                 val("select count(*) from bookings where stato = 'A'"));
        QCOMPARE(val("select count(*) from smsout"), val("select count(*) from bookings where stato = 'A'"));
    }

    // Inside a transaction a row another workstation is processing is left
    // out, not waited for, and not processed a second time.
    void smsInLavorazioneAltroveSaltato()
    {
        apri(true);
        const qint64 a = inserisciConChiave(
            QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) values (?, ?, ?, ?, 0)"),
            {QStringLiteral("+393330000001"), QStringLiteral("pren.Neri.2.gio.20"), dataOraISO(adesso()),
             dataOraISO(adesso())},
            QStringLiteral("id_smsin"));
        const qint64 b = inserisciConChiave(
            QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) values (?, ?, ?, ?, 0)"),
            {QStringLiteral("+393330000002"), QStringLiteral("pren.Bruni.3.gio.20"), dataOraISO(adesso()),
             dataOraISO(adesso())},
            QStringLiteral("id_smsin"));
        AltraPostazione altra;
        QVERIFY(altra.esegui(QStringLiteral("begin")));
        QVERIFY(altra.esegui(QStringLiteral("select stato from smsin where id_smsin = ? for update"), {a}));
        Ricevi();
        QCOMPARE(val("select stato from smsin where id_smsin = ?", {a}), QStringLiteral("0"));
        QCOMPARE(val("select stato from smsin where id_smsin = ?", {b}), QStringLiteral("1"));
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("1"));
        // The other one finished without it (it crashed): processed next time.
        QVERIFY(altra.esegui(QStringLiteral("rollback")));
        Ricevi();
        QCOMPARE(val("select stato from smsin where id_smsin = ?", {a}), QStringLiteral("1"));
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("2"));
    }

    // Two operators accept the same booking at once: the second one's
    // change waits for the first, then finds it changed and is refused.
    void secondoOperatoreRifiutato()
    {
        apri(true);
        const qint64 cliente = inserisciConChiave(
            QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values ('+393331234567', 'ROSSI', '')"),
            {}, QStringLiteral("id_mittente"));
        const qint64 id = inserisciConChiave(
            QStringLiteral("insert into bookings (id_mittente, nominativo, coperti, giorno, ora, zona, pasto,"
                           " stato) values (?, 'ROSSI', 4, '2026-12-17', '20:00', 'F', 'C', 'L')"),
            {cliente}, QStringLiteral("id_book"));

        QSemaphore preso;
        QSemaphore fatto;
        QThread* primo = QThread::create([&] {
            const QString nome = QStringLiteral("primo_operatore");
            {
                QString errore;
                QSqlDatabase db = collegaServer(impostazioneAperta().server, nome, &errore);
                QSqlQuery q(db);
                q.exec(QStringLiteral("begin"));
                q.prepare(QStringLiteral("update bookings set stato = 'A' where id_book = ? and stato = 'L'"));
                q.addBindValue(id);
                q.exec();
                preso.release();
                QThread::msleep(300); // the first operator's transaction still open
                q.exec(QStringLiteral("commit"));
                db.close();
            }
            QSqlDatabase::removeDatabase(nome);
            fatto.release();
        });
        primo->start();
        QVERIFY(preso.tryAcquire(1, 10000));
        // The second operator saw it in the waiting list too.
        QVERIFY(!aggiornaSeNelloStato(id, statoDellArea(0), QStringLiteral("stato = 'C'"), {}));
        QVERIFY(fatto.tryAcquire(1, 10000));
        primo->wait();
        delete primo;
        QCOMPARE(val("select stato from bookings where id_book = ?", {id}), QStringLiteral("A"));

        // A dialog open on the booking while another workstation changes
        // its covers: the dialog's change is refused; one opened afterwards
        // goes through.
        const PrenotazioneVista vista = leggiPrenotazioneVista(id);
        QVERIFY(vista.trovata);
        {
            AltraPostazione altra;
            QVERIFY(altra.esegui(QStringLiteral("update bookings set coperti = 6 where id_book = ?"), {id}));
        }
        QVERIFY(!aggiornaPrenotazioneVista(vista, QStringLiteral("tavolo = ?"), {QStringLiteral("12")}));
        QCOMPARE(val("select tavolo from bookings where id_book = ?", {id}), QStringLiteral("0"));
        QVERIFY(aggiornaPrenotazioneVista(leggiPrenotazioneVista(id), QStringLiteral("tavolo = ?"),
                                          {QStringLiteral("12")}));
        QCOMPARE(val("select tavolo from bookings where id_book = ?", {id}), QStringLiteral("12"));
    }

    // Another workstation's commit reaches this one's watch through the
    // server's announcement, also when this connection ran statements
    // after it (the announcement then waits inside the driver); this
    // workstation's own changes and the gateway's state are not "other
    // data".
    void annuncioAUnAltraPostazione()
    {
        apri(true);
        OsservatoreArchivio osservatore;
        QSignalSpy cambiato(&osservatore, &OsservatoreArchivio::cambiato);
        osservatore.avvia();
        AltraPostazione altra;

        QVERIFY(altra.esegui(QStringLiteral("insert into mittenti (telefono, nominativo, tipo)"
                                            " values ('+393330000009', 'VERDI', '')")));
        QCOMPARE(val("select count(*) from mittenti"), QStringLiteral("1"));
        QVERIFY(cambiato.wait(2000));
        QVERIFY(osservatore.altriCambiamenti());

        cambiato.clear();
        scriviSQL(QStringLiteral("update mittenti set nominativo = 'VERDI G.'"));
        QVERIFY(altra.esegui(QStringLiteral("insert into param (chiave, valore) values ('WORK_SMSG', '1')")));
        QVERIFY(cambiato.wait(2000));
        QVERIFY(!osservatore.altriCambiamenti());

        osservatore.ferma();
        cambiato.clear();
        QVERIFY(altra.esegui(QStringLiteral("delete from mittenti")));
        QVERIFY(!cambiato.wait(300));
    }

    // The server drops the programs' connection; the next statement opens a
    // new one, and the watch listens on it again: another workstation's
    // change still reaches this one, and what was missed meanwhile counts.
    void annuncioDopoUnaNuovaConnessione()
    {
        apri(true);
        OsservatoreArchivio osservatore(100);
        QSignalSpy cambiato(&osservatore, &OsservatoreArchivio::cambiato);
        osservatore.avvia();
        AltraPostazione altra;
        const QString pid = val("select pg_backend_pid()");
        QVERIFY(altra.esegui(QStringLiteral("select pg_terminate_backend(cast(? as integer))"), {pid}));
        QTRY_VERIFY(val("select pg_backend_pid()") != pid); // the runner opened a new one
        QVERIFY(cambiato.wait(2000));
        QVERIFY(osservatore.altriCambiamenti());

        cambiato.clear();
        QVERIFY(altra.esegui(QStringLiteral("insert into mittenti (telefono, nominativo, tipo)"
                                            " values ('+393330000010', 'NERI', '')")));
        QVERIFY(cambiato.wait(2000));
        QVERIFY(osservatore.altriCambiamenti());
        osservatore.ferma();
    }

    // A workstation without the phone starts no gateway, in any mode, and
    // says so; one with the phone starts it.
    void postazioneSenzaTelefono()
    {
        apri(false);
        registraLanci();
        opzione(QStringLiteral("OPZ_ASCOLTO"), QStringLiteral("1"));

        AscoltoTerminale ascolto;
        ascolto.avvia();
        QVERIFY(!ascolto.attivo());
        QVERIFY(!lanciaTelvara(QStringLiteral("ASC")));
        QVERIFY(!inviaRicevi(QStringLiteral("IN")));
        ascolto.richiediScambio();
        QCOMPARE(lanci, QStringList{});
        CicloScambio ciclo;
        QVERIFY2(ciclo.testoContoRovescia().startsWith(QLatin1String("Postazione senza telefono")),
                 qPrintable(ciclo.testoContoRovescia()));
        ascolto.termina();
        QCOMPARE(val("select count(*) from param where chiave = 'WORK_RICHIESTA'"), QStringLiteral("0"));
    }

    // The phone claimed by one workstation: a second one set to have it
    // too is told and starts nothing, until the first's claim is left or
    // goes stale.
    void telefonoGiaUsatoAltrove()
    {
        apri(true);
        registraLanci();
        impostaAdesso(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));

        QVERIFY(confermaTelefono());
        QVERIFY(lanciaTelvara(QStringLiteral("ASC")));
        QCOMPARE(lanci.size(), 1);

        impostaNomePostazione(QStringLiteral("sala"));
        QVERIFY(!confermaTelefono());
        QCOMPARE(telefonoAltrove(), QStringLiteral("cassa"));
        QVERIFY(!lanciaTelvara(QStringLiteral("ASC")));
        QCOMPARE(lanci.size(), 1);
        QVERIFY2(testoSenzaTelefono().contains(QStringLiteral("già usato dalla postazione cassa")),
                 qPrintable(testoSenzaTelefono()));

        // The desk closed without a word (a crash): after a while the
        // claim is stale and the room takes it.
        impostaAdesso(QDateTime(QDate(2026, 12, 15), QTime(10, 0)).addSecs(kTelefonoScadutoSecondi + 5));
        QVERIFY(confermaTelefono());
        QVERIFY(lanciaTelvara(QStringLiteral("ASC")));
        QCOMPARE(lanci.size(), 2);
        lasciaTelefono();
        QCOMPARE(val("select count(*) from param where chiave = ?", {QString::fromLatin1(kChiaveTelefono)}),
                 QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestPostazioniPg)
#include "test_postazioni_pg.moc"
