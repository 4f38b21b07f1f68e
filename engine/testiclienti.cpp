/*
 * Describes each customer text with its setting key, its title, its default text and the
 * placeholders it may use, and picks the text in force: the setting when it is not blank,
 * otherwise the default. `campiPrenotazione` loads one booking's values. `componiTesto` puts those
 * values into a template in a single left-to-right pass. `testoPiuLungo` fills a template with the
 * longest values the fields can take, so the result can be measured.
 */
#include "testiclienti.h"

#include "filtri.h"
#include "interni.h"
#include "motore.h"
#include "italiano.h"
#include "opzioni.h"
#include "runner.h"

namespace {

// The markers are matched literally and case-sensitively. "{Nome}" stays as written.
const QString kRistorante = QStringLiteral("{ristorante}");
const QString kNome = QStringLiteral("{nome}");
const QString kGiorno = QStringLiteral("{giorno}");
const QString kOra = QStringLiteral("{ora}");
const QString kCoperti = QStringLiteral("{coperti}");

// Can return null when the option object has no such setting. `testoCliente` handles that case.
QString* impostazione(TestoCliente t)
{
    return opzioneCliente(opzioni(), descrizioneTesto(t).chiave);
}

} // namespace

const QList<DescrizioneTesto>& testiClienti()
{
    // This list is rebuilt on every call, but it is only used the first time, when the static list
    // is built.
    const QStringList prenotazione{kRistorante, kNome, kGiorno, kOra, kCoperti};
    // The list is built once, on the first call. Its order is the order in which "Opzioni" shows
    // the texts.
    static const QList<DescrizioneTesto> testi{
        {TestoCliente::Promemoria, QStringLiteral("OPZ_TXTPROMEMORIA"), QStringLiteral("Promemoria del giorno prima"),
         QStringLiteral("{ristorante}: domani {giorno} alle {ora} tavolo per {coperti} a nome {nome}. "
                        "Rispondi SI per confermare o NO per disdire."),
         prenotazione},
        {TestoCliente::RispostaSi, QStringLiteral("OPZ_TXTSI"), QStringLiteral("Risposta al SI del cliente"),
         QStringLiteral("{ristorante}: grazie, prenotazione confermata per {giorno} alle {ora}. A presto!"),
         prenotazione},
        {TestoCliente::RispostaNo, QStringLiteral("OPZ_TXTNO"), QStringLiteral("Risposta al NO del cliente"),
         QStringLiteral("{ristorante}: prenotazione di {giorno} alle {ora} disdetta. Grazie per averci avvisato."),
         prenotazione},
        {TestoCliente::Disdetta, QStringLiteral("OPZ_TXTDISDETTA"),
         QStringLiteral("Avviso agli amministratori di una disdetta (NO)"),
         QStringLiteral("Disdetta con NO al promemoria: {nome}, {coperti} persone, {giorno} alle {ora}."),
         prenotazione},
        {TestoCliente::Rifiuto, QStringLiteral("OPZ_TXTRIFIUTO"), QStringLiteral("Prenotazione rifiutata"),
         QStringLiteral("{ristorante}: siamo spiacenti, non possiamo accettare la prenotazione per {giorno} alle "
                        "{ora}."),
         prenotazione},
        {TestoCliente::Cancellazione, QStringLiteral("OPZ_TXTCANCELLA"), QStringLiteral("Prenotazione cancellata"),
         QStringLiteral("{ristorante}: la prenotazione per {giorno} alle {ora} a nome {nome} è stata cancellata."),
         prenotazione},
        {TestoCliente::Modifica, QStringLiteral("OPZ_TXTMODIFICA"), QStringLiteral("Prenotazione modificata"),
         QStringLiteral("{ristorante}: la prenotazione a nome {nome} è stata modificata: {giorno} alle {ora}, "
                        "{coperti} persone."),
         prenotazione},
        {TestoCliente::Aiuto, QStringLiteral("OPZ_TXTAIUTO"), QStringLiteral("Aiuto per un SMS non compreso"),
         QStringLiteral("{ristorante}: SMS non compreso. Per prenotare scrivi PREN.nome.persone.giorno.ora, "
                        "es. PREN.Rossi.4.sab.20:30. Per disdire CANC.giorno, es. CANC.sab"),
         {kRistorante}},
        {TestoCliente::Stop, QStringLiteral("OPZ_TXTSTOP"), QStringLiteral("Conferma di STOP (niente pubblicità)"),
         QStringLiteral("{ristorante}: non riceverai più le nostre offerte. Per riceverle di nuovo rispondi ATTIVA."),
         {kRistorante}},
        {TestoCliente::Attiva, QStringLiteral("OPZ_TXTATTIVA"), QStringLiteral("Conferma di ATTIVA (di nuovo pubblicità)"),
         QStringLiteral("{ristorante}: riceverai di nuovo le nostre offerte. Per non riceverle più rispondi STOP."),
         {kRistorante}},
        {TestoCliente::Pubblicita, QStringLiteral("OPZ_TXTPUBBLICITA"),
         QStringLiteral("Chiusura di ogni SMS pubblicitario"), QStringLiteral("Per non ricevere più offerte: STOP"),
         {}},
    };
    return testi;
}

// A value missing from the list falls back to the first entry, the reminder, instead of failing.
const DescrizioneTesto& descrizioneTesto(TestoCliente t)
{
    for (const DescrizioneTesto& d : testiClienti())
        if (d.testo == t)
            return d;
    return testiClienti().constFirst();
}

QString testoCliente(TestoCliente t)
{
    const QString* scelto = impostazione(t);
    // The setting is trimmed first, so a setting of only spaces counts as empty and the default is
    // returned.
    return scelto && !scelto->trimmed().isEmpty() ? scelto->trimmed() : descrizioneTesto(t).predefinito;
}

CampiTesto campiPrenotazione(qint64 idBook, bool* trovata)
{
    CampiTesto c;
    c.ristorante = opzioni().OPZ_DENOM.trimmed();
    const auto r = rigaSQL(QStringLiteral("select nominativo, giorno, ora, coperti from bookings where id_book = ?"),
                           {idBook});
    // With no booking, only `ristorante` is set: the name and time are empty, the day is invalid,
    // and `coperti` is 0.
    if (r) {
        c.nome = r->testoCampo(0).trimmed();
        c.giorno = giornoDiCampo(r->testoCampo(1)).value_or(QDate());
        c.ora = r->testoCampo(2).trimmed();
        c.coperti = r->campo(3).toLongLong();
    }
    if (trovata)
        *trovata = r.has_value();
    return c;
}

QString orarioLeggibile(const QString& ora)
{
    const auto t = orarioPrenotazione(ora.trimmed());
    // "2030" gives "20:30" when `orarioPrenotazione` can read it. Text it cannot read comes back
    // as it was, trimmed.
    return t ? t->toString(QStringLiteral("HH:mm")) : ora.trimmed();
}

QString componiTesto(const QString& modello, const CampiTesto& campi)
{
    // The name is cut to `kMassimoNomeTesti` characters, and an invalid day becomes empty text.
    const std::pair<const QString&, QString> valori[] = {
        {kRistorante, campi.ristorante},
        {kNome, primiCaratteri(campi.nome, kMassimoNomeTesti)},
        {kGiorno, campi.giorno.isValid() ? formattaData(campi.giorno, QStringLiteral("dddd d mmmm")) : QString()},
        {kOra, orarioLeggibile(campi.ora)},
        {kCoperti, QString::number(campi.coperti)},
    };
    // One pass: what a value holds is copied, never looked at again.
    QString out;
    out.reserve(modello.size() + 40);
    qsizetype i = 0;
    // At each '{' the first marker that matches is replaced. Its value is appended and the index
    // jumps past the marker, so a name such as "{ora}" is copied literally and never expanded.
    while (i < modello.size()) {
        bool sostituito = false;
        if (modello.at(i) == QLatin1Char('{')) {
            for (const auto& [campo, valore] : valori) {
                if (QStringView(modello).mid(i).startsWith(campo)) {
                    out += valore;
                    i += campo.size();
                    sostituito = true;
                    break;
                }
            }
        }
        if (!sostituito)
            out += modello.at(i++);
    }
    // With an empty restaurant name, "{ristorante}: domani alle 20:30" first gives ": domani alle
    // 20:30". Leading spaces and punctuation are then removed, and the first letter is raised:
    // "Domani alle 20:30".
    if (campi.ristorante.isEmpty() && modello.trimmed().startsWith(kRistorante)) {
        qsizetype inizio = 0;
        while (inizio < out.size() && (out.at(inizio).isSpace() || out.at(inizio).isPunct()))
            ++inizio;
        out = out.mid(inizio);
        if (!out.isEmpty())
            out[0] = out.at(0).toUpper();
    }
    return out.trimmed();
}

QString testoPiuLungo(const QString& modello)
{
    CampiTesto c;
    // The restaurant name is taken as 20 characters long, and the name is as long as
    // `componiTesto` allows.
    c.ristorante = QString(20, QLatin1Char('R'));
    c.nome = QString(kMassimoNomeTesti, QLatin1Char('N'));
    // The longest day: "mercoledì 30 settembre".
    c.giorno = QDate(2026, 9, 30);
    // This is read as "20:30", the full five characters of a time.
    c.ora = QStringLiteral("2030");
    c.coperti = kMassimoCoperti;
    return componiTesto(modello, c);
}
