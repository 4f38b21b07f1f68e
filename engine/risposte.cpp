/*
 * Builds and queues the SMS answers tied to a booking, signs outgoing texts with the restaurant's
 * name, sends alerts to every administrator, and switches automatic acceptance on or off. `accoda`
 * reads the booking, composes the message, finds the customer's phone and queues the SMS inside
 * one transaction of its own. Only a standard confirmation writes the queued message's id back on
 * the booking. `impostaAutomatico` shares `tag` with `tagAutomatico` and `impostaTagAutomatico`,
 * and it alerts administrators only when the value actually changes.
 */
#include "accodasms.h"
#include "interni.h"
#include "motore.h"

#include "filtri.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "telefono.h"
#include "tiposms.h"

#include <QStringList>

namespace {

// The last automatic value seen. `impostaAutomatico` sends an alert only when it is called with a
// value different from this one.
int tag = 0;
// Called on every `impostaAutomatico`, even when the value repeats the previous one.
std::function<void(bool)> notificaAutomatico;

constexpr int kLunghezzaSMS = 160;

enum class Risposta { Conferma, Attesa };

// An `id_book` that does not read as an integer does nothing. A booking that is missing, or a
// customer without a valid phone number, still confirms the transaction and queues nothing.
void accoda(const QString& id_book, Risposta tipo, const QString& testo, int tipoSMS = kTipoRisposta)
{
    const auto id = leggiIntero(id_book);
    if (!id)
        return;
    Transazione t;
    const auto prenotazione = rigaSQL(QStringLiteral("select id_mittente, nominativo, coperti, giorno, ora, pasto"
                                                     " from bookings where id_book = ?"),
                                      {*id});
    if (!prenotazione) {
        t.conferma();
        return;
    }
    const QString pasto = prenotazione->testoCampo(QStringLiteral("pasto"));
    // A day that cannot be read gives an invalid QDate, and the SMS is then queued with an empty
    // `giorno`.
    const QDate giorno = giornoDiCampo(prenotazione->testoCampo(QStringLiteral("giorno"))).value_or(QDate());
    const QVariant idMittente = prenotazione->campo(QStringLiteral("id_mittente"));
    QString messaggio;
    if (tipo == Risposta::Attesa) {
        messaggio = QStringLiteral("La sua richiesta per ")
            + formattaData(giorno, QStringLiteral("ddd d mmmm"))
            + QStringLiteral(" è stata inserita nella nostra lista di attesa.");
    } else if (!testo.isEmpty()) {
        messaggio = testo;
    } else {
        // The name is cut to 10 characters here, before `firmaRistorante` fits the whole text into
        // 160.
        messaggio = QStringLiteral("Conferma prenotazione a nome di ")
            + primiCaratteri(prenotazione->testoCampo(QStringLiteral("nominativo")), 10) + QStringLiteral(" per ")
            + prenotazione->testoCampo(QStringLiteral("coperti")) + QStringLiteral(" persone alle h. ")
            + orarioMostrato(prenotazione->testoCampo(QStringLiteral("ora"))) + QStringLiteral(" di ")
            + formattaData(giorno, QStringLiteral("dddd dd mmmm"));
    }

    const QString numero =
        valoreSQL(QStringLiteral("select telefono from mittenti where id_mittente = ?"), {idMittente});
    // No customer, or no phone behind the value (a manual booking without a
    // number, test data): nothing to queue, and the booking stays as it was.
    if (!eNumeroTelefono(numero)) {
        t.conferma();
        return;
    }
    NuovoSMS sms;
    sms.dest = numero;
    sms.testo = firmaRistorante(messaggio, kLunghezzaSMS);
    sms.tipo = tipoSMS;
    sms.idBook = *id;
    sms.giorno = giorno.isValid() ? dataISO(giorno) : QString();
    sms.pasto = pasto;
    const qint64 nuovo = accodaSMS(sms);
    // Only the confirmation confirms: a waiting-list notice, a closing
    // notice or a text of the staff ("siamo al completo") leaves the booking
    // as it was.
    if (tipo == Risposta::Conferma && testo.isEmpty())
        scriviSQL(QStringLiteral("update bookings set id_smsout_rif = ? where id_book = ?"), {nuovo, *id});
    t.conferma();
}

} // namespace

// With massimo 160 and name "Da Mario", the signature " - Da Mario" takes 11 characters, so the
// body is cut to 149. The last cut matters only when the signature alone is longer than `massimo`.
QString firmaRistorante(const QString& testo, int massimo)
{
    const QString nome = opzioni().OPZ_DENOM.trimmed();
    // A text that names the restaurant already (the customers' texts of the
    // options begin with it) is not signed twice.
    if (nome.isEmpty() || testo.contains(nome, Qt::CaseInsensitive))
        return primiCaratteri(testo, massimo);
    // The body gives way, never the name: the customer must know who writes.
    const QString firma = QStringLiteral(" - ") + nome;
    QString corpo = primiCaratteri(testo, qMax(0, massimo - int(firma.size())));
    // Spaces left at the end of the cut body would otherwise stand in front of " - ".
    while (corpo.endsWith(QLatin1Char(' ')))
        corpo.chop(1);
    return primiCaratteri(corpo + firma, massimo);
}

void accodaConferma(const QString& id_book, const QString& testo, int tipoSMS)
{
    accoda(id_book, Risposta::Conferma, testo, tipoSMS);
}

void accodaAttesa(const QString& id_book)
{
    accoda(id_book, Risposta::Attesa, QString());
}

// The text is neither signed nor cut here, and the SMS is linked to no booking. A value that is
// not a phone number is skipped without any notice.
void accodaAvviso(const QString& telefono, const QString& testo, const QString& giorno, const QString& pasto)
{
    if (!eNumeroTelefono(telefono))
        return;
    NuovoSMS sms;
    sms.dest = telefono;
    sms.testo = testo;
    sms.tipo = kTipoAvviso;
    sms.giorno = giorno;
    sms.pasto = pasto;
    accodaSMS(sms);
}

void avvisaAmministratori(const QString& testo)
{
    // One transaction covers the alerts to all administrators, and each alert is dated today.
    Transazione t;
    const QString giorno = dataISO(oggi());
    for (const Riga& r : righeSQL(QStringLiteral("select telefono from mittenti where tipo = 'A' order by id_mittente")))
        accodaAvviso(r.testoCampo(0), testo, giorno);
    t.conferma();
}

void impostaAutomatico(int valore)
{
    const QString testoValore = QString::number(valore);
    opzioni().OPZ_COPAUTO = testoValore;
    scriviParametro(QStringLiteral("OPZ_COPAUTO"), testoValore);
    if (notificaAutomatico)
        notificaAutomatico(valore != 0);
    const QString avviso = valore != 0
        ? QStringLiteral("Servizio prenotazioni automatiche: ATTIVATO")
        : QStringLiteral("Servizio prenotazioni automatiche: DISATTIVATO");
    // `tag` is updated before the option checks, so a repeated value stays silent even if alerts
    // are turned on later.
    if (tag == valore)
        return;
    tag = valore;
    const Opzioni& o = opzioni();
    if (!comeBooleano(o.OPZ_ALERT))
        return;
    // A value other than 0 or 1 matches neither branch, so no alert is sent for it.
    if ((valore == 1 && comeBooleano(o.OPZ_START)) || (valore == 0 && comeBooleano(o.OPZ_STOP)))
        avvisaAmministratori(avviso);
}

int tagAutomatico()
{
    return tag;
}

// Sets the value without sending an alert, so a later `impostaAutomatico` with the same value
// stays silent.
void impostaTagAutomatico(int valore)
{
    tag = valore;
}

void impostaNotificaAutomatico(std::function<void(bool)> notifica)
{
    notificaAutomatico = std::move(notifica);
}
