#include "promozioni.h"

#include "italiano.h"
#include "runner.h"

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
    QString sql = QStringLiteral("select telefono from mittenti");
    QVariantList valori;
    switch (scelta) {
    case Destinatari::Vip:
        sql += QStringLiteral(" where tipo = 'V'");
        break;
    case Destinatari::NeraLista:
        sql += QStringLiteral(" where tipo = 'B'");
        break;
    case Destinatari::Assenti:
        sql += QStringLiteral(" where id_mittente in"
                              " (select id_mittente from stat_mittenti where ultima_pren <= ?)");
        valori << dataISO(oggi.addDays(-giorni));
        break;
    case Destinatari::Tutti:
        break;
    }
    sql += QStringLiteral(" order by id_mittente");

    ComandoSQL& s = dbSMS().strSQL2;
    eseguiSQL2(sql, valori);
    QStringList telefoni;
    telefoni.reserve(s.conteggio());
    for (s.primo(); !s.eof(); s.successivo())
        telefoni << s.testoCampo(0);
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
