/*
 * Moves the restaurant's first set-up between the OPZ_ settings and an ImpostazioneRistorante.
 * daOpzioni reads one from an Opzioni, either a default-constructed one or the live one.
 * controllaImpostazione validates a candidate, and salvaImpostazione writes a valid one to param
 * and to the live Opzioni. The SEM_IMPOSTAZIONE row in param marks a restaurant still to be set
 * up: richiediImpostazione writes it as "1", and salvaImpostazione deletes it in the same
 * transaction as the settings.
 */
#include "impostazioneiniziale.h"

#include "opzioni.h"
#include "runner.h"

#include <algorithm>
#include <iterator>

namespace {
// Kept in param while the set-up is awaited; not an OPZ_ key, so that the
// options dialog, which rewrites those, leaves it alone.
const QString kDaImpostare = QStringLiteral("SEM_IMPOSTAZIONE");

// Index 0, the empty string, means no meal. The lookup in controllaImpostazione skips it, so only
// "P", "C" and "T" count as a closing meal.
const QString kPasti[] = {QString(), QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("T")};

ImpostazioneRistorante daOpzioni(const Opzioni& o)
{
    ImpostazioneRistorante i;
    i.nome = o.OPZ_DENOM.trimmed();
    i.copertiFumatori = comeIntero(o.OPZ_DISPCOPF);
    i.copertiNonFumatori = comeIntero(o.OPZ_DISPCOPN);
    i.pranzoDalle = o.OPZ_LIMIT_PA;
    i.pranzoAlle = o.OPZ_LIMIT_PB;
    i.cenaDalle = o.OPZ_LIMIT_CA;
    i.cenaAlle = o.OPZ_LIMIT_CB;
    // Any day outside 1..7 reads as no closing, and the meal is then dropped too: "8" gives 0 and
    // an empty pastoChiusura.
    const qint64 giorno = comeIntero(o.OPZ_CLOSEG.toString());
    i.giornoChiusura = giorno >= 1 && giorno <= 7 ? int(giorno) : 0;
    i.pastoChiusura = i.giornoChiusura > 0 ? o.OPZ_CLOSEP.toString().trimmed() : QString();
    return i;
}
} // namespace

QStringList orariPranzoDalle()
{
    return {QStringLiteral("11:00"), QStringLiteral("11:30"), QStringLiteral("12:00"), QStringLiteral("12:30"),
            QStringLiteral("13:00")};
}

QStringList orariPranzoAlle()
{
    return {QStringLiteral("14:00"), QStringLiteral("14:30"), QStringLiteral("15:00"), QStringLiteral("15:30")};
}

QStringList orariCenaDalle()
{
    return {QStringLiteral("18:30"), QStringLiteral("19:00"), QStringLiteral("19:30"), QStringLiteral("20:00")};
}

QStringList orariCenaAlle()
{
    return {QStringLiteral("20:30"), QStringLiteral("21:00"), QStringLiteral("21:30"), QStringLiteral("22:00"),
            QStringLiteral("22:30"), QStringLiteral("23:00")};
}

ImpostazioneRistorante impostazionePredefinita()
{
    return daOpzioni(Opzioni());
}

ImpostazioneRistorante impostazioneAttuale()
{
    return daOpzioni(opzioni());
}

QString controllaImpostazione(const ImpostazioneRistorante& i)
{
    // Checks run in order and only the first failure is returned. The name is measured after
    // trimming, so 21 non-blank characters fail, while 20 with surrounding spaces pass.
    if (i.nome.trimmed().size() > kLunghezzaNomeRistorante)
        return QStringLiteral("Il nome del ristorante può avere al massimo %1 caratteri!")
            .arg(kLunghezzaNomeRistorante);
    if (i.copertiFumatori < 0 || i.copertiNonFumatori < 0)
        return QStringLiteral("I coperti disponibili non possono essere negativi!");
    // Each time must be exactly one of the offered strings, so "12:15" or "12:00:00" fails.
    if (!orariPranzoDalle().contains(i.pranzoDalle) || !orariPranzoAlle().contains(i.pranzoAlle)
        || !orariCenaDalle().contains(i.cenaDalle) || !orariCenaAlle().contains(i.cenaAlle))
        return QStringLiteral("Indicare gli orari del pranzo e della cena!");
    if (i.giornoChiusura < 0 || i.giornoChiusura > 7)
        return QStringLiteral("Il giorno di chiusura non è valido!");
    const bool pastoNoto = std::find(std::begin(kPasti) + 1, std::end(kPasti), i.pastoChiusura) != std::end(kPasti);
    // With no closing day the meal is not checked at all, and salvaImpostazione then stores it
    // empty.
    if (i.giornoChiusura > 0 && !pastoNoto)
        return QStringLiteral("Per la chiusura settimanale è necessario indicare anche pranzo e/o cena!");
    return {};
}

void salvaImpostazione(const ImpostazioneRistorante& i)
{
    const QString pasto = i.giornoChiusura > 0 ? i.pastoChiusura : QString();
    const QList<std::pair<QString, QString>> valori = {
        {QStringLiteral("OPZ_DENOM"), i.nome.trimmed()},
        {QStringLiteral("OPZ_DISPCOPF"), QString::number(i.copertiFumatori)},
        {QStringLiteral("OPZ_DISPCOPN"), QString::number(i.copertiNonFumatori)},
        {QStringLiteral("OPZ_LIMIT_PA"), i.pranzoDalle},
        {QStringLiteral("OPZ_LIMIT_PB"), i.pranzoAlle},
        {QStringLiteral("OPZ_LIMIT_CA"), i.cenaDalle},
        {QStringLiteral("OPZ_LIMIT_CB"), i.cenaAlle},
        {QStringLiteral("OPZ_CLOSEG"), QString::number(i.giornoChiusura)},
        {QStringLiteral("OPZ_CLOSEP"), pasto},
    };
    {
        // The settings and the removal of the marker are confirmed together, and the block closes
        // before the in-memory Opzioni is touched.
        Transazione t;
        for (const auto& [chiave, valore] : valori)
            scriviParametro(chiave, valore);
        cancellaParametro(kDaImpostare);
        t.conferma();
    }
    // The live settings take the same values written to param, so later reads of opzioni() match
    // what was just saved.
    Opzioni& o = opzioni();
    o.OPZ_DENOM = i.nome.trimmed();
    o.OPZ_DISPCOPF = QString::number(i.copertiFumatori);
    o.OPZ_DISPCOPN = QString::number(i.copertiNonFumatori);
    o.OPZ_LIMIT_PA = i.pranzoDalle;
    o.OPZ_LIMIT_PB = i.pranzoAlle;
    o.OPZ_LIMIT_CA = i.cenaDalle;
    o.OPZ_LIMIT_CB = i.cenaAlle;
    o.OPZ_CLOSEG = QString::number(i.giornoChiusura);
    o.OPZ_CLOSEP = pasto;
}

bool ristoranteDaImpostare()
{
    // Only the exact value "1" means the set-up is pending; once salvaImpostazione deletes the
    // row, this returns false.
    return valoreSQL(QStringLiteral("select valore from param where chiave = ?"), {kDaImpostare})
        == QLatin1String("1");
}

void richiediImpostazione()
{
    scriviParametro(kDaImpostare, QStringLiteral("1"));
}
