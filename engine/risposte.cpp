#include "interni.h"
#include "motore.h"

#include "filtri.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "telefono.h"

#include <QStringList>

namespace {

int tag = 0;
std::function<void(bool)> notificaAutomatico;

constexpr int kLunghezzaSMS = 160;

enum class Risposta { Conferma, Attesa };

void accoda(const QString& id_book, Risposta tipo, const QString& testo)
{
    const auto id = leggiIntero(id_book);
    if (!id)
        return;
    Transazione t;
    ComandoSQL& s = dbSMS().strSQL2;
    eseguiSQL2(QStringLiteral("select id_mittente, nominativo, coperti, giorno, ora, pasto"
                              " from bookings where id_book = ?"),
               {*id});
    if (s.conteggio() == 0) {
        s.chiudi();
        t.conferma();
        return;
    }
    s.primo();
    const QString pasto = s.testoCampo(QStringLiteral("pasto"));
    const QDate giorno = giornoDiCampo(s.testoCampo(QStringLiteral("giorno"))).value_or(QDate());
    const QVariant idMittente = s.campo(QStringLiteral("id_mittente"));
    QString messaggio;
    if (tipo == Risposta::Attesa) {
        messaggio = prefissoRisposte() + QStringLiteral("La sua richiesta per ")
            + formattaData(giorno, QStringLiteral("ddd d mmmm"))
            + QStringLiteral(" è stata inserita nella nostra lista di attesa.");
    } else if (!testo.isEmpty()) {
        messaggio = testo;
    } else {
        messaggio = prefissoRisposte() + QStringLiteral("Conferma prenotazione a nome di ")
            + primiCaratteri(s.testoCampo(QStringLiteral("nominativo")), 10) + QStringLiteral(" per ")
            + s.testoCampo(QStringLiteral("coperti")) + QStringLiteral(" persone alle h. ")
            + s.testoCampo(QStringLiteral("ora")) + QStringLiteral(" di ")
            + formattaData(giorno, QStringLiteral("dddd dd mmmm"));
    }
    s.chiudi();

    const QString numero =
        valoreSQL(QStringLiteral("select telefono from mittenti where id_mittente = ?"), {idMittente});
    // No customer, or no phone behind the value (a manual booking without a
    // number, test data): nothing to queue, and the booking stays as it was.
    if (!eNumeroTelefono(numero)) {
        t.conferma();
        return;
    }
    const qint64 nuovo = inserisciConChiave(
        QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno,"
                       " pasto) values (?, ?, 0, ?, ?, ?)"),
        {numero, primiCaratteri(messaggio, kLunghezzaSMS), *id,
         giorno.isValid() ? QVariant(dataISO(giorno)) : QVariant(), pasto},
        QStringLiteral("id_smsout"));
    // Only the confirmation confirms: a waiting-list notice, a closing
    // notice or a text of the staff ("siamo al completo") leaves the booking
    // as it was.
    if (tipo == Risposta::Conferma && testo.isEmpty())
        eseguiSQL3(QStringLiteral("update bookings set id_smsout_rif = ? where id_book = ?"), {nuovo, *id});
    t.conferma();
}

} // namespace

QString prefissoRisposte()
{
    const QString nome = opzioni().OPZ_DENOM.trimmed();
    return nome.isEmpty() ? QString() : nome + QStringLiteral(". ");
}

void accodaConferma(const QString& id_book, const QString& testo)
{
    accoda(id_book, Risposta::Conferma, testo);
}

void accodaAttesa(const QString& id_book)
{
    accoda(id_book, Risposta::Attesa, QString());
}

void avvisaAmministratori(const QString& testo)
{
    Transazione t;
    ComandoSQL& s = dbSMS().strSQL2;
    eseguiSQL2(QStringLiteral("select telefono from mittenti where tipo = 'A' order by id_mittente"));
    QStringList numeri;
    for (s.primo(); !s.eof(); s.successivo())
        if (eNumeroTelefono(s.testoCampo(0)))
            numeri << s.testoCampo(0);
    s.chiudi();
    const QString giorno = dataISO(oggi());
    for (const QString& numero : numeri)
        eseguiSQL3(QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno,"
                                  " pasto) values (?, ?, 0, 0, ?, '-')"),
                   {numero, testo, giorno});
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
    if (tag == valore)
        return;
    tag = valore;
    const Opzioni& o = opzioni();
    if (!comeBooleano(o.OPZ_ALERT))
        return;
    if ((valore == 1 && comeBooleano(o.OPZ_START)) || (valore == 0 && comeBooleano(o.OPZ_STOP)))
        avvisaAmministratori(avviso);
}

int tagAutomatico()
{
    return tag;
}

void impostaTagAutomatico(int valore)
{
    tag = valore;
}

void impostaNotificaAutomatico(std::function<void(bool)> notifica)
{
    notificaAutomatico = std::move(notifica);
}
