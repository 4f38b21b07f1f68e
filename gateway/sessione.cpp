#include "sessione.h"

#include "opzioni.h"
#include "runner.h"
#include "statosms.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QTimer>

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

// A close that must wait for a step still on the stack is tried again.
constexpr int kRiprovaChiusuraMs = 1500;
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
    connect(&contesto_, &ContestoSessione::rigaLog, this, &Sessione::rigaLog);
    connect(&contesto_, &ContestoSessione::avviso, this, &Sessione::avviso);
    connect(&contesto_, &ContestoSessione::segnale, this, &Sessione::segnale);
    connect(&ciclo_, &CicloAscolto::lavoroArrivato, this, &Sessione::sveglia);
    connect(&ciclo_, &CicloAscolto::fineChiesta, this, &Sessione::richiediChiusura);

    TrasportoAT* trasporto = &contesto_.trasporto;
    connect(trasporto, &TrasportoAT::nonRichiesta, &ciclo_, &CicloAscolto::rigaNonRichiesta);
    connect(trasporto, &TrasportoAT::smsConsegnato, this, [this](const QString& blocco) { scarico_.consegnato(blocco); });
    connect(trasporto, &TrasportoAT::collegamentoPerso, this, &Sessione::collegamentoPerso);
    // The watchdog bounds how long the terminal may stay without answering,
    // across commands: only an answer starts it again, never a command sent.
    connect(trasporto, &TrasportoAT::risposta, this, [this] {
        if (timer_[Scadenza]->isActive())
            timer_[Scadenza]->start();
    });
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
    senzaLinea_ = false;
    contesto_.aggiornaBattito(true);

    const QString modo = modoDiArgomenti(argomenti);
    if (modo.isEmpty())
        return false;
    contesto_.modo = modo;
    contesto_.ascolto = modo == QLatin1String("ASC");

    // A gateway that ended in the middle of a submission left its row
    // claimed: whether it left is unknown, and it is never sent again by
    // itself (the staff can).
    if (const int n = scriviSQL(QStringLiteral("update smsout set stato = ? where stato = ?"),
                                {kSmsEsitoIgnoto, kSmsInInvio});
        n > 0)
        contesto_.registra(QStringLiteral("SMS dall'esito sconosciuto (invio interrotto): ") + QString::number(n));

    if (contesto_.ascolto)
        ciclo_.prepara();
    return true;
}

QString Sessione::titolo() const
{
    const Modo* m = trovaModo(contesto_.modo);
    return QStringLiteral("Telvara") + (m ? QString::fromUtf8(m->suffisso) : QString());
}

void Sessione::avvia()
{
    arma(Collegamento);
    // Restarted by every answer of the terminal: it closes a run whose
    // terminal went silent.
    timer_[Scadenza]->start();
    if (contesto_.ascolto)
        ciclo_.avvia();
}

void Sessione::richiediChiusura()
{
    contesto_.fineRichiesta = true;
    // A run already closing finishes by itself; one waiting to search the
    // terminal again ends now.
    if (timer_[Riconnessione]->isActive() || timer_[Collegamento]->isActive()) {
        if (!terminale_.collegato()) {
            timer_[Riconnessione]->stop();
            timer_[Collegamento]->stop();
            arma(Chiusura);
            return;
        }
    }
    if (!contesto_.inChiusura && !contesto_.conclusa && !timer_[Chiusura]->isActive())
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
    if (d.lavoro && contesto_.inChiusura)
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
        case EsitoPasso::Ok: prossimo = d.seOk; break;
        case EsitoPasso::No: prossimo = d.seNo; break;
        case EsitoPasso::Altro: prossimo = d.seAltro; break;
        case EsitoPasso::Fermo: break;
        }
    }
    // Listening: a line closed for any reason but the end of the run is
    // searched again.
    if (prossimo == Fine && contesto_.ascolto && !contesto_.fineRichiesta && !pinErrato_)
        prossimo = Riconnessione;
    if (prossimo == p && p == Chiusura)
        timer_[p]->start(scalaTempo(kRiprovaChiusuraMs));
    else
        arma(prossimo);
    sveglia();
}

void Sessione::sveglia()
{
    if (ciclo_.attivo() && !contesto_.inChiusura && !contesto_.conclusa && passiAttivi_ == 0
        && ciclo_.lavoroPendente() && !timer_[Ascolto]->isActive())
        arma(Ascolto);
}

// ---- the actions of the steps ----

namespace {
EsitoPasso esito(bool ok)
{
    return ok ? EsitoPasso::Ok : EsitoPasso::No;
}
} // namespace

EsitoPasso Sessione::passoCollegamento()
{
    contesto_.registra(QStringLiteral("Collegamento al terminale..."));
    cancellaParametro(QStringLiteral("OPZ_COMTEL"));
    const bool trovato = terminale_.apriLinea();
    senzaLinea_ = !trovato;
    return esito(trovato);
}

EsitoPasso Sessione::passoProvaAT()
{
    return esito(terminale_.provaAT());
}

EsitoPasso Sessione::passoRiconoscimento()
{
    contesto_.registra(QStringLiteral("Riconoscimento del terminale..."));
    senzaLinea_ = false;
    return esito(terminale_.leggiMarca());
}

EsitoPasso Sessione::passoVerificaPIN()
{
    contesto_.registra(QStringLiteral("Verifica richiesta codice PIN.."));
    const ImpostazioneTerminale::StatoPIN stato = terminale_.verificaPIN();
    scriviParametro(QStringLiteral("OPZ_COMTEL"), terminale_.porta());
    // The next search starts from here, should the line be lost.
    opzioniGateway().OPZ_COMTEL = terminale_.porta();
    switch (stato) {
    case ImpostazioneTerminale::StatoPIN::Pronta: return EsitoPasso::Ok;
    case ImpostazioneTerminale::StatoPIN::PinRichiesto:
        if (pinInserito_) {
            // Entered once already: never again, the SIM would lock.
            contesto_.registra(QStringLiteral("La SIM chiede ancora il codice PIN."));
            return EsitoPasso::No;
        }
        return EsitoPasso::Altro;
    case ImpostazioneTerminale::StatoPIN::Sconosciuto: break;
    }
    return EsitoPasso::No;
}

EsitoPasso Sessione::passoInserimentoPIN()
{
    contesto_.registra(QStringLiteral("Inserimento codice PIN"));
    if (terminale_.inserisciPIN()) {
        pinInserito_ = true;
        contesto_.registra(QStringLiteral("Accesso alla rete, attendere..."));
        QCoreApplication::processEvents();
        // The terminal needs the time to reach the network: listening goes
        // on from the SIM's state then, a single run closes meanwhile. The
        // whole time: a coarse timer may fire up to 5 % early.
        const Passo dopo = contesto_.ascolto ? VerificaPIN : Chiusura;
        timer_[dopo]->setTimerType(Qt::PreciseTimer);
        if (contesto_.ascolto) {
            timer_[dopo]->start(scalaTempo(kAttesaRetePIN));
            return EsitoPasso::Fermo;
        }
        timer_[dopo]->setInterval(scalaTempo(kAttesaRetePIN));
        return EsitoPasso::Ok;
    }
    pinErrato_ = true;
    contesto_.avvisa(QStringLiteral("Verificare la correttezza del codice PIN nel pannello di controllo!"), kTitolo);
    return EsitoPasso::No;
}

EsitoPasso Sessione::passoImpostazioneRicezione()
{
    if (contesto_.modo == QLatin1String("CRE")) {
        credito_.chiedi();
        if (contesto_.inChiusura)
            return EsitoPasso::Fermo;
    }
    contesto_.registra(QStringLiteral("Impostazione ricezione SMS..."));
    return esito(terminale_.disattivaConsegnaDiretta());
}

EsitoPasso Sessione::passoModoMessaggi()
{
    return esito(terminale_.impostaModo());
}

EsitoPasso Sessione::passoSegnale()
{
    contesto_.registra(QStringLiteral("Verifica della potenza del segnale..."));
    return esito(terminale_.misuraSegnale());
}

EsitoPasso Sessione::passoIndicazioni()
{
    if (contesto_.ascolto)
        terminale_.impostaIndicazioni();
    return EsitoPasso::Ok;
}

EsitoPasso Sessione::passoRicezione()
{
    if (contesto_.modo != QLatin1String("IN") && !contesto_.ascolto)
        return EsitoPasso::Ok;
    contesto_.registra(QStringLiteral("Verifica presenza di SMS in entrata..."));
    scarico_.scarica();
    return contesto_.ascolto ? EsitoPasso::Ok : EsitoPasso::Altro;
}

EsitoPasso Sessione::passoInvio()
{
    if (contesto_.ascolto) {
        contesto_.registra(QStringLiteral("Verifica presenza di SMS in uscita..."));
        if (!invio_.inviaCoda())
            return EsitoPasso::No;
        if (contesto_.inChiusura)
            return EsitoPasso::Fermo;
        ciclo_.entra();
        return EsitoPasso::Altro;
    }
    if (contesto_.modo == QLatin1String("OUT") || contesto_.modo == QLatin1String("ADM")) {
        contesto_.registra(QStringLiteral("Verifica presenza di SMS in uscita..."));
        invio_.inviaCoda();
    }
    return EsitoPasso::Ok;
}

EsitoPasso Sessione::passoAscolto()
{
    return ciclo_.lavora();
}

EsitoPasso Sessione::passoChiusura()
{
    contesto_.inChiusura = true;
    ciclo_.sospendi();
    contesto_.registra(QStringLiteral("Chiusura 'invia / ricevi' ..."));
    // Nothing is sent under the feet of a step that still waits.
    if (passiAttivi_ > 0 || contesto_.trasporto.occupato())
        return EsitoPasso::No;
    // A terminal left handing new SMS to the computer would hand them to a
    // closed line, and keep no copy.
    if (terminale_.consegnaDiretta() && !contesto_.lineaPersa && !terminale_.disattivaConsegnaDiretta())
        contesto_.registra(QStringLiteral("Impossibile ripristinare la memorizzazione degli SMS in arrivo nel terminale."));
    if (!chiudiLinea())
        return EsitoPasso::No;
    contesto_.registra(QStringLiteral("Fine."));
    timer_[Scadenza]->stop();
    return EsitoPasso::Ok;
}

EsitoPasso Sessione::passoFine()
{
    terminale_.dimenticaPorta();
    contesto_.conclusa = true;
    if (contesto_.ascolto)
        ciclo_.ferma();
    scriviParametro(QStringLiteral("SEM_NOLINE"), senzaLinea_ ? QStringLiteral("True") : QStringLiteral("False"));
    scriviParametro(QStringLiteral("WORK_SMSG"), QStringLiteral("STOP"));
    emit fine();
    return EsitoPasso::Fermo;
}

EsitoPasso Sessione::passoScadenza()
{
    // Listening with no command in flight: a quiet terminal is no silent one.
    if (contesto_.ascolto && !contesto_.trasporto.occupato()) {
        timer_[Scadenza]->start();
        return EsitoPasso::Fermo;
    }
    if (!contesto_.inChiusura && !timer_[Chiusura]->isActive()) {
        contesto_.lineaPersa = true;
        interrompiLavoro(QStringLiteral("Nessuna risposta dal terminale: sessione interrotta."));
    }
    return EsitoPasso::Fermo;
}

EsitoPasso Sessione::passoRiconnessione()
{
    // A new connection from scratch: the terminal may come back under
    // another port, reset, or not at all.
    contesto_.inChiusura = false;
    contesto_.lineaPersa = false;
    terminale_.dimentica();
    senzaLinea_ = true;
    scriviParametro(QStringLiteral("SEM_NOLINE"), QStringLiteral("True"));
    timer_[Collegamento]->start(scalaTempo(ciclo_.irraggiungibile()));
    timer_[Scadenza]->start();
    return EsitoPasso::Fermo;
}

bool Sessione::chiudiLinea()
{
    // A step waits for the terminal further down the stack: close later.
    if (passiAttivi_ > 0 || contesto_.trasporto.occupato())
        return false;
    terminale_.chiudiLinea();
    return true;
}

void Sessione::collegamentoPerso()
{
    // A port that fails while the search probes it is no terminal lost.
    if (!terminale_.collegato() || contesto_.lineaPersa)
        return;
    contesto_.lineaPersa = true;
    interrompiLavoro(QStringLiteral("Il terminale non risponde più: collegamento interrotto."));
}

// The terminal stopped answering: the work of the run ends at once (the
// command in flight included), the run closes and reports no line.
void Sessione::interrompiLavoro(const QString& motivo)
{
    senzaLinea_ = true;
    contesto_.registra(motivo);
    contesto_.trasporto.interrompi();
    if (!contesto_.inChiusura) {
        contesto_.inChiusura = true;
        // Nothing to wait for any more, not even the network after a PIN.
        timer_[Chiusura]->setInterval(scalaTempo(kCatena[Chiusura].intervallo));
        timer_[VerificaPIN]->stop();
        arma(Chiusura);
    }
}
