/*
 * Counts a day's bookings, confirmation SMS and covers for one meal with SQL queries, then turns
 * those figures into the administrator's status text. figureGiorno feeds testoStato, and
 * rispondiStato chains the two and queues the result. giorniConPrenotazioni separately lists the
 * days that have bookings which are not cancelled.
 */
#include "interni.h"
#include "motore.h"

#include "italiano.h"
#include "runner.h"
#include "telefono.h"

namespace {

qint64 numero(const QString& sql, const QVariantList& valori)
{
    // No row ("-1") counts as nothing.
    return qMax<qint64>(0, valoreSQL(sql, valori).toLongLong());
}

} // namespace

FigureGiorno figureGiorno(const QDate& giorno, const QString& pasto)
{
    FigureGiorno f;
    const QString g = dataISO(giorno);
    const QVariantList gp{g, pasto};
    // The state letter is spliced into the SQL text, while the day and the meal stay bound
    // parameters shared by these queries.
    auto conta = [&](const char* stato) {
        return int(numero(QStringLiteral("select count(*) from bookings where giorno = ?"
                                         " and stato = '%1' and pasto = ?")
                              .arg(QLatin1String(stato)),
                          gp));
    };
    f.inAttesa = conta("L");
    f.accettate = conta("A");
    f.cancellate = conta("C");
    f.smsConferma = int(numero(QStringLiteral("select count(*) from smsout where giorno = ?"
                                              " and pasto = ? and id_book_rif > 0"),
                               gp));
    f.scartati = int(numero(QStringLiteral("select count(*) from smsin where stato = 9"), {}));

    // Accepted covers are split by id_smsout_rif: 0 means not confirmed, anything else means
    // confirmed. The order of these filters is the second index of coperti.
    static const char* const filtriStato[4] = {
        "stato = 'L'",
        "stato = 'A' and id_smsout_rif = 0",
        "stato = 'A' and id_smsout_rif <> 0",
        "stato = 'C'",
    };
    // Any zone other than "N", including an empty one, lands in index 0.
    static const char* const filtriZona[2] = {"zona <> 'N'", "zona = 'N'"};
    // This runs eight queries, one for each cell of coperti.
    for (int z = 0; z < 2; ++z)
        for (int s = 0; s < 4; ++s)
            f.coperti[z][s] = int(numero(
                QStringLiteral("select sum(coperti) from bookings where giorno = ? and %1"
                               " and pasto = ? and %2")
                    .arg(QLatin1String(filtriStato[s]), QLatin1String(filtriZona[z])),
                gp));
    return f;
}

QString testoStato(const QDate& giorno, const QString& pasto, const FigureGiorno& f)
{
    auto n = [](qint64 v) { return QString::number(v); };
    // Each total adds both zones: for example, 4 smoking and 6 non-smoking covers waiting give 10.
    const int attesa = f.coperti[0][0] + f.coperti[1][0];
    const int nonConfermati = f.coperti[0][1] + f.coperti[1][1];
    const int confermati = f.coperti[0][2] + f.coperti[1][2];
    const int cancellati = f.coperti[0][3] + f.coperti[1][3];
    // Any meal other than "C" is labelled as lunch. The confirmed bookings come from smsout rows,
    // while the confirmed covers come from the bookings' id_smsout_rif, which is a different
    // table.
    return (pasto != QLatin1String("C") ? QStringLiteral("PRANZO di ") : QStringLiteral("CENA di "))
        + formattaData(giorno, QStringLiteral("ddd dd mmm"))
        + QStringLiteral(". IN ATTESA: ") + n(f.inAttesa) + QStringLiteral(" pren. (") + n(attesa)
        + QStringLiteral(" cop.); ACCETTATE: ") + n(f.accettate) + QStringLiteral(" pren. (")
        + n(nonConfermati + confermati) + QStringLiteral(" cop.) di cui CONF.: ")
        + n(f.smsConferma) + QStringLiteral(" pren. (") + n(confermati)
        + QStringLiteral(" cop.); CANC.: ") + n(f.cancellate) + QStringLiteral(" pren. (")
        + n(cancellati) + QStringLiteral(" cop.); ");
}

void rispondiStato(const QString& telAdmin, const QDate& giorno, const QString& pasto)
{
    // When the number is not a phone number, the figures are not even computed.
    if (eNumeroTelefono(telAdmin))
        accodaAvviso(telAdmin, testoStato(giorno, pasto, figureGiorno(giorno, pasto)), dataISO(giorno), pasto);
}

QList<QDate> giorniConPrenotazioni(const QDate& primo, const QDate& ultimo)
{
    QList<QDate> giorni;
    for (const Riga& r : righeSQL(QStringLiteral("select distinct giorno from bookings where giorno >= ? and giorno <= ?"
                                                 " and stato <> 'C' order by giorno"),
                                  {dataISO(primo), dataISO(ultimo)})) {
        // Rows whose day leggiData cannot read are dropped from the list.
        if (const auto g = leggiData(r.testoCampo(0)))
            giorni << *g;
    }
    return giorni;
}
