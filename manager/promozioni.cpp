#include "promozioni.h"

#include "italiano.h"
#include "runner.h"
#include "telefono.h"

#include <QSet>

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
    return p.testo + QString(30, QLatin1Char(' ')) + QString::number(p.giorni);
}

int giorniAssenza(const QString& voce)
{
    const auto n = leggiIntero(voce.right(4));
    return n ? int(*n) : 0;
}

QStringList destinatariPromozione(Destinatari scelta, int giorni, const QDate& oggi)
{
    if (scelta == Destinatari::NeraLista)
        return {};

    ComandoSQL& s = dbSMS().strSQL2;
    // Phones that must never get a promotion, in whatever row they stand.
    QSet<QString> esclusi;
    eseguiSQL2(QStringLiteral("select telefono from mittenti where tipo in ('A', 'B')"));
    for (s.primo(); !s.eof(); s.successivo())
        esclusi.insert(chiaveTelefono(s.testoCampo(0)));
    s.chiudi();

    QString sql = QStringLiteral("select telefono from mittenti where coalesce(tipo, '') not in ('A', 'B')");
    QVariantList valori;
    switch (scelta) {
    case Destinatari::Vip:
        sql += QStringLiteral(" and tipo = 'V'");
        break;
    case Destinatari::Assenti:
        sql += QStringLiteral(" and id_mittente in"
                              " (select id_mittente from stat_mittenti where ultima_pren <= ?)");
        valori << dataISO(oggi.addDays(-giorni));
        break;
    case Destinatari::NeraLista:
    case Destinatari::Tutti:
        break;
    }
    sql += QStringLiteral(" order by id_mittente");

    eseguiSQL2(sql, valori);
    QStringList telefoni;
    QSet<QString> visti;
    for (s.primo(); !s.eof(); s.successivo()) {
        const QString telefono = s.testoCampo(0);
        const QString chiave = chiaveTelefono(telefono);
        if (chiave.isEmpty() || esclusi.contains(chiave) || visti.contains(chiave))
            continue;
        visti.insert(chiave);
        telefoni << telefono.trimmed();
    }
    s.chiudi();
    return telefoni;
}

void accodaPromozione(const QString& testo, const QStringList& telefoni, const QDate& oggi,
                      const std::function<void(int)>& avanzamento)
{
    const QString giorno = dataISO(oggi);
    const QString sql = QStringLiteral("insert into smsout (dest, messaggio, stato, id_book_rif, giorno, pasto)"
                                       " values (?, ?, 0, 0, ?, '-')");
    Transazione t;
    int fatti = 0;
    for (const QString& telefono : telefoni) {
        eseguiSQL3(sql, {telefono, testo, giorno});
        if (avanzamento)
            avanzamento(++fatti);
    }
    t.conferma();
}
