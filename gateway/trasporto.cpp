#include "trasporto.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <utility>

TabellaRisultati TabellaRisultati::standard()
{
    TabellaRisultati t;
    t.aggiungi(QStringLiteral("OK"), false, EsitoFinale::Successo);
    t.aggiungi(QStringLiteral("ERROR"), false, EsitoFinale::Errore);
    t.aggiungi(QStringLiteral("+CME ERROR:"), true, EsitoFinale::Errore);
    t.aggiungi(QStringLiteral("+CMS ERROR:"), true, EsitoFinale::Errore);
    t.aggiungi(QStringLiteral("NO CARRIER"), false, EsitoFinale::Altro);
    t.aggiungi(QStringLiteral("BUSY"), false, EsitoFinale::Altro);
    t.aggiungi(QStringLiteral("NO ANSWER"), false, EsitoFinale::Altro);
    t.aggiungi(QStringLiteral("NO DIALTONE"), false, EsitoFinale::Altro);
    t.aggiungi(QStringLiteral("CONNECT"), true, EsitoFinale::Altro);
    return t;
}

void TabellaRisultati::aggiungi(const QString& testo, bool prefisso, EsitoFinale esito)
{
    voci_.append({testo, prefisso, esito});
}

std::optional<EsitoFinale> TabellaRisultati::classifica(const QString& riga) const
{
    const QString r = riga.trimmed();
    for (const Voce& v : voci_) {
        if (v.prefisso ? r.startsWith(v.testo) : r == v.testo)
            return v.esito;
    }
    return std::nullopt;
}

bool rigaNonRichiesta(const QString& riga)
{
    static const char* const prefissi[] = {
        "+CMTI:", "+CMT:", "+CDSI:", "+CDS:", "+CBM:", "+CUSD:", "RING", "+CRING:",
        "+CLIP:", "+CREG:", "+CGREG:", "+CIEV:", "^",
    };
    const QString r = riga.trimmed();
    for (const char* p : prefissi) {
        if (r.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

QList<CampoIntestazione> campiVirgolette(const QString& resto)
{
    QList<CampoIntestazione> campi;
    CampoIntestazione corrente;
    bool dentro = false;
    for (const QChar c : resto) {
        if (c == QLatin1Char('"')) {
            if (!dentro && corrente.testo.trimmed().isEmpty())
                corrente.virgolette = true;
            dentro = !dentro;
        } else if (c == QLatin1Char(',') && !dentro) {
            campi.append(corrente);
            corrente = {};
        } else {
            corrente.testo.append(c);
        }
    }
    campi.append(corrente);
    return campi;
}

std::optional<int> numeroCampo(const CampoIntestazione& c)
{
    const QString t = c.testo.trimmed();
    if (c.virgolette || t.isEmpty() || t.size() > 6)
        return std::nullopt;
    for (const QChar x : t) {
        if (!x.isDigit() || x.unicode() > 127)
            return std::nullopt;
    }
    return t.toInt();
}

namespace {

// No SMS text, shown in hexadecimal or not, is longer: a bigger length is a
// damaged header, not a reason to swallow the rest of the reply.
constexpr int kTestoMassimo = 1024;

} // namespace

SeguitoSMS seguitoIntestazione(const QString& riga)
{
    // Per prefix: the fields of the PDU form, the least fields of the text
    // form with the lengths, and the fields that the text form quotes (the
    // status and the number; a status report has numbers there instead).
    struct Forma {
        const char* prefisso;
        int campiPdu;
        int numericiPdu; // leading fields of the PDU form that are numbers
        int minimoTesto;
        int primoQuotato;
        int quotati;
    };
    static const Forma forme[] = {
        {"+CMGL:", 4, 2, 7, 1, 2},
        {"+CMGR:", 3, 1, 6, 0, 2},
        {"+CMT:", 2, 0, 5, 0, 1},
    };
    const QString r = riga.trimmed();
    for (const Forma& f : forme) {
        const QLatin1String prefisso(f.prefisso);
        if (!r.startsWith(prefisso, Qt::CaseInsensitive))
            continue;
        const QList<CampoIntestazione> campi = campiVirgolette(r.mid(prefisso.size()));
        const auto lunghezza = numeroCampo(campi.last());
        if (!lunghezza)
            return {};
        if (campi.size() == f.campiPdu) {
            for (int i = 0; i < f.numericiPdu; ++i) {
                if (!numeroCampo(campi.at(i)))
                    return {};
            }
            return {SeguitoSMS::Pdu, *lunghezza};
        }
        if (campi.size() < f.minimoTesto || *lunghezza > kTestoMassimo)
            return {};
        for (int i = f.primoQuotato; i < f.primoQuotato + f.quotati; ++i) {
            if (!campi.at(i).virgolette)
                return {};
        }
        return {SeguitoSMS::Testo, *lunghezza};
    }
    return {};
}

bool rigaEsadecimale(const QString& riga)
{
    const QString r = riga.trimmed();
    if (r.isEmpty())
        return false;
    for (const QChar c : r) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

void DivisoreRighe::concludiTesto(QList<Evento>& eventi)
{
    eventi.append({Evento::Testo, testo_->letto, false});
    testo_.reset();
    // What follows is framed like the line after a header.
    interruzioni_ = 0;
    ultimoCR_ = false;
}

static bool aCapo(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The first line of `letto` (after the line breaks it may begin with): its
// first and last character and where what follows its line break begins;
// nullopt while its line break has not wholly come.
struct PrimaRiga {
    qsizetype inizio;
    qsizetype fine;
    qsizetype dopo;
};
static std::optional<PrimaRiga> primaRiga(const QString& letto)
{
    qsizetype inizio = 0;
    while (inizio < letto.size() && aCapo(letto.at(inizio)))
        ++inizio;
    qsizetype fine = inizio;
    while (fine < letto.size() && !aCapo(letto.at(fine)))
        ++fine;
    if (fine == inizio || fine == letto.size())
        return std::nullopt;
    if (letto.at(fine) == QLatin1Char('\n'))
        return PrimaRiga{inizio, fine, fine + 1};
    // A CR: whether a LF follows is known with the next character.
    if (fine + 1 == letto.size())
        return std::nullopt;
    return PrimaRiga{inizio, fine, fine + (letto.at(fine + 1) == QLatin1Char('\n') ? 2 : 1)};
}

QList<DivisoreRighe::Evento> DivisoreRighe::aggiungi(const QString& dati)
{
    QList<Evento> eventi;
    // Characters read past an announced text go through again.
    QString flusso = dati;
    for (qsizetype i = 0; i < flusso.size();) {
        const QChar c = flusso.at(i++);
        if (testo_) {
            if (testo_->saltaLF) {
                testo_->saltaLF = false;
                if (c == QLatin1Char('\n')) {
                    if (testo_->restanti == 0)
                        concludiTesto(eventi);
                    continue;
                }
            }
            if (testo_->restanti > 0) {
                testo_->letto.append(c);
                --testo_->restanti;
                continue;
            }
            // A whole text is followed by its line break. When it is not,
            // the terminal may have put an unsolicited line before the text:
            // read on until the first line is whole to tell.
            if (!testo_->oltre && (aCapo(c) || testo_->letto.isEmpty())) {
                concludiTesto(eventi); // and this character is the next line's
            } else {
                testo_->oltre = true;
                testo_->letto.append(c);
                const auto riga = primaRiga(testo_->letto);
                if (!riga)
                    continue;
                const QString prima = testo_->letto.mid(riga->inizio, riga->fine - riga->inizio);
                if (rigaNonRichiesta(prima)) {
                    // A line of its own; the text is as long after it.
                    eventi.append({Evento::Riga, prima, true});
                    testo_->letto.remove(0, riga->dopo);
                    testo_->oltre = false;
                }
                const int lunghezza = testo_->lunghezza;
                if (testo_->letto.size() < lunghezza) {
                    testo_->restanti = lunghezza - int(testo_->letto.size());
                    continue;
                }
                flusso.insert(i, testo_->letto.mid(lunghezza));
                testo_->letto.truncate(lunghezza);
                // After the line taken out the next character decides again;
                // otherwise the text was as announced.
                if (testo_->oltre)
                    concludiTesto(eventi);
                continue;
            }
        }
        if (std::exchange(dopoPrompt_, false) && c == QLatin1Char(' '))
            continue;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!buffer_.isEmpty()) {
                eventi.append({Evento::Riga, buffer_, interruzioni_ >= 2});
                const SeguitoSMS seguito = testiAnnunciati ? seguitoIntestazione(buffer_) : SeguitoSMS{};
                buffer_.clear();
                interruzioni_ = 0;
                if (seguito.tipo == SeguitoSMS::Testo) {
                    testo_ = TestoAnnunciato{seguito.lunghezza, seguito.lunghezza, c == QLatin1Char('\r'), {}, false};
                    if (seguito.lunghezza == 0 && c == QLatin1Char('\n'))
                        concludiTesto(eventi);
                    continue;
                }
            }
            if (c == QLatin1Char('\r') || !ultimoCR_)
                ++interruzioni_;
            ultimoCR_ = c == QLatin1Char('\r');
            continue;
        }
        ultimoCR_ = false;
        buffer_.append(c);
        if (attendiPrompt && buffer_ == QLatin1String(">")) {
            eventi.append({Evento::Prompt, QStringLiteral("> "), interruzioni_ >= 2});
            buffer_.clear();
            interruzioni_ = 0;
            dopoPrompt_ = true;
        }
    }
    return eventi;
}

ComandoAT::ComandoAT(QString comando, const TabellaRisultati* tabella, bool attendiPrompt,
                     bool attendiCUSD, Eco eco)
    : comando_(std::move(comando))
    , tabella_(tabella)
    , attendiPrompt_(attendiPrompt)
    , attendiCUSD_(attendiCUSD)
    , eco_(eco)
{
}

// An SMS text is left out: its echo may not come back as one line.
bool ComandoAT::attendeEco() const
{
    return eco_ == Eco::Si && !ecoVisto_ && !comando_.endsWith(QChar(26)) && !comando_.trimmed().isEmpty();
}

bool ComandoAT::senzaEco()
{
    eco_ = Eco::No;
    const auto trattenute = std::exchange(primaDellEco_, {});
    for (const Trattenuta& t : trattenute) {
        if (t.annunciato ? testo(t.testo) : riga(t.testo, t.dopoVuota))
            break;
    }
    return completo_;
}

void ComandoAT::aggiungiRiga(const QString& testo)
{
    risposta_ += testo;
    risposta_ += QLatin1String("\r\n");
    righe_.append(testo);
}

bool ComandoAT::rigaDiVoce(bool dopoVuota) const
{
    return attesaPdu_ || (elenco_ && !dopoVuota && !voceChiusa_);
}

bool ComandoAT::testo(const QString& testo)
{
    if (completo_)
        return true;
    // Its header was held back for the echo: so is the text, or it would
    // come before the header (and before the echo).
    if (attendeEco()) {
        primaDellEco_.append({testo, false, true});
        return false;
    }
    aggiungiRiga(testo);
    ++righeRisposta_;
    voceChiusa_ = true;
    return false;
}

bool ComandoAT::eEco(const QString& riga) const
{
    QString eco = comando_;
    if (eco.endsWith(QChar(26)))
        eco.chop(1);
    eco = eco.trimmed();
    return !eco.isEmpty() && riga.trimmed().compare(eco, Qt::CaseInsensitive) == 0;
}

static bool virgoletteAperte(const QString& s)
{
    return s.count(QLatin1Char('"')) % 2 != 0;
}

bool ComandoAT::riga(const QString& testo, bool dopoVuota)
{
    if (completo_)
        return true;
    if (inCUSD_) {
        aggiungiRiga(testo);
        ++righeRisposta_;
        if (virgoletteAperte(testo)) {
            inCUSD_ = false;
            cusdRicevuto_ = true;
            if (finale_)
                completo_ = true;
        }
        return completo_;
    }
    if (corpoNonRichiesto_) {
        corpoNonRichiesto_ = false;
        nonRichieste.append(testo);
        return false;
    }
    // The line after a header in PDU form is its PDU.
    if (attesaPdu_) {
        attesaPdu_ = false;
        if (rigaEsadecimale(testo)) {
            aggiungiRiga(testo);
            ++righeRisposta_;
            voceChiusa_ = true;
            return false;
        }
    }
    // In a listing a line right after another is part of an SMS text, even
    // when it reads "OK" or "RING", unless the entry is whole already.
    if (rigaDiVoce(dopoVuota) && !testo.startsWith(QLatin1String("+CMGL:"))) {
        aggiungiRiga(testo);
        ++righeRisposta_;
        return false;
    }
    const QString r = testo.trimmed();
    // The echo of what was sent is no result, even when an SMS text reads
    // "OK" or "ERROR"; it comes first, and only from a terminal that echoes.
    if (!ecoVisto_ && eco_ != Eco::No && risposta_.isEmpty() && eEco(r)) {
        ecoVisto_ = true;
        // The late reply of an earlier command; the text of a late listing
        // is a customer's and is not even logged (its entry stays stored).
        for (const Trattenuta& tardiva : std::exchange(primaDellEco_, {})) {
            if (!tardiva.annunciato)
                nonRichieste.append(tardiva.testo);
        }
        aggiungiRiga(testo);
        return false;
    }
    if (attendiCUSD_ && r.startsWith(QLatin1String("+CUSD:"))) {
        aggiungiRiga(testo);
        ++righeRisposta_;
        if (virgoletteAperte(testo)) {
            inCUSD_ = true;
            return false;
        }
        cusdRicevuto_ = true;
        if (finale_)
            completo_ = true;
        return completo_;
    }
    if (rigaNonRichiesta(r)) {
        nonRichieste.append(testo);
        if (r.startsWith(QLatin1String("+CMT:")) || r.startsWith(QLatin1String("+CDS:"))
            || r.startsWith(QLatin1String("+CBM:")))
            corpoNonRichiesto_ = true;
        return false;
    }
    if (attendeEco()) {
        primaDellEco_.append({testo, dopoVuota, false});
        return false;
    }
    aggiungiRiga(testo);
    ++righeRisposta_;
    if (r.startsWith(QLatin1String("+CMGL:")) || r.startsWith(QLatin1String("+CMGR:"))) {
        elenco_ = true;
        const SeguitoSMS seguito = seguitoIntestazione(r);
        attesaPdu_ = seguito.tipo == SeguitoSMS::Pdu;
        voceChiusa_ = false;
        return false;
    }
    const auto esito = tabella_->classifica(r);
    if (!esito)
        return false;
    finale_ = true;
    ok_ = *esito == EsitoFinale::Successo;
    errore_ = *esito == EsitoFinale::Errore;
    // The USSD answer follows the OK of the request.
    completo_ = !(attendiCUSD_ && ok_ && !cusdRicevuto_);
    return completo_;
}

bool RaccoltaCMT::riga(const QString& testo, bool dopoVuota, bool altrui)
{
    if (!blocco_.isEmpty() && testiAnnunciati && seguito_ == SeguitoSMS::Testo && soloIntestazione_ && dopoVuota
        && rigaNonRichiesta(testo)) {
        return false;
    }
    if (!blocco_.isEmpty()) {
        // A text announced by its length comes as lines too when the
        // splitter does not read by length (outside a text-mode listing).
        const bool pdu = seguito_ == SeguitoSMS::Pdu && rigaEsadecimale(testo);
        if (pdu || (seguito_ != SeguitoSMS::Pdu && !dopoVuota && !altrui)) {
            blocco_ += testo;
            blocco_ += QLatin1String("\r\n");
            soloIntestazione_ = false;
            if (pdu)
                concludi();
            return true;
        }
        concludi();
    }
    if (altrui || !testo.trimmed().startsWith(QLatin1String("+CMT:")))
        return false;
    blocco_ = testo + QLatin1String("\r\n");
    seguito_ = seguitoIntestazione(testo).tipo;
    soloIntestazione_ = true;
    return true;
}

bool RaccoltaCMT::testo(const QString& testo)
{
    if (blocco_.isEmpty() || seguito_ != SeguitoSMS::Testo)
        return false;
    blocco_ += testo;
    blocco_ += QLatin1String("\r\n");
    concludi();
    return true;
}

void RaccoltaCMT::concludi()
{
    if (blocco_.isEmpty())
        return;
    pronti.append(blocco_);
    blocco_.clear();
    seguito_ = SeguitoSMS::Righe;
}

bool ComandoAT::prompt()
{
    if (completo_ || !attendiPrompt_)
        return completo_;
    promptRicevuto_ = true;
    ++righeRisposta_;
    completo_ = true;
    return true;
}

TrasportoAT::TrasportoAT(QObject* parent)
    : QObject(parent)
    , seriale_(new QSerialPort(this))
{
    connect(seriale_, &QSerialPort::readyRead, this, &TrasportoAT::leggi);
    connect(seriale_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A terminal pulled out, a line that fails: nothing more will come.
        if (seriale_->isOpen()
            && (e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::WriteError))
            perdiLinea();
    });
}

TrasportoAT::~TrasportoAT()
{
    // The receivers may be half destroyed by now.
    blockSignals(true);
    chiudi();
}

bool TrasportoAT::apri(const QString& percorso)
{
    chiudi();
    seriale_->setPortName(percorso);
    seriale_->setBaudRate(QSerialPort::Baud115200);
    seriale_->setDataBits(QSerialPort::Data8);
    seriale_->setParity(QSerialPort::NoParity);
    seriale_->setStopBits(QSerialPort::OneStop);
    seriale_->setFlowControl(QSerialPort::NoFlowControl);
    lineaPersa_ = false;
    eco_ = Eco::Sconosciuta;
    daSvuotare_ = false;
    ricevuti_ = 0;
    if (!seriale_->open(QIODevice::ReadWrite))
        return false;
    porta_ = percorso;
    divisore_.svuota();
    return true;
}

void TrasportoAT::perdiLinea()
{
    if (lineaPersa_)
        return;
    lineaPersa_ = true;
    if (attesa_)
        attesa_->quit();
    // A port that is gone keeps waking the event loop while it stays open.
    // Closed later, not inside the port's own signal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (lineaPersa_ && !inCorso_)
                chiudiSeriale();
        },
        Qt::QueuedConnection);
    emit collegamentoPerso();
}


void TrasportoAT::chiudi()
{
    chiudiSeriale();
    porta_.clear();
    divisore_.svuota();
}

void TrasportoAT::chiudiSeriale()
{
    if (seriale_->isOpen()) {
        // What arrived before the close is still delivered.
        scarta();
        seriale_->close();
    }
}

bool TrasportoAT::aperto() const
{
    return seriale_->isOpen();
}

void TrasportoAT::leggi()
{
    const QByteArray byte = seriale_->readAll();
    if (byte.isEmpty())
        return;
    ricevuti_ += byte.size();
    if (silenzio_)
        silenzio_->start();
    const QString dati = QString::fromLatin1(byte);
    for (const auto& ev : divisore_.aggiungi(dati)) {
        const bool attivo = inCorso_ && !inCorso_->completo();
        if (ev.tipo == DivisoreRighe::Evento::Riga) {
            // The text of a listing and the echo of the command are never
            // part of a delivered SMS.
            const bool altrui = attivo && (inCorso_->rigaDiVoce(ev.dopoVuota) || inCorso_->eEco(ev.testo));
            if (consegne_.riga(ev.testo, ev.dopoVuota, altrui))
                continue;
        } else if (ev.tipo == DivisoreRighe::Evento::Testo) {
            if (consegne_.testo(ev.testo))
                continue;
        } else {
            consegne_.concludi();
        }
        if (!attivo) {
            // A text without its command is a customer's: not even logged.
            if (ev.tipo == DivisoreRighe::Evento::Riga)
                emit nonRichiesta(ev.testo);
            continue;
        }
        const int risposte = inCorso_->righeRisposta();
        bool fatto = false;
        switch (ev.tipo) {
        case DivisoreRighe::Evento::Prompt: fatto = inCorso_->prompt(); break;
        case DivisoreRighe::Evento::Testo: fatto = inCorso_->testo(ev.testo); break;
        case DivisoreRighe::Evento::Riga: fatto = inCorso_->riga(ev.testo, ev.dopoVuota); break;
        }
        for (const QString& r : std::as_const(inCorso_->nonRichieste))
            emit nonRichiesta(r);
        inCorso_->nonRichieste.clear();
        if (inCorso_->righeRisposta() != risposte)
            emit risposta();
        if (fatto && attesa_)
            attesa_->quit();
    }
    consegna();
}

void TrasportoAT::consegna()
{
    const QStringList pronti = std::exchange(consegne_.pronti, {});
    for (const QString& blocco : pronti)
        emit smsConsegnato(blocco);
}

// Whatever waits on the line before a command belongs to no command; a
// delivered SMS is complete by now, since what follows is the echo and the
// reply.
void TrasportoAT::scarta()
{
    if (seriale_->bytesAvailable() > 0)
        leggi();
    // A delivered text cut short still goes with its SMS: it is its only copy.
    if (const auto interrotto = divisore_.testoInterrotto()) {
        consegne_.testo(*interrotto);
        divisore_.svuota();
    }
    if (!divisore_.residuo().isEmpty()) {
        // The last line of a delivered text, still without its line break.
        if (!consegne_.riga(divisore_.residuo(), false, false))
            emit nonRichiesta(divisore_.residuo());
        divisore_.svuota();
    }
    consegne_.concludi();
    consegna();
}

// After a command that got no result in time its reply may still be on its
// way: it must not be taken for the next command's. Wait until the line is
// quiet; what comes meanwhile belongs to no command.
void TrasportoAT::attendiQuiete()
{
    daSvuotare_ = false;
    QEventLoop ciclo;
    attesa_ = &ciclo;
    QTimer quiete;
    quiete.setSingleShot(true);
    connect(&quiete, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    QTimer massimo;
    massimo.setSingleShot(true);
    connect(&massimo, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    silenzio_ = &quiete;
    quiete.start(tempi.quiete);
    massimo.start(std::max(tempi.quiete, tempi.risposta));
    while (quiete.isActive() && massimo.isActive() && seriale_->isOpen() && !lineaPersa_ && !interrotto_)
        ciclo.exec();
    silenzio_ = nullptr;
    attesa_ = nullptr;
}

TrasportoAT::Risposta TrasportoAT::esegui(const QString& comando, bool attendiPrompt, bool testoSMS,
                                         int limiteMs)
{
    Risposta r;
    if (lineaPersa_) {
        r.scaduto = true;
        r.lineaPersa = true;
        return r;
    }
    if (!seriale_->isOpen() || inCorso_) {
        r.scaduto = true;
        return r;
    }
    interrotto_ = false;
    if (daSvuotare_)
        attendiQuiete();
    scarta();
    if (lineaPersa_ || !seriale_->isOpen() || interrotto_) {
        r.scaduto = true;
        r.lineaPersa = lineaPersa_;
        return r;
    }
    const QString maiuscolo = comando.trimmed().toUpper();
    const bool cusd = (maiuscolo.startsWith(QLatin1String("ATD")) && maiuscolo.endsWith(QLatin1Char('#')))
        || maiuscolo.startsWith(QLatin1String("AT+CUSD="));
    if (limiteMs < 0) {
        if (testoSMS)
            limiteMs = tempi.invioSMS;
        else if (comando.isEmpty())
            limiteMs = tempi.vuoto;
        else if (maiuscolo.startsWith(QLatin1String("ATD")))
            limiteMs = tempi.chiamata;
        else
            limiteMs = tempi.risposta;
        // The USSD answer comes from the network some seconds after the OK.
        if (cusd)
            limiteMs = std::max(limiteMs, tempi.cusd);
    }

    ComandoAT cmd(comando, &tabella, attendiPrompt, cusd, eco_);
    inCorso_ = &cmd;
    divisore_.attendiPrompt = attendiPrompt;
    const qint64 primaDelComando = ricevuti_;

    QEventLoop ciclo;
    attesa_ = &ciclo;
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    silenzio_ = &limite;
    limite.start(limiteMs);

    QByteArray byte = comando.toLatin1();
    if (!testoSMS)
        byte.append('\r');
    if (seriale_->write(byte) != byte.size())
        perdiLinea();
    else
        seriale_->flush();

    while (!cmd.completo() && limite.isActive() && seriale_->isOpen() && !lineaPersa_ && !interrotto_)
        ciclo.exec();
    silenzio_ = nullptr;
    attesa_ = nullptr;
    // Held back for an echo that never came: the terminal stopped echoing.
    if (!cmd.completo() && !lineaPersa_ && cmd.inAttesaEco() && cmd.senzaEco())
        eco_ = Eco::No;
    for (const QString& riga : std::as_const(cmd.nonRichieste))
        emit nonRichiesta(riga);
    cmd.nonRichieste.clear();
    inCorso_ = nullptr;
    divisore_.attendiPrompt = false;

    // What the terminal does with the echo shows in the reply of an
    // ordinary command.
    if (cmd.finaleRicevuto() && !testoSMS && !comando.trimmed().isEmpty())
        eco_ = cmd.ecoVisto() ? Eco::Si : Eco::No;
    daSvuotare_ = !cmd.completo();
    // Not a byte back for a command, not even late: the terminal is gone.
    // An empty line may rightly go unanswered. A port that never said
    // anything (a port being searched) gets no time for a late answer.
    if (!cmd.completo() && !interrotto_ && !lineaPersa_ && ricevuti_ == primaDelComando && !comando.isEmpty()) {
        if (primaDelComando > 0)
            attendiQuiete();
        if (ricevuti_ == primaDelComando && !interrotto_)
            perdiLinea();
    }
    if (lineaPersa_)
        chiudiSeriale();

    r.testo = cmd.risposta();
    r.righe = cmd.righe();
    r.ok = cmd.esitoOk();
    r.errore = cmd.errore();
    r.prompt = cmd.promptRicevuto();
    r.scaduto = !cmd.completo() && !cmd.finaleRicevuto();
    r.lineaPersa = lineaPersa_;
    return r;
}

void TrasportoAT::annulla()
{
    if (seriale_->isOpen() && !lineaPersa_) {
        seriale_->write(QByteArray(1, '\x1b'));
        seriale_->flush();
    }
}

void TrasportoAT::interrompi()
{
    interrotto_ = true;
    if (attesa_)
        attesa_->quit();
}

bool rispondeAT(TrasportoAT& trasporto, const QString& percorso, int limiteMs)
{
    if (!trasporto.apri(percorso))
        return false;
    const auto r = trasporto.esegui(QStringLiteral("AT"), false, false, limiteMs);
    trasporto.chiudi();
    return r.ok;
}
