/*
 * Copies a Ristavo SQLite archive into an empty PostgreSQL database and checks the result.
 * comandoSposta reads the arguments and the settings to find the server, then calls
 * spostaSuServer. That function holds both programs' lock files, opens the file read-only and
 * connects to the server. It refuses a non-empty target or an unknown table, creates the schema,
 * and copies every schema table in one transaction through copiaTabella, aligning keys before the
 * commit. It then counts each table on both sides, and rapportoSpostamento turns those counts into
 * printed lines and a verdict.
 */
#include "sposta.h"

#include "database.h"
#include "dialetto.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

// Fixed connection names, so addDatabase never touches the default connection; Connessioni removes
// the connections by these same names.
const QString kOrigine = QStringLiteral("sposta_origine");
const QString kDestinazione = QStringLiteral("sposta_destinazione");
// Rows per insert: one statement carries many, so that a large file does
// not take one round trip to the server per row.
constexpr int kRighePerLotto = 200;

// The two connections, removed whatever way the move ends.
struct Connessioni {
    QSqlDatabase origine;
    QSqlDatabase destinazione;
    // Each handle is closed and replaced by an empty one before removeDatabase, since removing a
    // connection that a QSqlDatabase object still refers to leaves it in use. The query in
    // spostaSuServer is declared after its Connessioni, so it is already destroyed when this runs.
    ~Connessioni()
    {
        origine.close();
        destinazione.close();
        origine = QSqlDatabase();
        destinazione = QSqlDatabase();
        QSqlDatabase::removeDatabase(kOrigine);
        QSqlDatabase::removeDatabase(kDestinazione);
    }
};

// One server column, in information_schema order; intera chooses between convertiIntero and
// convertiTesto for its values in copiaTabella.
struct ColonnaServer {
    QString nome;
    bool intera = false;
};

// Quoted by the driver's own rules, so table and column names can be spliced into SQL text.
QString identificatore(const QSqlDatabase& db, const QString& nome)
{
    return db.driver()->escapeIdentifier(nome, QSqlDriver::FieldName);
}

// Fails when the count query cannot run or returns no row; the error is simplified to a single
// line.
bool contaRighe(const QSqlDatabase& db, const QString& tabella, qint64* righe, QString* errore)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from ") + identificatore(db, tabella)) || !q.next()) {
        *errore = q.lastError().text().simplified();
        return false;
    }
    *righe = q.value(0).toLongLong();
    return true;
}

// Limited to the current schema. If the query fails the list is empty, and copiaTabella then
// reports the file's first column as missing on the server.
QList<ColonnaServer> colonneServer(const QSqlDatabase& db, const QString& tabella)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select column_name, data_type from information_schema.columns"
                             " where table_schema = current_schema() and table_name = ?"
                             " order by ordinal_position"));
    q.addBindValue(tabella);
    q.exec();
    QList<ColonnaServer> out;
    while (q.next()) {
        const QString tipo = q.value(1).toString();
        // Only bigint, integer and smallint count as whole numbers; every other type, numeric
        // included, takes the text path.
        out.append({q.value(0).toString(), tipo == QLatin1String("bigint") || tipo == QLatin1String("integer")
                                               || tipo == QLatin1String("smallint")});
    }
    return out;
}

// SQLite keeps whatever a statement wrote; the server takes a whole number
// only where the column holds numbers.
bool convertiIntero(const QVariant& v, QVariant* out)
{
    // A null stays null and counts as converted, whatever the column.
    if (v.isNull()) {
        *out = QVariant();
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *out = v.toLongLong();
        return true;
    // A stored 3.0 becomes 3, while 3.5 fails and stops the copy with the row number.
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d != std::floor(d))
            return false;
        *out = qint64(d);
        return true;
    }
    // Text and other types go through their string form, trimmed: " 42 " becomes 42, "abc" fails.
    default: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        *out = n;
        return true;
    }
    }
}

// Blobs are decoded as UTF-8; any other value takes its string form, so an integer 7 in a text
// column arrives as "7".
QVariant convertiTesto(const QVariant& v)
{
    if (v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Copies the rows of one table; false with the reason on the first
// failure.
bool copiaTabella(Connessioni& c, const QString& tabella, QString* errore)
{
    const QStringList colonneFile = colonneDi(c.origine, tabella);
    if (colonneFile.isEmpty())
        return true; // a file made before the table existed
    const QList<ColonnaServer> colonneDb = colonneServer(c.destinazione, tabella);
    // Every column of the file must exist on the server, or the copy stops before a single row is
    // read. Server columns missing from the file are left out of the insert.
    for (const QString& colonna : colonneFile) {
        bool trovata = false;
        for (const ColonnaServer& s : colonneDb)
            trovata = trovata || s.nome == colonna;
        if (!trovata) {
            *errore = QStringLiteral("la colonna %1 della tabella %2 non c'è sul server").arg(colonna, tabella);
            return false;
        }
    }
    // The columns both have, and the hidden "rowid" of a table without a
    // key: SQLite's own row number, so that the order of insertion stays.
    QList<ColonnaServer> copiate;
    QStringList lette;
    // The list follows the server's column order, so copiate, lette and nomi share each index i,
    // and so do the values read.
    for (const ColonnaServer& s : colonneDb) {
        if (colonneFile.contains(s.nome)) {
            copiate << s;
            lette << identificatore(c.origine, s.nome);
        } else if (s.nome == QLatin1String("rowid")) {
            copiate << s;
            lette << QStringLiteral("rowid");
        }
    }

    QSqlQuery lettura(c.origine);
    lettura.setForwardOnly(true);
    // Ordering by rowid writes rows on the server in their insertion order; forward-only reading
    // passes over the rows once.
    if (!lettura.exec(QStringLiteral("select %1 from %2 order by rowid")
                          .arg(lette.join(QStringLiteral(", ")), identificatore(c.origine, tabella)))) {
        *errore = QStringLiteral("lettura della tabella %1: %2").arg(tabella, lettura.lastError().text().simplified());
        return false;
    }

    QStringList nomi;
    for (const ColonnaServer& s : copiate)
        nomi << identificatore(c.destinazione, s.nome);
    // With three columns the placeholder group is "(?,?,?)", and istruzione(2) yields "insert into
    // t (a, b, c) values (?,?,?),(?,?,?)".
    const QString segnaposti = '(' + QStringList(copiate.size(), QStringLiteral("?")).join(',') + ')';
    auto istruzione = [&](int righe) {
        return QStringLiteral("insert into %1 (%2) values ")
                   .arg(identificatore(c.destinazione, tabella), nomi.join(QStringLiteral(", ")))
            + QStringList(righe, segnaposti).join(',');
    };

    // The full-size statement is prepared once and reused for every full batch; only the leftover
    // rows need a statement of their own.
    QSqlQuery lottoPieno(c.destinazione);
    if (!lottoPieno.prepare(istruzione(kRighePerLotto))) {
        *errore = QStringLiteral("tabella %1: %2").arg(tabella, lottoPieno.lastError().text().simplified());
        return false;
    }
    QVariantList valori;
    int righeNelLotto = 0;
    qint64 numeroRiga = 0;
    // Binds by position: valori holds the batch's values row after row, for example 200 rows of 3
    // columns give 600 values matching the 600 placeholders. After a successful write the batch
    // starts empty again.
    auto scrivi = [&](QSqlQuery& q) {
        for (int i = 0; i < valori.size(); ++i)
            q.bindValue(i, valori.at(i));
        if (!q.exec()) {
            *errore = QStringLiteral("scrittura della tabella %1: %2").arg(tabella, q.lastError().text().simplified());
            return false;
        }
        valori.clear();
        righeNelLotto = 0;
        return true;
    };
    while (lettura.next()) {
        ++numeroRiga;
        for (int i = 0; i < copiate.size(); ++i) {
            const QVariant v = lettura.value(i);
            if (!copiate.at(i).intera) {
                valori << convertiTesto(v);
                continue;
            }
            QVariant n;
            if (!convertiIntero(v, &n)) {
                *errore = QStringLiteral("tabella %1, riga %2: la colonna %3 vuole un numero intero e contiene «%4»")
                              .arg(tabella, QString::number(numeroRiga), copiate.at(i).nome, v.toString().left(40));
                return false;
            }
            valori << n;
        }
        // Writes only when a batch is full: 450 rows give two writes of 200, and the remaining 50
        // go through the statement prepared below.
        if (++righeNelLotto == kRighePerLotto && !scrivi(lottoPieno))
            return false;
    }
    // next() also returns false on a read error, which is told apart here from the plain end of
    // rows.
    if (lettura.lastError().isValid()) {
        *errore = QStringLiteral("lettura della tabella %1: %2").arg(tabella, lettura.lastError().text().simplified());
        return false;
    }
    if (righeNelLotto > 0) {
        QSqlQuery resto(c.destinazione);
        if (!resto.prepare(istruzione(righeNelLotto))) {
            *errore = QStringLiteral("tabella %1: %2").arg(tabella, resto.lastError().text().simplified());
            return false;
        }
        if (!scrivi(resto))
            return false;
    }
    return true;
}

// Empty: only Ristavo's tables, none with rows.
bool destinazioneVuota(const QSqlDatabase& db, const QString& descrizione, QString* errore)
{
    // Any table outside Ristavo's schema stops the check, and each of Ristavo's tables must count
    // zero rows. A database where Ristavo only created its tables therefore passes.
    const QStringList nostre = tabelleDelloSchema();
    for (const QString& t : tabelleDi(db)) {
        if (!nostre.contains(t)) {
            *errore = QStringLiteral("Il database %1 non è vuoto: contiene la tabella «%2», che non è di Ristavo. "
                                     "I dati si spostano solo in un database nuovo.")
                          .arg(descrizione, t);
            return false;
        }
        qint64 righe = 0;
        if (!contaRighe(db, t, &righe, errore))
            return false;
        if (righe > 0) {
            *errore = QStringLiteral("Il database %1 non è vuoto: la tabella %2 ha già %3 righe. "
                                     "I dati si spostano solo in un database nuovo.")
                          .arg(descrizione, t, QString::number(righe));
            return false;
        }
    }
    return true;
}

QString usoComando()
{
    return QStringLiteral(
        "Uso: ristavo-sposta [--da FILE] [--su postgresql://utente@server:porta/database]\n"
        "Copia l'archivio di Ristavo (FILE, per difetto Ristavo.db nella cartella corrente) in un database\n"
        "PostgreSQL vuoto e confronta le righe di ogni tabella. Senza --su il database è quello\n"
        "impostato in RISTAVO_DB o nel file Ristavo.conf della cartella dell'archivio.\n"
        "La password non si scrive sulla riga di comando: va in Ristavo.conf, in RISTAVO_DB o in ~/.pgpass.");
}

} // namespace

EsitoSpostamento spostaSuServer(const QString& fileSQLite, const ServerDatabase& server)
{
    EsitoSpostamento esito;
    const QFileInfo file(fileSQLite);
    if (!file.isFile()) {
        esito.errore = QStringLiteral("L'archivio %1 non esiste.").arg(file.absoluteFilePath());
        return esito;
    }
    // Neither program may write the file while it is copied, nor start on
    // it meanwhile: their single-instance locks are held until the end.
    const QString cartella = file.absolutePath();
    QLockFile bloccoRistavo(QDir(cartella).absoluteFilePath(QStringLiteral("Ristavo.lock")));
    QLockFile bloccoTelvara(QDir(cartella).absoluteFilePath(QStringLiteral("Telvara.lock")));
    // A stale time of 0 stops either lock from being judged stale by its age, and tryLock(0) does
    // not wait. Both locks are released at return, after the connections declared later have been
    // removed.
    bloccoRistavo.setStaleLockTime(0);
    bloccoTelvara.setStaleLockTime(0);
    if (!bloccoRistavo.tryLock(0) || !bloccoTelvara.tryLock(0)) {
        esito.errore = QStringLiteral("Ristavo o Telvara è aperto sulla cartella %1: chiuderlo prima di spostare i dati.")
                           .arg(cartella);
        return esito;
    }

    Connessioni c;
    c.origine = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOrigine);
    // A read-only URI; the path is percent-encoded except for its slashes, so a space becomes %20.
    // QSQLITE_OPEN_URI makes SQLite parse it as a URI.
    c.origine.setDatabaseName(QStringLiteral("file:%1?mode=ro")
                                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(file.absoluteFilePath(), "/"))));
    c.origine.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    // One message covers both a file that cannot be opened and a file without Ristavo's schema.
    if (!c.origine.open() || !schemaPresente(c.origine)) {
        esito.errore = QStringLiteral("%1 non è un archivio di Ristavo leggibile.").arg(file.absoluteFilePath());
        return esito;
    }

    // All messages about the server below use this description rather than the address as given.
    const QString descrizione = urlMascherato(server);
    QString errore;
    c.destinazione = collegaServer(server, kDestinazione, &errore);
    if (!c.destinazione.isOpen()) {
        esito.errore = errore;
        return esito;
    }
    // The server is checked before the file's tables, so a non-empty target is reported first.
    if (!destinazioneVuota(c.destinazione, descrizione, &esito.errore))
        return esito;

    // Only the schema's tables are copied, so an unknown table in the file would otherwise be left
    // behind without notice.
    for (const QString& t : tabelleDi(c.origine)) {
        if (!tabelleDelloSchema().contains(t)) {
            esito.errore = QStringLiteral("L'archivio contiene la tabella «%1», che Ristavo non conosce: "
                                          "spostamento non eseguito.")
                               .arg(t);
            return esito;
        }
    }

    // The tables first, each statement of theirs on its own: a copy that
    // fails later leaves them empty, and the move can be tried again.
    if ((!schemaPresente(c.destinazione) && !creaTabelle(c.destinazione)) || !aggiornaSchema(c.destinazione)) {
        esito.errore = QStringLiteral("Impossibile creare le tabelle di Ristavo in %1.").arg(descrizione);
        return esito;
    }

    QSqlQuery q(c.destinazione);
    // Each failure returns false with errore set, so the single rollback below covers every step
    // that can fail, the commit included.
    const bool fatto = [&] {
        if (!q.exec(inizioTransazione(MotoreDatabase::PostgreSQL))) {
            errore = q.lastError().text().simplified();
            return false;
        }
        // Copies in schema order; a table absent from the file is skipped inside copiaTabella.
        for (const QString& t : tabelleDelloSchema())
            if (!copiaTabella(c, t, &errore))
                return false;
        if (!allineaChiavi(c.destinazione, &errore))
            return false;
        if (!q.exec(QStringLiteral("commit"))) {
            errore = q.lastError().text().simplified();
            return false;
        }
        return true;
    }();
    if (!fatto) {
        // The rollback's own result is not checked; the message relies on the transaction never
        // having been committed.
        q.exec(QStringLiteral("rollback"));
        esito.errore = QStringLiteral("Spostamento non riuscito, nulla è stato scritto su %1: %2").arg(descrizione, errore);
        return esito;
    }

    esito.riuscito = true;
    // Counts run after the commit. A schema table absent from the file keeps nelFile at 0, so a
    // row on the server for it makes the counts differ. A failed count leaves its error in
    // esito.errore and the move unconfirmed.
    for (const QString& t : tabelleDelloSchema()) {
        ConteggioTabella conto;
        conto.tabella = t;
        if (tabelleDi(c.origine).contains(t) && !contaRighe(c.origine, t, &conto.nelFile, &esito.errore))
            esito.riuscito = false;
        if (!contaRighe(c.destinazione, t, &conto.sulServer, &esito.errore))
            esito.riuscito = false;
        if (conto.nelFile != conto.sulServer)
            esito.riuscito = false;
        esito.conteggi << conto;
    }
    return esito;
}

QStringList rapportoSpostamento(const EsitoSpostamento& esito, const QString& nomeFile)
{
    QStringList righe;
    // No counts means the move stopped before counting, so the error is the whole report.
    if (esito.conteggi.isEmpty()) {
        righe << esito.errore;
        return righe;
    }
    // Columns padded by hand: a file name may hold "%1".
    auto riga = [](const QString& tabella, const QString& file, const QString& server) {
        return tabella.leftJustified(16) + ' ' + file.rightJustified(12) + ' ' + server.rightJustified(12);
    };
    // The file name heads the column only when it fits its 12 characters; a longer one would push
    // the right column out of line, so "Archivio" is shown instead.
    righe << riga(QStringLiteral("Tabella"), nomeFile.size() > 12 ? QStringLiteral("Archivio") : nomeFile,
                  QStringLiteral("Server"));
    qint64 totale = 0;
    QStringList diverse;
    for (const ConteggioTabella& c : esito.conteggi) {
        const bool uguali = c.nelFile == c.sulServer;
        righe << riga(c.tabella, QString::number(c.nelFile), QString::number(c.sulServer))
                + (uguali ? QString() : QStringLiteral("   DIVERSO"));
        // The total adds the server-side counts for the success line.
        totale += c.sulServer;
        if (!uguali)
            diverse << c.tabella;
    }
    // Three verdicts: all counts equal, some counts different, or counts equal but a count failed,
    // which shows the counting error.
    if (esito.riuscito) {
        righe << QStringLiteral("Spostamento riuscito: %1 righe in %2 tabelle, ogni conteggio torna.")
                     .arg(QString::number(totale), QString::number(esito.conteggi.size()));
    } else if (!diverse.isEmpty()) {
        righe << QStringLiteral("Spostamento NON riuscito: i conteggi non tornano per %1.")
                     .arg(diverse.join(QStringLiteral(", ")));
    } else {
        righe << QStringLiteral("Spostamento NON verificato: ") + esito.errore;
    }
    return righe;
}

int comandoSposta(const QStringList& argomenti, QTextStream& uscita, QTextStream& errori)
{
    // Without --da the file is Ristavo.db in the working directory.
    QString file = QDir::current().absoluteFilePath(QString::fromLatin1(kNomeDatabase));
    QString url;
    for (int i = 0; i < argomenti.size(); ++i) {
        const QString& a = argomenti.at(i);
        if (a == QLatin1String("--aiuto") || a == QLatin1String("--help") || a == QLatin1String("-h")) {
            uscita << usoComando() << Qt::endl;
            return 0;
        }
        // --da and --su each take the next argument; as the last argument they fall through to the
        // error, and when repeated the last value wins.
        if ((a == QLatin1String("--da") || a == QLatin1String("--su")) && i + 1 < argomenti.size()) {
            (a == QLatin1String("--da") ? file : url) = argomenti.at(++i);
            continue;
        }
        // The bad argument goes through mascheraURL before printing, since it may be an address.
        errori << QStringLiteral("Argomento non valido: ") << mascheraURL(a) << '\n' << usoComando() << Qt::endl;
        return 2;
    }

    ServerDatabase server;
    if (!url.isEmpty()) {
        QString motivo;
        if (!leggiURL(url, &server, &motivo)) {
            errori << QStringLiteral("Indirizzo non valido (%1): %2").arg(mascheraURL(url), motivo) << Qt::endl;
            return 2;
        }
        // A password in --su is refused outright, even when the rest of the address is valid.
        if (!server.password.isEmpty()) {
            errori << QStringLiteral("La password non va scritta sulla riga di comando, dove chiunque usi questo "
                                     "computer la può leggere: mettere l'indirizzo completo in Ristavo.conf o in "
                                     "RISTAVO_DB, oppure la password in ~/.pgpass.")
                   << Qt::endl;
            return 2;
        }
    } else {
        // The settings are read from the folder of the file, which may differ from the working
        // directory when --da is given.
        const ImpostazioneDatabase imp = leggiImpostazioneDatabase(QFileInfo(file).absolutePath());
        if (!imp.valida()) {
            errori << imp.errore << Qt::endl;
            return 2;
        }
        if (!imp.suServer()) {
            errori << QStringLiteral("Manca il database di destinazione: indicarlo con --su, o con la riga "
                                     "\"database = postgresql://...\" di Ristavo.conf, o in RISTAVO_DB.")
                   << Qt::endl;
            return 2;
        }
        server = imp.server;
    }

    uscita << QStringLiteral("Spostamento di %1 in %2").arg(QFileInfo(file).absoluteFilePath(), urlMascherato(server))
           << Qt::endl;
    const EsitoSpostamento esito = spostaSuServer(file, server);
    // Empty counts exit with 1 and only the error on stderr; otherwise the report goes to stdout,
    // with exit 0 only when every count matched.
    if (esito.conteggi.isEmpty()) {
        errori << esito.errore << Qt::endl;
        return 1;
    }
    for (const QString& r : rapportoSpostamento(esito, QFileInfo(file).fileName()))
        uscita << r << '\n';
    uscita.flush();
    return esito.riuscito ? 0 : 1;
}
