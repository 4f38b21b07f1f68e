#include "contesto.h"

#include "avvisi.h"
#include "filtri.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "prompter.h"

#include <QFile>
#include <QTextStream>

// Test seams (environment, read once):
//  TELVARA_SCALA_TEMPI  divisor of every wait of the run: the PIN wait, the
//                       watchdog, the pauses before a new search of the
//                       terminal and the listening's timers. Reply time-outs
//                       of the terminal are not scaled.
//  TELVARA_LOG          file to which every log line is also appended.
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
// The size past which the log file starts again (the old one kept as ".1").
constexpr qint64 kRegistroMassimo = 2 * 1024 * 1024;
} // namespace

ContestoSessione::ContestoSessione(QObject* parent)
    : QObject(parent)
    , fileLog_(qEnvironmentVariable("TELVARA_LOG"))
{
}

void ContestoSessione::registra(const QString& messaggio)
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

void ContestoSessione::aggiornaBattito(bool forzato)
{
    // The booking manager looks at the heartbeat by the minute: one write
    // per command of a long listing would only load the database.
    const QDateTime ora = adesso();
    if (!forzato && ultimoBattito_.isValid() && qAbs(ultimoBattito_.msecsTo(ora)) < 2000)
        return;
    ultimoBattito_ = ora;
    scriviParametro(QStringLiteral("WORK_SMSG"), dataOraISO(ora));
}

RispostaComando ContestoSessione::eseguiComando(const QString& comando, TipoComando tipo)
{
    RispostaComando risposta;
    if (lineaPersa) {
        risposta.scaduto = true;
        risposta.lineaPersa = true;
        return risposta;
    }
    aggiornaBattito();

    const bool testoSMS = tipo == TipoComando::TestoSMS;
    const TrasportoAT::Risposta r = trasporto.esegui(comando, tipo == TipoComando::IntestazioneSMS, testoSMS);
    risposta.righe = r.righe;
    risposta.testo = r.testo;
    PulisciSTR(risposta.testo);
    risposta.ok = r.ok;
    risposta.errore = r.errore;
    risposta.prompt = r.prompt;
    risposta.scaduto = r.scaduto;
    risposta.lineaPersa = r.lineaPersa || lineaPersa;
    return risposta;
}

RispostaComando ContestoSessione::conTentativi(const QString& comando, int tentativi)
{
    return ripeti(comando, tentativi, false);
}

RispostaComando ContestoSessione::finoARisultato(const QString& comando, int tentativi)
{
    return ripeti(comando, tentativi, true);
}

RispostaComando ContestoSessione::ripeti(const QString& comando, int tentativi, bool fineAncheConErrore)
{
    RispostaComando r;
    for (int i = 0; i < tentativi; ++i) {
        r = eseguiComando(comando);
        if (r.ok || (fineAncheConErrore && r.errore))
            break;
    }
    return r;
}

void ContestoSessione::avvisa(const QString& testo, const QString& titolo)
{
    accodaAvviso({testo, titolo, Prompter::Icona::Errore});
    emit avviso(testo, titolo);
}
