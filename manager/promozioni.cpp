/*
 * Builds promotional SMS campaigns. It offers the absence periods as list items and reads the days
 * back from an item, picks the phones of the chosen group while counting the ones left out, turns
 * those counts into a sentence for staff, and queues the campaign. destinatariPromozione first
 * gathers the administrator, black-list and STOP keys, then walks the group's rows in id order.
 * Its phone list feeds accodaPromozione, and its counts feed testoEsclusi. Every queued text is
 * the staff text followed by chiusuraPromozione's blank and hint.
 */
#include "promozioni.h"

#include "accodasms.h"
#include "conversazione.h"
#include "italiano.h"
#include "orologio.h"
#include "runner.h"
#include "telefono.h"
#include "testiclienti.h"
#include "tiposms.h"

#include <QSet>

// A static local, built on the first call, so the returned reference stays valid for the whole
// run; the items go from shortest to longest.
const QList<PeriodoAssenza>& periodiAssenza()
{
    static const QList<PeriodoAssenza> periodi{
        {QStringLiteral("1 settimana"), 7}, {QStringLiteral("2 settimane"), 14},
        {QStringLiteral("3 settimane"), 21}, {QStringLiteral("1 mese"), 30},
        {QStringLiteral("2 mesi"), 60},      {QStringLiteral("3 mesi"), 90},
        {QStringLiteral("4 mesi"), 120},     {QStringLiteral("5 mesi"), 150},
        {QStringLiteral("6 mesi"), 180},
    };
    return periodi;
}

QString voceAssenza(const PeriodoAssenza& p)
{
    // The days have at most three digits and sit after 30 blanks. For "1 mese" the last four
    // characters are "  30", so giorniAssenza's right(4) takes the whole number and none of the
    // text.
    return p.testo + QString(30, QLatin1Char(' ')) + QString::number(p.giorni);
}

int giorniAssenza(const QString& voce)
{
    // A missing number gives 0, as does any item that does not end in digits.
    const auto n = leggiIntero(voce.right(4));
    return n ? int(*n) : 0;
}

QStringList destinatariPromozione(Destinatari scelta, int giorni, const QDate& oggi, EsclusiPromozione* esclusi)
{
    // Phones that must never get a promotion, in whatever row they stand.
    QSet<QString> amministratori;
    QSet<QString> neri;
    // Each row's phone goes into one of the two sets by its tipo. The sets are keyed by
    // chiaveTelefono, the same key the main loop tests, so rows match by key and not as the phone
    // is written.
    for (const Riga& r : righeSQL(QStringLiteral("select telefono, tipo from mittenti where tipo in ('A', 'B')")))
        (r.testoCampo(1) == QLatin1String("A") ? amministratori : neri).insert(chiaveTelefono(r.testoCampo(0)));
    // A key found here is counted under senzaPubblicita, unless an earlier test already excluded
    // the phone.
    const QSet<QString> senzaPubblicita = chiaviSenzaPubblicita();

    // The group as chosen, the rows that cannot get it included, so that
    // the staff are told how many were left out and why.
    QString sql = QStringLiteral("select telefono, tipo from mittenti where 1 = 1");
    // Values for the ? placeholders; only Assenti binds one.
    QVariantList valori;
    // The "where 1 = 1" lets each case append its own " and ..." clause, and Tutti appends none.
    switch (scelta) {
    case Destinatari::Vip:
        sql += QStringLiteral(" and tipo = 'V'");
        break;
    case Destinatari::NeraLista:
        sql += QStringLiteral(" and tipo = 'B'");
        break;
    case Destinatari::Assenti:
        sql += QStringLiteral(" and id_mittente in"
                              " (select id_mittente from stat_mittenti where ultima_pren <= ?)");
        // With giorni 30 the cutoff is thirty days before oggi, and because of <= a last booking
        // on the cutoff day itself counts as absent. Customers with no stat_mittenti row are not
        // in the subquery.
        valori << dataISO(oggi.addDays(-giorni));
        break;
    case Destinatari::Tutti:
        break;
    }
    // The id order fixes which row comes first, and so which written form of a shared phone is
    // kept.
    sql += QStringLiteral(" order by id_mittente");

    QStringList telefoni;
    QSet<QString> visti;
    // These are sets, so a phone in several rows is counted once. senzaTelefono is a plain
    // counter, so it counts every row without a key.
    QSet<QString> esclusiAmministratori, esclusiNeri, esclusiSenzaPubblicita;
    int senzaTelefono = 0;
    for (const Riga& r : righeSQL(sql, valori)) {
        const QString telefono = r.testoCampo(0);
        const QString tipo = r.testoCampo(1).trimmed();
        const QString chiave = chiaveTelefono(telefono);
        // The order of the tests decides the reason given. A phone that is both an administrator
        // and on STOP counts only as an administrator. A row with an empty key but tipo A is
        // counted by its raw text.
        if (tipo == QLatin1String("A") || amministratori.contains(chiave)) {
            esclusiAmministratori.insert(chiave.isEmpty() ? telefono : chiave);
        } else if (tipo == QLatin1String("B") || neri.contains(chiave)) {
            esclusiNeri.insert(chiave.isEmpty() ? telefono : chiave);
        } else if (chiave.isEmpty()) {
            ++senzaTelefono;
        } else if (senzaPubblicita.contains(chiave)) {
            esclusiSenzaPubblicita.insert(chiave);
        } else if (!visti.contains(chiave)) {
            visti.insert(chiave);
            // The phone is stored as written (trimmed), not as its key.
            telefoni << telefono.trimmed();
        }
    }
    if (esclusi) {
        esclusi->amministratori = int(esclusiAmministratori.size());
        esclusi->neraLista = int(esclusiNeri.size());
        esclusi->senzaPubblicita = int(esclusiSenzaPubblicita.size());
        esclusi->senzaTelefono = senzaTelefono;
    }
    return telefoni;
}

QString testoEsclusi(const EsclusiPromozione& e)
{
    if (e.totale() == 0)
        return {};
    // The singular is used only for exactly 1. A count of 0 adds no part. For example, 1
    // administrator and 2 STOP give "Esclusi: 1 amministratore, 2 clienti che hanno chiesto di non
    // ricevere pubblicità (STOP)."
    auto conta = [](int n, const char* uno, const char* molti) {
        return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? uno : molti);
    };
    QStringList parti;
    if (e.amministratori)
        parti << conta(e.amministratori, "amministratore", "amministratori");
    if (e.neraLista)
        parti << conta(e.neraLista, "cliente in black list", "clienti in black list");
    if (e.senzaPubblicita)
        parti << conta(e.senzaPubblicita, "cliente che ha chiesto di non ricevere pubblicità (STOP)",
                       "clienti che hanno chiesto di non ricevere pubblicità (STOP)");
    if (e.senzaTelefono)
        parti << conta(e.senzaTelefono, "cliente senza numero di cellulare", "clienti senza numero di cellulare");
    return QStringLiteral("Esclusi: ") + parti.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString chiusuraPromozione()
{
    // The leading blank keeps the hint apart from the staff text.
    return QLatin1Char(' ') + testoCliente(TestoCliente::Pubblicita);
}

QString testoPromozione(const QString& testo)
{
    return testo + chiusuraPromozione();
}

qint64 accodaPromozione(const QString& testo, const QStringList& telefoni, const QDate& oggi,
                        const std::function<void(int)>& avanzamento, const QString& gruppo)
{
    // The day is computed once, so every SMS of the campaign carries the same day.
    const QString giorno = dataISO(oggi);
    const QString completo = testoPromozione(testo);
    // Everything written from here up to t.conferma() happens inside this one transaction.
    Transazione t;
    // The campaign row stores the full text with its hint and the planned SMS count before any SMS
    // is queued. Its id then tags each SMS.
    const qint64 campagna = inserisciConChiave(
        QStringLiteral("insert into campagne (dt_creazione, testo, destinatari, numero_sms) values (?, ?, ?, ?)"),
        {dataOraISO(adesso()), completo, gruppo, int(telefoni.size())}, QStringLiteral("id_campagna"));
    int fatti = 0;
    for (const QString& telefono : telefoni) {
        NuovoSMS sms;
        sms.dest = telefono;
        sms.testo = completo;
        sms.tipo = kTipoPromozione;
        sms.giorno = giorno;
        sms.idCampagna = campagna;
        accodaSMS(sms);
        // The callback is optional and receives 1, 2, … up to the number of phones.
        if (avanzamento)
            avanzamento(++fatti);
    }
    t.conferma();
    return campagna;
}
