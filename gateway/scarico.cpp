#include "scarico.h"

#include "impostazione.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "ricezione.h"

namespace {

// Stores a listed entry (unless stored already); false when it is no
// received SMS.
bool memorizzaVoce(const VoceSMS& voce)
{
    if (voce.tipo != VoceSMS::Ricevuto)
        return false;
    memorizzaRicevuto(voce);
    return true;
}

} // namespace

ScaricoSMS::ScaricoSMS(ContestoSessione& contesto, const ImpostazioneTerminale& terminale)
    : c_(contesto)
    , terminale_(terminale)
{
}

std::optional<QList<VoceSMS>> ScaricoSMS::leggiMemoria(const QString& memoria)
{
    if (!c_.eseguiComando(QStringLiteral("AT+CPMS=\"") + memoria + QStringLiteral("\"")).ok)
        return std::nullopt;
    const bool pdu = terminale_.modoPDU();
    const RispostaComando elenco = c_.eseguiComando(pdu ? QStringLiteral("AT+CMGL=4") : QStringLiteral("AT+CMGL=\"ALL\""));
    if (!elenco.ok)
        return std::nullopt;
    return pdu ? analizzaListatoPDU(elenco.righe) : analizzaListatoTesto(elenco.righe, terminale_.insiemeCaratteri());
}

void ScaricoSMS::scarica()
{
    int conta = 0;
    int memorizzati = 0;
    for (const char* memoria : {"MT", "ME", "SM"}) {
        if (c_.inChiusura)
            break;
        const auto voci = leggiMemoria(QLatin1String(memoria));
        if (!voci)
            continue;
        for (const VoceSMS& v : *voci) {
            // Stopping between entries leaves the rest in the terminal.
            if (c_.inChiusura)
                break;
            if (v.tipo == VoceSMS::Illeggibile) {
                // Never deleted unstored: it waits in the terminal.
                c_.registra(QStringLiteral("SMS illeggibile lasciato nel terminale")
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
                c_.eseguiComando(QStringLiteral("AT+CMGD=") + v.indice);
        }
    }
    if (!c_.inChiusura) {
        if (const int incomplete = concludiPartiScadute(); incomplete > 0)
            c_.registra(QStringLiteral("SMS in più parti memorizzati senza le parti mancanti: ")
                        + QString::number(incomplete));
    }
    if (memorizzati > 0)
        scriviParametro(QStringLiteral("VAL_ULTIMORIC"), dataOraISO(adesso()));
    // Listening reads at every announcement: only what brought something.
    if (!c_.ascolto || conta > 0)
        c_.registra(QStringLiteral("Recuperati ") + QString::number(conta) + QStringLiteral(" SMS"));
}

void ScaricoSMS::consegnato(const QString& blocco)
{
    const VoceSMS v = analizzaConsegnaGrezza(blocco, terminale_.insiemeCaratteri());
    if (v.tipo != VoceSMS::Ricevuto) {
        qInfo("telvara: SMS consegnato illeggibile: %s", qPrintable(v.motivo));
        return;
    }
    memorizzaRicevuto(v);
    scriviParametro(QStringLiteral("VAL_ULTIMORIC"), dataOraISO(adesso()));
    c_.registra(QStringLiteral("SMS ricevuto durante la sessione"));
}
