#include "scambio.h"

#include "postazione.h"

#include "avvisi.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"
#include "runner.h"
#include "statosms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
Lanciatore lanciatore;
QString percorsoImpostato;
std::function<void(bool)> abilitaScambio;
std::function<void()> portaInPrimoPiano;
std::function<void(const QString&)> avvisoAvanzamento;
int intervalloLettura = 500;
int silenzioMassimo = 5 * 60;
bool inAttesa = false;

constexpr int kMinutiFreschezza = 5;

QString leggiWorkSmsg()
{
    return valoreSQL(QStringLiteral("select valore from param where chiave = ?"),
                     {QStringLiteral("WORK_SMSG")});
}

void abilita(bool si)
{
    if (abilitaScambio)
        abilitaScambio(si);
}

void avanzamento(const QString& testo)
{
    if (avvisoAvanzamento)
        avvisoAvanzamento(testo);
}

// The button and the status bar while one exchange is under way.
class Attesa {
public:
    explicit Attesa(const QString& modo)
    {
        abilita(false);
        avanzamento(testoAvanzamento(modo));
    }
    ~Attesa()
    {
        abilita(true);
        avanzamento(QString());
    }
    Attesa(const Attesa&) = delete;
    Attesa& operator=(const Attesa&) = delete;
};

void primoPiano()
{
    if (portaInPrimoPiano)
        portaInPrimoPiano();
}

bool avvia(const QString& programma, const QStringList& argomenti, const QString& cartella)
{
    if (lanciatore)
        return lanciatore(programma, argomenti, cartella);
    return QProcess::startDetached(programma, argomenti, cartella);
}

// Something waits to be sent: OUT sends every queued SMS, ADM only those that
// answer no booking (alerts and status replies).
bool ciSonoSMSDaInviare(const QString& modo)
{
    QString sql = QStringLiteral("select count(*) from smsout where stato = ?");
    QVariantList valori{kSmsDaInviare};
    if (modo == QLatin1String("ADM")) {
        sql += QStringLiteral(" and id_book_rif <= ?");
        valori << 0;
    }
    return valoreSQL(sql, valori).toLongLong() > 0;
}
} // namespace

namespace {
// Minutes counted across days, so that a heartbeat written just before
// midnight is as fresh just after it as at any other hour.
qint64 minuto(const QDateTime& t)
{
    return t.date().toJulianDay() * 24 * 60 + t.time().hour() * 60 + t.time().minute();
}

// A running gateway is given up only once its heartbeat is more than five
// minutes old: one exactly five minutes old, by the minute, is still waited
// for, although it no longer stops a new start.
bool battitoAbbandonato(const QDateTime& battito, const QDateTime& ora)
{
    return minuto(battito) + kMinutiFreschezza < minuto(ora);
}
} // namespace

bool battitoFresco(const QDateTime& battito, const QDateTime& ora)
{
    return minuto(battito) + kMinutiFreschezza > minuto(ora);
}

bool scambioInCorso()
{
    return inAttesa;
}

void impostaLanciatore(Lanciatore l)
{
    lanciatore = std::move(l);
}

QString percorsoTelvara()
{
    if (!percorsoImpostato.isEmpty())
        return percorsoImpostato;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("telvara"));
}

void impostaPercorsoTelvara(const QString& percorso)
{
    percorsoImpostato = percorso;
}

void impostaAbilitazioneScambio(std::function<void(bool)> f)
{
    abilitaScambio = std::move(f);
}

void impostaAvanzamentoScambio(std::function<void(const QString&)> avviso)
{
    avvisoAvanzamento = std::move(avviso);
}

QString testoAvanzamento(const QString& modo)
{
    if (modo == QLatin1String("ON"))
        return QStringLiteral("Connessione al terminale in corso...");
    if (modo == QLatin1String("IN"))
        return QStringLiteral("Ricezione degli SMS in corso...");
    if (modo == QLatin1String("OUT"))
        return QStringLiteral("Invio degli SMS in corso...");
    if (modo == QLatin1String("ADM"))
        return QStringLiteral("Invio degli avvisi agli amministratori in corso...");
    if (modo == QLatin1String("CRE"))
        return QStringLiteral("Richiesta del credito residuo in corso...");
    return QStringLiteral("Comunicazione con il terminale in corso...");
}

void impostaPortaInPrimoPiano(std::function<void()> f)
{
    portaInPrimoPiano = std::move(f);
}

void impostaAttesaScambio(int intervalloMs, int silenzioSecondi)
{
    intervalloLettura = intervalloMs;
    silenzioMassimo = silenzioSecondi;
}

bool lanciaTelvara(const QString& modo)
{
    // Only the workstation with the phone ever starts a gateway.
    if (!telefonoQui())
        return false;
    const QString programma = percorsoTelvara();
    if (!QFileInfo(programma).isFile()) {
        prompter().messaggio(QStringLiteral("Errore di sistema! Il programma telvara.exe non esiste!"),
                             QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
        return false;
    }
    return avvia(programma, {QStringLiteral("|") + modo}, QDir::currentPath());
}

bool inviaRicevi(const QString& modo)
{
    // A call made from inside the wait (a timer tick, a toolbar click) must
    // not start a second gateway, even in the moment between the delete of
    // WORK_SMSG and the gateway's first heartbeat.
    if (inAttesa || !telefonoQui())
        return false;
    // A tick that comes while statements are grouped (a long queuing keeps
    // the window alive): the gateway could not write until the group ends,
    // and the group would wait on the gateway.
    if (transazioneAperta())
        return false;

    const QString stato = leggiWorkSmsg();
    if (stato != QLatin1String("STOP") && stato != QLatin1String("-1")) {
        const auto battito = leggiDataOra(stato);
        if (!battito)
            return false;
        if (battitoFresco(*battito, adesso()))
            return false;
    }

    cancellaParametro(QStringLiteral("WORK_SMSG"));

    if ((modo == QLatin1String("OUT") || modo == QLatin1String("ADM")) && !ciSonoSMSDaInviare(modo))
        return false;

    Attesa attesa(modo);

    // Nothing will ever write STOP when the start fails: waiting would only
    // hang the window.
    if (!lanciaTelvara(modo))
        return false;

    inAttesa = true;
    QDateTime ultimoSegnale = adesso();
    for (;;) {
        lasciaLavorare(intervalloLettura);
        const QString valore = leggiWorkSmsg();
        if (valore == QLatin1String("STOP")) {
            primoPiano();
            break;
        }
        if (valore == QLatin1String("-1")) {
            // Between the gateway's delete and insert of a heartbeat, or
            // before it wrote anything; a gateway that never writes is given
            // up like one whose heartbeat went stale.
            if (ultimoSegnale.secsTo(adesso()) > silenzioMassimo)
                break;
            continue;
        }
        const auto battito = leggiDataOra(valore);
        if (!battito) {
            primoPiano();
            break;
        }
        if (battitoAbbandonato(*battito, adesso()))
            break;
        ultimoSegnale = adesso();
    }
    inAttesa = false;
    mostraAvvisiGateway();
    return true;
}

void mostraAvvisiGateway()
{
    for (const Avviso& a : prendiAvvisi())
        prompter().messaggio(a.testo, a.titolo, a.icona);
}
