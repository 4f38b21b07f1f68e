/*
 * Reads and changes the outgoing SMS queue in smsout for the queue view: labels for state and type
 * codes, filtered pages and counts, cancelling and sending again. condizioni builds the where
 * clause shared by pages and counts and fills the bound values in placeholder order, so callers
 * append their own values after it. Changes to a selection go through perBlocchi inside one
 * Transazione confirmed after every block. Cancelling also clears the bookings' links to the
 * cancelled rows through dopoAnnullati.
 */
#include "codasms.h"

#include "italiano.h"
#include "runner.h"
#include "statosms.h"
#include "tiposms.h"

#include <QStringList>

// An unknown code is shown as "Stato" followed by its number.
QString nomeStatoSMS(int stato)
{
    switch (stato) {
    case kSmsDaInviare: return QStringLiteral("In attesa");
    case kSmsInviato: return QStringLiteral("Inviato");
    case kSmsInInvio: return QStringLiteral("In invio");
    case kSmsEsitoIgnoto: return QStringLiteral("Esito sconosciuto");
    case kSmsAnnullato: return QStringLiteral("Annullato");
    case kSmsNonInviato: return QStringLiteral("Non inviato");
    default: return QStringLiteral("Stato ") + QString::number(stato);
    }
}

// Any unknown type is shown as "Altro".
QString nomeTipoSMS(int tipo)
{
    switch (tipo) {
    case kTipoRisposta: return QStringLiteral("Risposta al cliente");
    case kTipoAvviso: return QStringLiteral("Avviso agli amministratori");
    case kTipoPromozione: return QStringLiteral("Pubblicità");
    case kTipoMessaggio: return QStringLiteral("Messaggio dello staff");
    case kTipoPromemoria: return QStringLiteral("Promemoria");
    case kTipoDecisione: return QStringLiteral("Decisione dello staff");
    case kTipoAiuto: return QStringLiteral("Aiuto");
    default: return QStringLiteral("Altro");
    }
}

namespace {

// A negative stato or tipo, or a campagna of 0 or less, means no filter. "1 = 1" lets each
// condition begin with " and". The day is a half-open range on the ISO text, from the day up to,
// but not including, the next one.
QString condizioni(const FiltroCoda& f, QVariantList& valori)
{
    QString w = QStringLiteral(" where 1 = 1");
    if (f.stato >= 0) {
        w += QStringLiteral(" and o.stato = ?");
        valori << f.stato;
    }
    if (f.tipo >= 0) {
        w += QStringLiteral(" and o.tipo = ?");
        valori << f.tipo;
    }
    if (f.giorno.isValid()) {
        w += QStringLiteral(" and o.data_coda >= ? and o.data_coda < ?");
        valori << dataISO(f.giorno) << dataISO(f.giorno.addDays(1));
    }
    if (f.campagna > 0) {
        w += QStringLiteral(" and o.id_campagna = ?");
        valori << f.campagna;
    }
    return w;
}

// A text that does not parse as a date and time is shown as stored.
QString mostrata(const QString& testo)
{
    const auto dt = leggiDataOra(testo);
    return dt ? dataOraGenerale(*dt) : testo;
}

// For example n = 3 gives "?, ?, ?", and n = 0 an empty text.
QString idSegnaposti(int n)
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QStringLiteral(", "));
}

} // namespace

// Pages run newest first. primaDi is the lowest id of the previous page, so the next page
// continues below it, and 0 gives the first page. The name comes from the linked booking, or else
// from the first sender with that phone.
QList<RigaCoda> paginaCoda(const FiltroCoda& filtro, qint64 primaDi, int quante)
{
    QVariantList valori;
    QString sql = QStringLiteral(
        "select o.id_smsout, o.tipo, o.stato, o.dest, o.messaggio, o.data_coda, o.data_invio, o.id_campagna,"
        " coalesce((select b.nominativo from bookings b where b.id_book = o.id_book_rif),"
        " (select m.nominativo from mittenti m where m.telefono = o.dest order by m.id_mittente limit 1))"
        " from smsout o");
    sql += condizioni(filtro, valori);
    // Appended after condizioni's values, so the values match the order of the placeholders.
    if (primaDi > 0) {
        sql += QStringLiteral(" and o.id_smsout < ?");
        valori << primaDi;
    }
    sql += QStringLiteral(" order by o.id_smsout desc limit ?");
    valori << quante;
    const Righe lette = righeSQL(sql, valori);
    QList<RigaCoda> righe;
    righe.reserve(lette.conteggio());
    for (const Riga& l : lette) {
        RigaCoda r;
        r.id = l.campo(0).toLongLong();
        r.tipo = l.campo(1).toInt();
        r.stato = l.campo(2).toInt();
        r.dest = l.testoCampo(3).trimmed();
        r.testo = l.testoCampo(4);
        r.accodato = mostrata(l.testoCampo(5));
        r.inviato = mostrata(l.testoCampo(6));
        r.campagna = l.campo(7).toLongLong();
        r.nome = l.testoCampo(8).trimmed();
        righe.append(r);
    }
    return righe;
}

// Uses the same filter as paginaCoda but ignores paging.
qint64 contaCoda(const FiltroCoda& filtro)
{
    QVariantList valori;
    const QString sql = QStringLiteral("select count(*) from smsout o") + condizioni(filtro, valori);
    return qMax<qint64>(0, valoreSQL(sql, valori).toLongLong());
}

qint64 smsInAttesa()
{
    return qMax<qint64>(0, valoreSQL(QStringLiteral("select count(*) from smsout where stato = ?"), {kSmsDaInviare})
                               .toLongLong());
}

namespace {

// After rows were cancelled: their bookings no longer show a confirmation
// that never went, and a reminder is not queued again for them.
void dopoAnnullati(const QString& condizioneRighe, const QVariantList& valori)
{
    // The subquery picks every cancelled row of the block, including rows cancelled earlier. v
    // starts with kSmsAnnullato to match the subquery's first placeholder, followed by the block's
    // ids.
    const QString annullati =
        QStringLiteral(" in (select id_smsout from smsout where stato = ? and ") + condizioneRighe + QLatin1Char(')');
    QVariantList v{kSmsAnnullato};
    v << valori;
    scriviSQL(QStringLiteral("update bookings set id_smsout_rif = 0 where id_smsout_rif") + annullati, v);
    // Only bookings whose promemoria is 1 and whose reminder row is among the cancelled ones
    // change.
    scriviSQL(QStringLiteral("update bookings set promemoria = 4 where promemoria = 1 and id_smsout_promemoria")
                  + annullati,
              v);
}

} // namespace

namespace {

// Statements on a selection go a block of rows at a time: a statement takes
// a limited number of bound values.
constexpr int kRigheBlocco = 500;

// For example 1,200 ids run as blocks of 500, 500 and 200; the counts the action returns are
// summed.
template <class Azione> int perBlocchi(const QList<qint64>& ids, Azione azione)
{
    int fatti = 0;
    for (qsizetype inizio = 0; inizio < ids.size(); inizio += kRigheBlocco) {
        const QList<qint64> blocco = ids.mid(inizio, kRigheBlocco);
        const QString righe = QStringLiteral("id_smsout in (") + idSegnaposti(int(blocco.size())) + QLatin1Char(')');
        QVariantList valori;
        for (qint64 id : blocco)
            valori << id;
        fatti += azione(righe, valori);
    }
    return fatti;
}

} // namespace

int annullaSMS(const QList<qint64>& ids)
{
    Transazione t;
    const int quanti = perBlocchi(ids, [](const QString& righe, const QVariantList& valori) {
        // Only what still waits: a row the gateway claimed meanwhile goes,
        // and is shown as it went; what is counted is what was cancelled.
        QVariantList cambia{kSmsAnnullato, kSmsDaInviare};
        cambia << valori;
        // Rows no longer waiting are left untouched and are not counted.
        const int n = scriviSQL(QStringLiteral("update smsout set stato = ? where stato = ? and ") + righe, cambia);
        dopoAnnullati(righe, valori);
        return n;
    });
    t.conferma();
    return quanti;
}

int annullaCampagna(qint64 campagna)
{
    // A campaign id of 0 or less changes nothing; otherwise only its waiting rows are cancelled.
    if (campagna <= 0)
        return 0;
    return scriviSQL(QStringLiteral("update smsout set stato = ? where id_campagna = ? and stato = ?"),
                     {kSmsAnnullato, campagna, kSmsDaInviare});
}

int inviaDiNuovoSMS(const QList<qint64>& ids)
{
    Transazione t;
    const int quanti = perBlocchi(ids, [](const QString& righe, const QVariantList& valori) {
        // Only rows not sent, or with an unknown outcome, go back to waiting, and their send time
        // is cleared.
        QVariantList cambia{kSmsDaInviare, kSmsNonInviato, kSmsEsitoIgnoto};
        cambia << valori;
        return scriviSQL(
            QStringLiteral("update smsout set stato = ?, data_invio = null where stato in (?, ?) and ") + righe,
            cambia);
    });
    t.conferma();
    return quanti;
}

QList<Campagna> campagne()
{
    // inAttesa counts each campaign's rows that are still waiting.
    const Righe lette =
        righeSQL(QStringLiteral("select c.id_campagna, c.dt_creazione, c.testo, c.destinatari, c.numero_sms,"
                                " (select count(*) from smsout o where o.id_campagna = c.id_campagna and o.stato = ?)"
                                " from campagne c order by c.id_campagna desc"),
                 {kSmsDaInviare});
    QList<Campagna> out;
    for (const Riga& l : lette) {
        Campagna c;
        c.id = l.campo(0).toLongLong();
        const auto creata = leggiDataOra(l.testoCampo(1));
        // A creation time that does not parse is shown as stored.
        c.creata = creata ? creata->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : l.testoCampo(1);
        c.testo = l.testoCampo(2);
        c.gruppo = l.testoCampo(3);
        c.numero = l.campo(4).toInt();
        c.inAttesa = l.campo(5).toInt();
        out.append(c);
    }
    return out;
}

QString descrizioneCampagna(const Campagna& c)
{
    // A text of 45 characters becomes its first 30 followed by "...".
    const QString inizio = c.testo.size() > 30 ? c.testo.left(30) + QStringLiteral("...") : c.testo;
    return c.creata + QStringLiteral(" - ") + inizio + QStringLiteral(" (") + QString::number(c.numero)
        + QStringLiteral(" SMS, ") + QString::number(c.inAttesa) + QStringLiteral(" in attesa)");
}
