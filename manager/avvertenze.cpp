/*
 * Builds the texts of the questions put to the staff before a doubtful step, reading the bookings
 * and mittenti tables; an empty text means nothing to ask. The table check looks for another live
 * booking with the same trimmed table on the same day and meal. The covers check groups the
 * bookings by Turno (day, meal, zone), adds their new covers and subtracts what the same bookings
 * already count as accepted. It then compares each net gain, added to the accepted total from
 * copertiAccettati, with the zone's option maximum. The black-list checks join bookings or phone
 * numbers to senders of tipo 'B'.
 */
#include "avvertenze.h"

#include "italiano.h"
#include "opzioni.h"
#include "runner.h"

#include <QMap>
#include <optional>
#include <tuple>

namespace {

// Only an exact "N" after trimming is non-smoking; a lowercase "n" or an empty zone counts as
// smoking.
bool nonFumatori(const QString& zona)
{
    return zona.trimmed() == QLatin1String("N");
}

// Day, meal and zone (true: non-smoking) of a zone's covers.
using Turno = std::tuple<QDate, QString, bool>;

// For example (a date, "P", true) gives "zona non fumatori, pranzo di " followed by the formatted
// date; any meal other than "P" reads as dinner.
QString nomeTurno(const Turno& t)
{
    return (std::get<2>(t) ? QStringLiteral("zona non fumatori, ") : QStringLiteral("zona fumatori, "))
        + (std::get<1>(t) == QLatin1String("P") ? QStringLiteral("pranzo di ") : QStringLiteral("cena di "))
        + formattaData(std::get<0>(t), QStringLiteral("dddd d mmmm"));
}

// Sums the covers of accepted ('A') bookings of the turn, with the zone split the same way as
// nonFumatori; qMax keeps the result at 0 or above.
qint64 copertiAccettati(const Turno& t)
{
    const QString sql = std::get<2>(t)
        ? QStringLiteral("select sum(coperti) from bookings where giorno = ? and pasto = ? and stato = 'A'"
                         " and zona = 'N'")
        : QStringLiteral("select sum(coperti) from bookings where giorno = ? and pasto = ? and stato = 'A'"
                         " and zona <> 'N'");
    return qMax<qint64>(0, valoreSQL(sql, {dataISO(std::get<0>(t)), std::get<1>(t)}).toLongLong());
}

// com holds the stored fields in the same form as a booking about to be accepted, so old and new
// can be subtracted from each other.
struct Stato {
    bool accettata = false;
    Accettazione com;
};

// The booking as stored now, with whether it is accepted.
std::optional<Stato> statoAttuale(qint64 idBook)
{
    // Id 0 is a booking not stored yet, so it has no earlier state to subtract.
    if (idBook == 0)
        return std::nullopt;
    const auto s =
        rigaSQL(QStringLiteral("select stato, giorno, pasto, zona, coperti from bookings where id_book = ?"), {idBook});
    if (!s)
        return std::nullopt;
    Stato st;
    st.accettata = s->testoCampo(0).trimmed() == QLatin1String("A");
    st.com.idBook = idBook;
    // An unreadable stored date becomes an invalid QDate, which domandaOltreMassimo skips.
    st.com.giorno = leggiData(s->testoCampo(1)).value_or(QDate());
    st.com.pasto = s->testoCampo(2).trimmed();
    st.com.zona = s->testoCampo(3).trimmed();
    st.com.coperti = s->campo(4).toLongLong();
    return st;
}

// For example {"A", "B", "C"} gives "A, B e C"; a single name comes back as it is, and an empty
// list gives an empty text.
QString elenco(const QStringList& nomi)
{
    if (nomi.size() <= 1)
        return nomi.value(0);
    return QStringList(nomi.mid(0, nomi.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" e ")
        + nomi.last();
}

} // namespace

// Ids with no row are dropped, so the result can be shorter than the input; the order follows the
// input.
QList<Accettazione> accettazioniDi(const QList<qint64>& idBook)
{
    QList<Accettazione> out;
    for (qint64 id : idBook) {
        if (const auto st = statoAttuale(id))
            out << st->com;
    }
    return out;
}

QString domandaTavoloOccupato(qint64 idBook, const QString& tavolo, const QDate& giorno, const QString& pasto)
{
    const QString t = tavolo.trimmed();
    if (t.isEmpty())
        return {};
    // The booking's own id is excluded so that editing it does not warn against itself; the order
    // by id_book makes the choice of holder stable.
    const auto s = rigaSQL(QStringLiteral("select nominativo, ora from bookings where giorno = ? and pasto = ?"
                                          " and stato <> 'C' and trim(tavolo) = ? and id_book <> ? order by id_book"),
                           {dataISO(giorno), pasto, t, idBook});
    if (!s)
        return {};
    const QString nome = s->testoCampo(0).trimmed();
    const QString ora = orarioMostrato(s->testoCampo(1).trimmed());
    // An empty time leaves out " delle ".
    return QStringLiteral("Il tavolo ") + t + QStringLiteral(" è già assegnato alla prenotazione di ") + nome
        + (ora.isEmpty() ? QString() : QStringLiteral(" delle ") + ora)
        + (pasto == QLatin1String("P") ? QStringLiteral(" per lo stesso pranzo.") : QStringLiteral(" per la stessa cena."))
        + QStringLiteral("\nVuoi assegnarlo comunque?");
}

// For example, booking 7 is stored as accepted with 4 non-smoking covers at a lunch and is now
// raised to 6 covers, so that turn gains 6 - 4 = 2. With 39 already accepted and OPZ_DISPCOPN at
// 40, dopo is 41 and the turn is listed.
QString domandaOltreMassimo(const QList<Accettazione>& prenotazioni)
{
    // What each zone, day and meal gains and loses.
    QMap<Turno, qint64> variazione;
    for (const Accettazione& a : prenotazioni) {
        if (!a.giorno.isValid())
            continue;
        variazione[Turno(a.giorno, a.pasto, nonFumatori(a.zona))] += a.coperti;
        // Only an accepted stored state is subtracted, because only accepted bookings are in
        // copertiAccettati's sum.
        if (const auto prima = statoAttuale(a.idBook); prima && prima->accettata && prima->com.giorno.isValid())
            variazione[Turno(prima->com.giorno, prima->com.pasto, nonFumatori(prima->com.zona))] -=
                prima->com.coperti;
    }
    QStringList oltre;
    for (auto it = variazione.cbegin(); it != variazione.cend(); ++it) {
        // A turn that only loses covers, or keeps them, cannot go over.
        if (it.value() <= 0)
            continue;
        const qint64 massimo =
            comeIntero(std::get<2>(it.key()) ? opzioni().OPZ_DISPCOPN : opzioni().OPZ_DISPCOPF);
        if (massimo <= 0)
            continue;
        const qint64 dopo = copertiAccettati(it.key()) + it.value();
        if (dopo > massimo)
            oltre << QStringLiteral("- ") + nomeTurno(it.key()) + QStringLiteral(": ") + QString::number(dopo)
                    + QStringLiteral(" coperti su ") + QString::number(massimo);
    }
    if (oltre.isEmpty())
        return {};
    return QStringLiteral("Accettando si superano i coperti disponibili:\n") + oltre.join(QLatin1Char('\n'))
        + QStringLiteral("\nVuoi accettare comunque?");
}

QString domandaListaNeraPrenotazioni(const QList<qint64>& idBook)
{
    QStringList nomi;
    for (qint64 id : idBook) {
        // Only bookings not yet accepted are checked.
        const auto s = rigaSQL(QStringLiteral("select mittenti.nominativo from bookings, mittenti"
                                              " where bookings.id_mittente = mittenti.id_mittente and id_book = ?"
                                              " and trim(mittenti.tipo) = 'B' and bookings.stato <> 'A'"),
                               {id});
        if (s) {
            const QString nome = s->testoCampo(0).trimmed();
            // A customer with several bookings is named once.
            if (!nomi.contains(nome))
                nomi << nome;
        }
    }
    if (nomi.isEmpty())
        return {};
    return (nomi.size() == 1 ? QStringLiteral("Il cliente ") + nomi.first() + QStringLiteral(" è nella lista nera.")
                             : QStringLiteral("I clienti ") + elenco(nomi) + QStringLiteral(" sono nella lista nera."))
        + QStringLiteral("\nVuoi accettare comunque?");
}

QString domandaListaNeraNumero(const QString& telefono)
{
    const QString numero = telefono.trimmed();
    if (numero.isEmpty())
        return {};
    const QString nome = valoreSQL(QStringLiteral("select nominativo from mittenti where telefono = ?"
                                                  " and trim(tipo) = 'B' order by id_mittente"),
                                   {numero});
    // A result of "-1" ends the check with no question.
    if (nome == QLatin1String("-1"))
        return {};
    return QStringLiteral("Il cliente ") + nome.trimmed() + QStringLiteral(" (") + numero
        + QStringLiteral(") è nella lista nera.\nVuoi accettare comunque?");
}
