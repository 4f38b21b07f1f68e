#include "sessione.h"

#include "avvisi.h"
#include "credito.h"
#include "database.h"
#include "dialetto.h"
#include "filtri.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "osservatore.h"
#include "pdu.h"
#include "portaseriale.h"
#include "prompter.h"
#include "ricezione.h"
#include "runner.h"
#include "statosms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSerialPortInfo>
#include <QTextStream>
#include <QTimer>

// Test seams (environment, read once):
//  TELVARA_SCALA_TEMPI  divisor of every wait of the run: the PIN wait, the
//                       watchdog, the pauses before a new search of the
//                       terminal and the listening's timers. Reply time-outs
//                       of the terminal are not scaled.
//  TELVARA_LOG          file to which every log line is also appended.
//  TELVARA_SOLO_PORTA=1 the port search tries only OPZ_COMTEL and TELVARA_PORT,
//                       never the machine's own serial ports.
int scalaTempo(int millisecondi)
{
    static const double divisore = [] {
        bool ok = false;
        const double d = qEnvironmentVariable("TELVARA_SCALA_TEMPI").toDouble(&ok);
        return ok && d > 0 ? d : 1.0;
    }();
    return std::max(1, int(millisecondi / divisore));
}

namespace {

const QString kTitolo = QStringLiteral("Attenzione!");

struct Modo {
    const char* nome;
    const char* suffisso;
};
const Modo kModi[] = {
    {"ON", " - Accensione del terminale"},
    {"OFF", " - Spengimento del terminale"},
    {"IN", " - Ricezione SMS"},
    {"OUT", " - Invio SMS"},
    {"ADM", " - Invio SMS di sistema"},
    {"CRE", " - Verifica del credito residuo"},
    {"ASC", " - Ascolto del terminale"},
};

const QString kRichiesta = QStringLiteral("WORK_RICHIESTA");

// Mode ASC: the listing where the terminal announces nothing, the signal,
// the heartbeat, the database, the longest pause between two searches.
constexpr int kSondaggioMs = 10000;
constexpr int kMisuraSegnaleMs = 60000;
constexpr int kBattitoMs = 30000;
constexpr int kOsservazioneMs = 250;
constexpr int kPausaMassimaMs = 60000;
// A close that must wait for a step still on the stack is tried again.
constexpr int kRiprovaChiusuraMs = 1500;
// The size past which the log file starts again (the old one kept as ".1").
constexpr qint64 kRegistroMassimo = 2 * 1024 * 1024;
// The terminal reaches the network after the PIN.
constexpr int kAttesaRetePIN = 20000;

const Modo* trovaModo(const QString& nome)
{
    for (const Modo& m : kModi) {
        if (nome == QLatin1String(m.nome))
            return &m;
    }
    return nullptr;
}

} // namespace

// The chain. Each step fires once and disarms itself; the outcome of its
// action arms the next step at once: every wait for the terminal is bounded
// by its silence, so no step waits for a fixed time, except where the
// terminal needs it (the network after a PIN). A work step that fires once
// the run is closing does nothing more. Chiusura closes the line, Fine ends
// the run, Scadenza is the watchdog. In mode ASC a line that is closed for
// any other reason than the end of the run goes to Riconnessione instead
// of Fine.
const Sessione::DefPasso Sessione::kCatena[] = {
    // step                    ms  work   action                                 success                 failure   other
    {Collegamento,              0, true,  &Sessione::passoCollegamento,          ProvaAT,                Chiusura, Nessuno},
    {ProvaAT,                   0, true,  &Sessione::passoProvaAT,               Riconoscimento,         Chiusura, Nessuno},
    {Riconoscimento,            0, true,  &Sessione::passoRiconoscimento,        VerificaPIN,            Chiusura, Nessuno},
    // SIM ready: message settings; a PIN to enter: InserimentoPIN.
    {VerificaPIN,               0, true,  &Sessione::passoVerificaPIN,           ImpostazioneRicezione,  Chiusura, InserimentoPIN},
    // Either way the run closes; after a PIN entry Chiusura waits 20 s (mode
    // ASC checks the SIM again after those 20 s instead).
    {InserimentoPIN,            0, true,  &Sessione::passoInserimentoPIN,        Chiusura,               Chiusura, Nessuno},
    // In mode CRE the credit request comes first.
    {ImpostazioneRicezione,     0, true,  &Sessione::passoImpostazioneRicezione, ModoMessaggi,           Chiusura, Nessuno},
    {ModoMessaggi,              0, true,  &Sessione::passoModoMessaggi,          Segnale,                Chiusura, Nessuno},
    {Segnale,                   0, true,  &Sessione::passoSegnale,               Indicazioni,            Chiusura, Nessuno},
    {Indicazioni,               0, true,  &Sessione::passoIndicazioni,           Ricezione,              Chiusura, Nessuno},
    // Reception in mode IN, then close; mode ASC goes on to sending.
    {Ricezione,                 0, true,  &Sessione::passoRicezione,             Invio,                  Chiusura, Chiusura},
    // Mode ASC stays: Ascolto.
    {Invio,                     0, true,  &Sessione::passoInvio,                 Chiusura,               Chiusura, Ascolto},
    // Idle once its work is done; the terminal and the manager wake it.
    {Ascolto,                   0, true,  &Sessione::passoAscolto,               Nessuno,                Chiusura, Ascolto},
    // Tried again after a pause until the line is closed.
    {Chiusura,                  0, false, &Sessione::passoChiusura,              Fine,                   Chiusura, Nessuno},
    {Fine,                      0, false, &Sessione::passoFine,                  Nessuno,                Nessuno,  Nessuno},
    {Scadenza,              65000, false, &Sessione::passoScadenza,              Chiusura,               Nessuno,  Nessuno},
    {Riconnessione,             0, false, &Sessione::passoRiconnessione,         Collegamento,           Nessuno,  Nessuno},
};

Sessione::Sessione(QObject* parent)
    : QObject(parent)
{
    const QMetaEnum nomi = QMetaEnum::fromType<Passo>();
    for (const DefPasso& d : kCatena) {
        Q_ASSERT(&kCatena[d.passo] == &d); // scatta() looks a step up by its place
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nomi.valueToKey(d.passo)));
        t->setSingleShot(true);
        t->setInterval(scalaTempo(d.intervallo));
        const Passo p = d.passo;
        connect(t, &QTimer::timeout, this, [this, p] { scatta(p); });
        timer_[p] = t;
    }
    connect(&trasporto_, &TrasportoAT::nonRichiesta, this, &Sessione::nonRichiesta);
    connect(&trasporto_, &TrasportoAT::smsConsegnato, this, &Sessione::smsConsegnato);
    connect(&trasporto_, &TrasportoAT::collegamentoPerso, this, &Sessione::collegamentoPerso);
    // The watchdog bounds how long the terminal may stay without answering,
    // across commands: only an answer starts it again, never a command sent.
    connect(&trasporto_, &TrasportoAT::risposta, this, [this] {
        if (timer_[Scadenza]->isActive())
            timer_[Scadenza]->start();
    });
    fileLog_ = qEnvironmentVariable("TELVARA_LOG");
}

Sessione::~Sessione() = default;

QString Sessione::modoDiArgomenti(const QStringList& argomenti)
{
    QString riga;
    for (int i = 1; i < argomenti.size(); ++i) {
        if (argomenti.at(i).contains(QLatin1Char('|'))) {
            riga = argomenti.at(i);
            break;
        }
    }
    const int barra = riga.indexOf(QLatin1Char('|'));
    if (barra < 0 || barra == riga.size() - 1)
        return {};
    const QString modo = riga.mid(barra + 1);
    return trovaModo(modo) ? modo : QString();
}

bool Sessione::prepara(const QStringList& argomenti)
{
    porta_ = opzioniGateway().OPZ_COMTEL;
    senzaLinea_ = false;
    aggiornaStatus(true);

    const QString modo = modoDiArgomenti(argomenti);
    if (modo.isEmpty())
        return false;
    modo_ = modo;
    ascolto_ = modo_ == QLatin1String("ASC");

    // A gateway that ended in the middle of a submission left its row
    // claimed: whether it left is unknown, and it is never sent again by
    // itself (the staff can).
    if (const int n = scriviSQL(QStringLiteral("update smsout set stato = ? where stato = ?"),
                                {kSmsEsitoIgnoto, kSmsInInvio});
        n > 0)
        AddLog(QStringLiteral("SMS dall'esito sconosciuto (invio interrotto): ") + QString::number(n));

    if (ascolto_) {
        // Requests left from before this run are stale, but for a listing
        // and a send, which the run does anyway.
        cancellaParametro(kRichiesta);
        osservatore_ = new OsservatoreArchivio(scalaTempo(kOsservazioneMs), this);
        connect(osservatore_, &OsservatoreArchivio::cambiato, this, &Sessione::archivioCambiato);
        battito_ = new QTimer(this);
        battito_->setInterval(scalaTempo(kBattitoMs));
        connect(battito_, &QTimer::timeout, this, [this] {
            // A data folder taken away (a test's, a moved archive): nobody
            // can read what would be stored here any more.
            if (motoreAperto() == MotoreDatabase::SQLite && !QFileInfo::exists(QString::fromLatin1(kNomeDatabase))) {
                AddLog(QStringLiteral("Archivio non più presente nella cartella dei dati: ascolto terminato."));
                richiediChiusura();
                return;
            }
            aggiornaStatus(true);
        });
        sondaggio_ = new QTimer(this);
        sondaggio_->setInterval(scalaTempo(kSondaggioMs));
        connect(sondaggio_, &QTimer::timeout, this, [this] {
            daLeggere_ = true;
            sveglia();
        });
        misura_ = new QTimer(this);
        misura_->setInterval(scalaTempo(kMisuraSegnaleMs));
        connect(misura_, &QTimer::timeout, this, [this] {
            segnaleDaLeggere_ = true;
            sveglia();
        });
    }
    return true;
}

QString Sessione::titolo() const
{
    const Modo* m = trovaModo(modo_);
    return QStringLiteral("Telvara") + (m ? QString::fromUtf8(m->suffisso) : QString());
}

void Sessione::avvia()
{
    arma(Collegamento);
    // Restarted by every answer of the terminal: it closes a run whose
    // terminal went silent.
    timer_[Scadenza]->start();
    if (ascolto_) {
        osservatore_->avvia();
        battito_->start();
        scriviStatoAscolto(QStringLiteral("ricerca"));
    }
}

void Sessione::richiediChiusura()
{
    fineRichiesta_ = true;
    // A run already closing finishes by itself; one waiting to search the
    // terminal again ends now.
    if (timer_[Riconnessione]->isActive() || timer_[Collegamento]->isActive()) {
        if (!collegato_) {
            timer_[Riconnessione]->stop();
            timer_[Collegamento]->stop();
            arma(Chiusura);
            return;
        }
    }
    if (!inChiusura_ && !conclusa_ && !timer_[Chiusura]->isActive())
        arma(Chiusura);
}

void Sessione::arma(Passo p)
{
    if (p != Nessuno)
        timer_[p]->start();
}

void Sessione::scatta(Passo p)
{
    const DefPasso& d = kCatena[p];
    timer_[p]->stop();
    if (d.lavoro && inChiusura_)
        return;
    // A step that fires while another waits for the terminal further down
    // the stack (a timer runs during a command) comes when that one is over.
    if (d.lavoro && passiAttivi_ > 0) {
        if (p == Ascolto)
            return; // woken again at the end of the step under way
        timer_[p]->start(scalaTempo(kRiprovaChiusuraMs) / 10 + 1);
        return;
    }
    emit passoEseguito(p);
    Passo prossimo = Nessuno;
    {
        // The line is not closed under a work step's feet (chiudiLinea).
        struct Attivo {
            int* n;
            ~Attivo()
            {
                if (n)
                    --*n;
            }
        } attivo{d.lavoro ? &passiAttivi_ : nullptr};
        if (d.lavoro)
            ++passiAttivi_;
        switch ((this->*d.azione)()) {
        case Esito::Ok: prossimo = d.seOk; break;
        case Esito::No: prossimo = d.seNo; break;
        case Esito::Altro: prossimo = d.seAltro; break;
        case Esito::Fermo: break;
        }
    }
    // Listening: a line closed for any reason but the end of the run is
    // searched again.
    if (prossimo == Fine && ascolto_ && !fineRichiesta_ && !pinErrato_)
        prossimo = Riconnessione;
    if (prossimo == p && p == Chiusura)
        timer_[p]->start(scalaTempo(kRiprovaChiusuraMs));
    else
        arma(prossimo);
    sveglia();
}

// ---- the actions of the steps ----

Sessione::Esito Sessione::passoCollegamento()
{
    AddLog(QStringLiteral("Collegamento al terminale..."));
    cancellaParametro(QStringLiteral("OPZ_COMTEL"));
    return apriLinea() ? Esito::Ok : Esito::No;
}

Sessione::Esito Sessione::passoProvaAT()
{
    return provaAT() ? Esito::Ok : Esito::No;
}

Sessione::Esito Sessione::passoRiconoscimento()
{
    AddLog(QStringLiteral("Riconoscimento del terminale..."));
    senzaLinea_ = false;
    return leggiMarca() ? Esito::Ok : Esito::No;
}

Sessione::Esito Sessione::passoVerificaPIN()
{
    AddLog(QStringLiteral("Verifica richiesta codice PIN.."));
    const StatoPIN stato = verificaPIN();
    scriviParametro(QStringLiteral("OPZ_COMTEL"), porta_);
    // The next search starts from here, should the line be lost.
    opzioniGateway().OPZ_COMTEL = porta_;
    switch (stato) {
    case StatoPIN::Pronta: return Esito::Ok;
    case StatoPIN::PinRichiesto:
        if (pinInserito_) {
            // Entered once already: never again, the SIM would lock.
            AddLog(QStringLiteral("La SIM chiede ancora il codice PIN."));
            return Esito::No;
        }
        return Esito::Altro;
    case StatoPIN::Sconosciuto: break;
    }
    return Esito::No;
}

Sessione::Esito Sessione::passoInserimentoPIN()
{
    AddLog(QStringLiteral("Inserimento codice PIN"));
    if (inserisciPIN()) {
        pinInserito_ = true;
        AddLog(QStringLiteral("Accesso alla rete, attendere..."));
        QCoreApplication::processEvents();
        // The terminal needs the time to reach the network: listening goes
        // on from the SIM's state then, a single run closes meanwhile. The
        // whole time: a coarse timer may fire up to 5 % early.
        const Passo dopo = ascolto_ ? VerificaPIN : Chiusura;
        timer_[dopo]->setTimerType(Qt::PreciseTimer);
        if (ascolto_) {
            timer_[dopo]->start(scalaTempo(kAttesaRetePIN));
            return Esito::Fermo;
        }
        timer_[dopo]->setInterval(scalaTempo(kAttesaRetePIN));
        return Esito::Ok;
    }
    pinErrato_ = true;
    avvisa(QStringLiteral("Verificare la correttezza del codice PIN nel pannello di controllo!"), kTitolo);
    return Esito::No;
}

Sessione::Esito Sessione::passoImpostazioneRicezione()
{
    if (modo_ == QLatin1String("CRE")) {
        askCredito();
        if (inChiusura_)
            return Esito::Fermo;
    }
    AddLog(QStringLiteral("Impostazione ricezione SMS..."));
    return disattivaConsegnaDiretta() ? Esito::Ok : Esito::No;
}

Sessione::Esito Sessione::passoModoMessaggi()
{
    return impostaModo() ? Esito::Ok : Esito::No;
}

Sessione::Esito Sessione::passoSegnale()
{
    AddLog(QStringLiteral("Verifica della potenza del segnale..."));
    return misuraSegnale() ? Esito::Ok : Esito::No;
}

Sessione::Esito Sessione::passoIndicazioni()
{
    if (ascolto_)
        impostaIndicazioni();
    return Esito::Ok;
}

Sessione::Esito Sessione::passoRicezione()
{
    if (modo_ != QLatin1String("IN") && !ascolto_)
        return Esito::Ok;
    AddLog(QStringLiteral("Verifica presenza di SMS in entrata..."));
    scaricaSMS();
    return ascolto_ ? Esito::Ok : Esito::Altro;
}

Sessione::Esito Sessione::passoInvio()
{
    if (ascolto_) {
        AddLog(QStringLiteral("Verifica presenza di SMS in uscita..."));
        if (!invioSMS())
            return Esito::No;
        if (inChiusura_)
            return Esito::Fermo;
        ascoltoAttivo_ = true;
        pausaRiconnessione_ = 0;
        scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("False"));
        scriviStatoAscolto(QStringLiteral("ascolto"));
        AddLog(senzaIndicazioni_ ? QStringLiteral("Terminale in ascolto (nuovi SMS cercati ogni 10 secondi)")
                                 : QStringLiteral("Terminale in ascolto"));
        if (senzaIndicazioni_)
            sondaggio_->start();
        misura_->start();
        return Esito::Altro;
    }
    if (modo_ == QLatin1String("OUT") || modo_ == QLatin1String("ADM")) {
        AddLog(QStringLiteral("Verifica presenza di SMS in uscita..."));
        invioSMS();
    }
    return Esito::Ok;
}

Sessione::Esito Sessione::passoAscolto()
{
    if (fineRichiesta_)
        return Esito::No;
    if (daLeggere_) {
        daLeggere_ = false;
        scaricaSMS();
        if (inChiusura_)
            return Esito::Fermo;
    }
    if (daInviare_ && !invioSospeso_) {
        daInviare_ = false;
        if (!invioSMS()) {
            // The terminal took a text and said nothing more: it is set up
            // again before anything else is sent.
            invioSospeso_ = true;
            return Esito::No;
        }
        if (inChiusura_)
            return Esito::Fermo;
    }
    if (creditoChiesto_) {
        creditoChiesto_ = false;
        askCredito();
        if (inChiusura_)
            return Esito::Fermo;
        // The USSD answer asked for direct delivery: back to announcements.
        if (consegnaDiretta_)
            impostaIndicazioni();
        // The request to TIM is an SMS of the queue.
        daInviare_ = true;
    }
    if (segnaleDaLeggere_) {
        segnaleDaLeggere_ = false;
        misuraSegnale();
        if (inChiusura_)
            return Esito::Fermo;
    }
    return lavoroPendente() ? Esito::Altro : Esito::Ok;
}

Sessione::Esito Sessione::passoChiusura()
{
    inChiusura_ = true;
    ascoltoAttivo_ = false;
    if (sondaggio_) {
        sondaggio_->stop();
        misura_->stop();
    }
    AddLog(QStringLiteral("Chiusura 'invia / ricevi' ..."));
    // Nothing is sent under the feet of a step that still waits.
    if (passiAttivi_ > 0 || trasporto_.occupato())
        return Esito::No;
    // A terminal left handing new SMS to the computer would hand them to a
    // closed line, and keep no copy.
    if (consegnaDiretta_ && !lineaPersa_ && !disattivaConsegnaDiretta())
        AddLog(QStringLiteral("Impossibile ripristinare la memorizzazione degli SMS in arrivo nel terminale."));
    if (!chiudiLinea())
        return Esito::No;
    AddLog(QStringLiteral("Fine."));
    timer_[Scadenza]->stop();
    return Esito::Ok;
}

Sessione::Esito Sessione::passoFine()
{
    porta_.clear();
    collegato_ = false;
    conclusa_ = true;
    if (ascolto_) {
        osservatore_->ferma();
        battito_->stop();
        cancellaParametro(QStringLiteral("WORK_ASCOLTO"));
    }
    scriviParametro(QStringLiteral("SEM_NOLINE"), senzaLinea_ ? QStringLiteral("True") : QStringLiteral("False"));
    scriviParametro(QStringLiteral("WORK_SMSG"), QStringLiteral("STOP"));
    emit fine();
    return Esito::Fermo;
}

Sessione::Esito Sessione::passoScadenza()
{
    // Listening with no command in flight: a quiet terminal is no silent one.
    if (ascolto_ && !trasporto_.occupato()) {
        timer_[Scadenza]->start();
        return Esito::Fermo;
    }
    if (!inChiusura_ && !timer_[Chiusura]->isActive()) {
        lineaPersa_ = true;
        interrompiLavoro(QStringLiteral("Nessuna risposta dal terminale: sessione interrotta."));
    }
    return Esito::Fermo;
}

Sessione::Esito Sessione::passoRiconnessione()
{
    // A new connection from scratch: the terminal may come back under
    // another port, reset, or not at all.
    inChiusura_ = false;
    lineaPersa_ = false;
    collegato_ = false;
    modoPDU_ = false;
    consegnaDiretta_ = false;
    senzaIndicazioni_ = false;
    invioSospeso_ = false;
    porta_.clear();
    senzaLinea_ = true;
    scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("True"));
    scriviStatoAscolto(QStringLiteral("irraggiungibile"));
    pausaRiconnessione_ = pausaRiconnessione_ == 0 ? 1000 : std::min(kPausaMassimaMs, pausaRiconnessione_ * 2);
    AddLog(QStringLiteral("Nuovo tentativo di collegamento tra ") + QString::number(pausaRiconnessione_ / 1000)
           + QStringLiteral(" s"));
    timer_[Collegamento]->start(scalaTempo(pausaRiconnessione_));
    timer_[Scadenza]->start();
    return Esito::Fermo;
}

void Sessione::collegamentoPerso()
{
    // A port that fails while the search probes it is no terminal lost.
    if (!collegato_ || lineaPersa_)
        return;
    lineaPersa_ = true;
    interrompiLavoro(QStringLiteral("Il terminale non risponde più: collegamento interrotto."));
}

// The terminal stopped answering: the work of the run ends at once (the
// command in flight included), the run closes and reports no line.
void Sessione::interrompiLavoro(const QString& motivo)
{
    senzaLinea_ = true;
    AddLog(motivo);
    trasporto_.interrompi();
    if (!inChiusura_) {
        inChiusura_ = true;
        // Nothing to wait for any more, not even the network after a PIN.
        timer_[Chiusura]->setInterval(scalaTempo(kCatena[Chiusura].intervallo));
        timer_[VerificaPIN]->stop();
        arma(Chiusura);
    }
}

// ---- listening ----

void Sessione::scriviStatoAscolto(const QString& stato)
{
    scriviParametro(QStringLiteral("WORK_ASCOLTO"), stato);
}

bool Sessione::lavoroPendente() const
{
    return fineRichiesta_ || daLeggere_ || (daInviare_ && !invioSospeso_) || creditoChiesto_ || segnaleDaLeggere_;
}

void Sessione::sveglia()
{
    if (ascoltoAttivo_ && !inChiusura_ && !conclusa_ && passiAttivi_ == 0 && lavoroPendente()
        && !timer_[Ascolto]->isActive())
        arma(Ascolto);
}

void Sessione::impostaIndicazioni()
{
    // Mode 2 keeps the announcements while the line is busy with a command;
    // some terminals know only mode 1. The SMS themselves stay stored (mt 1).
    for (const char* comando : {"AT+CNMI=2,1", "AT+CNMI=1,1"}) {
        if (finoARisultato(QLatin1String(comando), 5).ok) {
            senzaIndicazioni_ = false;
            consegnaDiretta_ = false;
            return;
        }
        if (lineaPersa_)
            return;
    }
    senzaIndicazioni_ = true;
    AddLog(QStringLiteral("Il terminale non annuncia i nuovi SMS: verranno cercati ogni 10 secondi."));
}

void Sessione::archivioCambiato()
{
    if (!ascolto_ || conclusa_)
        return;
    // Statements grouped further down the stack: their end comes first.
    if (transazioneAperta()) {
        QTimer::singleShot(scalaTempo(kOsservazioneMs), this, &Sessione::archivioCambiato);
        return;
    }
    leggiRichieste();
    if (valoreSQL(QStringLiteral("select count(*) from smsout where stato = ?"), {kSmsDaInviare}).toLongLong() > 0)
        daInviare_ = true;
    sveglia();
}

void Sessione::leggiRichieste()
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
            richiediChiusura();
        }
    }
}

// ---- log and heartbeat ----

void Sessione::AddLog(const QString& messaggio)
{
    const QString riga = adesso().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + messaggio;
    if (!fileLog_.isEmpty()) {
        QFile f(fileLog_);
        // A log that lasts for months keeps its last megabytes only.
        if (f.size() > kRegistroMassimo) {
            QFile::remove(fileLog_ + QStringLiteral(".1"));
            QFile::rename(fileLog_, fileLog_ + QStringLiteral(".1"));
        }
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&f);
            out.setEncoding(QStringConverter::Utf8);
            out << riga << '\n';
        }
    }
    emit rigaLog(riga);
}

void Sessione::aggiornaStatus(bool forzato)
{
    // The booking manager looks at the heartbeat by the minute: one write
    // per command of a long listing would only load the database.
    const QDateTime ora = adesso();
    if (!forzato && ultimoBattito_.isValid() && qAbs(ultimoBattito_.msecsTo(ora)) < 2000)
        return;
    ultimoBattito_ = ora;
    scriviParametro(QStringLiteral("WORK_SMSG"), dataOraISO(ora));
}

void Sessione::nonRichiesta(const QString& riga)
{
    // Never the PIN, not even in a late echo.
    QString r = riga;
    static const QRegularExpression pin(QStringLiteral("CPIN\\s*=.*"), QRegularExpression::CaseInsensitiveOption);
    r.replace(pin, QStringLiteral("CPIN=..."));
    // A new SMS stored in the terminal: read it now.
    if (ascolto_ && riga.trimmed().startsWith(QLatin1String("+CMTI:"), Qt::CaseInsensitive)) {
        daLeggere_ = true;
        sveglia();
        return;
    }
    qInfo("telvara: riga non richiesta dal terminale: %s", qPrintable(r));
}

// ---- terminal commands ----

RispostaCmd Sessione::EseguiCMD(const QString& comando, TipoComando tipo)
{
    RispostaCmd risposta;
    if (lineaPersa_) {
        risposta.scaduto = true;
        risposta.lineaPersa = true;
        return risposta;
    }
    aggiornaStatus();

    const bool testoSMS = tipo == TipoComando::TestoSMS;
    const TrasportoAT::Risposta r = trasporto_.esegui(comando, tipo == TipoComando::IntestazioneSMS, testoSMS);
    risposta.righe = r.righe;
    risposta.testo = r.testo;
    PulisciSTR(risposta.testo);
    risposta.ok = r.ok;
    risposta.errore = r.errore;
    risposta.prompt = r.prompt;
    risposta.scaduto = r.scaduto;
    risposta.lineaPersa = r.lineaPersa || lineaPersa_;
    return risposta;
}

RispostaCmd Sessione::conTentativi(const QString& comando, int tentativi)
{
    RispostaCmd r;
    for (int i = 0; i < tentativi; ++i) {
        r = EseguiCMD(comando);
        if (r.ok)
            break;
    }
    return r;
}

QString Sessione::CercaCell()
{
    AddLog(QStringLiteral("Ricerca del terminale in corso, attendere..."));
    QStringList candidati;
    const auto aggiungi = [&candidati](const QString& p) {
        const QString t = p.trimmed();
        if (!t.isEmpty() && !candidati.contains(t))
            candidati.append(t);
    };
    aggiungi(opzioniGateway().OPZ_COMTEL);
    // A pattern ("/dev/ttyUSB*") names every port that matches it: a modem
    // plugged in again may come back under the next number.
    const QString nominata = qEnvironmentVariable("TELVARA_PORT").trimmed();
    if (nominata.contains(QLatin1Char('*')) || nominata.contains(QLatin1Char('?'))) {
        const QFileInfo schema(nominata);
        const QDir cartella = schema.dir();
        for (const QString& nome : cartella.entryList({schema.fileName()}, QDir::AllEntries | QDir::System, QDir::Name))
            aggiungi(cartella.absoluteFilePath(nome));
    } else {
        aggiungi(nominata);
    }
    if (qEnvironmentVariable("TELVARA_SOLO_PORTA") != QLatin1String("1")) {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            aggiungi(info.systemLocation());
    }
    occupata_ = false;
    QStringList negate;
    for (const QString& p : std::as_const(candidati)) {
        QCoreApplication::processEvents();
        // Through the run's own transport: an SMS delivered during the probe
        // is stored too. The port that answers stays open: no second probe.
        if (trasporto_.apri(p)) {
            if (trasporto_.esegui(QStringLiteral("AT"), false, false, trasporto_.tempi.prova).ok) {
                annotaPorteNegate({});
                return p;
            }
            trasporto_.chiudi();
            continue;
        }
        // The staff are told which group to join, not just "no terminal".
        if (permessoNegato(p)) {
            AddLog(QStringLiteral("Permesso negato sulla porta ") + p);
            negate.append(p);
        } else if (QFileInfo::exists(p)) {
            // There, but held by another program.
            occupata_ = true;
        }
    }
    annotaPorteNegate(negate);
    return {};
}

bool Sessione::apriLinea()
{
    porta_ = CercaCell();
    if (porta_.isEmpty()) {
        senzaLinea_ = true;
        AddLog(occupata_ ? QStringLiteral("Terminale occupato, riprovare...")
                         : QStringLiteral("Nessun terminale trovato"));
        return false;
    }
    // Found by the search, and open since: it answered "AT" a moment ago.
    senzaLinea_ = false;
    collegato_ = true;
    return true;
}

bool Sessione::provaAT() { return conTentativi(QStringLiteral("AT"), 5).ok; }
bool Sessione::leggiMarca() { return conTentativi(QStringLiteral("AT+GMI"), 5).ok; }
bool Sessione::disattivaConsegnaDiretta()
{
    const bool ok = conTentativi(QStringLiteral("AT+CNMI=0,0"), 5).ok;
    if (ok)
        consegnaDiretta_ = false;
    return ok;
}

bool Sessione::attivaConsegnaDiretta()
{
    // On from the moment it is asked: a reply lost on the way does not mean
    // that the terminal did not take it.
    consegnaDiretta_ = true;
    return conTentativi(QStringLiteral("AT+CNMI=2,2"), 5).ok;
}
bool Sessione::impostaModoTesto() { return conTentativi(QStringLiteral("AT+CMGF=1"), 5).ok; }

RispostaCmd Sessione::finoARisultato(const QString& comando, int tentativi)
{
    RispostaCmd r;
    for (int i = 0; i < tentativi; ++i) {
        r = EseguiCMD(comando);
        if (r.ok || r.errore)
            break;
    }
    return r;
}

bool Sessione::impostaModo()
{
    // PDU mode carries every alphabet and long SMS, and every terminal has
    // it by the standard; a refusal is final, silence is tried again.
    const RispostaCmd pdu = finoARisultato(QStringLiteral("AT+CMGF=0"), 5);
    modoPDU_ = pdu.ok;
    insieme_ = InsiemeCaratteri::Ignoto;
    dcsTesto_ = -1;
    trasporto_.leggiTestiAnnunciati(false);
    if (pdu.ok)
        return true;
    if (!pdu.errore || !impostaModoTesto())
        return false;
    qInfo("telvara: il terminale rifiuta il modo PDU, si usa il modo testo");
    // Each listed text then comes with its length and is read by it, so
    // nothing inside a text can end it. A terminal without the lengths is
    // read line by line.
    const bool lunghezze = finoARisultato(QStringLiteral("AT+CSDH=1"), 5).ok;
    trasporto_.leggiTestiAnnunciati(lunghezze);
    if (!lunghezze)
        qInfo("telvara: il terminale non annuncia la lunghezza dei testi");
    scegliInsiemeCaratteri();
    return true;
}

// The texts and numbers of text mode travel in the set chosen here: UCS2
// carries every character; GSM the alphabet of SMS; 8859-1 and IRA less.
// A terminal that takes none keeps its own, which it may name.
void Sessione::scegliInsiemeCaratteri()
{
    for (const InsiemeCaratteri i : {InsiemeCaratteri::Ucs2, InsiemeCaratteri::Gsm, InsiemeCaratteri::Latino1,
                                     InsiemeCaratteri::Ira}) {
        const RispostaCmd r = finoARisultato(QStringLiteral("AT+CSCS=\"") + nomeInsieme(i) + QLatin1Char('"'), 2);
        if (r.ok) {
            insieme_ = i;
            break;
        }
        if (!r.errore)
            break;
    }
    if (insieme_ == InsiemeCaratteri::Ignoto) {
        const RispostaCmd r = EseguiCMD(QStringLiteral("AT+CSCS?"));
        for (const QString& riga : r.righe) {
            if (r.ok && riga.trimmed().startsWith(QLatin1String("+CSCS:")))
                insieme_ = insiemeDiNome(riga.section(QLatin1Char('"'), 1, 1));
        }
    }
    qInfo("telvara: insieme di caratteri del modo testo: %s",
          insieme_ == InsiemeCaratteri::Ignoto ? "sconosciuto" : qPrintable(nomeInsieme(insieme_)));
}

Sessione::StatoPIN Sessione::verificaPIN()
{
    const RispostaCmd r = conTentativi(QStringLiteral("AT+CPIN?"), 5);
    if (!r.ok)
        return StatoPIN::Sconosciuto;
    if (r.testo.contains(QLatin1String("READY")))
        return StatoPIN::Pronta;
    if (r.testo.contains(QLatin1String("PUK"))) {
        avvisa(QStringLiteral("SIM bloccata! E' necessario inserirla in un normale telefono cellulare "
                              "e alla richiesta del codice PUK inserire quello fornito nella confezione.")
                   + QStringLiteral("\n")
                   + QStringLiteral("Per ulteriori chiarimenti contattare il gestore telefonico della scheda SIM."),
               QStringLiteral("SIM bloccata!"));
    }
    return StatoPIN::PinRichiesto;
}

bool Sessione::inserisciPIN()
{
    return EseguiCMD(QStringLiteral("AT+CPIN=\"") + opzioniGateway().OPZ_PIN + QStringLiteral("\"")).ok;
}

bool Sessione::misuraSegnale()
{
    const RispostaCmd r = conTentativi(QStringLiteral("AT+CSQ"), 5);
    if (!r.ok)
        return false;
    leggiSegnale(r.testo);
    // For the booking manager's status bar, when it changes.
    if (const auto livello = livelloSegnale(r.testo); livello && *livello != livelloSegnale_) {
        livelloSegnale_ = *livello;
        scriviParametro(QStringLiteral("VAL_SEGNALE"), QString::number(*livello));
    }
    return true;
}

void Sessione::leggiSegnale(const QString& testo)
{
    const auto livello = livelloSegnale(testo);
    if (!livello)
        return;
    const bool debole = *livello <= 12;
    if (debole)
        AddLog(QStringLiteral("Segnale molto debole. Verificare la copertura!"));
    emit segnale(*livello, debole);
    QCoreApplication::processEvents();
}

bool Sessione::chiudiLinea()
{
    // A step waits for the terminal further down the stack: close later.
    if (passiAttivi_ > 0 || trasporto_.occupato())
        return false;
    trasporto_.chiudi();
    collegato_ = false;
    return true;
}

void Sessione::avvisa(const QString& testo, const QString& titolo)
{
    accodaAvviso({testo, titolo, Prompter::Icona::Errore});
    emit avviso(testo, titolo);
}

// ---- reception ----

std::optional<QList<VoceSMS>> Sessione::leggiMemoria(const QString& memoria)
{
    if (!EseguiCMD(QStringLiteral("AT+CPMS=\"") + memoria + QStringLiteral("\"")).ok)
        return std::nullopt;
    const RispostaCmd elenco = EseguiCMD(modoPDU_ ? QStringLiteral("AT+CMGL=4") : QStringLiteral("AT+CMGL=\"ALL\""));
    if (!elenco.ok)
        return std::nullopt;
    return modoPDU_ ? analizzaListatoPDU(elenco.righe) : analizzaListatoTesto(elenco.righe, insieme_);
}

void Sessione::scaricaSMS()
{
    int conta = 0;
    int memorizzati = 0;
    for (const char* memoria : {"MT", "ME", "SM"}) {
        if (inChiusura_)
            break;
        const auto voci = leggiMemoria(QLatin1String(memoria));
        if (!voci)
            continue;
        for (const VoceSMS& v : *voci) {
            // Stopping between entries leaves the rest in the terminal.
            if (inChiusura_)
                break;
            if (v.tipo == VoceSMS::Illeggibile) {
                // Never deleted unstored: it waits in the terminal.
                AddLog(QStringLiteral("SMS illeggibile lasciato nel terminale")
                       + (v.indice.isEmpty() ? QString() : QStringLiteral(" (n° ") + v.indice + QLatin1Char(')')));
                qInfo("telvara: voce illeggibile in %s: %s", memoria, qPrintable(v.motivo));
                continue;
            }
            // Deleted once stored (or known stored), or once known not to
            // be a received SMS.
            if (memorizzaVoce(v))
                ++memorizzati;
            // The count is of what was taken from the terminal; an
            // unreadable entry left there is not.
            ++conta;
            if (!v.indice.isEmpty())
                EseguiCMD(QStringLiteral("AT+CMGD=") + v.indice);
        }
    }
    if (!inChiusura_) {
        if (const int incomplete = concludiPartiScadute(); incomplete > 0)
            AddLog(QStringLiteral("SMS in più parti memorizzati senza le parti mancanti: ")
                   + QString::number(incomplete));
    }
    if (memorizzati > 0)
        scriviParametro(QStringLiteral("VAL_ULTIMORIC"), dataOraISO(adesso()));
    // Listening reads at every announcement: only what brought something.
    if (!ascolto_ || conta > 0)
        AddLog(QStringLiteral("Recuperati ") + QString::number(conta) + QStringLiteral(" SMS"));
}

bool Sessione::memorizzaVoce(const VoceSMS& voce)
{
    if (voce.tipo != VoceSMS::Ricevuto)
        return false;
    memorizzaRicevuto(voce);
    return true;
}

// With AT+CNMI=<m>,2 (set for the USSD request) the terminal hands a new SMS
// over without storing it: this is its only copy.
void Sessione::smsConsegnato(const QString& blocco)
{
    const VoceSMS v = analizzaConsegnaGrezza(blocco, insieme_);
    if (v.tipo != VoceSMS::Ricevuto) {
        qInfo("telvara: SMS consegnato illeggibile: %s", qPrintable(v.motivo));
        return;
    }
    memorizzaRicevuto(v);
    scriviParametro(QStringLiteral("VAL_ULTIMORIC"), dataOraISO(adesso()));
    AddLog(QStringLiteral("SMS ricevuto durante la sessione"));
}

// ---- sending ----

Sessione::EsitoInvio Sessione::inviaSMS(const QString& destinatario, const QString& testo)
{
    const QString numero = destinatario.trimmed();
    // Each submission: its command, its text, and (text mode) whether the
    // text is typed as UCS2.
    struct Parte {
        QString comando;
        QString corpo;
        bool ucs2 = false;
    };
    QList<Parte> parti;
    if (modoPDU_) {
        // The number and the text travel inside the PDU, encoded; a longer
        // text as a concatenated SMS, which the phone shows as one.
        const pdu::Divisione d = pdu::dividiTesto(testo);
        const int riferimento = d.parti.size() > 1 ? prossimoRiferimento() : 0;
        for (qsizetype i = 0; i < d.parti.size(); ++i) {
            pdu::Submit sms;
            sms.destinatario = numero;
            sms.testo = d.parti.at(i);
            sms.codifica = d.codifica;
            if (d.parti.size() > 1)
                sms.parte = pdu::Concatenazione{riferimento, int(d.parti.size()), int(i) + 1};
            const pdu::Codificato c = pdu::codificaSubmit(sms);
            if (!c.ok) {
                qInfo("telvara: SMS non codificabile: %s", qPrintable(c.errore));
                return EsitoInvio::Fallito;
            }
            parti.append({QStringLiteral("AT+CMGS=") + QString::number(c.lunghezzaTpdu), QString::fromLatin1(c.esadecimale)});
        }
    } else {
        // Text mode has no concatenated SMS: a longer text goes as SMS of
        // their own, one after the other. A text the character set cannot
        // write into the GSM alphabet goes in UCS2.
        const bool gsm = testoAlTerminale(testo, insieme_).has_value();
        const pdu::Divisione d = pdu::dividiInSMSSingoli(testo, gsm ? pdu::Codifica::Gsm7 : pdu::Codifica::Ucs2);
        const QString comando = QStringLiteral("at+cmgs=\"") + numeroAlTerminale(numero, insieme_) + QLatin1Char('"');
        for (const QString& p : d.parti)
            parti.append({comando, gsm ? testoAlTerminale(p, insieme_).value_or(QString()) : esadecimaleUcs2(p), !gsm});
    }

    // A terminal that does not answer "AT" now takes nothing more.
    const RispostaCmd at = EseguiCMD(QStringLiteral("AT"));
    if (at.errore || !at.ok)
        return EsitoInvio::Interrotto;
    int inviate = 0;
    // What the caller learns when a part did not go: the part's own outcome
    // while none went; once some did, the text reached the phone cut short,
    // and it must not go again by itself. A part that may have left keeps
    // the whole text's outcome unknown.
    const auto nonInviata = [&](EsitoInvio esito) {
        if (inviate > 0)
            AddLog(QStringLiteral("SMS inviato solo in parte: %1 di %2").arg(inviate).arg(parti.size()));
        if (inviate == 0 || esito == EsitoInvio::Ignoto)
            return esito;
        return EsitoInvio::Fallito;
        return EsitoInvio::Fallito;
    };
    for (const Parte& p : std::as_const(parti)) {
        if (!modoPDU_ && !impostaCodificaTesto(p.ucs2 ? 8 : 0) && p.ucs2) {
            qInfo("telvara: il terminale non invia SMS in UCS2 nel modo testo");
            return nonInviata(EsitoInvio::Fallito);
        }
        const RispostaCmd intestazione = EseguiCMD(p.comando, TipoComando::IntestazioneSMS);
        if (intestazione.errore)
            return nonInviata(EsitoInvio::Fallito);
        if (!intestazione.prompt) {
            // No prompt and no refusal: the text never left. Cancel whatever
            // the terminal may still wait for.
            trasporto_.annulla();
            return nonInviata(EsitoInvio::Interrotto);
        }
        const RispostaCmd esito = EseguiCMD(p.corpo + QChar(26), TipoComando::TestoSMS);
        switch (esitoTesto(esito)) {
        case EsitoInvio::Inviato:
            // An OK without the message reference is no proof the text went.
            if (!riferimentoInvio(esito.righe))
                return nonInviata(EsitoInvio::Fallito);
            break;
        case EsitoInvio::Ignoto:
            return nonInviata(EsitoInvio::Ignoto);
        default:
            return nonInviata(EsitoInvio::Fallito);
        }
        ++inviate;
    }
    return EsitoInvio::Inviato;
}

bool Sessione::impostaCodificaTesto(int dcs)
{
    if (dcsTesto_ == dcs)
        return true;
    // Validity of a day, as terminals usually have it.
    const bool ok = finoARisultato(QStringLiteral("AT+CSMP=17,167,0,%1").arg(dcs), 2).ok;
    dcsTesto_ = ok ? dcs : -1;
    return ok;
}

int Sessione::prossimoRiferimento()
{
    // Two long SMS to one phone must not share it; a run starts anywhere.
    riferimentoLungo_ = riferimentoLungo_ < 0 ? int(QRandomGenerator::global()->bounded(256))
                                              : (riferimentoLungo_ + 1) % 256;
    return riferimentoLungo_;
}

Sessione::EsitoInvio Sessione::esitoTesto(const RispostaCmd& risposta)
{
    if (risposta.ok)
        return EsitoInvio::Inviato;
    if (risposta.errore)
        return EsitoInvio::Fallito;
    // No final result, or another one: the text may have left.
    return EsitoInvio::Ignoto;
}

bool Sessione::invioSMS()
{
    QString sql = QStringLiteral("select id_smsout, dest, messaggio, id_book_rif from smsout where stato = ?");
    QVariantList valori{kSmsDaInviare};
    if (modo_ == QLatin1String("ADM")) {
        sql += QStringLiteral(" and id_book_rif <= ?");
        valori << 0;
    }
    // The answers about bookings first: a long promotional queue must not
    // hold them back for hours.
    sql += QStringLiteral(" order by case when id_book_rif > 0 then 0 else 1 end, id_smsout");
    const Righe coda = righeSQL(sql, valori);
    if (coda.isEmpty()) {
        if (!ascolto_)
            AddLog(QStringLiteral("Nessun SMS inviato"));
        return true;
    }

    const auto segna = [](qint64 id, int stato, const QVariant& quando) {
        scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ?"),
                  {stato, quando, id});
    };
    // What the run did, told at its end: the staff read the log to know.
    int inviati = 0;
    int nonInviati = 0;
    const auto resoconto = qScopeGuard([&] {
        if (inviati + nonInviati == 0)
            return;
        AddLog(QStringLiteral("SMS inviati: ") + QString::number(inviati)
               + (nonInviati > 0 ? QStringLiteral(", non inviati: ") + QString::number(nonInviati) : QString()));
    });
    for (const Riga& riga : coda) {
        if (inChiusura_)
            break;
        const qint64 id = riga.campo(QStringLiteral("id_smsout")).toLongLong();
        const qint64 rif = riga.campo(QStringLiteral("id_book_rif")).toLongLong();
        // Claimed just before it goes: a row cancelled by the staff since the
        // list was read, or taken by someone else, is left alone.
        if (scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ? and stato = ?"),
                      {kSmsInInvio, dataOraISO(adesso()), id, kSmsDaInviare})
            != 1)
            continue;
        // Never raw into a command: a number only.
        const auto numero = numeroDestinatario(riga.testoCampo(QStringLiteral("dest")));
        if (!numero) {
            AddLog(QStringLiteral("Numero di destinazione non valido per l'SMS n° ") + QString::number(id));
            segna(id, kSmsNonInviato, dataOraISO(adesso()));
            ++nonInviati;
            continue;
        }
        const EsitoInvio esito = inviaSMS(*numero, riga.testoCampo(QStringLiteral("messaggio")).trimmed());
        const QString ora = dataOraISO(adesso());
        switch (esito) {
        case EsitoInvio::Interrotto:
            // The text never left: it waits for the next chance, like the
            // rows not tried.
            scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ? and stato = ?"),
                      {kSmsDaInviare, QVariant(), id, kSmsInInvio});
            return false;
        case EsitoInvio::Ignoto:
            // It may have left: never sent again by itself. A terminal that
            // gives no result would cost the whole wait on every SMS left.
            segna(id, kSmsEsitoIgnoto, ora);
            AddLog(QStringLiteral("Esito sconosciuto dell'SMS n° ") + QString::number(id)
                   + QStringLiteral(": non verrà inviato di nuovo automaticamente. Invio sospeso."));
            return false;
        case EsitoInvio::Fallito:
            if (rif > 0)
                AddLog(QStringLiteral("Errore nell'invio dell'SMS n° ") + QString::number(id));
            segna(id, kSmsNonInviato, ora);
            ++nonInviati;
            break;
        case EsitoInvio::Inviato:
            segna(id, kSmsInviato, ora);
            scriviParametro(QStringLiteral("VAL_ULTIMOINV"), ora);
            ++inviati;
            if (rif > 0)
                AddLog(QStringLiteral("SMS n° ") + QString::number(id) + QStringLiteral(" inviato"));
            break;
        }
    }
    return true;
}

// ---- credit ----

void Sessione::askCredito()
{
    const QString gestore = opzioniGateway().OPZ_OPER;
    if (gestore.trimmed().isEmpty())
        return;
    AddLog(QStringLiteral("Verifica del credito residuo..."));
    if (gestore == QLatin1String("TIM")) {
        AddLog(QStringLiteral("Gestore TIM"));
        // Queued now, so that the staff find it by its day in the queue.
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, data_coda) "
                                 "values (?, ?, ?, 0, ?, ?, ?)"),
                  {QStringLiteral("4916"), QStringLiteral("PRE CRE SIN"), kSmsDaInviare, dataISO(oggi()),
                   QStringLiteral(""), dataOraISO(adesso())});
        AddLog(QStringLiteral("Richiesta inoltrata."));
    } else if (gestore == QLatin1String("WIND")) {
        attivaConsegnaDiretta();
        AddLog(QStringLiteral("Gestore WIND"));
        const RispostaCmd r = EseguiCMD(QStringLiteral("ATD*123#"));
        if (r.ok)
            registraCreditoWind(r.testo);
        else
            AddLog(QStringLiteral("Impossibile verificare il credito residuo."));
    } else if (gestore == QLatin1String("VODAFONE")) {
        AddLog(QStringLiteral("Gestore VODAFONE"));
        const RispostaCmd r = EseguiCMD(QStringLiteral("ATD404"));
        if (r.testo.contains(QLatin1String("CARRIER"), Qt::CaseInsensitive) || r.ok)
            AddLog(QStringLiteral("Richiesta inoltrata."));
        else
            AddLog(QStringLiteral("Impossibile verificare il credito residuo."));
    } else if (gestore == kGestoreAltro) {
        // The staff's own code: dialled only when it is a USSD code, never
        // anything else put in a command.
        const QString codice = opzioniGateway().OPZ_USSD;
        AddLog(QStringLiteral("Gestore: codice ") + codice);
        attivaConsegnaDiretta();
        std::optional<double> importo;
        if (eCodiceUSSD(codice)) {
            const RispostaCmd r = EseguiCMD(QStringLiteral("ATD") + codice);
            if (r.ok)
                importo = importoInEuro(r.testo);
        }
        if (importo)
            scriviParametro(QStringLiteral("VAL_CREDIT"), formattaImporto(*importo));
        else
            AddLog(QStringLiteral("Impossibile verificare il credito residuo."));
    }
}

void Sessione::registraCreditoWind(const QString& testo)
{
    const auto importo = importoWIND(testo);
    if (!importo)
        return;
    scriviParametro(QStringLiteral("VAL_CREDIT"), formattaImporto(*importo));
}
