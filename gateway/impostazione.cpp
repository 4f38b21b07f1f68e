#include "impostazione.h"

#include "opzioni.h"
#include "portaseriale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

// Test seam: with TELVARA_SOLO_PORTA=1 the port search tries only OPZ_COMTEL
// and TELVARA_PORT, never the machine's own serial ports.

ImpostazioneTerminale::ImpostazioneTerminale(ContestoSessione& contesto)
    : c_(contesto)
{
}

QString ImpostazioneTerminale::CercaCell()
{
    c_.registra(QStringLiteral("Ricerca del terminale in corso, attendere..."));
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
    TrasportoAT& trasporto = c_.trasporto;
    for (const QString& p : std::as_const(candidati)) {
        QCoreApplication::processEvents();
        // Through the run's own transport: an SMS delivered during the probe
        // is stored too. The port that answers stays open: no second probe.
        if (trasporto.apri(p)) {
            if (trasporto.esegui(QStringLiteral("AT"), false, false, trasporto.tempi.prova).ok) {
                annotaPorteNegate({});
                return p;
            }
            trasporto.chiudi();
            continue;
        }
        // The staff are told which group to join, not just "no terminal".
        if (permessoNegato(p)) {
            c_.registra(QStringLiteral("Permesso negato sulla porta ") + p);
            negate.append(p);
        } else if (QFileInfo::exists(p)) {
            // There, but held by another program.
            occupata_ = true;
        }
    }
    annotaPorteNegate(negate);
    return {};
}

bool ImpostazioneTerminale::apriLinea()
{
    porta_ = CercaCell();
    if (porta_.isEmpty()) {
        c_.registra(occupata_ ? QStringLiteral("Terminale occupato, riprovare...")
                              : QStringLiteral("Nessun terminale trovato"));
        return false;
    }
    // Found by the search, and open since: it answered "AT" a moment ago.
    collegato_ = true;
    return true;
}

void ImpostazioneTerminale::chiudiLinea()
{
    c_.trasporto.chiudi();
    collegato_ = false;
}

void ImpostazioneTerminale::dimenticaPorta()
{
    porta_.clear();
    collegato_ = false;
}

void ImpostazioneTerminale::dimentica()
{
    // The terminal may come back under another port, reset, or not at all.
    dimenticaPorta();
    modoPDU_ = false;
    consegnaDiretta_ = false;
    senzaIndicazioni_ = false;
}

bool ImpostazioneTerminale::provaAT() { return c_.conTentativi(QStringLiteral("AT"), 5).ok; }
bool ImpostazioneTerminale::leggiMarca() { return c_.conTentativi(QStringLiteral("AT+GMI"), 5).ok; }

ImpostazioneTerminale::StatoPIN ImpostazioneTerminale::verificaPIN()
{
    const RispostaComando r = c_.conTentativi(QStringLiteral("AT+CPIN?"), 5);
    if (!r.ok)
        return StatoPIN::Sconosciuto;
    if (r.testo.contains(QLatin1String("READY")))
        return StatoPIN::Pronta;
    if (r.testo.contains(QLatin1String("PUK"))) {
        c_.avvisa(QStringLiteral("SIM bloccata! E' necessario inserirla in un normale telefono cellulare "
                                 "e alla richiesta del codice PUK inserire quello fornito nella confezione.")
                      + QStringLiteral("\n")
                      + QStringLiteral("Per ulteriori chiarimenti contattare il gestore telefonico della scheda SIM."),
                  QStringLiteral("SIM bloccata!"));
    }
    return StatoPIN::PinRichiesto;
}

bool ImpostazioneTerminale::inserisciPIN()
{
    return c_.eseguiComando(QStringLiteral("AT+CPIN=\"") + opzioniGateway().OPZ_PIN + QStringLiteral("\"")).ok;
}

bool ImpostazioneTerminale::disattivaConsegnaDiretta()
{
    const bool ok = c_.conTentativi(QStringLiteral("AT+CNMI=0,0"), 5).ok;
    if (ok)
        consegnaDiretta_ = false;
    return ok;
}

bool ImpostazioneTerminale::attivaConsegnaDiretta()
{
    // On from the moment it is asked: a reply lost on the way does not mean
    // that the terminal did not take it.
    consegnaDiretta_ = true;
    return c_.conTentativi(QStringLiteral("AT+CNMI=2,2"), 5).ok;
}

bool ImpostazioneTerminale::impostaModoTesto() { return c_.conTentativi(QStringLiteral("AT+CMGF=1"), 5).ok; }

bool ImpostazioneTerminale::impostaModo()
{
    // PDU mode carries every alphabet and long SMS, and every terminal has
    // it by the standard; a refusal is final, silence is tried again.
    const RispostaComando pdu = c_.finoARisultato(QStringLiteral("AT+CMGF=0"), 5);
    modoPDU_ = pdu.ok;
    insieme_ = InsiemeCaratteri::Ignoto;
    dcsTesto_ = -1;
    c_.trasporto.leggiTestiAnnunciati(false);
    if (pdu.ok)
        return true;
    if (!pdu.errore || !impostaModoTesto())
        return false;
    qInfo("telvara: il terminale rifiuta il modo PDU, si usa il modo testo");
    // Each listed text then comes with its length and is read by it, so
    // nothing inside a text can end it. A terminal without the lengths is
    // read line by line.
    const bool lunghezze = c_.finoARisultato(QStringLiteral("AT+CSDH=1"), 5).ok;
    c_.trasporto.leggiTestiAnnunciati(lunghezze);
    if (!lunghezze)
        qInfo("telvara: il terminale non annuncia la lunghezza dei testi");
    scegliInsiemeCaratteri();
    return true;
}

// The texts and numbers of text mode travel in the set chosen here: UCS2
// carries every character; GSM the alphabet of SMS; 8859-1 and IRA less.
// A terminal that takes none keeps its own, which it may name.
void ImpostazioneTerminale::scegliInsiemeCaratteri()
{
    for (const InsiemeCaratteri i : {InsiemeCaratteri::Ucs2, InsiemeCaratteri::Gsm, InsiemeCaratteri::Latino1,
                                     InsiemeCaratteri::Ira}) {
        const RispostaComando r =
            c_.finoARisultato(QStringLiteral("AT+CSCS=\"") + nomeInsieme(i) + QLatin1Char('"'), 2);
        if (r.ok) {
            insieme_ = i;
            break;
        }
        if (!r.errore)
            break;
    }
    if (insieme_ == InsiemeCaratteri::Ignoto) {
        const RispostaComando r = c_.eseguiComando(QStringLiteral("AT+CSCS?"));
        for (const QString& riga : r.righe) {
            if (r.ok && riga.trimmed().startsWith(QLatin1String("+CSCS:")))
                insieme_ = insiemeDiNome(riga.section(QLatin1Char('"'), 1, 1));
        }
    }
    qInfo("telvara: insieme di caratteri del modo testo: %s",
          insieme_ == InsiemeCaratteri::Ignoto ? "sconosciuto" : qPrintable(nomeInsieme(insieme_)));
}

bool ImpostazioneTerminale::impostaCodificaTesto(int dcs)
{
    if (dcsTesto_ == dcs)
        return true;
    // Validity of a day, as terminals usually have it.
    const bool ok = c_.finoARisultato(QStringLiteral("AT+CSMP=17,167,0,%1").arg(dcs), 2).ok;
    dcsTesto_ = ok ? dcs : -1;
    return ok;
}

bool ImpostazioneTerminale::misuraSegnale()
{
    const RispostaComando r = c_.conTentativi(QStringLiteral("AT+CSQ"), 5);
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

void ImpostazioneTerminale::leggiSegnale(const QString& testo)
{
    const auto livello = livelloSegnale(testo);
    if (!livello)
        return;
    const bool debole = *livello <= 12;
    if (debole)
        c_.registra(QStringLiteral("Segnale molto debole. Verificare la copertura!"));
    emit c_.segnale(*livello, debole);
    QCoreApplication::processEvents();
}

void ImpostazioneTerminale::impostaIndicazioni()
{
    // Mode 2 keeps the announcements while the line is busy with a command;
    // some terminals know only mode 1. The SMS themselves stay stored (mt 1).
    for (const char* comando : {"AT+CNMI=2,1", "AT+CNMI=1,1"}) {
        if (c_.finoARisultato(QLatin1String(comando), 5).ok) {
            senzaIndicazioni_ = false;
            consegnaDiretta_ = false;
            return;
        }
        if (c_.lineaPersa)
            return;
    }
    senzaIndicazioni_ = true;
    c_.registra(QStringLiteral("Il terminale non annuncia i nuovi SMS: verranno cercati ogni 10 secondi."));
}
