/*
 * Guards concurrent changes to bookings with conditional updates. A booking is read as the
 * operator saw it, and the update's where clause repeats each seen value. A row changed since then
 * matches nothing, and the caller gets false.
 */
#include "prenotazionevista.h"

#include "runner.h"

// This order fixes the order of the select and of PrenotazioneVista::campi, and both loops index
// the two together.
const QStringList kCampiVisti{
    QStringLiteral("stato"),  QStringLiteral("nominativo"), QStringLiteral("coperti"),
    QStringLiteral("giorno"), QStringLiteral("ora"),        QStringLiteral("pasto"),
    QStringLiteral("zona"),   QStringLiteral("nota"),       QStringLiteral("tavolo"),
    QStringLiteral("id_mittente"),
};

PrenotazioneVista leggiPrenotazioneVista(qint64 id)
{
    PrenotazioneVista v;
    v.id = id;
    const auto riga = rigaSQL(QStringLiteral("select ") + kCampiVisti.join(QStringLiteral(", "))
                                  + QStringLiteral(" from bookings where id_book = ?"),
                              {id});
    // A missing booking keeps trovata false and no campi, and is then never updated.
    if (riga) {
        v.trovata = true;
        for (int i = 0; i < kCampiVisti.size(); ++i)
            v.campi << riga->campo(i);
    }
    return v;
}

bool aggiornaPrenotazioneVista(const PrenotazioneVista& vista, const QString& assegnazioni,
                               const QVariantList& valori)
{
    if (!vista.trovata)
        return false;
    // Only the names of the fields go into the text; what was seen is bound.
    QString sql = QStringLiteral("update bookings set ") + assegnazioni + QStringLiteral(" where id_book = ?");
    // Bound values follow the order of the placeholders: those of `assegnazioni` first, then
    // id_book, then each seen value.
    QVariantList tutti = valori;
    tutti << vista.id;
    for (int i = 0; i < kCampiVisti.size(); ++i) {
        const QVariant& visto = vista.campi.at(i);
        // A seen null is matched with "is null", because "= ?" bound to null never matches and the
        // update would always fail.
        if (visto.isNull()) {
            sql += QStringLiteral(" and ") + kCampiVisti.at(i) + QStringLiteral(" is null");
        } else {
            sql += QStringLiteral(" and ") + kCampiVisti.at(i) + QStringLiteral(" = ?");
            tutti << visto;
        }
    }
    // Success means exactly one changed row. If another station moved coperti from 4 to 6, nothing
    // matches and this returns false.
    return scriviSQL(sql, tutti) == 1;
}

bool aggiornaSeNelloStato(qint64 id, const QString& statoVisto, const QString& assegnazioni,
                          const QVariantList& valori)
{
    QVariantList tutti = valori;
    tutti << id << statoVisto;
    const QString sql =
        QStringLiteral("update bookings set ") + assegnazioni + QStringLiteral(" where id_book = ? and stato = ?");
    return scriviSQL(sql, tutti) == 1;
}

QString statoDellArea(int area)
{
    switch (area) {
    case 0: return QStringLiteral("L");
    case 1: return QStringLiteral("A");
    case 3: return QStringLiteral("C");
    // Area 2, and any other area not listed, gives no state.
    default: return {};
    }
}

bool segnaCorrettoSeScartato(qint64 idSmsin)
{
    // A second operator correcting the same SMS finds it already at 1 and gets false.
    return scriviSQL(QStringLiteral("update smsin set stato = 1 where id_smsin = ? and stato = 9"), {idSmsin}) == 1;
}

QString testoPrenotazioneCambiata(int quante)
{
    const QString cosa = quante == 1
        ? QStringLiteral("La prenotazione è stata cambiata da un'altra postazione: la modifica non è stata fatta.")
        : QStringLiteral("%1 prenotazioni sono state cambiate da un'altra postazione: per queste la modifica "
                         "non è stata fatta.")
              .arg(quante);
    return cosa + QStringLiteral("\nL'elenco è stato aggiornato: controllare e ripetere l'operazione se serve.");
}
