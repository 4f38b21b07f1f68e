#include "database.h"

#include "dialetto.h"
#include "errorlog.h"
#include "runner.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <unistd.h>

namespace {
const char* const kSchema[] = {
    "create table param (chiave text, valore text)",
    "create index ix_param_chiave on param (chiave)",

    "create table smsin ("
    " id_smsin integer primary key autoincrement, mitt text, messaggio text,"
    " data_invio text, data_ricez text, stato integer not null default 0, msg_scarto text)",
    "create index ix_smsin_stato on smsin (stato, data_ricez)",
    "create index ix_smsin_mitt on smsin (mitt)",

    "create table smsout ("
    " id_smsout integer primary key autoincrement, dest text, messaggio text,"
    " stato integer not null default 0, id_book_rif integer not null default 0,"
    " giorno text, pasto text, data_invio text)",
    "create index ix_smsout_stato on smsout (stato, id_book_rif)",
    "create index ix_smsout_giorno on smsout (giorno, pasto)",

    "create table bookings ("
    " id_book integer primary key autoincrement, dt_ricezione text, id_mittente integer,"
    " nominativo text, coperti integer, giorno text, ora text, zona text, pasto text,"
    " nota text, msg_scarto text, stato text, id_smsin_rif integer not null default 0,"
    " id_smsout_rif integer not null default 0, tipo text, tavolo text)",
    "create index ix_bookings_giorno on bookings (giorno, pasto, stato, zona, coperti)",
    "create index ix_bookings_mittente on bookings (id_mittente, giorno, pasto)",

    "create table mittenti ("
    " id_mittente integer primary key autoincrement, telefono text, nominativo text, tipo text)",
    "create index ix_mittenti_telefono on mittenti (telefono)",
    "create index ix_mittenti_tipo on mittenti (tipo)",

    "create table stat_mittenti ("
    " id_mittente integer, tot_pren integer not null default 0,"
    " tot_coperti integer not null default 0, tot_canc integer not null default 0,"
    " tot_modi integer not null default 0, ultima_pren text)",
    "create index ix_stat_mittenti on stat_mittenti (id_mittente)",

    "create table segnaposto ("
    " nome1 text, cop1 text, dataora1 text, tav1 text, zona1 text,"
    " nome2 text, cop2 text, dataora2 text, tav2 text, zona2 text)",

    "create table log_bookings ("
    " id_log integer primary key autoincrement, dt_evento text, id_book integer, evento text)",
};

// Added since the first schema: made in a new file with the rest and, at the
// start of either program, in a file that lacks them. Each must be safe to
// run again.
const char* const kAggiunte[] = {
    // The parts of long SMS waiting for the rest of their set (stato 0), and
    // those already joined into an smsin row (1), kept a while so that a
    // part listed again is known.
    "create table if not exists smsin_parti ("
    " id_parte integer primary key autoincrement, mitt text, riferimento integer,"
    " riferimento16 integer not null default 0, totale integer, numero integer,"
    " data_invio text, data_ricez text, pdu text, lunghezza integer, stato integer not null default 0)",
    "create index if not exists ix_smsin_parti on smsin_parti (mitt, riferimento, totale, numero)",
    // The gateway looks for an SMS it stored already before storing it.
    "create index if not exists ix_smsin_doppi on smsin (mitt, data_invio)",

    // A promotion queued for many customers at once, found and stopped as one.
    "create table if not exists campagne ("
    " id_campagna integer primary key autoincrement, dt_creazione text, testo text,"
    " destinatari text, numero_sms integer not null default 0)",
    // Phones that asked for no more promotions (STOP), by chiaveTelefono.
    "create table if not exists no_pubblicita ("
    " id_rinuncia integer primary key autoincrement, chiave text, telefono text, dt_richiesta text)",
    "create index if not exists ix_no_pubblicita on no_pubblicita (chiave)",
    // The queue window reads the newest rows first, by state, by kind, by
    // day; campaigns and the help answers are looked up by their own.
    "create index if not exists ix_smsout_coda on smsout (stato, id_smsout)",
    "create index if not exists ix_smsout_tipo on smsout (tipo, id_smsout)",
    "create index if not exists ix_smsout_stato_tipo on smsout (stato, tipo, id_smsout)",
    "create index if not exists ix_smsout_data_coda on smsout (data_coda, id_smsout)",
    // What was sent to one phone lately: the echo check of every unreadable SMS.
    "create index if not exists ix_smsout_dest on smsout (dest, data_coda)",
    // The few bookings whose reminder waits for an answer, looked up for
    // every unreadable SMS and every SI or NO.
    "create index if not exists ix_bookings_promemoria on bookings (promemoria, giorno)",
    "create index if not exists ix_smsout_campagna on smsout (id_campagna, stato)",
};

// Columns added since the first schema, each only where it is missing. They
// come before kAggiunte, whose indexes may use them.
struct ColonnaAggiunta {
    const char* tabella;
    const char* colonna;
    const char* tipo;
};
const ColonnaAggiunta kColonneAggiunte[] = {
    // What an outgoing SMS is for (common/tiposms.h), when it was queued,
    // and the promotion it belongs to.
    {"smsout", "tipo", "integer not null default 0"},
    {"smsout", "data_coda", "text"},
    {"smsout", "id_campagna", "integer not null default 0"},
    // The reminder of the day before: 0 none yet, 1 queued and waiting for
    // a reply, 2 confirmed by the customer, 3 cancelled by the customer, 4
    // none to send (cancelled by the staff before it went, or the customer
    // was told of the booking after the hour of reminders); the reminder's
    // smsout row; the customer did not come.
    {"bookings", "promemoria", "integer not null default 0"},
    {"bookings", "id_smsout_promemoria", "integer not null default 0"},
    {"bookings", "non_presentato", "integer not null default 0"},
    {"stat_mittenti", "tot_assenze", "integer not null default 0"},
};

// The rows queued before smsout had its kinds get one from what they hold:
// an answer about a booking, a notice to an administrator's phone, a
// promotion (no booking, no meal); the rest (the gateway's credit request)
// stays "other". Their queuing time is taken from their sending time.
const char* const kClassificaSMS[] = {
    "update smsout set tipo = case"
    " when id_book_rif > 0 then 1"
    " when dest in (select telefono from mittenti where tipo = 'A') then 2"
    " when pasto = '-' then 3 else 0 end",
    "update smsout set data_coda = coalesce(data_invio, giorno || ' 00:00:00') where data_coda is null",
};

// The lock that the two programs take on PostgreSQL while they add them.
constexpr qint64 kChiaveAggiornamento = 0x52697374; // "Rist"

ImpostazioneDatabase& impostazioneCorrente()
{
    static ImpostazioneDatabase imp;
    return imp;
}

void impostaSessione(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    for (const QString& s : impostazioniSessione(motoreDi(db)))
        q.exec(s);
}

QString nomeProgramma()
{
    return programma() == Programma::Telvara ? QStringLiteral("telvara") : QStringLiteral("ristavo");
}

bool apriFileSQLite(const QString& percorso)
{
    chiudiDatabase();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                QString::fromLatin1(kConnessione));
    // mode=rw: never create an empty file in place of a missing database.
    const QString uri = QStringLiteral("file:%1?mode=rw")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(
                                QFileInfo(percorso).absoluteFilePath(), "/")));
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
                             .arg(kAttesaOccupatoMs));
    if (!db.open())
        return false;
    impostaSessione(db);
    ImpostazioneDatabase imp;
    imp.fileSQLite = QFileInfo(percorso).absoluteFilePath();
    impostazioneCorrente() = imp;
    return true;
}
} // namespace

bool creaDatabase(const QString& percorso)
{
    if (QFileInfo::exists(percorso))
        return false;
    bool ok = true;
    {
        const QString nome = QStringLiteral("crea_%1").arg(quintptr(&ok));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(percorso);
        if (!db.open()) {
            ok = false;
        } else {
            impostaSessione(db);
            ok = creaTabelle(db);
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
    if (!ok)
        QFile::remove(percorso);
    return ok;
}

namespace {
QString aggiuntaColonna(const ColonnaAggiunta& c)
{
    return QStringLiteral("alter table %1 add column %2 %3")
        .arg(QLatin1String(c.tabella), QLatin1String(c.colonna), QLatin1String(c.tipo));
}

// Adds the missing columns through `esegui`; true when smsout got its kinds
// now, so that its older rows are to be classified.
bool aggiungiColonne(const QSqlDatabase& db, const std::function<bool(const QString&)>& esegui, bool* ok)
{
    const MotoreDatabase motore = motoreDi(db);
    bool tipiNuovi = false;
    for (const ColonnaAggiunta& c : kColonneAggiunte) {
        if (colonneDi(db, QLatin1String(c.tabella)).contains(QLatin1String(c.colonna), Qt::CaseInsensitive))
            continue;
        *ok = *ok && esegui(istruzioneSchema(motore, aggiuntaColonna(c)));
        tipiNuovi = tipiNuovi || QLatin1String(c.colonna) == QLatin1String("tipo");
    }
    return tipiNuovi;
}
} // namespace

bool aggiungiColonna(const QString& tabella, const QString& colonna, const QString& tipo)
{
    if (colonneDi(connessione(), tabella).contains(colonna, Qt::CaseInsensitive))
        return false;
    scriviSQL(istruzioneSchema(motoreAperto(),
                               QStringLiteral("alter table %1 add column %2 %3").arg(tabella, colonna, tipo)));
    return true;
}

bool creaTabelle(const QSqlDatabase& db)
{
    const MotoreDatabase motore = motoreDi(db);
    QSqlQuery q(db);
    bool ok = q.exec(inizioTransazione(motore));
    for (const char* s : kSchema)
        ok = ok && q.exec(istruzioneSchema(motore, QString::fromLatin1(s)));
    aggiungiColonne(db, [&q](const QString& s) { return q.exec(s); }, &ok);
    for (const char* s : kAggiunte)
        ok = ok && q.exec(istruzioneSchema(motore, QString::fromLatin1(s)));
    for (const QString& s : istruzioniAnnuncio(motore))
        ok = ok && q.exec(s);
    ok = ok && q.exec(QStringLiteral("commit"));
    if (!ok)
        q.exec(QStringLiteral("rollback"));
    return ok;
}

bool schemaPresente(const QSqlDatabase& db)
{
    return tabelleDi(db).contains(QStringLiteral("bookings"));
}

QStringList tabelleDelloSchema()
{
    static QStringList tabelle;
    if (!tabelle.isEmpty())
        return tabelle;
    const QString nome = QStringLiteral("schema_in_memoria");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open() && creaTabelle(db))
            tabelle = tabelleDi(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return tabelle;
}

bool aggiornaSchema(const QSqlDatabase& db)
{
    const MotoreDatabase motore = motoreDi(db);
    QSqlQuery q(db);
    bool ok = true;
    const bool classifica = aggiungiColonne(db, [&q](const QString& s) { return q.exec(s); }, &ok);
    if (!ok)
        return false;
    if (classifica)
        for (const char* s : kClassificaSMS)
            if (!q.exec(QString::fromLatin1(s)))
                return false;
    for (const char* s : kAggiunte)
        if (!q.exec(istruzioneSchema(motore, QString::fromLatin1(s))))
            return false;
    for (const QString& s : istruzioniAnnuncio(motore))
        if (!q.exec(s))
            return false;
    return true;
}

void aggiornaSchema()
{
    const MotoreDatabase motore = motoreAperto();
    // Both programs run it at their start, perhaps at once: in one
    // transaction, which the other waits for, nothing is added twice.
    // PostgreSQL takes no lock at "begin": the lock is asked for.
    Transazione t;
    if (const QString blocco = bloccoFinoAllaFine(motore); !blocco.isEmpty())
        scriviSQL(blocco, {kChiaveAggiornamento});
    bool ok = true;
    const bool classifica = aggiungiColonne(connessione(), [](const QString& s) {
        scriviSQL(s);
        return true;
    }, &ok);
    if (classifica)
        for (const char* s : kClassificaSMS)
            scriviSQL(QString::fromLatin1(s));
    for (const char* s : kAggiunte)
        scriviSQL(istruzioneSchema(motore, QString::fromLatin1(s)));
    for (const QString& s : istruzioniAnnuncio(motore))
        scriviSQL(s);
    t.conferma();
}

bool apriDatabase()
{
    return apriDatabase(leggiImpostazioneDatabase());
}

bool apriDatabase(const QString& percorso)
{
    return apriFileSQLite(percorso);
}

bool apriDatabase(const ImpostazioneDatabase& impostazione)
{
    if (!impostazione.valida()) {
        chiudiDatabase();
        registraErroreSQL(0, impostazione.errore, QString());
        return false;
    }
    if (!impostazione.suServer())
        return apriFileSQLite(impostazione.fileSQLite);
    chiudiDatabase();
    QString errore;
    QSqlDatabase db = collegaServer(impostazione.server, QString::fromLatin1(kConnessione), &errore);
    if (!db.isOpen()) {
        registraErroreSQL(0, errore, QString());
        return false;
    }
    impostazioneCorrente() = impostazione;
    return true;
}

const ImpostazioneDatabase& impostazioneAperta()
{
    return impostazioneCorrente();
}

QSqlDatabase collegaServer(const ServerDatabase& server, const QString& nome, QString* errore)
{
    // Whatever a log or a message box shows from now on, never this.
    nascondiNelRegistro(server.password);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *errore = QStringLiteral("Manca il driver PostgreSQL di Qt (pacchetto libqt6sql6-psql): impossibile "
                                 "collegarsi a ")
            + urlMascherato(server);
        return QSqlDatabase();
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
    db.setHostName(server.host);
    db.setPort(server.porta);
    db.setUserName(server.utente);
    db.setPassword(server.password);
    db.setDatabaseName(server.database);
    db.setConnectOptions(opzioniDriver(server, nomeProgramma()));
    if (!db.open()) {
        *errore = QStringLiteral("Impossibile collegarsi a %1: %2")
                      .arg(urlMascherato(server), db.lastError().text().simplified());
        // The connection stays registered under `nome`, closed, for the
        // caller to remove.
        return db;
    }
    impostaSessione(db);
    return db;
}

void chiudiDatabase()
{
    svuotaCacheComandi();
    impostazioneCorrente() = ImpostazioneDatabase();
    const QString nome = QString::fromLatin1(kConnessione);
    if (!QSqlDatabase::contains(nome))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

QSqlDatabase connessione()
{
    return QSqlDatabase::database(QString::fromLatin1(kConnessione), false);
}

QString compattaIn(const QString& destinazione, int* numeroErrore)
{
    QSqlQuery q(connessione());
    q.prepare(QStringLiteral("vacuum into ?"));
    q.addBindValue(destinazione);
    if (q.exec()) {
        // The copy is renamed over the database at start: it must be on disk
        // before that, not only in the page cache.
        QFile f(destinazione);
        if (f.open(QIODevice::ReadWrite))
            ::fsync(f.handle());
        return {};
    }
    const QSqlError e = q.lastError();
    if (numeroErrore)
        *numeroErrore = e.nativeErrorCode().toInt();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}
