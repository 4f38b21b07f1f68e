#include "sessione.h"

#include "avvisi.h"
#include "credito.h"
#include "filtri.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "pdu.h"
#include "portaseriale.h"
#include "prompter.h"
#include "ricezione.h"
#include "runner.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSerialPortInfo>
#include <QTextStream>
#include <QTimer>

// Test seams (environment, read once):
//  TELVARA_SCALA_TEMPI  divisor of every step interval, the PIN wait and the
//                       watchdog included (e.g. 10 makes a run last a few
//                       seconds). Reply time-outs of the terminal are not scaled.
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
};

const Modo* trovaModo(const QString& nome)
{
    for (const Modo& m : kModi) {
        if (nome == QLatin1String(m.nome))
            return &m;
    }
    return nullptr;
}

} // namespace

// The chain. Each step fires once after its interval and disarms itself; the
// outcome of its action arms the next step. A work step that fires once the
// run is closing does nothing more. Chiusura closes the line, Fine ends the
// run, Scadenza is the watchdog.
const Sessione::DefPasso Sessione::kCatena[] = {
    // step                    ms  work   action                                 success                 failure   other
    {Collegamento,           2000, true,  &Sessione::passoCollegamento,          ProvaAT,                Chiusura, Nessuno},
    {ProvaAT,                1500, true,  &Sessione::passoProvaAT,               Riconoscimento,         Chiusura, Nessuno},
    {Riconoscimento,         1500, true,  &Sessione::passoRiconoscimento,        VerificaPIN,            Chiusura, Nessuno},
    // SIM ready: message settings; a PIN to enter: InserimentoPIN.
    {VerificaPIN,            1500, true,  &Sessione::passoVerificaPIN,           ImpostazioneRicezione,  Chiusura, InserimentoPIN},
    // Either way the run closes; after a PIN entry Chiusura waits 20 s.
    {InserimentoPIN,         1500, true,  &Sessione::passoInserimentoPIN,        Chiusura,               Chiusura, Nessuno},
    // In mode CRE the credit request comes first.
    {ImpostazioneRicezione,  1500, true,  &Sessione::passoImpostazioneRicezione, ModoMessaggi,           Chiusura, Nessuno},
    {ModoMessaggi,           1500, true,  &Sessione::passoModoMessaggi,          Segnale,                Chiusura, Nessuno},
    {Segnale,                1500, true,  &Sessione::passoSegnale,               Ricezione,              Chiusura, Nessuno},
    // Reception in mode IN, then close; the other modes go on to Invio.
    {Ricezione,              1500, true,  &Sessione::passoRicezione,             Invio,                  Chiusura, Chiusura},
    {Invio,                  1500, true,  &Sessione::passoInvio,                 Chiusura,               Chiusura, Nessuno},
    // Tried again at its interval until the line is closed.
    {Chiusura,               1500, false, &Sessione::passoChiusura,              Fine,                   Chiusura, Nessuno},
    {Fine,                   3000, false, &Sessione::passoFine,                  Nessuno,                Nessuno,  Nessuno},
    {Scadenza,              65000, false, &Sessione::passoScadenza,              Chiusura,               Nessuno,  Nessuno},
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

bool Sessione::prepara(const QStringList& argomenti)
{
    porta_ = opzioniGateway().OPZ_COMTEL;
    senzaLinea_ = false;
    aggiornaStatus();

    QString riga;
    for (int i = 1; i < argomenti.size(); ++i) {
        if (argomenti.at(i).contains(QLatin1Char('|'))) {
            riga = argomenti.at(i);
            break;
        }
    }
    const int barra = riga.indexOf(QLatin1Char('|'));
    if (barra < 0 || barra == riga.size() - 1)
        return false;
    const QString modo = riga.mid(barra + 1);
    if (!trovaModo(modo))
        return false;
    modo_ = modo;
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
}

void Sessione::richiediChiusura()
{
    // A run already closing finishes by itself.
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
    emit passoEseguito(p);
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
    case Esito::Ok: arma(d.seOk); break;
    case Esito::No: arma(d.seNo); break;
    case Esito::Altro: arma(d.seAltro); break;
    case Esito::Fermo: break;
    }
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
    switch (stato) {
    case StatoPIN::Pronta: return Esito::Ok;
    case StatoPIN::PinRichiesto: return Esito::Altro;
    case StatoPIN::Sconosciuto: break;
    }
    return Esito::No;
}

Sessione::Esito Sessione::passoInserimentoPIN()
{
    AddLog(QStringLiteral("Inserimento codice PIN"));
    if (inserisciPIN()) {
        AddLog(QStringLiteral("Accesso alla rete, attendere..."));
        QCoreApplication::processEvents();
        // The terminal needs the time to reach the network before the close.
        timer_[Chiusura]->setInterval(scalaTempo(20000));
        return Esito::Ok;
    }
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

Sessione::Esito Sessione::passoRicezione()
{
    if (modo_ != QLatin1String("IN"))
        return Esito::Ok;
    AddLog(QStringLiteral("Verifica presenza di SMS in entrata..."));
    scaricaSMS();
    return Esito::Altro;
}

Sessione::Esito Sessione::passoInvio()
{
    if (modo_ == QLatin1String("OUT") || modo_ == QLatin1String("ADM")) {
        AddLog(QStringLiteral("Verifica presenza di SMS in uscita..."));
        invioSMS();
    }
    return Esito::Ok;
}

Sessione::Esito Sessione::passoChiusura()
{
    inChiusura_ = true;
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
    scriviParametro(QStringLiteral("SEM_NOLINE"), senzaLinea_ ? QStringLiteral("True") : QStringLiteral("False"));
    scriviParametro(QStringLiteral("WORK_SMSG"), QStringLiteral("STOP"));
    emit fine();
    return Esito::Fermo;
}

Sessione::Esito Sessione::passoScadenza()
{
    if (!inChiusura_ && !timer_[Chiusura]->isActive()) {
        lineaPersa_ = true;
        interrompiLavoro(QStringLiteral("Nessuna risposta dal terminale: sessione interrotta."));
    }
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
        arma(Chiusura);
    }
}

// ---- log and heartbeat ----

void Sessione::AddLog(const QString& messaggio)
{
    const QString riga = adesso().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + messaggio;
    if (!fileLog_.isEmpty()) {
        QFile f(fileLog_);
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&f);
            out.setEncoding(QStringConverter::Utf8);
            out << riga << '\n';
        }
    }
    emit rigaLog(riga);
}

void Sessione::aggiornaStatus()
{
    scriviParametro(QStringLiteral("WORK_SMSG"), dataOraISO(adesso()));
}

void Sessione::nonRichiesta(const QString& riga)
{
    // Never the PIN, not even in a late echo.
    QString r = riga;
    static const QRegularExpression pin(QStringLiteral("CPIN\\s*=.*"), QRegularExpression::CaseInsensitiveOption);
    r.replace(pin, QStringLiteral("CPIN=..."));
    qInfo("telvara: riga non richiesta dal terminale: %s", qPrintable(r));
}

// ---- terminal commands ----

RispostaCmd Sessione::EseguiCMD(const QString& comando, TipoComando tipo)
{
    RispostaCmd risposta;
    if (lineaPersa_) {
        risposta.scaduto = true;
        risposta.lineaPersa = true;
        risposta.errore = tipo == TipoComando::TestoSMS;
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
    // A text that got no result in time may or may not have left: it counts
    // as failed, never as sent.
    if (testoSMS && r.scaduto)
        risposta.errore = true;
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
    aggiungi(qEnvironmentVariable("TELVARA_PORT"));
    if (qEnvironmentVariable("TELVARA_SOLO_PORTA") != QLatin1String("1")) {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            aggiungi(info.systemLocation());
    }
    QStringList negate;
    for (const QString& p : std::as_const(candidati)) {
        QCoreApplication::processEvents();
        // Through the run's own transport: an SMS delivered during the probe
        // is stored too.
        if (rispondeAT(trasporto_, p, trasporto_.tempi.prova)) {
            annotaPorteNegate({});
            return p;
        }
        // The staff are told which group to join, not just "no terminal".
        if (permessoNegato(p)) {
            AddLog(QStringLiteral("Permesso negato sulla porta ") + p);
            negate.append(p);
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
        AddLog(QStringLiteral("Nessun terminale trovato"));
        return false;
    }
    senzaLinea_ = false;
    if (!trasporto_.apri(porta_)) {
        AddLog(QStringLiteral("Terminale occupato, riprovare..."));
        senzaLinea_ = true;
        porta_.clear();
        return false;
    }
    collegato_ = true;
    EseguiCMD(QString());
    EseguiCMD(QString());
    EseguiCMD(QStringLiteral("AT"));
    EseguiCMD(QStringLiteral("AT+GMI"));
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
    return true;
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
    if (r.ok)
        leggiSegnale(r.testo);
    return r.ok;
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
    return modoPDU_ ? analizzaListatoPDU(elenco.righe) : analizzaListatoTesto(elenco.righe);
}

void Sessione::scaricaSMS()
{
    int conta = 0;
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
            memorizzaVoce(v);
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
    const VoceSMS v = analizzaConsegnaGrezza(blocco);
    if (v.tipo != VoceSMS::Ricevuto) {
        qInfo("telvara: SMS consegnato illeggibile: %s", qPrintable(v.motivo));
        return;
    }
    memorizzaRicevuto(v);
    AddLog(QStringLiteral("SMS ricevuto durante la sessione"));
}

// ---- sending ----

Sessione::EsitoInvio Sessione::inviaSMS(const QString& destinatario, const QString& testo)
{
    // In PDU mode the number and the text travel inside the PDU, encoded.
    QString comando = QStringLiteral("at+cmgs=\"") + destinatario.trimmed() + QStringLiteral("\"");
    QString corpo = testo;
    if (modoPDU_) {
        pdu::Submit sms;
        sms.destinatario = destinatario.trimmed();
        sms.testo = testo;
        const pdu::Codificato c = pdu::codificaSubmit(sms);
        if (!c.ok) {
            qInfo("telvara: SMS non codificabile: %s", qPrintable(c.errore));
            return EsitoInvio::Fallito;
        }
        comando = QStringLiteral("AT+CMGS=") + QString::number(c.lunghezzaTpdu);
        corpo = QString::fromLatin1(c.esadecimale);
    }
    // A terminal that does not answer "AT" now takes nothing more.
    const RispostaCmd at = EseguiCMD(QStringLiteral("AT"));
    if (at.errore || !at.ok)
        return EsitoInvio::Interrotto;
    lasciaLavorare(200);
    const RispostaCmd intestazione = EseguiCMD(comando, TipoComando::IntestazioneSMS);
    if (intestazione.errore)
        return EsitoInvio::Fallito;
    if (!intestazione.prompt) {
        // No prompt and no refusal: the text never left. Cancel whatever the
        // terminal may still wait for.
        trasporto_.annulla();
        return EsitoInvio::Interrotto;
    }
    return EseguiCMD(corpo + QChar(26), TipoComando::TestoSMS).errore ? EsitoInvio::Fallito : EsitoInvio::Inviato;
}

void Sessione::invioSMS()
{
    QString sql = QStringLiteral("select * from smsout where stato = 0");
    if (modo_ == QLatin1String("ADM"))
        sql += QStringLiteral(" and id_book_rif <= 0");
    // The answers about bookings first: a long promotional queue must not
    // hold them back for hours.
    sql += QStringLiteral(" order by case when id_book_rif > 0 then 0 else 1 end, id_smsout");
    eseguiSQL2(sql);
    ComandoSQL& q = dbSMS().strSQL2;
    if (q.conteggio() == 0) {
        AddLog(QStringLiteral("Nessun SMS inviato"));
        q.chiudi();
        return;
    }
    struct Riga {
        qint64 id;
        QString dest;
        QString messaggio;
        qint64 rif;
    };
    QList<Riga> righe;
    for (q.primo(); !q.eof(); q.successivo())
        righe.append({q.campo(QStringLiteral("id_smsout")).toLongLong(), q.testoCampo(QStringLiteral("dest")),
                      q.testoCampo(QStringLiteral("messaggio")), q.campo(QStringLiteral("id_book_rif")).toLongLong()});
    q.chiudi();

    // What the run did, told at its end: the staff read the log to know.
    int inviati = 0;
    int nonInviati = 0;
    const auto resoconto = qScopeGuard([&] {
        AddLog(QStringLiteral("SMS inviati: ") + QString::number(inviati)
               + (nonInviati > 0 ? QStringLiteral(", non inviati: ") + QString::number(nonInviati) : QString()));
    });
    for (const Riga& r : std::as_const(righe)) {
        if (inChiusura_)
            break;
        // Never raw into a command: a number only.
        const auto numero = numeroDestinatario(r.dest);
        if (!numero) {
            AddLog(QStringLiteral("Numero di destinazione non valido per l'SMS n° ") + QString::number(r.id));
            eseguiSQL3(QStringLiteral("update smsout set stato = 9, data_invio = ? where id_smsout = ?"),
                       {dataOraISO(adesso()), r.id});
            ++nonInviati;
            continue;
        }
        const EsitoInvio esito = inviaSMS(*numero, filtraTesto(primiCaratteri(r.messaggio, 135).trimmed()));
        // The rows not tried stay waiting for the next run.
        if (esito == EsitoInvio::Interrotto)
            break;
        const QString ora = dataOraISO(adesso());
        if (esito == EsitoInvio::Fallito) {
            if (r.rif > 0)
                AddLog(QStringLiteral("Errore nell'invio dell'SMS n° ") + QString::number(r.id));
            eseguiSQL3(QStringLiteral("update smsout set stato = 9, data_invio = ? where id_smsout = ?"), {ora, r.id});
            ++nonInviati;
        } else {
            ++inviati;
            eseguiSQL3(QStringLiteral("update smsout set stato = 1, data_invio = ? where id_smsout = ?"), {ora, r.id});
            if (r.rif > 0)
                AddLog(QStringLiteral("SMS n° ") + QString::number(r.id) + QStringLiteral(" inviato"));
        }
    }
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
        eseguiSQL3(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto) "
                                  "values (?, ?, 0, 0, ?, ?)"),
                   {QStringLiteral("4916"), QStringLiteral("PRE CRE SIN"), dataISO(oggi()), QStringLiteral("")});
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
