#include "ricezione.h"

#include "italiano.h"
#include "orologio.h"
#include "pdu.h"
#include "runner.h"

#include <QMap>

namespace {

// How far back a stored SMS counts as already there: a terminal that
// refused its deletes lists it again at every run until someone empties it.
constexpr int kGiorniDoppi = 7;
// How long the parts of a long SMS wait for the missing ones.
constexpr int kOreAttesaParti = 24;

QString limiteDoppi()
{
    return dataOraISO(adesso().addDays(-kGiorniDoppi));
}

// The sending time as stored: ISO, or Null when the stamp was unreadable.
QVariant invioISO(const QString& dataInvio)
{
    if (dataInvio.isEmpty())
        return {};
    const auto iso = inISO(dataInvio);
    return iso ? QVariant(*iso) : QVariant();
}

bool giaInSmsin(const QString& mittente, const QVariant& invio, const QString& testo)
{
    return valoreSQL(QStringLiteral("select count(*) from smsin where mitt = ? and data_invio is not distinct from ? "
                                    "and messaggio = ? and data_ricez >= ?"),
                     {mittente, invio, testo, limiteDoppi()})
               .toInt()
        > 0;
}

// Inserts the row unless the same SMS is there already.
EsitoRicezione inserisci(const QString& mittente, const QVariant& invio, const QString& testo)
{
    if (giaInSmsin(mittente, invio, testo))
        return EsitoRicezione::GiaPresente;
    scriviSQL(QStringLiteral("insert into smsin (mitt, messaggio, data_ricez, data_invio, stato) "
                             "values (?, ?, ?, ?, 0)"),
              {mittente, testo, dataOraISO(adesso()), invio});
    return EsitoRicezione::Memorizzato;
}

// The set a part belongs to.
struct Insieme {
    QString mittente;
    int riferimento;
    bool riferimento16;
    int totale;
};

const QString kDoveInsieme = QStringLiteral(
    "mitt = ? and riferimento = ? and riferimento16 = ? and totale = ?");

QVariantList valori(const Insieme& i)
{
    return {i.mittente, i.riferimento, i.riferimento16 ? 1 : 0, i.totale};
}

// Stores the waiting parts of a set as one row, in order (a missing part is
// simply not there), and marks them joined. The first stored part of each
// number counts; a second one waits for a set of its own.
void unisci(const Insieme& insieme)
{
    const Righe righe = righeSQL(QStringLiteral("select id_parte, numero, data_invio, pdu, lunghezza from smsin_parti "
                                                "where ")
                                     + kDoveInsieme + QStringLiteral(" and stato = 0 order by numero, id_parte"),
                                 valori(insieme));
    QMap<int, qint64> scelte;
    QList<pdu::SmsPdu> parti;
    QString invio;
    for (const Riga& r : righe) {
        const int numero = r.campo(QStringLiteral("numero")).toInt();
        if (scelte.contains(numero))
            continue;
        scelte.insert(numero, r.campo(QStringLiteral("id_parte")).toLongLong());
        const QString quando = r.testoCampo(QStringLiteral("data_invio"));
        if (!quando.isEmpty() && (invio.isEmpty() || quando < invio))
            invio = quando;
        parti.append(pdu::decodificaEsadecimale(r.testoCampo(QStringLiteral("pdu")).toLatin1(),
                                                r.campo(QStringLiteral("lunghezza")).toInt()));
    }
    if (parti.isEmpty())
        return;
    // A whole set is joined by the codec (a character split between two
    // parts is whole again); an incomplete one part after part.
    QString testo;
    if (const auto intero = pdu::unisciParti(parti)) {
        testo = *intero;
    } else {
        for (const pdu::SmsPdu& p : std::as_const(parti))
            testo += p.testo;
    }

    Transazione t;
    inserisci(insieme.mittente, invio.isEmpty() ? QVariant() : QVariant(invio), testo);
    for (const qint64 id : std::as_const(scelte))
        scriviSQL(QStringLiteral("update smsin_parti set stato = 1 where id_parte = ?"), {id});
    t.conferma();
}

EsitoRicezione memorizzaParte(const VoceSMS& v)
{
    const ParteSMS& p = *v.parte;
    const Insieme insieme{v.mittente, p.riferimento, p.riferimento16, p.totale};
    const QVariant invio = invioISO(v.dataInvio);
    // Kept already, waiting or joined: listed again after a failed delete.
    if (valoreSQL(QStringLiteral("select count(*) from smsin_parti where ") + kDoveInsieme
                      + QStringLiteral(" and numero = ? and data_invio is not distinct from ? and data_ricez >= ?"),
                  valori(insieme) + QVariantList{p.numero, invio, limiteDoppi()})
            .toInt()
        > 0) {
        return EsitoRicezione::GiaPresente;
    }
    scriviSQL(QStringLiteral("insert into smsin_parti (mitt, riferimento, riferimento16, totale, numero, "
                             "data_invio, data_ricez, pdu, lunghezza, stato) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
              valori(insieme) + QVariantList{p.numero, invio, dataOraISO(adesso()), p.pdu, p.lunghezza});
    const int presenti = valoreSQL(QStringLiteral("select count(distinct numero) from smsin_parti where ")
                                       + kDoveInsieme + QStringLiteral(" and stato = 0"),
                                   valori(insieme))
                             .toInt();
    if (presenti < p.totale)
        return EsitoRicezione::ParteInAttesa;
    unisci(insieme);
    return EsitoRicezione::Unito;
}

} // namespace

EsitoRicezione memorizzaRicevuto(const VoceSMS& voce)
{
    if (voce.parte)
        return memorizzaParte(voce);
    return inserisci(voce.mittente, invioISO(voce.dataInvio), voce.testo);
}

int concludiPartiScadute()
{
    const Righe righe = righeSQL(
        QStringLiteral("select mitt, riferimento, riferimento16, totale from smsin_parti where stato = 0 "
                       "group by mitt, riferimento, riferimento16, totale having min(data_ricez) <= ?"),
        {dataOraISO(adesso().addSecs(-kOreAttesaParti * 3600))});
    QList<Insieme> scaduti;
    for (const Riga& r : righe) {
        scaduti.append({r.testoCampo(QStringLiteral("mitt")), r.campo(QStringLiteral("riferimento")).toInt(),
                        r.campo(QStringLiteral("riferimento16")).toInt() != 0,
                        r.campo(QStringLiteral("totale")).toInt()});
    }
    for (const Insieme& i : std::as_const(scaduti))
        unisci(i);
    scriviSQL(QStringLiteral("delete from smsin_parti where stato = 1 and data_ricez < ?"), {limiteDoppi()});
    return int(scaduti.size());
}
