#include "runner.h"

#include "database.h"
#include "dialetto.h"
#include "errorlog.h"
#include "orologio.h"
#include "prompter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <cstdlib>

namespace {
Programma programmaCorrente = Programma::Ristavo;
std::function<void()> pausaPersonalizzata;
std::function<void()> arrestoPersonalizzato;
int profonditaTransazione = 0;
// The server holds an open transaction of this program: from its begin to
// its commit or rollback.
bool transazioneIniziata = false;

QString rendiValore(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<ValoreSegreto>())
        return QStringLiteral("'****'");
    // As bound: a null QString is '' and only other nulls are NULL.
    if (v.isNull() && v.typeId() != QMetaType::QString)
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return v.toString();
    default:
        break;
    }
    QString s = v.toString();
    s.replace('\'', QStringLiteral("''"));
    return '\'' + s + '\'';
}

void pausaTraTentativi()
{
    if (pausaPersonalizzata) {
        pausaPersonalizzata();
        return;
    }
    if (programmaCorrente == Programma::Ristavo)
        attendiSecondi(1);
    else
        lasciaLavorare(200);
}

[[noreturn]] void arresta()
{
    if (arrestoPersonalizzato)
        arrestoPersonalizzato();
    std::_Exit(EXIT_FAILURE);
}

// A statement run as it is, outside the runners: the savepoints around a
// statement of a transaction. Its failure shows in the statement itself.
void eseguiControllo(const char* testo)
{
    QSqlQuery q(connessione());
    q.exec(QString::fromLatin1(testo));
}

// The server dropped the programs' connection: a new one from the same
// setting. Prepared statements go with the old one.
void riapriConnessione()
{
    const ImpostazioneDatabase impostazione = impostazioneAperta();
    if (impostazione.suServer())
        apriDatabase(impostazione);
}

// What one successful run gave back.
struct Esito {
    Righe righe;
    int cambiate = 0;
};

// Prepared statements by text, so that a statement run again and again (one
// per received SMS) is compiled once. Tied to the connection they were
// prepared on; emptied when it closes.
struct CacheComandi {
    QHash<QString, QSqlQuery*> comandi;
    const QSqlDriver* driver = nullptr;

    void svuota()
    {
        qDeleteAll(comandi);
        comandi.clear();
        driver = nullptr;
    }
    ~CacheComandi() { svuota(); }
};

CacheComandi& cacheComandi()
{
    static CacheComandi c;
    return c;
}

// Beyond this many distinct texts the statements are not repeated ones:
// start again rather than grow.
constexpr int kMassimoComandiInCache = 256;

QSqlQuery* comandoPreparato(const QString& testo, QSqlError* errore)
{
    CacheComandi& c = cacheComandi();
    const QSqlDatabase db = connessione();
    if (c.driver != db.driver()) {
        c.svuota();
        c.driver = db.driver();
    }
    if (QSqlQuery* q = c.comandi.value(testo))
        return q;
    auto* q = new QSqlQuery(db);
    q->setForwardOnly(true);
    if (!q->prepare(testo)) {
        *errore = q->lastError();
        delete q;
        return nullptr;
    }
    if (c.comandi.size() >= kMassimoComandiInCache) {
        qDeleteAll(c.comandi);
        c.comandi.clear();
    }
    c.comandi.insert(testo, q);
    return q;
}

void riportaErrore(const QSqlError& e, int* numeroErrore, QString* descrizione)
{
    bool numerico = false;
    *numeroErrore = e.nativeErrorCode().toInt(&numerico);
    *descrizione = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // PostgreSQL's code is a SQLSTATE such as "42P01" and its text several
    // lines: the record keeps one line with the code in it.
    if (!numerico && !e.nativeErrorCode().isEmpty()) {
        *descrizione = descrizione->simplified();
        if (!descrizione->contains(e.nativeErrorCode()))
            *descrizione += QStringLiteral(" (") + e.nativeErrorCode() + ')';
    }
    if (descrizione->trimmed().isEmpty())
        *descrizione = QStringLiteral("database non disponibile");
}

bool leggiRisultato(QSqlQuery& q, Esito* esito, int* numeroErrore, QString* descrizione)
{
    if (q.isSelect()) {
        const QSqlRecord r = q.record();
        QStringList colonne;
        for (int i = 0; i < r.count(); ++i)
            colonne << r.fieldName(i);
        QList<QVariantList> righe;
        while (q.next()) {
            QVariantList riga;
            riga.reserve(r.count());
            for (int i = 0; i < r.count(); ++i)
                riga << q.value(i);
            righe << riga;
        }
        if (q.lastError().isValid()) {
            riportaErrore(q.lastError(), numeroErrore, descrizione);
            q.finish();
            return false;
        }
        esito->righe = Righe(std::move(colonne), std::move(righe));
    } else {
        esito->cambiate = q.numRowsAffected();
    }
    // Reset the statement: no read stays open between runs.
    q.finish();
    return true;
}

// Runs the statement once; on failure fills the error number and text.
bool eseguiUnaVolta(const QString& testo, const QVariantList& valori, Esito* esito, int* numeroErrore,
                    QString* descrizione)
{
    if (valori.isEmpty() && !preparaSenzaValori(motoreAperto())) {
        QSqlQuery diretta(connessione());
        diretta.setForwardOnly(true);
        if (!diretta.exec(testo)) {
            riportaErrore(diretta.lastError(), numeroErrore, descrizione);
            return false;
        }
        return leggiRisultato(diretta, esito, numeroErrore, descrizione);
    }
    QSqlError errorePreparazione;
    QSqlQuery* q = comandoPreparato(testo, &errorePreparazione);
    if (!q) {
        riportaErrore(errorePreparazione, numeroErrore, descrizione);
        return false;
    }
    for (int i = 0; i < valori.size(); ++i) {
        const QVariant& v = valori.at(i).metaType() == QMetaType::fromType<ValoreSegreto>()
                                ? QVariant(valori.at(i).value<ValoreSegreto>().testo)
                                : valori.at(i);
        // A null QString is an empty text here; only an invalid QVariant
        // binds SQL NULL.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q->bindValue(i, QString(QLatin1String("")));
        else
            q->bindValue(i, v);
    }
    if (!q->exec()) {
        riportaErrore(q->lastError(), numeroErrore, descrizione);
        q->finish();
        return false;
    }
    return leggiRisultato(*q, esito, numeroErrore, descrizione);
}

// The runner: the statement is tried until it succeeds, each failure logged
// and followed by a responsive pause, up to `limite` failures and the stop.
// A transaction's own bounds (`controllo`) are not wrapped in a savepoint.
Esito esegui(const QString& testo, const QVariantList& valori, int limite, bool controllo = false)
{
    int fallimenti = 0;
    for (;;) {
        Esito esito;
        int numero = 0;
        QString descrizione;
        const bool protetta = !controllo && transazioneIniziata && ripristinoPerIstruzione(motoreAperto());
        if (protetta)
            eseguiControllo(kPuntoRipristino);
        const bool riuscita = eseguiUnaVolta(testo, valori, &esito, &numero, &descrizione);
        if (protetta)
            eseguiControllo(riuscita ? kRilasciaPunto : kTornaAlPunto);
        if (riuscita) {
            if (fallimenti > 0)
                registraRecupero(fallimenti);
            return esito;
        }
        ++fallimenti;
        registraErroreSQL(numero, descrizione, testoConValori(testo, valori));
        pausaTraTentativi();
        if (fallimenti >= limite) {
            prompter().messaggio(
                QStringLiteral("Si è verificato un errore interno. Il programma verrà chiuso per "
                               "sicurezza.\nSe il problema persiste contattare il fornitore del "
                               "software."),
                QStringLiteral("Ristavo"), Prompter::Icona::Errore);
            registraRecuperoFallito();
            arresta();
        }
        // Outside a transaction nothing is lost with a dropped connection:
        // the next attempt goes through a new one. Inside one, the work done
        // so far went with it, and the attempts fail up to the stop.
        if (!transazioneIniziata && connessioneCaduta(connessione()))
            riapriConnessione();
    }
}

int indiceColonna(const QStringList& colonne, const QString& colonna)
{
    QStringView c = colonna;
    const int punto = int(c.lastIndexOf('.'));
    if (punto >= 0)
        c = c.mid(punto + 1);
    for (int i = 0; i < colonne.size(); ++i)
        if (colonne.at(i).compare(c, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QStringList& nessunaColonna()
{
    static const QStringList vuota;
    return vuota;
}

} // namespace

Riga::Riga(std::shared_ptr<const QStringList> colonne, QVariantList valori)
    : colonne_(std::move(colonne)), valori_(std::move(valori))
{
}

const QStringList& Riga::colonne() const
{
    return colonne_ ? *colonne_ : nessunaColonna();
}

QVariant Riga::campo(const QString& colonna) const
{
    return campo(indiceColonna(colonne(), colonna));
}

QVariant Riga::campo(int posizione) const
{
    if (posizione < 0 || posizione >= valori_.size())
        return {};
    return valori_.at(posizione);
}

QString Riga::testoCampo(const QString& colonna) const
{
    const QVariant v = campo(colonna);
    return v.isNull() ? QString() : v.toString();
}

QString Riga::testoCampo(int posizione) const
{
    const QVariant v = campo(posizione);
    return v.isNull() ? QString() : v.toString();
}

Righe::Righe(QStringList colonne, QList<QVariantList> valori)
    : colonne_(std::make_shared<const QStringList>(std::move(colonne)))
{
    righe_.reserve(valori.size());
    for (QVariantList& v : valori)
        righe_.append(Riga(colonne_, std::move(v)));
}

const QStringList& Righe::colonne() const
{
    return colonne_ ? *colonne_ : nessunaColonna();
}

QString testoConValori(const QString& testo, const QVariantList& valori)
{
    QString out;
    int prossimo = 0;
    QChar virgolette;
    for (const QChar c : testo) {
        if (!virgolette.isNull()) {
            if (c == virgolette)
                virgolette = QChar();
            out += c;
        } else if (c == '\'' || c == '"') {
            virgolette = c;
            out += c;
        } else if (c == '?' && prossimo < valori.size()) {
            out += rendiValore(valori.at(prossimo++));
        } else {
            out += c;
        }
    }
    return out;
}

void svuotaCacheComandi()
{
    cacheComandi().svuota();
}

void impostaProgramma(Programma p)
{
    programmaCorrente = p;
}

Programma programma()
{
    return programmaCorrente;
}

int limiteTentativi(Operazione operazione)
{
    if (programmaCorrente == Programma::Telvara)
        return 50;
    switch (operazione) {
    case Operazione::ScorrereRighe: return 50;
    case Operazione::LeggereUno: return 20;
    case Operazione::Scrivere: return 25;
    }
    return 20;
}

Righe righeSQL(const QString& sql, const QVariantList& valori)
{
    return esegui(sql, valori, limiteTentativi(Operazione::ScorrereRighe)).righe;
}

std::optional<Riga> rigaSQL(const QString& sql, const QVariantList& valori)
{
    const Righe righe = esegui(sql, valori, limiteTentativi(Operazione::LeggereUno)).righe;
    if (righe.isEmpty())
        return std::nullopt;
    return righe.first();
}

QString valoreSQL(const QString& sql, const QVariantList& valori)
{
    const Righe righe = esegui(sql, valori, limiteTentativi(Operazione::LeggereUno)).righe;
    if (righe.isEmpty())
        return QStringLiteral("-1");
    const QVariant v = righe.first().campo(0);
    const QString r = v.isNull() ? QString() : v.toString().trimmed();
    return r.isEmpty() ? QStringLiteral("0") : r;
}

int scriviSQL(const QString& sql, const QVariantList& valori)
{
    return esegui(sql, valori, limiteTentativi(Operazione::Scrivere)).cambiate;
}

qint64 inserisciConChiave(const QString& sql, const QVariantList& valori, const QString& chiave)
{
    const Righe righe =
        esegui(sql + QStringLiteral(" returning ") + chiave, valori, limiteTentativi(Operazione::Scrivere)).righe;
    return righe.isEmpty() ? 0 : righe.first().campo(0).toLongLong();
}

void lasciaLavorare(int millisecondi)
{
    if (!QCoreApplication::instance())
        return;
    QEventLoop ciclo;
    QTimer::singleShot(millisecondi, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

void attendiSecondi(int n)
{
    // Seconds since the epoch: a pause across midnight ends like any other.
    const qint64 inizio = adesso().toSecsSinceEpoch();
    while (adesso().toSecsSinceEpoch() - inizio < n) {
        if (QCoreApplication::instance())
            lasciaLavorare(20);
        else
            QThread::msleep(20);
    }
}

QString aCapo()
{
    return QStringLiteral("\r\n");
}

Transazione::Transazione()
{
    if (profonditaTransazione++ == 0) {
        esegui(inizioTransazione(motoreAperto()), {}, limiteTentativi(Operazione::Scrivere), true);
        transazioneIniziata = true;
    }
}

void Transazione::conferma()
{
    if (chiusa_)
        return;
    chiusa_ = true;
    if (--profonditaTransazione == 0) {
        esegui(QStringLiteral("commit"), {}, limiteTentativi(Operazione::Scrivere), true);
        transazioneIniziata = false;
    }
}

Transazione::~Transazione()
{
    if (chiusa_)
        return;
    chiusa_ = true;
    if (--profonditaTransazione == 0) {
        QSqlQuery q(connessione());
        q.exec(QStringLiteral("rollback"));
        transazioneIniziata = false;
    }
}

bool transazioneAperta()
{
    return profonditaTransazione > 0;
}

void impostaPausaTentativi(std::function<void()> pausa)
{
    pausaPersonalizzata = std::move(pausa);
}

void impostaArresto(std::function<void()> arresto)
{
    arrestoPersonalizzato = std::move(arresto);
}
