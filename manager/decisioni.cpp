/*
 * Turns the staff's decisions on bookings into updates of bookings and queued SMS. Each function
 * reads a booking's state before writing, so the customer is told according to the change actually
 * made. applicaDecisione and segnaNonPresentato open their own Transazione and confirm it once
 * every id is handled; comunicaModifica writes inside the caller's.
 */
#include "decisioni.h"

#include "motore.h"
#include "testiclienti.h"

#include "opzioni.h"
#include "prenotazionevista.h"
#include "runner.h"
#include "tiposms.h"

namespace {

// A booking's state letter and its id_smsout_rif, the queued confirmation, which is 0 when there
// is none.
struct Stato {
    QString stato;
    qint64 conferma = 0;
};

// An id with no booking gives an empty state and 0.
Stato statoDi(int id)
{
    Stato st;
    if (const auto r = rigaSQL(QStringLiteral("select stato, id_smsout_rif from bookings where id_book = ?"), {id})) {
        st.stato = r->testoCampo(0).trimmed();
        st.conferma = r->campo(1).toLongLong();
    }
    return st;
}

// Queues the customer text chosen by `testo`, filled with the booking's fields, as an SMS of the
// decision kind.
void informa(int id, TestoCliente testo)
{
    accodaConferma(QString::number(id), componiTesto(testoCliente(testo), campiPrenotazione(id)), kTipoDecisione);
}

} // namespace

int applicaDecisione(Decisione decisione, const QList<int>& ids, const QString& statoVisto)
{
    const Opzioni& o = opzioni();
    int cambiate = 0;
    Transazione t;
    for (int id : ids) {
        // This is read before the update, so the SMS rules below compare against the state the
        // booking had, not the one just written.
        const Stato prima = statoDi(id);
        const QString assegnazioni = decisione == Decisione::Accetta ? QStringLiteral("stato = 'A'")
            : decisione == Decisione::Rifiuta
            ? QStringLiteral("stato = 'C'")
            : QStringLiteral("stato = 'C', msg_scarto = 'CANCELLATO MANUALMENTE DA OPERATORE'");
        // Without statoVisto the update has no condition and nothing is added to the returned
        // count.
        if (statoVisto.isEmpty()) {
            scriviSQL(QStringLiteral("update bookings set ") + assegnazioni + QStringLiteral(" where id_book = ?"),
                      {id});
        } else if (!aggiornaSeNelloStato(id, statoVisto, assegnazioni, {})) {
            // Changed meanwhile by another operator: neither written nor told.
            ++cambiate;
            continue;
        }
        switch (decisione) {
        // Example: a booking in L with id_smsout_rif 0 and OPZ_DICIACCETTA on becomes A and gets a
        // confirmation. Accepting it again later queues nothing, because its previous state is
        // then A.
        case Decisione::Accetta:
            // The confirmation is what tells an accepted booking.
            if (comeBooleano(o.OPZ_DICIACCETTA) && prima.stato != QLatin1String("A") && prima.conferma == 0)
                accodaConferma(QString::number(id), QString(), kTipoDecisione);
            break;
        case Decisione::Rifiuta:
            if (comeBooleano(o.OPZ_DICIRIFIUTA) && prima.stato == QLatin1String("L"))
                informa(id, TestoCliente::Rifiuto);
            break;
        case Decisione::Cancella:
            // A waiting customer expects an answer too.
            if (comeBooleano(o.OPZ_DICICANCELLA)
                && (prima.stato == QLatin1String("A") || prima.stato == QLatin1String("L")))
                informa(id, TestoCliente::Cancellazione);
            break;
        }
    }
    t.conferma();
    return cambiate;
}

void comunicaModifica(qint64 idBook, const PrenotazionePrima& prima)
{
    bool trovata = false;
    const CampiTesto dopo = campiPrenotazione(idBook, &trovata);
    if (!trovata)
        return;
    // Times are compared as orarioLeggibile renders them, so a time written differently but
    // rendered alike is not a change.
    const bool altroMomento =
        dopo.giorno != prima.giorno || orarioLeggibile(dopo.ora) != orarioLeggibile(prima.ora);
    const bool cambiata = altroMomento || dopo.coperti != prima.coperti;
    // The reminder and its answer were about the old day and time.
    if (altroMomento)
        scriviSQL(QStringLiteral("update bookings set promemoria = 0, id_smsout_promemoria = 0 where id_book = ?"),
                  {idBook});
    const Stato ora = statoDi(int(idBook));
    const Opzioni& o = opzioni();
    // A waiting booking just accepted gets only the confirmation. Returning here keeps it from
    // also getting the change notice.
    if (ora.stato == QLatin1String("A") && prima.stato != QLatin1String("A")) {
        if (comeBooleano(o.OPZ_DICIACCETTA) && ora.conferma == 0)
            accodaConferma(QString::number(idBook), QString(), kTipoDecisione);
        return;
    }
    // A booking that is now cancelled is not told of a change.
    if (cambiata && ora.stato != QLatin1String("C") && comeBooleano(o.OPZ_DICIMODIFICA))
        informa(int(idBook), TestoCliente::Modifica);
}

void segnaNonPresentato(const QList<int>& ids, bool nonPresentato)
{
    const int valore = nonPresentato ? 1 : 0;
    const int passo = nonPresentato ? 1 : -1;
    Transazione t;
    for (int id : ids) {
        // The select finds the booking only while its mark differs from `valore`. A "-1" answer
        // skips it, so marking a booking twice neither rewrites it nor moves the customer's count.
        const QString id_mittente =
            valoreSQL(QStringLiteral("select id_mittente from bookings where id_book = ? and non_presentato <> ?"),
                      {id, valore});
        if (id_mittente == QLatin1String("-1"))
            continue;
        scriviSQL(QStringLiteral("update bookings set non_presentato = ? where id_book = ?"), {valore, id});
        // passo adds 1 for a new mark and takes 1 away when a mark is removed, which keeps
        // tot_assenze in step with the marks.
        scriviSQL(QStringLiteral("update stat_mittenti set tot_assenze = tot_assenze + ? where id_mittente = ?"),
                  {passo, id_mittente.toLongLong()});
    }
    t.conferma();
}
