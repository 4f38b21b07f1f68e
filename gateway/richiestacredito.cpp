/*
 * Asks for the SIM's remaining credit in the way the operator named in OPZ_OPER requires, logging
 * each step through the session context. TIM gets a request SMS queued in smsout. WIND and the
 * staff's own code dial a USSD string and store any readable amount in param VAL_CREDIT. VODAFONE
 * is only dialled. An operator name matching none of these does nothing after the first log line.
 */
#include "richiestacredito.h"

#include "analisi.h"
#include "contesto.h"
#include "credito.h"
#include "impostazione.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "statosms.h"

namespace {

// The amount of WIND's USSD answer, kept in param (VAL_CREDIT).
void registraCreditoWind(const QString& testo)
{
    const auto importo = importoWIND(testo);
    // An answer with no amount importoWIND can read leaves VAL_CREDIT as it was and logs nothing.
    if (!importo)
        return;
    scriviParametro(QStringLiteral("VAL_CREDIT"), formattaImporto(*importo));
}

} // namespace

RichiestaCredito::RichiestaCredito(ContestoSessione& contesto, ImpostazioneTerminale& terminale)
    : c_(contesto)
    , terminale_(terminale)
{
}

void RichiestaCredito::chiedi()
{
    const QString gestore = opzioniGateway().OPZ_OPER;
    // A blank operator sends no command and logs nothing.
    if (gestore.trimmed().isEmpty())
        return;
    c_.registra(QStringLiteral("Verifica del credito residuo..."));
    if (gestore == QLatin1String("TIM")) {
        c_.registra(QStringLiteral("Gestore TIM"));
        // Queued now, so that the staff find it by its day in the queue.
        scriviSQL(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto, data_coda) "
                                 "values (?, ?, ?, 0, ?, ?, ?)"),
                  {QStringLiteral("4916"), QStringLiteral("PRE CRE SIN"), kSmsDaInviare, dataISO(oggi()),
                   QStringLiteral(""), dataOraISO(adesso())});
        c_.registra(QStringLiteral("Richiesta inoltrata."));
    } else if (gestore == QLatin1String("WIND")) {
        // Direct delivery is on before dialling, so an SMS arriving meanwhile reaches
        // ScaricoSMS::consegnato as its only copy; passoChiusura switches it off again.
        terminale_.attivaConsegnaDiretta();
        c_.registra(QStringLiteral("Gestore WIND"));
        const RispostaComando r = c_.eseguiComando(QStringLiteral("ATD*123#"));
        if (r.ok)
            registraCreditoWind(r.testo);
        else
            c_.registra(QStringLiteral("Impossibile verificare il credito residuo."));
    } else if (gestore == QLatin1String("VODAFONE")) {
        c_.registra(QStringLiteral("Gestore VODAFONE"));
        const RispostaComando r = c_.eseguiComando(QStringLiteral("ATD404"));
        // An answer mentioning CARRIER, in any case, counts as sent even when the command failed.
        if (r.testo.contains(QLatin1String("CARRIER"), Qt::CaseInsensitive) || r.ok)
            c_.registra(QStringLiteral("Richiesta inoltrata."));
        else
            c_.registra(QStringLiteral("Impossibile verificare il credito residuo."));
    } else if (gestore == kGestoreAltro) {
        // The staff's own code: dialled only when it is a USSD code, never
        // anything else put in a command.
        const QString codice = opzioniGateway().OPZ_USSD;
        c_.registra(QStringLiteral("Gestore: codice ") + codice);
        terminale_.attivaConsegnaDiretta();
        std::optional<double> importo;
        // A code failing eCodiceUSSD is never dialled, so importo stays empty and the failure is
        // logged.
        if (eCodiceUSSD(codice)) {
            const RispostaComando r = c_.eseguiComando(QStringLiteral("ATD") + codice);
            if (r.ok)
                importo = importoInEuro(r.testo);
        }
        // A failed dial or an answer without an amount in euro also leaves importo empty.
        if (importo)
            scriviParametro(QStringLiteral("VAL_CREDIT"), formattaImporto(*importo));
        else
            c_.registra(QStringLiteral("Impossibile verificare il credito residuo."));
    }
}
