#include "cicloascolto.h"

#include "database.h"
#include "dialetto.h"
#include "impostazione.h"
#include "invio.h"
#include "opzioni.h"
#include "osservatore.h"
#include "richiestacredito.h"
#include "runner.h"
#include "scarico.h"
#include "statosms.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString kRichiesta = QStringLiteral("WORK_RICHIESTA");

// The listing where the terminal announces nothing, the signal, the
// heartbeat, the database, the longest pause between two searches.
constexpr int kSondaggioMs = 10000;
constexpr int kMisuraSegnaleMs = 60000;
constexpr int kBattitoMs = 30000;
constexpr int kOsservazioneMs = 250;
constexpr int kPausaMassimaMs = 60000;

} // namespace

CicloAscolto::CicloAscolto(ContestoSessione& contesto, ImpostazioneTerminale& terminale, ScaricoSMS& scarico,
                           InvioCoda& invio, RichiestaCredito& credito, QObject* parent)
    : QObject(parent)
    , c_(contesto)
    , terminale_(terminale)
    , scarico_(scarico)
    , invio_(invio)
    , credito_(credito)
{
}

void CicloAscolto::prepara()
{
    // Requests left from before this run are stale, but for a listing and a
    // send, which the run does anyway.
    cancellaParametro(kRichiesta);
    osservatore_ = new OsservatoreArchivio(scalaTempo(kOsservazioneMs), this);
    connect(osservatore_, &OsservatoreArchivio::cambiato, this, &CicloAscolto::archivioCambiato);
    battito_ = new QTimer(this);
    battito_->setInterval(scalaTempo(kBattitoMs));
    connect(battito_, &QTimer::timeout, this, [this] {
        // A data folder taken away (a test's, a moved archive): nobody can
        // read what would be stored here any more.
        if (motoreAperto() == MotoreDatabase::SQLite && !QFileInfo::exists(QString::fromLatin1(kNomeDatabase))) {
            c_.registra(QStringLiteral("Archivio non più presente nella cartella dei dati: ascolto terminato."));
            emit fineChiesta();
            return;
        }
        c_.aggiornaBattito(true);
    });
    const auto chiede = [this](int intervallo, bool& lavoro) {
        auto* t = new QTimer(this);
        t->setInterval(scalaTempo(intervallo));
        connect(t, &QTimer::timeout, this, [this, &lavoro] {
            lavoro = true;
            emit lavoroArrivato();
        });
        return t;
    };
    sondaggio_ = chiede(kSondaggioMs, daLeggere_);
    misura_ = chiede(kMisuraSegnaleMs, segnaleDaLeggere_);
}

void CicloAscolto::avvia()
{
    osservatore_->avvia();
    battito_->start();
    scriviStato(QStringLiteral("ricerca"));
}

void CicloAscolto::entra()
{
    attivo_ = true;
    pausaRiconnessione_ = 0;
    scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("False"));
    scriviStato(QStringLiteral("ascolto"));
    const bool senzaIndicazioni = terminale_.senzaIndicazioni();
    c_.registra(senzaIndicazioni ? QStringLiteral("Terminale in ascolto (nuovi SMS cercati ogni 10 secondi)")
                                 : QStringLiteral("Terminale in ascolto"));
    if (senzaIndicazioni)
        sondaggio_->start();
    misura_->start();
}

void CicloAscolto::sospendi()
{
    attivo_ = false;
    if (sondaggio_) {
        sondaggio_->stop();
        misura_->stop();
    }
}

void CicloAscolto::ferma()
{
    osservatore_->ferma();
    battito_->stop();
    cancellaParametro(QStringLiteral("WORK_ASCOLTO"));
}

int CicloAscolto::irraggiungibile()
{
    invioSospeso_ = false;
    scriviStato(QStringLiteral("irraggiungibile"));
    pausaRiconnessione_ = pausaRiconnessione_ == 0 ? 1000 : std::min(kPausaMassimaMs, pausaRiconnessione_ * 2);
    c_.registra(QStringLiteral("Nuovo tentativo di collegamento tra ") + QString::number(pausaRiconnessione_ / 1000)
                + QStringLiteral(" s"));
    return pausaRiconnessione_;
}

void CicloAscolto::scriviStato(const QString& stato)
{
    scriviParametro(QStringLiteral("WORK_ASCOLTO"), stato);
}

bool CicloAscolto::lavoroPendente() const
{
    return c_.fineRichiesta || daLeggere_ || (daInviare_ && !invioSospeso_) || creditoChiesto_ || segnaleDaLeggere_;
}

EsitoPasso CicloAscolto::lavora()
{
    if (c_.fineRichiesta)
        return EsitoPasso::No;
    if (daLeggere_) {
        daLeggere_ = false;
        scarico_.scarica();
        if (c_.inChiusura)
            return EsitoPasso::Fermo;
    }
    if (daInviare_ && !invioSospeso_) {
        daInviare_ = false;
        if (!invio_.inviaCoda()) {
            // The terminal took a text and said nothing more: it is set up
            // again before anything else is sent.
            invioSospeso_ = true;
            return EsitoPasso::No;
        }
        if (c_.inChiusura)
            return EsitoPasso::Fermo;
    }
    if (creditoChiesto_) {
        creditoChiesto_ = false;
        credito_.chiedi();
        if (c_.inChiusura)
            return EsitoPasso::Fermo;
        // The USSD answer asked for direct delivery: back to announcements.
        if (terminale_.consegnaDiretta())
            terminale_.impostaIndicazioni();
        // The request to TIM is an SMS of the queue.
        daInviare_ = true;
    }
    if (segnaleDaLeggere_) {
        segnaleDaLeggere_ = false;
        terminale_.misuraSegnale();
        if (c_.inChiusura)
            return EsitoPasso::Fermo;
    }
    return lavoroPendente() ? EsitoPasso::Altro : EsitoPasso::Ok;
}

void CicloAscolto::archivioCambiato()
{
    if (!c_.ascolto || c_.conclusa)
        return;
    // Statements grouped further down the stack: their end comes first.
    if (transazioneAperta()) {
        QTimer::singleShot(scalaTempo(kOsservazioneMs), this, &CicloAscolto::archivioCambiato);
        return;
    }
    leggiRichieste();
    if (valoreSQL(QStringLiteral("select count(*) from smsout where stato = ?"), {kSmsDaInviare}).toLongLong() > 0)
        daInviare_ = true;
    emit lavoroArrivato();
}

void CicloAscolto::leggiRichieste()
{
    QStringList richieste;
    for (const Riga& riga : righeSQL(QStringLiteral("select valore from param where chiave = ?"), {kRichiesta})) {
        const QString r = riga.testoCampo(0).trimmed().toUpper();
        if (!richieste.contains(r))
            richieste.append(r);
    }
    for (const QString& r : std::as_const(richieste)) {
        scriviSQL(QStringLiteral("delete from param where chiave = ? and upper(trim(valore)) = ?"), {kRichiesta, r});
        if (r == QLatin1String("SCAMBIO")) {
            daLeggere_ = true;
            daInviare_ = true;
            // Asked by the staff: a text that went without result does not
            // keep the rest of the queue back any longer than this.
            invioSospeso_ = false;
        } else if (r == QLatin1String("CREDITO")) {
            creditoChiesto_ = true;
        } else if (r == QLatin1String("FINE")) {
            emit fineChiesta();
        }
    }
}

void CicloAscolto::rigaNonRichiesta(const QString& riga)
{
    // Never the PIN, not even in a late echo.
    QString r = riga;
    static const QRegularExpression pin(QStringLiteral("CPIN\\s*=.*"), QRegularExpression::CaseInsensitiveOption);
    r.replace(pin, QStringLiteral("CPIN=..."));
    // A new SMS stored in the terminal: read it now.
    if (c_.ascolto && riga.trimmed().startsWith(QLatin1String("+CMTI:"), Qt::CaseInsensitive)) {
        daLeggere_ = true;
        emit lavoroArrivato();
        return;
    }
    qInfo("telvara: riga non richiesta dal terminale: %s", qPrintable(r));
}
