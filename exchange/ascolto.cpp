#include "ascolto.h"

#include "italiano.h"
#include "motore.h"
#include "opzioni.h"
#include "postazione.h"
#include "orologio.h"
#include "runner.h"
#include "scambio.h"

#include <QFile>

namespace {

const QString kRichiesta = QStringLiteral("WORK_RICHIESTA");
// A gateway just started has this long to write its first heartbeat before
// another is tried.
constexpr int kAvvioSecondi = 20;
// The listening gateway writes its heartbeat every half minute: one older
// than this is of a gateway that died.
constexpr int kBattitoAscoltoSecondi = 120;

QDateTime istante(const QString& testo)
{
    const auto t = leggiDataOra(testo);
    return t ? *t : QDateTime();
}

QString quando(const QDateTime& t, const QDate& oggi)
{
    const QString ora = t.toString(QStringLiteral("HH:mm"));
    return t.date() == oggi ? ora : t.toString(QStringLiteral("dd/MM")) + QLatin1Char(' ') + ora;
}

} // namespace

QString StatoTerminale::testoStato() const
{
    switch (stato) {
    case Ricerca: return QStringLiteral("Collegamento al terminale in corso...");
    case Ascolto: return QStringLiteral("Terminale in ascolto");
    case Irraggiungibile: return QStringLiteral("Terminale non raggiungibile: nuovo tentativo in corso");
    case Spento: break;
    }
    return QStringLiteral("Terminale spento");
}

QString StatoTerminale::testoSegnale() const
{
    if (segnale < 0)
        return {};
    if (segnale > 31)
        return QStringLiteral("Segnale sconosciuto");
    return QStringLiteral("Segnale ") + QString::number(segnale) + QStringLiteral("/31");
}

QString StatoTerminale::testoUltimi(const QDate& oggi) const
{
    QStringList parti;
    if (ultimoRicevuto.isValid())
        parti << QStringLiteral("ricevuto ") + quando(ultimoRicevuto, oggi);
    if (ultimoInviato.isValid())
        parti << QStringLiteral("inviato ") + quando(ultimoInviato, oggi);
    if (parti.isEmpty())
        return {};
    return QStringLiteral("Ultimo SMS ") + parti.join(QStringLiteral(", "));
}

StatoTerminale leggiStatoTerminale()
{
    StatoTerminale s;
    const Righe righe =
        righeSQL(QStringLiteral("select chiave, valore from param where chiave in (?, ?, ?, ?, ?) order by rowid"),
                 {QStringLiteral("WORK_ASCOLTO"), QStringLiteral("VAL_SEGNALE"), QStringLiteral("VAL_ULTIMORIC"),
                  QStringLiteral("VAL_ULTIMOINV"), QStringLiteral("WORK_SMSG")});
    QString ascolto;
    QString battito;
    for (const Riga& r : righe) {
        const QString chiave = r.testoCampo(0);
        const QString valore = r.testoCampo(1).trimmed();
        if (chiave == QLatin1String("WORK_ASCOLTO"))
            ascolto = valore;
        else if (chiave == QLatin1String("VAL_SEGNALE"))
            s.segnale = valore.isEmpty() ? -1 : valore.toInt();
        else if (chiave == QLatin1String("VAL_ULTIMORIC"))
            s.ultimoRicevuto = istante(valore);
        else if (chiave == QLatin1String("VAL_ULTIMOINV"))
            s.ultimoInviato = istante(valore);
        else
            battito = valore;
    }
    // A state left by a gateway that died says nothing.
    s.battito = istante(battito);
    s.statoScritto = !ascolto.isEmpty();
    const qint64 eta = s.battito.isValid() ? s.battito.secsTo(adesso()) : -1;
    if (ascolto.isEmpty() || eta < -kBattitoAscoltoSecondi || eta > kBattitoAscoltoSecondi || !s.battito.isValid())
        s.stato = StatoTerminale::Spento;
    else if (ascolto == QLatin1String("ascolto"))
        s.stato = StatoTerminale::Ascolto;
    else if (ascolto == QLatin1String("irraggiungibile"))
        s.stato = StatoTerminale::Irraggiungibile;
    else
        s.stato = StatoTerminale::Ricerca;
    return s;
}

QStringList ultimeRigheRegistro(int quante)
{
    QFile f(QString::fromLatin1(kRegistroGateway));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The end of the file is enough: a line is far shorter than this.
    const qint64 daLeggere = qint64(quante) * 400;
    if (f.size() > daLeggere)
        f.seek(f.size() - daLeggere);
    QStringList righe = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (f.size() > daLeggere && !righe.isEmpty())
        righe.removeFirst(); // cut in the middle
    if (righe.size() > quante)
        righe = righe.mid(righe.size() - quante);
    return righe;
}

AscoltoTerminale::AscoltoTerminale(QObject* genitore)
    : QObject(genitore)
{
    controllo_.setInterval(30000);
    rinvio_.setSingleShot(true);
    rinvio_.setInterval(300);
    connect(&osservatore_, &OsservatoreArchivio::cambiato, this, &AscoltoTerminale::archivioCambiato);
    connect(&controllo_, &QTimer::timeout, this, &AscoltoTerminale::controlla);
    connect(&rinvio_, &QTimer::timeout, this, &AscoltoTerminale::archivioCambiato);
}

AscoltoTerminale::~AscoltoTerminale()
{
    impostaAvanzamentoRicevi({});
}

void AscoltoTerminale::impostaIntervalli(int osservazioneMs, int controlloMs, int clessidraMs)
{
    osservatore_.impostaIntervallo(osservazioneMs);
    controllo_.setInterval(controlloMs);
    clessidraMs_ = clessidraMs;
}

bool AscoltoTerminale::attivo() const
{
    return comeBooleano(opzioni().OPZ_ASCOLTO) && !spento_ && telefonoQui();
}

bool AscoltoTerminale::gatewayInAscolto()
{
    return leggiStatoTerminale().stato != StatoTerminale::Spento;
}

void AscoltoTerminale::avvia()
{
    // Watched in both modes: the processing follows the storing either way.
    if (!osservatore_.attivo())
        osservatore_.avvia();
    controllo_.start();
    confermaTelefono();
    if (attivo())
        avviaGateway();
    aggiornaStato();
    elabora();
}

bool AscoltoTerminale::avviaGateway()
{
    const StatoTerminale s = leggiStatoTerminale();
    if (s.stato != StatoTerminale::Spento)
        return true;
    // Started a moment ago and not heard of yet.
    if (avviatoAlle_.isValid() && avviatoAlle_.secsTo(adesso()) < kAvvioSecondi)
        return true;
    // A single exchange at work (a heartbeat but no listening): the next
    // check starts the listening once it is over.
    if (!s.statoScritto && s.battito.isValid() && battitoFresco(s.battito, adesso()))
        return false;
    fineChiesta_ = false;
    cancellaParametro(kRichiesta);
    if (!lanciaTelvara(QStringLiteral("ASC")))
        return false;
    avviatoAlle_ = adesso();
    return true;
}

void AscoltoTerminale::spegni()
{
    spento_ = true;
    scriviRichiesta(QStringLiteral("FINE"));
    fineChiesta_ = true;
    avviatoAlle_ = QDateTime();
}

void AscoltoTerminale::accendi()
{
    spento_ = false;
    if (comeBooleano(opzioni().OPZ_ASCOLTO))
        avviaGateway();
    aggiornaStato();
}

void AscoltoTerminale::termina()
{
    controllo_.stop();
    osservatore_.ferma();
    if (!telefonoQui())
        return;
    if (gatewayInAscolto() || avviatoAlle_.isValid())
        scriviRichiesta(QStringLiteral("FINE"));
    fineChiesta_ = true;
    lasciaTelefono();
}

void AscoltoTerminale::opzioneCambiata()
{
    if (comeBooleano(opzioni().OPZ_ASCOLTO)) {
        if (!spento_)
            avviaGateway();
    } else if (gatewayInAscolto()) {
        scriviRichiesta(QStringLiteral("FINE"));
        fineChiesta_ = true;
    }
    aggiornaStato();
}

void AscoltoTerminale::richiediScambio()
{
    if (attivo()) {
        // A gateway that ended (a PIN refused, the staff's OFF) is started
        // again by the staff's request.
        if (gatewayInAscolto())
            scriviRichiesta(QStringLiteral("SCAMBIO"));
        else
            avviaGateway();
    }
    elabora();
}

bool AscoltoTerminale::richiediCredito()
{
    if (leggiStatoTerminale().stato != StatoTerminale::Ascolto)
        return false;
    scriviRichiesta(QStringLiteral("CREDITO"));
    return true;
}

void AscoltoTerminale::scriviRichiesta(const QString& richiesta)
{
    scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"), {kRichiesta, richiesta});
}

void AscoltoTerminale::archivioCambiato()
{
    // A state written by the gateway, a message for the staff, an SMS stored.
    aggiornaStato();
    if (!mostrandoAvvisi_ && !elaborando_) {
        mostrandoAvvisi_ = true;
        mostraAvvisiGateway();
        mostrandoAvvisi_ = false;
    }
    // Another workstation's change: shown as the gateway's are. During a
    // refresh or grouped statements it waits (the flag stays) for the
    // moment later that elabora() arranged.
    if (!elabora() && !transazioneAperta() && !(occupato && occupato()) && osservatore_.altriCambiamenti()
        && CreaVista)
        CreaVista();
}

bool AscoltoTerminale::elabora()
{
    if (elaborando_)
        return false;
    // Statements grouped further down the stack, or a refresh under way:
    // their end comes first, and the SMS a moment later.
    if (transazioneAperta() || (occupato && occupato())) {
        rinvio_.start();
        return false;
    }
    if (valoreSQL(QStringLiteral("select count(*) from smsin where stato = ?"), {0}).toLongLong() == 0)
        return false;
    elaborando_ = true;
    QElapsedTimer tempo;
    tempo.start();
    bool inAttesa = false;
    // The busy pointer only for a batch that takes longer than a moment: one
    // SMS at a time must not make it flicker.
    impostaAvanzamentoRicevi([&] {
        if (!inAttesa && tempo.elapsed() >= clessidraMs_ && clessidra) {
            inAttesa = true;
            clessidra(true);
        }
    });
    const QString esito = Ricevi();
    impostaAvanzamentoRicevi({});
    if (inAttesa && clessidra)
        clessidra(false);
    elaborando_ = false;
    if (scriviRicevuti)
        scriviRicevuti(esito);
    if (CreaVista)
        CreaVista();
    return true;
}

void AscoltoTerminale::aggiornaStato()
{
    const StatoTerminale s = leggiStatoTerminale();
    if (s.stato != StatoTerminale::Spento)
        avviatoAlle_ = QDateTime();
    ultimo_ = s;
    if (mostraStato)
        mostraStato(s);
}

// Every half minute: a gateway that died (killed, crashed) while listening
// is started again; one that ended by itself (a PIN refused) or was asked
// to is not, until the staff ask.
void AscoltoTerminale::controlla()
{
    confermaTelefono();
    aggiornaStato();
    // A gateway that died leaves its state behind; one that ended in order
    // takes it away.
    if (attivo() && !fineChiesta_ && ultimo_.stato == StatoTerminale::Spento && ultimo_.statoScritto)
        avviaGateway();
}
