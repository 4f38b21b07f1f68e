#include "frminviaricevi.h"

#include "analisi.h"
#include "filtri.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStyle>
#include <QTextStream>
#include <QTimer>

// Test seams (environment, read once):
//  TELVARA_SCALA_TEMPI  divisor of every step interval, the PIN wait and the
//                       watchdog included (e.g. 10 makes a run last a few
//                       seconds). Reply time-outs of the terminal are not scaled.
//  TELVARA_LOG          file to which every line of listLog is also appended.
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

int px(int twips)
{
    return (twips + 7) / 15;
}

} // namespace

// Marks a step handler under way: the line is not closed under its feet.
struct PassoAttivo {
    explicit PassoAttivo(frmInviaRicevi* f) : f(f) { ++f->passiAttivi_; }
    ~PassoAttivo() { --f->passiAttivi_; }
    frmInviaRicevi* f;
};

frmInviaRicevi::frmInviaRicevi(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("frmInviaRicevi"));
    setFixedSize(px(6525), px(2685));
    const QFont verdana(QStringLiteral("Verdana"), 8);

    listLog = new QListWidget(this);
    listLog->setObjectName(QStringLiteral("listLog"));
    listLog->setGeometry(px(120), px(120), px(6255), px(1815));
    listLog->setFont(verdana);

    Label6 = new QLabel(QStringLiteral("Segnale"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont grassetto = verdana;
    grassetto.setBold(true);
    Label6->setFont(grassetto);
    Label6->setStyleSheet(QStringLiteral("color: blue"));
    Label6->move(px(120), px(2040));
    Label6->adjustSize();

    avvisoSegn = new QLabel(this);
    avvisoSegn->setObjectName(QStringLiteral("avvisoSegn"));
    avvisoSegn->setGeometry(px(6120), px(2040), px(240), px(240));
    avvisoSegn->setScaledContents(true);
    avvisoSegn->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    avvisoSegn->hide();

    Segnale = new QProgressBar(this);
    Segnale->setObjectName(QStringLiteral("Segnale"));
    Segnale->setGeometry(px(120), px(2280), px(6255), px(255));
    Segnale->setRange(0, 32);
    Segnale->setValue(0);
    Segnale->setTextVisible(false);

    const int intervalli[] = {2000, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 3000};
    QTimer** timer[] = {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer6,
                        &Timer7, &Timer8, &Timer9, &Timer10, &Timer11, &Timer12};
    void (frmInviaRicevi::*gestori[])() = {
        &frmInviaRicevi::Timer1_Timer, &frmInviaRicevi::Timer2_Timer, &frmInviaRicevi::Timer3_Timer,
        &frmInviaRicevi::Timer4_Timer, &frmInviaRicevi::Timer5_Timer, &frmInviaRicevi::Timer6_Timer,
        &frmInviaRicevi::Timer7_Timer, &frmInviaRicevi::Timer8_Timer, &frmInviaRicevi::Timer9_Timer,
        &frmInviaRicevi::Timer10_Timer, &frmInviaRicevi::Timer11_Timer, &frmInviaRicevi::Timer12_Timer,
    };
    for (int i = 0; i < 12; ++i) {
        QTimer* t = new QTimer(this);
        t->setObjectName(QStringLiteral("Timer%1").arg(i + 1));
        t->setSingleShot(true);
        t->setInterval(scalaTempo(intervalli[i]));
        connect(t, &QTimer::timeout, this, gestori[i]);
        *timer[i] = t;
    }
    TimerTimeout = new QTimer(this);
    TimerTimeout->setObjectName(QStringLiteral("TimerTimeout"));
    TimerTimeout->setSingleShot(true);
    TimerTimeout->setInterval(scalaTempo(65000));
    connect(TimerTimeout, &QTimer::timeout, this, &frmInviaRicevi::TimerTimeout_Timer);

    connect(&trasporto, &TrasportoAT::nonRichiesta, this, &frmInviaRicevi::nonRichiesta);
    connect(&trasporto, &TrasportoAT::smsConsegnato, this, &frmInviaRicevi::smsConsegnato);
    fileLog_ = qEnvironmentVariable("TELVARA_LOG");
}

bool frmInviaRicevi::Form_Load(const QStringList& argomenti)
{
    portaTelefono = opzioniGateway().OPZ_COMTEL;
    senzaLinea = false;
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
    const Modo* trovato = nullptr;
    for (const Modo& m : kModi) {
        if (modo == QLatin1String(m.nome))
            trovato = &m;
    }
    if (!trovato)
        return false;
    modoLavoro = modo;
    setWindowTitle(QStringLiteral("Telvara") + QString::fromUtf8(trovato->suffisso));
    show();
    QCoreApplication::processEvents();
    Timer1->start();
    // Watchdog: restarted by every step and command, it closes a run that
    // stopped moving (see TimerTimeout_Timer).
    TimerTimeout->start();
    return true;
}

void frmInviaRicevi::AddLog(const QString& messaggio)
{
    const QString riga = adesso().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + messaggio;
    listLog->addItem(riga);
    listLog->setCurrentRow(listLog->count() - 1);
    listLog->scrollToBottom();
    if (!fileLog_.isEmpty()) {
        QFile f(fileLog_);
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&f);
            out.setEncoding(QStringConverter::Utf8);
            out << riga << '\n';
        }
    }
}

void frmInviaRicevi::aggiornaStatus()
{
    scriviParametro(QStringLiteral("WORK_SMSG"), dataOraISO(adesso()));
}

void frmInviaRicevi::nonRichiesta(const QString& riga)
{
    // Never the PIN, not even in a late echo.
    QString r = riga;
    static const QRegularExpression pin(QStringLiteral("CPIN\\s*=.*"), QRegularExpression::CaseInsensitiveOption);
    r.replace(pin, QStringLiteral("CPIN=..."));
    qInfo("telvara: riga non richiesta dal terminale: %s", qPrintable(r));
}

void frmInviaRicevi::EseguiCMD(const QString& Comando)
{
    aggiornaStatus();
    if (TimerTimeout->isActive())
        TimerTimeout->start();
    rispostaCmd.clear();
    esitoOk = false;
    erroreCmd = false;
    promptRicevuto_ = false;

    const bool intestazione = invioTesto && Comando.startsWith(QLatin1String("at+cmgs="), Qt::CaseInsensitive);
    const bool testoSMS = invioTesto && !intestazione;
    const TrasportoAT::Risposta r = trasporto.esegui(Comando, intestazione, testoSMS);
    rispostaCmd = r.testo;
    PulisciSTR(rispostaCmd);
    esitoOk = r.ok;
    erroreCmd = r.errore;
    promptRicevuto_ = r.prompt;
    // A text that got no result in time may or may not have left: it counts
    // as failed, never as sent.
    if (testoSMS && r.scaduto)
        erroreCmd = true;
    if (TimerTimeout->isActive())
        TimerTimeout->start();
}

bool frmInviaRicevi::conTentativi(const QString& comando, int tentativi)
{
    for (int i = 0; i < tentativi; ++i) {
        EseguiCMD(comando);
        if (esitoOk)
            break;
    }
    return esitoOk;
}

QString frmInviaRicevi::CercaCell()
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
    for (const QString& p : std::as_const(candidati)) {
        QCoreApplication::processEvents();
        // Through the run's own transport: an SMS delivered during the probe
        // is stored too.
        if (rispondeAT(trasporto, p, trasporto.tempi.prova))
            return p;
    }
    return {};
}

bool frmInviaRicevi::comAPRI()
{
    portaTelefono = CercaCell();
    if (portaTelefono.isEmpty()) {
        senzaLinea = true;
        AddLog(QStringLiteral("Nessun terminale trovato"));
        portaTelefono.clear();
        return false;
    }
    senzaLinea = false;
    if (!trasporto.apri(portaTelefono)) {
        esitoOk = false;
        AddLog(QStringLiteral("Terminale occupato, riprovare..."));
        senzaLinea = true;
        portaTelefono.clear();
        return false;
    }
    EseguiCMD(QString());
    EseguiCMD(QString());
    EseguiCMD(QStringLiteral("AT"));
    EseguiCMD(QStringLiteral("AT+GMI"));
    return true;
}

bool frmInviaRicevi::comAT() { return conTentativi(QStringLiteral("AT"), 5); }
bool frmInviaRicevi::comMARCA() { return conTentativi(QStringLiteral("AT+GMI"), 5); }
bool frmInviaRicevi::comNOTEXT() { return conTentativi(QStringLiteral("AT+CNMI=0,0"), 5); }
bool frmInviaRicevi::comSITEXT() { return conTentativi(QStringLiteral("AT+CNMI=2,2"), 5); }
bool frmInviaRicevi::comMODTEXT() { return conTentativi(QStringLiteral("AT+CMGF=1"), 5); }

bool frmInviaRicevi::comTESTPIN()
{
    if (!conTentativi(QStringLiteral("AT+CPIN?"), 5))
        return false;
    if (rispostaCmd.contains(QLatin1String("READY"))) {
        Timer6->start();
    } else {
        if (rispostaCmd.contains(QLatin1String("PUK"))) {
            prompter().messaggio(
                QStringLiteral("SIM bloccata! E' necessario inserirla in un normale telefono cellulare "
                               "e alla richiesta del codice PUK inserire quello fornito nella confezione.")
                    + QStringLiteral("\n")
                    + QStringLiteral("Per ulteriori chiarimenti contattare il gestore telefonico della scheda SIM."),
                QStringLiteral("SIM bloccata!"), Prompter::Icona::Errore);
        }
        Timer5->start();
    }
    return true;
}

bool frmInviaRicevi::comINSPIN()
{
    EseguiCMD(QStringLiteral("AT+CPIN=\"") + opzioniGateway().OPZ_PIN + QStringLiteral("\""));
    return esitoOk;
}

bool frmInviaRicevi::comSIGNAL()
{
    if (conTentativi(QStringLiteral("AT+CSQ"), 5))
        smapSEGN(rispostaCmd);
    return esitoOk;
}

void frmInviaRicevi::smapSEGN(const QString& testo)
{
    const auto livello = livelloSegnale(testo);
    if (!livello)
        return;
    if (*livello > 12) {
        avvisoSegn->hide();
    } else {
        avvisoSegn->show();
        AddLog(QStringLiteral("Segnale molto debole. Verificare la copertura!"));
    }
    // 99 means "not known": an empty bar rather than a full one.
    Segnale->setValue(*livello <= 32 ? *livello : 0);
    QCoreApplication::processEvents();
}

bool frmInviaRicevi::comCHIUDI()
{
    // A step waits for the terminal further down the stack: close later.
    if (passiAttivi_ > 0 || trasporto.occupato())
        return false;
    trasporto.chiudi();
    return true;
}

// ---- reception ----

void frmInviaRicevi::comSMSIN()
{
    int conta = 0;
    const char* const memorie[] = {"MT", "ME", "SM"};
    for (const char* memoria : memorie) {
        if (inChiusura)
            break;
        EseguiCMD(QStringLiteral("AT+CPMS=\"") + QLatin1String(memoria) + QStringLiteral("\""));
        if (esitoOk)
            EseguiCMD(QStringLiteral("AT+CMGL=\"ALL\""));
        if (!esitoOk)
            continue;
        const QStringList voci = dividiListato(rispostaCmd);
        for (const QString& voce : voci) {
            // Stopping between entries leaves the rest in the terminal.
            if (inChiusura)
                break;
            const VoceSMS v = smapOLDSMS(voce);
            // Deleted only once stored, or once known not to be a received SMS.
            if (v.tipo != VoceSMS::Illeggibile && !v.indice.isEmpty())
                EseguiCMD(QStringLiteral("AT+CMGD=") + v.indice);
            ++conta;
        }
    }
    AddLog(QStringLiteral("Recuperati ") + QString::number(conta) + QStringLiteral(" SMS"));
}

VoceSMS frmInviaRicevi::smapOLDSMS(const QString& messaggio)
{
    const VoceSMS v = analizzaVoce(messaggio);
    if (v.tipo != VoceSMS::Ricevuto) {
        erroreCmd = true;
        return v;
    }
    memorizzaSMS(v);
    return v;
}

void frmInviaRicevi::memorizzaSMS(const VoceSMS& v)
{
    QVariant inviato;
    if (const auto iso = inISO(v.dataInvio); iso && !v.dataInvio.isEmpty())
        inviato = *iso;
    eseguiSQL3(QStringLiteral("insert into smsin (mitt, messaggio, data_ricez, data_invio, stato) "
                              "values (?, ?, ?, ?, 0)"),
               {v.mittente, v.testo, dataOraISO(adesso()), inviato});
}

// With AT+CNMI=<m>,2 (set for the USSD request) the terminal hands a new SMS
// over without storing it: this is its only copy.
void frmInviaRicevi::smsConsegnato(const QString& blocco)
{
    QString pulito = blocco;
    PulisciSTR(pulito);
    const VoceSMS v = analizzaConsegna(pulito);
    if (v.tipo != VoceSMS::Ricevuto)
        return;
    memorizzaSMS(v);
    AddLog(QStringLiteral("SMS ricevuto durante la sessione"));
}

// ---- sending ----

void frmInviaRicevi::invioSMS()
{
    QString sql = QStringLiteral("select * from smsout where stato = 0");
    if (modoLavoro == QLatin1String("ADM"))
        sql += QStringLiteral(" and id_book_rif <= 0");
    sql += QStringLiteral(" order by id_smsout");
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

    for (const Riga& r : std::as_const(righe)) {
        if (inChiusura)
            break;
        // A terminal that does not answer "AT" now sends nothing more; the
        // rows stay waiting for the next run.
        EseguiCMD(QStringLiteral("AT"));
        if (erroreCmd || !esitoOk)
            break;
        lasciaLavorare(200);
        invioTesto = true;
        EseguiCMD(QStringLiteral("at+cmgs=\"") + r.dest.trimmed() + QStringLiteral("\""));
        if (!erroreCmd && !promptRicevuto_) {
            // No prompt and no refusal: the text never left. Cancel whatever
            // the terminal may still wait for and keep the row waiting.
            invioTesto = false;
            trasporto.annulla();
            break;
        }
        if (!erroreCmd)
            EseguiCMD(filtraTesto(r.messaggio.left(135).trimmed()) + QChar(26));
        invioTesto = false;
        const QString ora = dataOraISO(adesso());
        if (erroreCmd) {
            if (r.rif > 0)
                AddLog(QStringLiteral("Errore nell'invio dell'SMS n° ") + QString::number(r.id));
            eseguiSQL3(QStringLiteral("update smsout set stato = 9, data_invio = ? where id_smsout = ?"), {ora, r.id});
        } else {
            eseguiSQL3(QStringLiteral("update smsout set stato = 1, data_invio = ? where id_smsout = ?"), {ora, r.id});
            if (r.rif > 0)
                AddLog(QStringLiteral("SMS n° ") + QString::number(r.id) + QStringLiteral(" inviato"));
        }
    }
}

// ---- credit ----

void frmInviaRicevi::askCredito()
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
        comSITEXT();
        AddLog(QStringLiteral("Gestore WIND"));
        EseguiCMD(QStringLiteral("ATD*123#"));
        if (esitoOk)
            smapWIND(rispostaCmd);
        else
            AddLog(QStringLiteral("Impossibile verificare il credito residuo."));
    } else if (gestore == QLatin1String("VODAFONE")) {
        AddLog(QStringLiteral("Gestore VODAFONE"));
        EseguiCMD(QStringLiteral("ATD404"));
        if (rispostaCmd.contains(QLatin1String("CARRIER"), Qt::CaseInsensitive) || esitoOk)
            AddLog(QStringLiteral("Richiesta inoltrata."));
        else
            AddLog(QStringLiteral("Impossibile verificare il credito residuo."));
    }
}

void frmInviaRicevi::smapWIND(const QString& testo)
{
    const auto importo = importoWIND(testo);
    if (!importo)
        return;
    scriviParametro(QStringLiteral("VAL_CREDIT"), formattaImporto(*importo));
}

// ---- the step chain ----

void frmInviaRicevi::chiudi()
{
    Timer11->start();
}

void frmInviaRicevi::Timer1_Timer()
{
    PassoAttivo passo(this);
    AddLog(QStringLiteral("Collegamento al terminale..."));
    cancellaParametro(QStringLiteral("OPZ_COMTEL"));
    Timer1->stop();
    if (inChiusura)
        return;
    if (comAPRI())
        Timer2->start();
    else
        chiudi();
}

void frmInviaRicevi::Timer2_Timer()
{
    PassoAttivo passo(this);
    Timer2->stop();
    if (inChiusura)
        return;
    if (comAT())
        Timer3->start();
    else
        chiudi();
}

void frmInviaRicevi::Timer3_Timer()
{
    PassoAttivo passo(this);
    AddLog(QStringLiteral("Riconoscimento del terminale..."));
    Timer3->stop();
    if (inChiusura)
        return;
    senzaLinea = false;
    if (comMARCA())
        Timer4->start();
    else
        chiudi();
}

void frmInviaRicevi::Timer4_Timer()
{
    PassoAttivo passo(this);
    AddLog(QStringLiteral("Verifica richiesta codice PIN.."));
    Timer4->stop();
    if (inChiusura)
        return;
    const bool ok = comTESTPIN();
    scriviParametro(QStringLiteral("OPZ_COMTEL"), portaTelefono);
    if (!ok)
        chiudi();
}

void frmInviaRicevi::Timer5_Timer()
{
    PassoAttivo passo(this);
    AddLog(QStringLiteral("Inserimento codice PIN"));
    Timer5->stop();
    if (inChiusura)
        return;
    if (comINSPIN()) {
        AddLog(QStringLiteral("Accesso alla rete, attendere..."));
        QCoreApplication::processEvents();
        Timer11->setInterval(scalaTempo(20000));
    } else {
        prompter().messaggio(QStringLiteral("Verificare la correttezza del codice PIN nel pannello di controllo!"),
                             kTitolo, Prompter::Icona::Errore);
    }
    chiudi();
}

void frmInviaRicevi::Timer6_Timer()
{
    PassoAttivo passo(this);
    Timer6->stop();
    if (inChiusura)
        return;
    if (modoLavoro == QLatin1String("CRE")) {
        askCredito();
        if (inChiusura)
            return;
    }
    AddLog(QStringLiteral("Impostazione ricezione SMS..."));
    if (comNOTEXT())
        Timer7->start();
    else
        chiudi();
}

void frmInviaRicevi::Timer7_Timer()
{
    PassoAttivo passo(this);
    Timer7->stop();
    if (inChiusura)
        return;
    if (comMODTEXT())
        Timer8->start();
    else
        chiudi();
}

void frmInviaRicevi::Timer8_Timer()
{
    PassoAttivo passo(this);
    Timer8->stop();
    if (inChiusura)
        return;
    AddLog(QStringLiteral("Verifica della potenza del segnale..."));
    if (comSIGNAL())
        Timer9->start();
    else
        chiudi();
}

void frmInviaRicevi::Timer9_Timer()
{
    PassoAttivo passo(this);
    if (modoLavoro != QLatin1String("IN")) {
        Timer9->stop();
        Timer10->start();
        return;
    }
    AddLog(QStringLiteral("Verifica presenza di SMS in entrata..."));
    Timer9->stop();
    if (inChiusura)
        return;
    comSMSIN();
    chiudi();
}

void frmInviaRicevi::Timer10_Timer()
{
    PassoAttivo passo(this);
    Timer10->stop();
    if (modoLavoro == QLatin1String("OUT") || modoLavoro == QLatin1String("ADM")) {
        if (inChiusura)
            return;
        AddLog(QStringLiteral("Verifica presenza di SMS in uscita..."));
        invioSMS();
    }
    chiudi();
}

void frmInviaRicevi::Timer11_Timer()
{
    inChiusura = true;
    Timer11->stop();
    AddLog(QStringLiteral("Chiusura 'invia / ricevi' ..."));
    if (comCHIUDI()) {
        AddLog(QStringLiteral("Fine."));
        TimerTimeout->stop();
        Timer12->start();
    } else {
        Timer11->start();
    }
}

void frmInviaRicevi::Timer12_Timer()
{
    Timer12->stop();
    portaTelefono.clear();
    scaricabile_ = true;
    close();
}

void frmInviaRicevi::TimerTimeout_Timer()
{
    TimerTimeout->stop();
    // A run already closing finishes by itself.
    if (!inChiusura && !Timer11->isActive())
        chiudi();
}

void frmInviaRicevi::closeEvent(QCloseEvent* evento)
{
    // Only the chain unloads the window, once the line is closed; the user's
    // close asks it to close.
    if (!scaricabile_) {
        evento->ignore();
        if (!inChiusura && !Timer11->isActive())
            chiudi();
        return;
    }
    evento->accept();
    scriviParametro(QStringLiteral("SEM_NOLINE"), senzaLinea ? QStringLiteral("True") : QStringLiteral("False"));
    scriviParametro(QStringLiteral("WORK_SMSG"), QStringLiteral("STOP"));
    QCoreApplication::quit();
}
