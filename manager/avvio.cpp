#include "avvio.h"

#include "motore.h"

#include "database.h"
#include "dialetto.h"
#include "errorlog.h"
#include "immagini.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Set by salvaArchivio when it made the archive at this start.
bool archivioCreato = false;

const QString kDb = QStringLiteral("Ristavo.db");
const QString kTmp = QStringLiteral("RistavoTMP.db");
const QString kBak = QStringLiteral("Ristavo.bak");

// The record of a failed start-up step: the same form as a failed
// statement, with no statement.
void registra(int numero, const QString& descrizione)
{
    registraErroreSQL(numero, descrizione, QString());
}

bool rimuovi(const QString& nome)
{
    if (!QFileInfo::exists(nome))
        return true;
    if (QFile::remove(nome))
        return true;
    registra(0, QStringLiteral("Impossibile eliminare il file ") + nome);
    return false;
}

// A compacted SQLite file, or a pg_dump of the server.
bool compatta(const QString& destinazione)
{
    int numero = 0;
    const QString errore = copiaDatabaseIn(destinazione, &numero);
    if (errore.isEmpty() && QFileInfo(destinazione).size() > 0)
        return true;
    registra(numero, errore.isEmpty() ? QStringLiteral("Copia non riuscita: ") + destinazione : errore);
    // A half-written compaction goes; pg_dump replaces an earlier copy only
    // with a whole one, so that one stays.
    if (compattaAllAvvio(motoreAperto()))
        QFile::remove(destinazione);
    return false;
}

QString copiaDelGiorno(const QString& estensione)
{
    return QStringLiteral("bak/Ristavo_") + formattaData(oggi(), QStringLiteral("yyyymmdd")) + estensione;
}

// Daily copies of earlier months go, whichever month they are of: a month
// without a start would otherwise leave its copies for ever.
bool eliminaCopieVecchie(const QString& estensione)
{
    QDir bak(QStringLiteral("bak"));
    for (const QString& f : copieGiornaliereVecchie(bak.entryList(QDir::Files), oggi(), estensione)) {
        if (!rimuovi(bak.filePath(f)))
            return false;
    }
    return true;
}

// On a server there is no file to compact or to keep as "Ristavo.bak": the
// start opens it (making the tables in a new, empty database), then writes
// the daily copy with pg_dump. A copy that fails is written to "Ristavo.err"
// and the program starts all the same.
bool salvaArchivioServer(const ImpostazioneDatabase& impostazione)
{
    if (!apriDatabase(impostazione))
        return false;
    if (!schemaPresente(connessione())) {
        // Two workstations starting on a new database at once: the second's
        // creation fails (the tables exist) and it goes on with the first's,
        // which is the only one that takes the new archive's defaults.
        archivioCreato = creaTabelle(connessione());
        if (!archivioCreato && !schemaPresente(connessione())) {
            registra(0, QStringLiteral("Impossibile creare le tabelle in ") + impostazione.descrizione());
            return false;
        }
    }
    aggiornaSchema();
    QDir().mkpath(QStringLiteral("bak"));
    if (compatta(copiaDelGiorno(estensioneCopia(MotoreDatabase::PostgreSQL))))
        eliminaCopieVecchie(estensioneCopia(MotoreDatabase::PostgreSQL));
    return true;
}

// Every step stops the chain at its first failure; the database file of this
// start is then left where it is.
void compattaESalva()
{
    if (!apriDatabase(kDb)) {
        registra(0, QStringLiteral("Impossibile aprire ") + kDb);
        return;
    }
    const QString copiaGiorno = copiaDelGiorno(QStringLiteral(".db"));
    const bool compattato = rimuovi(kTmp) && compatta(kTmp) && rimuovi(copiaGiorno) && compatta(copiaGiorno);
    chiudiDatabase();
    if (!compattato) {
        QFile::remove(kTmp);
        return;
    }

    // A write-ahead log left beside the file would be replayed into the
    // compacted copy after the rename: keep the file as it is then.
    if (QFileInfo(kDb + QStringLiteral("-wal")).size() > 0) {
        registra(0, QStringLiteral("Registro WAL ancora presente: archivio non sostituito"));
        QFile::remove(kTmp);
        return;
    }

    if (!rimuovi(kBak))
        return;

    if (!eliminaCopieVecchie(QStringLiteral(".db")))
        return;

    if (!QFile::rename(kDb, kBak)) {
        registra(0, QStringLiteral("Impossibile rinominare ") + kDb + QStringLiteral(" in ") + kBak);
        return;
    }
    QFile::remove(kDb + QStringLiteral("-shm"));
    if (!QFile::rename(kTmp, kDb)) {
        registra(0, QStringLiteral("Impossibile rinominare ") + kTmp + QStringLiteral(" in ") + kDb);
        // Never leave the folder without its database.
        if (!QFile::rename(kBak, kDb) && !QFile::copy(kBak, kDb))
            registra(0, QStringLiteral("Impossibile ripristinare ") + kDb);
    }
}
} // namespace

QStringList copieGiornaliereVecchie(const QStringList& nomi, const QDate& oggi, const QString& estensione)
{
    const QRegularExpression copia(QStringLiteral("^Ristavo_(\\d{8})") + QRegularExpression::escape(estensione)
                                   + QStringLiteral("$"));
    const QDate inizioMese(oggi.year(), oggi.month(), 1);
    QStringList vecchie;
    for (const QString& nome : nomi) {
        const QRegularExpressionMatch m = copia.match(nome);
        if (!m.hasMatch())
            continue;
        const QDate giorno = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
        if (giorno.isValid() && giorno < inizioMese)
            vecchie << nome;
    }
    return vecchie;
}

void checkDIR()
{
    QDir qui = QDir::current();
    for (const char* cartella : {"img", "stat", "bak", "liste"})
        qui.mkpath(QString::fromLatin1(cartella));
    // The pictures the pages need are there even on a fresh machine; a
    // picture of the same name in the program folder (the restaurant's own
    // logo) is copied over them below.
    esportaImmagini(QStringLiteral("img"));
    const QStringList immagini = qui.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    for (const QString& f : immagini) {
        const QString dest = QStringLiteral("img/") + f;
        QFile::remove(dest);
        QFile::copy(f, dest);
    }
}

bool salvaArchivio()
{
    archivioCreato = false;
    const ImpostazioneDatabase impostazione = leggiImpostazioneDatabase();
    if (!impostazione.valida()) {
        registra(0, impostazione.errore);
        return false;
    }
    if (!compattaAllAvvio(impostazione.motore))
        return salvaArchivioServer(impostazione);

    // A start stopped between the two renames leaves the archive only as
    // "Ristavo.bak" beside the compacted copy. Take it back: creating an
    // empty archive here would let the next start delete both files.
    if (!QFileInfo::exists(kDb) && QFileInfo::exists(kTmp) && QFileInfo::exists(kBak)
        && !QFile::rename(kBak, kDb)) {
        registra(0, QStringLiteral("Impossibile ripristinare ") + kDb);
        return false;
    }
    if (!QFileInfo::exists(kDb))
        archivioCreato = creaDatabase(kDb);
    else
        compattaESalva();
    if (!QFileInfo::exists(kDb) || !apriDatabase(kDb))
        return false;
    aggiornaSchema();
    return true;
}

bool archivioNuovo()
{
    return archivioCreato;
}

void impostaArchivioNuovo()
{
    // The reminders are for a restaurant that starts with them; one that
    // had none keeps working as it did until the staff switch them on.
    const std::pair<const char*, const char*> iniziali[] = {
        {"OPZ_ASCOLTO", "1"},   {"OPZ_COPAUTO", "1"},   {"OPZ_MAXCOPF", "20"}, {"OPZ_MAXCOPN", "40"},
        {"OPZ_DISPCOPF", "20"}, {"OPZ_DISPCOPN", "40"}, {"OPZ_COPSMS", "1"},   {"OPZ_SMSATT", "1"},
        {"OPZ_PROMEMORIA", "1"},
    };
    Transazione t;
    for (const auto& [chiave, valore] : iniziali)
        scriviParametro(QString::fromLatin1(chiave), QString::fromLatin1(valore));
    t.conferma();
}

void purgaSMS()
{
    if (!comeBooleano(opzioni().OPZ_CANCSMS))
        return;
    const QDate taglio = oggi().addDays(-comeIntero(opzioni().OPZ_GGCANCSMS));
    // Midnight at the start of the cut-off day, as the stored texts read.
    const QString limite = dataISO(taglio) + QStringLiteral(" 00:00:00");
    scriviSQL(QStringLiteral("delete from smsin where data_ricez <= ?"), {limite});
    scriviSQL(QStringLiteral("delete from smsout where data_invio <= ?"), {limite});
}

void caricaMessaggiEsempio()
{
    const QString ora = dataOraISO(adesso());
    for (const auto& [mittente, testo] : messaggiEsempio()) {
        scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) "
                                 "values (?, ?, ?, ?, 0)"),
                  {mittente, testo, ora, ora});
    }
}

QString copiaPrimaDiAzzerare()
{
    QDir().mkpath(QStringLiteral("bak"));
    const QString base = QStringLiteral("bak/Ristavo_prima_azzeramento_")
        + adesso().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // Never write over an earlier copy: a failed copy deletes its target.
    const QString estensione = estensioneCopia(motoreAperto());
    QString percorso = base + estensione;
    for (int n = 2; QFileInfo::exists(percorso); ++n)
        percorso = base + QStringLiteral("_%1").arg(n) + estensione;
    return compatta(percorso) ? percorso : QString();
}

void azzeraDati()
{
    Transazione t;
    for (const char* tabella : {"bookings", "mittenti", "log_bookings", "smsin", "smsin_parti", "smsout", "stat_mittenti"})
        scriviSQL(QStringLiteral("delete from ") + QString::fromLatin1(tabella));
    t.conferma();
}

namespace {
struct CartellaVista {
    QString percorso;
    bool nuova = false;
};
CartellaVista& cartellaVista()
{
    static CartellaVista c;
    return c;
}
} // namespace

bool cartellaDatiNuova()
{
    CartellaVista& c = cartellaVista();
    const QString qui = QDir::currentPath();
    if (c.percorso != qui) {
        c.percorso = qui;
        c.nuova = !QFileInfo::exists(QString::fromLatin1(kPrimaVolta));
    }
    return c.nuova;
}

void segnaPrimoAvvio()
{
    cartellaDatiNuova();
    QFile f(QString::fromLatin1(kPrimaVolta));
    if (f.open(QIODevice::WriteOnly))
        f.write("ok\r\n");
}
