/*
 * Turns the text of a received SMS into an SMSLetto. The text is split at dots and each field is
 * trimmed; the first field picks the command. Each command then reads its own fields in order. The
 * first field that fails returns a rejection whose motivo holds the reason and the offending text.
 * The clock and the meal limits come from opzioni().
 */
#include "interni.h"
#include "motore.h"

#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"

#include <QStringList>
#include <cmath>

namespace {

// Monday 1 ... Sunday 7, 0 when the text is not an abbreviation.
int numeroGiorno(const QString& maiuscolo)
{
    // The index plus one matches QDate::dayOfWeek, which runs from Monday 1 to Sunday 7.
    static const char* const nomi[] = {"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};
    for (int i = 0; i < 7; ++i)
        if (maiuscolo == QLatin1String(nomi[i]))
            return i + 1;
    return 0;
}

// A day field: a weekday abbreviation counted from the sending day, or a
// date day first. On failure `cambiato` holds the field as written with "-"
// turned into "/", as the rejection shows it.
std::optional<QDate> leggiGiorno(const QString& campo, const QDate& giornoInvio,
                                 QString* cambiato)
{
    const int w = numeroGiorno(campo.toUpper());
    if (w > 0) {
        const int s = giornoInvio.dayOfWeek();
        // The day counts forward from the sending day. For example, a message sent on Thursday
        // (s=4) saying "LUN" (w=1) gives 1-4+7 = 4 days ahead. The same weekday as the sending day
        // gives that day itself.
        return giornoInvio.addDays(w - s + (w < s ? 7 : 0));
    }
    QString t = campo;
    t.replace('-', '/');
    *cambiato = t;
    // A date stands alone in its field: "03/05 sera" is not a day.
    for (const QChar c : t)
        if (c.isSpace())
            return std::nullopt;
    return leggiData(t);
}

QString senzaDuePunti(QString t)
{
    t.remove(':');
    return t;
}

QString campo(const QStringList& campi, int i)
{
    // A missing field reads as empty, so a short text fails in that field's own check instead of
    // reading past the list.
    return i < campi.size() ? campi.at(i) : QString();
}

SMSLetto rifiuta(const QString& messaggio, const QString& testo)
{
    SMSLetto scartato;
    scartato.motivo = messaggio + testo;
    return scartato;
}

ComandoSMS comandoDi(const QString& parola)
{
    // The match is exact on the upper-cased first field, so "PRENOTA" counts as no command.
    static const struct {
        const char* parola;
        ComandoSMS comando;
    } comandi[] = {
        {"PREN", ComandoSMS::Prenota}, {"CANC", ComandoSMS::Cancella}, {"STAT", ComandoSMS::Stato},
        {"INIT", ComandoSMS::Avvia},   {"STOP", ComandoSMS::Ferma},
    };
    for (const auto& c : comandi)
        if (parola == QLatin1String(c.parola))
            return c.comando;
    return ComandoSMS::Scartato;
}

} // namespace

std::optional<QTime> orarioPrenotazione(const QString& ora)
{
    return leggiOrario(ora);
}

bool orarioGiaPassato(const QDate& giorno, const QString& ora, const QDateTime& istante)
{
    if (giorno != istante.date())
        return false;
    const auto t = orarioPrenotazione(ora);
    // Seconds are dropped. At 20:30:45 a time of "2030" is not past, because 20:30 is not before
    // 20:30.
    const QTime minuto(istante.time().hour(), istante.time().minute());
    return t && *t < minuto;
}

std::optional<QDate> giornoDiCampo(const QString& testo)
{
    return leggiData(testo);
}

SMSLetto analizzaSMS(const QString& messaggio, const QDateTime& data_invio, const QDateTime& data_ricez)
{
    // A dot inside a field splits it too. "pren.X.4.gio.20.30" gives a time of "20", and "30"
    // becomes a note with the zone left at N. An empty text still yields one empty field, so
    // campi.at(0) exists.
    QStringList campi = messaggio.split('.');
    for (QString& c : campi)
        c = c.trimmed();
    const int N = int(campi.size());

    // A time stamp the gateway could not give is taken as now.
    const QDateTime ricez = data_ricez.isValid() ? data_ricez : adesso();
    const QDate giornoInvio = data_invio.isValid() ? data_invio.date() : ricez.date();

    SMSLetto letto;
    letto.comando = comandoDi(campi.at(0).toUpper());
    switch (letto.comando) {
    case ComandoSMS::Avvia:
    case ComandoSMS::Ferma:
        return letto;
    case ComandoSMS::Stato:
    case ComandoSMS::Cancella: {
        if (N < 2) {
            // STAT or CANC alone means today by the clock, not the sending day.
            letto.giorno = oggi();
        } else {
            QString cambiato;
            const auto g = leggiGiorno(campo(campi, 1), giornoInvio, &cambiato);
            if (!g)
                return rifiuta(QStringLiteral("GIORNO NON VALIDO: "), cambiato);
            letto.giorno = *g;
        }
        const QString pasto = campo(campi, 2).toUpper();
        if (N >= 3 && (pasto == QLatin1String("C") || pasto == QLatin1String("P"))) {
            letto.pasto = pasto;
        } else if (letto.comando == ComandoSMS::Stato) {
            // The current time, not the sending time, picks the meal. For example, with
            // OPZ_LIMIT_PB at "15:00", 14:59 gives 1459, which is at most 1500, so the meal is
            // lunch. CANC without a meal leaves pasto empty.
            const qint64 ora = adesso().toString(QStringLiteral("HHmm")).toLongLong();
            const qint64 finePranzo = comeIntero(senzaDuePunti(opzioni().OPZ_LIMIT_PB));
            letto.pasto = ora <= finePranzo ? QStringLiteral("P") : QStringLiteral("C");
        }
        return letto;
    }
    case ComandoSMS::Scartato:
        return rifiuta(QStringLiteral("COMANDO NON RICONOSCIUTO: "), campo(campi, 0));
    case ComandoSMS::Prenota:
        break;
    }

    letto.nome = campo(campi, 1).toUpper();

    // Covers: a whole number of persons, at least one. A fraction or a
    // negative count would be stored as is and corrupt the counters.
    const QString coperti = campo(campi, 2);
    const auto n = leggiNumero(coperti);
    // "0" fails the lower bound and "10000" fails kMassimoCoperti. A fraction such as "2,5" fails
    // the floor test.
    if (!n || *n != std::floor(*n) || *n < 1 || *n > kMassimoCoperti)
        return rifiuta(QStringLiteral("NUMERO DEI COPERTI NON VALIDO: "), coperti);
    letto.copertiScritti = coperti;
    letto.coperti = qint64(*n);

    QString cambiato;
    const auto giorno = leggiGiorno(campo(campi, 3), giornoInvio, &cambiato);
    if (!giorno)
        return rifiuta(QStringLiteral("GIORNO NON VALIDO: "), cambiato);
    // The day as written is stored, not the "/" form used for the rejection.
    letto.giornoScritto = campo(campi, 3).toUpper();
    letto.giorno = *giorno;

    QString ora = campo(campi, 4);
    // "20:30", "20-30" and "20,30" all become "2030". At this point the time only has to read as a
    // number.
    ora.remove(':');
    ora.remove('-');
    ora.remove(',');
    if (!leggiNumero(ora))
        return rifiuta(QStringLiteral("ORARIO NON VALIDO: "), ora);
    letto.ora = ora;

    // The meal limits compare as text, character by character.
    const Opzioni& o = opzioni();
    const QString pa = senzaDuePunti(o.OPZ_LIMIT_PA);
    const QString pb = senzaDuePunti(o.OPZ_LIMIT_PB);
    const QString ca = senzaDuePunti(o.OPZ_LIMIT_CA);
    const QString cb = senzaDuePunti(o.OPZ_LIMIT_CB);
    // With limits of 19:00 and 23:00, "20" counts as dinner because "1900" < "20" < "2300" when
    // compared character by character.
    if (pa <= ora && ora <= pb)
        letto.pasto = QStringLiteral("P");
    else if (ca <= ora && ora <= cb)
        letto.pasto = QStringLiteral("C");
    else
        return rifiuta(QStringLiteral("ORARIO FUORI DEI LIMITI IMPOSTATI: "), ora);

    // The date must be on or after both today and the day the message was received.
    if (*giorno < oggi() || *giorno < ricez.date())
        return rifiuta(QStringLiteral("LA DATA SI RIFERISCE AD UN GIORNO PASSATO: "),
                       formattaData(*giorno, QStringLiteral("dd/mm/yyyy")));
    // This check only matters on the booking's own day, since earlier days were rejected just
    // above.
    if (orarioGiaPassato(*giorno, ora, adesso()))
        return rifiuta(QStringLiteral("ORARIO GIÀ PASSATO: "), ora);

    int primaNota = 5;
    const QString zona = campo(campi, 5).toUpper();
    // The fifth field is the zone only when it is F or N. Otherwise it becomes the first note and
    // the zone defaults to N.
    if (N > 5 && (zona == QLatin1String("F") || zona == QLatin1String("N"))) {
        letto.zona = zona;
        primaNota = 6;
    } else {
        letto.zona = QStringLiteral("N");
    }
    for (int i = primaNota; i < N; ++i)
        letto.note += campi.at(i) + ' ';
    return letto;
}
