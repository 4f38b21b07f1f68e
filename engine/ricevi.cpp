#include "conversazione.h"
#include "interni.h"
#include "motore.h"

#include "concorrenza.h"
#include "dialetto.h"
#include "filtri.h"
#include "italiano.h"
#include "orologio.h"
#include "runner.h"

#include <QList>

QDateTime SMSRicevuto::ricevuto() const
{
    return data_ricez.isValid() ? data_ricez : adesso();
}

void segnaElaborato(qint64 idSMS)
{
    scriviSQL(QStringLiteral("update smsin set stato = 1 where id_smsin = ?"), {idSMS});
}

void scartaSMS(qint64 idSMS, const QVariant& motivo)
{
    scriviSQL(QStringLiteral("update smsin set stato = 9, msg_scarto = ? where id_smsin = ?"), {motivo, idSMS});
}

namespace {

bool eOperatore(const QString& mitt, const char* numero)
{
    const QString m = mitt.trimmed();
    return m == QLatin1String(numero) || m == QLatin1Char('+') + QLatin1String(numero);
}

void cancellaDaSMS(const SMSLetto& cancellazione, qint64 idCliente)
{
    const QString iso = dataISO(cancellazione.giorno);
    QString sql = QStringLiteral("select id_book, coperti from bookings"
                                 " where id_mittente = ? and giorno = ?");
    QVariantList valori{idCliente, iso};
    if (!cancellazione.pasto.isEmpty()) {
        sql += QStringLiteral(" and pasto = ?");
        valori << cancellazione.pasto;
    }
    sql += QStringLiteral(" and stato <> 'C' order by id_book desc");
    const auto r = rigaSQL(sql, valori);
    if (!r)
        return;
    const qint64 idBook = r->campo(QStringLiteral("id_book")).toLongLong();
    const qint64 coperti = r->campo(QStringLiteral("coperti")).toLongLong();
    cancellaDalCliente(idBook, coperti, idCliente, iso, QStringLiteral("CANCELLATA DAL CLIENTE TRAMITE SMS"));
}

// One SMS, start to end; the caller holds its transaction.
void elabora(const SMSRicevuto& sms)
{
    if (elaboraParolaCliente(sms))
        return;
    const SMSLetto letto = analizzaSMS(sms.messaggio, sms.data_invio, sms.data_ricez);

    if (!letto.valido()) {
        if (eOperatore(sms.mitt, "404")) {
            leggiCreditoVodafone(sms.messaggio);
            segnaElaborato(sms.id_smsin);
        } else if (eOperatore(sms.mitt, "4916")) {
            leggiCreditoTIM(sms.messaggio);
            segnaElaborato(sms.id_smsin);
        } else {
            scartaSMS(sms.id_smsin, primiCaratteri(letto.motivo, 95) + QStringLiteral("..."));
            aiutaMittente(sms);
        }
        return;
    }

    if (letto.comando == ComandoSMS::Prenota || letto.comando == ComandoSMS::Cancella) {
        // Two workstations with an SMS each from one customer (or one new
        // number) take turns: one registers it, one booking replaces the
        // other.
        bloccaFinoAllaConferma(QStringLiteral("mittente ") + sms.mitt);
        if (letto.comando == ComandoSMS::Prenota) {
            const Cliente cliente = trovaORegistraCliente(sms.mitt, letto.nome);
            prenotaDaSMS(sms, letto, cliente.id, cliente.categoria);
        } else {
            // A number that never booked has nothing to cancel: it is not
            // registered (its "name" would be the day of the text).
            if (const auto cliente = trovaCliente(sms.mitt))
                cancellaDaSMS(letto, cliente->id);
            segnaElaborato(sms.id_smsin);
        }
        return;
    }

    // STAT, INIT, STOP: administrators only.
    if (!eAmministratore(sms.mitt)) {
        scartaSMS(sms.id_smsin, QVariant());
        return;
    }
    segnaElaborato(sms.id_smsin);
    if (letto.comando == ComandoSMS::Stato)
        rispondiStato(sms.mitt, letto.giorno, letto.pasto);
    else
        impostaAutomatico(letto.comando == ComandoSMS::Avvia ? 1 : 0);
}

QDateTime leggiIstante(const QVariant& v)
{
    if (v.isNull())
        return {};
    const auto dt = leggiDataOra(v.toString());
    return dt ? *dt : QDateTime();
}

} // namespace

void cancellaDalCliente(qint64 idBook, qint64 coperti, qint64 idCliente, const QString& giornoISO,
                        const QString& motivo)
{
    scriviSQL(QStringLiteral("update stat_mittenti set tot_canc = tot_canc + 1,"
                             " tot_pren = tot_pren - 1, tot_coperti = tot_coperti - ?,"
                             " ultima_pren = ? where id_mittente = ?"),
              {coperti, giornoISO, idCliente});
    scriviSQL(QStringLiteral("update bookings set stato = 'C', msg_scarto = ? where id_book = ?"), {motivo, idBook});
}

namespace {
std::function<void()> avanzamentoRicevi;
} // namespace

void impostaAvanzamentoRicevi(std::function<void()> dopoOgniSMS)
{
    avanzamentoRicevi = std::move(dopoOgniSMS);
}

QString Ricevi()
{
    // A runner's pause between retries lets timers run: a second Ricevi
    // started there would act on the SMS this one is in the middle of.
    static bool inCorso = false;
    if (inCorso)
        return QStringLiteral("Nessuna nuova prenotazione");
    inCorso = true;
    struct Fine {
        ~Fine() { inCorso = false; }
    } fine;

    const qint64 prima = valoreSQL(QStringLiteral("select count(*) from bookings")).toLongLong();

    // The list is read once: SMS stored meanwhile wait for the next run.
    QList<SMSRicevuto> daElaborare;
    {
        const Righe righe = righeSQL(QStringLiteral("select id_smsin, mitt, messaggio, data_invio, data_ricez"
                                                    " from smsin where stato = 0 order by id_smsin"));
        daElaborare.reserve(righe.conteggio());
        for (const Riga& riga : righe) {
            SMSRicevuto r;
            r.id_smsin = riga.campo(0).toLongLong();
            r.mitt = riga.testoCampo(1);
            r.messaggio = riga.testoCampo(2);
            r.data_invio = leggiIstante(riga.campo(3));
            r.data_ricez = leggiIstante(riga.campo(4));
            daElaborare << r;
        }
    }

    for (const SMSRicevuto& sms : daElaborare) {
        // Each SMS with its booking and its mark, together or not at all.
        Transazione t;
        // Still waiting? A run that met it in the meantime has acted on it,
        // and one at work on it now (another workstation) holds it.
        if (valoreSQL(QStringLiteral("select stato from smsin where id_smsin = ? and stato = 0")
                          + prendiRigaLibera(motoreAperto()),
                      {sms.id_smsin})
            == QLatin1String("0"))
            elabora(sms);
        t.conferma();
        if (avanzamentoRicevi)
            avanzamentoRicevi();
    }

    const qint64 dopo = valoreSQL(QStringLiteral("select count(*) from bookings")).toLongLong();
    if (dopo == prima)
        return QStringLiteral("Nessuna nuova prenotazione");
    return QStringLiteral("Nuove prenotazioni in arrivo: ") + QString::number(dopo - prima);
}
