#include "conversazione.h"

#include "accodasms.h"
#include "interni.h"
#include "motore.h"
#include "testiclienti.h"

#include "filtri.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"
#include "telefono.h"
#include "tiposms.h"

#include <QStringList>

namespace {

// Capitals without accents, dots turned into blanks, blanks and the signs
// around dropped, blanks inside made single: "  Stop. pubblicità!" gives
// "STOP PUBBLICITA".
QString normalizzato(const QString& testo)
{
    const QString scomposto = testo.normalized(QString::NormalizationForm_D);
    QString t;
    t.reserve(scomposto.size());
    for (const QChar c : scomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        t += c == QLatin1Char('.') ? QLatin1Char(' ') : c.toUpper();
    }
    static const QString intorno = QStringLiteral(" !,;:?\t\r\n");
    qsizetype inizio = 0;
    qsizetype fine = t.size();
    while (inizio < fine && (intorno.contains(t.at(inizio)) || t.at(inizio).isSpace()))
        ++inizio;
    while (fine > inizio && (intorno.contains(t.at(fine - 1)) || t.at(fine - 1).isSpace()))
        --fine;
    return t.mid(inizio, fine - inizio).simplified();
}

void rispondi(const QString& telefono, TestoCliente testo, int tipo, const CampiTesto& campi, qint64 idBook = 0,
              const QString& giorno = {}, const QString& pasto = QStringLiteral("-"))
{
    if (!eNumeroTelefono(telefono))
        return;
    NuovoSMS sms;
    sms.dest = telefono.trimmed();
    sms.testo = primiCaratteri(componiTesto(testoCliente(testo), campi), 160);
    sms.tipo = tipo;
    sms.idBook = idBook;
    sms.giorno = giorno.isEmpty() ? dataISO(oggi()) : giorno;
    sms.pasto = pasto;
    accodaSMS(sms);
}

CampiTesto soloRistorante()
{
    CampiTesto c;
    c.ristorante = opzioni().OPZ_DENOM.trimmed();
    return c;
}

// The booking's time on its day; the end of the day when it has none.
QDateTime momentoPrenotazione(const QDate& giorno, const QString& ora)
{
    const auto t = orarioPrenotazione(ora.trimmed());
    return QDateTime(giorno, t ? *t : QTime(23, 59, 59));
}

// SI or NO from the phone of a reminder still open.
void rispostaPromemoria(const SMSRicevuto& sms, qint64 idBook, bool si)
{
    const Riga b = rigaSQL(QStringLiteral("select promemoria, coperti, id_mittente, giorno, pasto from bookings"
                                          " where id_book = ?"),
                           {idBook})
                       .value_or(Riga());
    const int promemoria = b.campo(0).toInt();
    const qint64 coperti = b.campo(1).toLongLong();
    const qint64 idCliente = b.campo(2).toLongLong();
    const QString giorno = b.testoCampo(3);
    const QString pasto = b.testoCampo(4);
    segnaElaborato(sms.id_smsin);
    if (si) {
        // A second SI changes nothing and gets no second answer.
        if (promemoria == 2)
            return;
        scriviSQL(QStringLiteral("update bookings set promemoria = 2 where id_book = ?"), {idBook});
        rispondi(sms.mitt, TestoCliente::RispostaSi, kTipoRisposta, campiPrenotazione(idBook), idBook, giorno, pasto);
        return;
    }
    cancellaDalCliente(idBook, coperti, idCliente, giorno,
                       QStringLiteral("DISDETTA DAL CLIENTE CON NO AL PROMEMORIA"));
    scriviSQL(QStringLiteral("update bookings set promemoria = 3 where id_book = ?"), {idBook});
    const CampiTesto campi = campiPrenotazione(idBook);
    rispondi(sms.mitt, TestoCliente::RispostaNo, kTipoRisposta, campi, idBook, giorno, pasto);
    if (comeBooleano(opzioni().OPZ_AVVISODISDETTA))
        avvisaAmministratori(primiCaratteri(componiTesto(testoCliente(TestoCliente::Disdetta), campi), 160));
}

} // namespace

// ---- Words --------------------------------------------------------------------

Parola parolaCliente(const QString& testo)
{
    const QString t = normalizzato(testo);
    if (t == QLatin1String("STOP") || t == QLatin1String("STOP PUBBLICITA"))
        return Parola::NoPubblicita;
    if (t == QLatin1String("ATTIVA") || t == QLatin1String("ATTIVA PUBBLICITA"))
        return Parola::Pubblicita;
    if (t == QLatin1String("SI"))
        return Parola::Si;
    if (t == QLatin1String("NO"))
        return Parola::No;
    return Parola::Nessuna;
}

// ---- Promotions refused ----------------------------------------------------------

QSet<QString> chiaviSenzaPubblicita()
{
    QSet<QString> chiavi;
    for (const Riga& r : righeSQL(QStringLiteral("select chiave from no_pubblicita")))
        chiavi.insert(r.testoCampo(0));
    return chiavi;
}

bool senzaPubblicita(const QString& telefono)
{
    const QString chiave = chiaveTelefono(telefono);
    return !chiave.isEmpty()
        && valoreSQL(QStringLiteral("select count(*) from no_pubblicita where chiave = ?"), {chiave}).toLongLong() > 0;
}

bool impostaSenzaPubblicita(const QString& telefono, bool senza)
{
    const QString chiave = chiaveTelefono(telefono);
    if (chiave.isEmpty() || senzaPubblicita(telefono) == senza)
        return false;
    if (senza)
        scriviSQL(QStringLiteral("insert into no_pubblicita (chiave, telefono, dt_richiesta) values (?, ?, ?)"),
                  {chiave, telefono.trimmed(), dataOraISO(adesso())});
    else
        scriviSQL(QStringLiteral("delete from no_pubblicita where chiave = ?"), {chiave});
    return true;
}

// ---- Reminders ----------------------------------------------------------------------

int accodaPromemoria(const QDateTime& istante)
{
    const Opzioni& o = opzioni();
    if (!comeBooleano(o.OPZ_PROMEMORIA))
        return 0;
    const QTime ora = QTime::fromString(o.OPZ_ORAPROMEMORIA.trimmed(), QStringLiteral("H:mm"));
    if (!ora.isValid() || istante.time() < ora)
        return 0;
    const QDate domani = istante.date().addDays(1);
    // Bookings made from this moment on were confirmed moments ago.
    const QDateTime inizio(istante.date(), ora);

    struct Candidata {
        qint64 id;
        QString telefono;
        QString pasto;
    };
    QList<Candidata> candidate;
    for (const Riga& r :
         righeSQL(QStringLiteral("select b.id_book, m.telefono, b.pasto, b.dt_ricezione from bookings b, mittenti m"
                                 " where b.id_mittente = m.id_mittente and b.giorno = ? and b.stato = 'A'"
                                 " and b.promemoria = 0 and b.non_presentato = 0 order by b.id_book"),
                  {dataISO(domani)})) {
        if (!eNumeroTelefono(r.testoCampo(1)))
            continue;
        const auto ricevuta = leggiDataOra(r.testoCampo(3));
        if (ricevuta && *ricevuta >= inizio)
            continue;
        candidate.append({r.campo(0).toLongLong(), r.testoCampo(1).trimmed(), r.testoCampo(2)});
    }

    int accodati = 0;
    for (const Candidata& c : candidate) {
        // Each booking with its SMS, together: a crash never leaves one
        // without the other, and a run that met it meanwhile has done it.
        Transazione t;
        if (valoreSQL(QStringLiteral("select promemoria from bookings where id_book = ? and stato = 'A'"), {c.id})
            != QLatin1String("0")) {
            t.conferma();
            continue;
        }
        // Told of its booking since that hour (accepted, changed by the
        // staff): no second SMS within minutes. It is marked all the same,
        // so that it is not looked at again.
        if (valoreSQL(QStringLiteral("select count(*) from smsout where id_book_rif = ? and data_coda >= ?"
                                     " and tipo in (?, ?)"),
                      {c.id, dataOraISO(inizio), kTipoRisposta, kTipoDecisione})
                .toLongLong()
            > 0) {
            scriviSQL(QStringLiteral("update bookings set promemoria = 4 where id_book = ?"), {c.id});
            t.conferma();
            continue;
        }
        NuovoSMS sms;
        sms.dest = c.telefono;
        sms.testo = primiCaratteri(componiTesto(testoCliente(TestoCliente::Promemoria), campiPrenotazione(c.id)), 160);
        sms.tipo = kTipoPromemoria;
        sms.idBook = c.id;
        sms.giorno = dataISO(domani);
        sms.pasto = c.pasto;
        const qint64 idSMS = accodaSMS(sms);
        scriviSQL(QStringLiteral("update bookings set promemoria = 1, id_smsout_promemoria = ? where id_book = ?"),
                  {idSMS, c.id});
        t.conferma();
        ++accodati;
    }
    return accodati;
}

qint64 promemoriaInAttesa(const QString& telefono, const QDateTime& istante)
{
    const QString chiave = chiaveTelefono(telefono);
    if (chiave.isEmpty())
        return 0;
    // A reminder goes the day before: only today's and tomorrow's bookings
    // can still be waiting for an answer.
    // No "order by" on the reminder: sorting on it made the database walk
    // every queued SMS instead of the two days' bookings. The latest reminder
    // is chosen below.
    const Righe righe = righeSQL(QStringLiteral("select b.id_book, b.giorno, b.ora, o.dest, o.data_coda, o.id_smsout"
                                                " from bookings b, smsout o"
                                                " where o.id_smsout = b.id_smsout_promemoria and b.stato = 'A'"
                                                " and b.promemoria in (1, 2) and b.giorno >= ? and b.giorno <= ?"),
                                 {dataISO(istante.date()), dataISO(istante.date().addDays(1))});
    qint64 trovata = 0;
    qint64 ultimoPromemoria = 0;
    for (const Riga& r : righe) {
        const qint64 promemoria = r.campo(5).toLongLong();
        if (promemoria <= ultimoPromemoria)
            continue;
        if (chiaveTelefono(r.testoCampo(3)) != chiave)
            continue;
        const auto giorno = leggiData(r.testoCampo(1));
        const auto inviato = leggiDataOra(r.testoCampo(4));
        if (!giorno || istante >= momentoPrenotazione(*giorno, r.testoCampo(2)))
            continue;
        if (inviato && istante < *inviato)
            continue;
        trovata = r.campo(0).toLongLong();
        ultimoPromemoria = promemoria;
    }
    return trovata;
}

StatoPromemoria statoPromemoria(int promemoria, const QDate& giorno, const QString& ora, const QDateTime& istante)
{
    switch (promemoria) {
    case 1:
        return istante >= momentoPrenotazione(giorno, ora) ? StatoPromemoria::SenzaRisposta
                                                           : StatoPromemoria::InAttesa;
    case 2:
        return StatoPromemoria::Confermata;
    case 3:
        return StatoPromemoria::Disdetta;
    default:
        return StatoPromemoria::Nessuno;
    }
}

// ---- Received SMS -------------------------------------------------------------------

bool elaboraParolaCliente(const SMSRicevuto& sms)
{
    const Parola parola = parolaCliente(sms.messaggio);
    switch (parola) {
    case Parola::Nessuna:
        return false;
    case Parola::NoPubblicita:
    case Parola::Pubblicita: {
        // An administrator's "STOP" switches automatic acceptance off.
        if (parola == Parola::NoPubblicita && normalizzato(sms.messaggio) == QLatin1String("STOP")
            && eAmministratore(sms.mitt))
            return false;
        segnaElaborato(sms.id_smsin);
        const bool senza = parola == Parola::NoPubblicita;
        // One confirmation, when the choice changes: a STOP sent twice, or
        // sent back by an automatic responder, is not answered again.
        if (impostaSenzaPubblicita(sms.mitt, senza))
            rispondi(sms.mitt, senza ? TestoCliente::Stop : TestoCliente::Attiva, kTipoRisposta, soloRistorante());
        return true;
    }
    case Parola::Si:
    case Parola::No: {
        const qint64 idBook = promemoriaInAttesa(sms.mitt, sms.ricevuto());
        if (idBook == 0) {
            // Nothing to confirm or cancel: the sender is told how to book,
            // as for any SMS that could not be read.
            scartaSMS(sms.id_smsin, QStringLiteral("NESSUN PROMEMORIA IN ATTESA DI RISPOSTA: ") + normalizzato(sms.messaggio));
            aiutaMittente(sms);
            return true;
        }
        rispostaPromemoria(sms, idBook, parola == Parola::Si);
        return true;
    }
    }
    return false;
}

bool sembraRispostaAutomatica(const QString& testo, const QString& mittente)
{
    const QString t = normalizzato(testo);
    static const char* const segni[] = {
        "RISPOSTA AUTOMATICA", "MESSAGGIO AUTOMATICO", "SMS AUTOMATICO", "GENERATO AUTOMATICAMENTE",
        "NON RISPONDERE", "AUTO REPLY", "AUTOREPLY", "AUTO-REPLY", "AUTOMATIC REPLY", "AUTO RESPONSE",
        "DO NOT REPLY", "NOREPLY", "NO-REPLY", "OUT OF OFFICE", "FUORI SEDE",
    };
    for (const char* segno : segni)
        if (t.contains(QLatin1String(segno)))
            return true;
    // An echo: the start of a text sent to this phone since yesterday.
    for (const Riga& r : righeSQL(QStringLiteral("select messaggio from smsout where dest = ? and data_coda >= ?"),
                                  {mittente.trimmed(), dataISO(oggi().addDays(-1))})) {
        const QString inviato = normalizzato(r.testoCampo(0)).left(30);
        if (inviato.size() >= 10 && t.contains(inviato))
            return true;
    }
    return false;
}

void aiutaMittente(const SMSRicevuto& sms)
{
    if (!comeBooleano(opzioni().OPZ_AIUTO) || !eNumeroTelefono(sms.mitt))
        return;
    if (telefonoConCategoria(sms.mitt, QStringLiteral("AB")))
        return;
    const QDateTime ricevuto = sms.ricevuto();
    // Most likely an answer to the reminder in the customer's own words: the
    // staff read it among the discarded SMS.
    if (promemoriaInAttesa(sms.mitt, ricevuto) != 0)
        return;
    if (sembraRispostaAutomatica(sms.messaggio, sms.mitt))
        return;
    // Once a day per phone: two automatic responders can never loop.
    const QString chiave = chiaveTelefono(sms.mitt);
    bool giaAiutato = false;
    for (const Riga& r : righeSQL(QStringLiteral("select dest from smsout where tipo = ? and data_coda >= ?"),
                                  {kTipoAiuto, dataISO(oggi()) + QStringLiteral(" 00:00:00")}))
        giaAiutato = giaAiutato || chiaveTelefono(r.testoCampo(0)) == chiave;
    if (!giaAiutato)
        rispondi(sms.mitt, TestoCliente::Aiuto, kTipoAiuto, soloRistorante());
}
