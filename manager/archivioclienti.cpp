/*
 * Turns the customer tables (mittenti joined to stat_mittenti) into list rows and card texts, and
 * writes category changes, card edits and deletions back. The list is read in two steps:
 * interrogaClienti runs the select with condizioneIntervallo's clause and values appended, then
 * rigaCliente formats each row by column position, so the select's column order and rigaCliente's
 * indices must change together. Writes that touch several customers run inside one Transazione,
 * confirmed only after the loop over every id. Days are kept as yyyy-mm-dd for sorting and shown
 * as dd/MM/yyyy.
 */
#include "archivioclienti.h"

#include "conversazione.h"
#include "italiano.h"
#include "orologio.h"
#include "telefono.h"

QString dataCliente(const QDate& giorno)
{
    return giorno.toString(QStringLiteral("dd/MM/yyyy"));
}

QString telefonoCliente(const QString& telefono)
{
    const QString t = telefono.trimmed();
    // A trimmed phone that eNumeroTelefono rejects is shown as empty text.
    return eNumeroTelefono(t) ? t : QString();
}

QString didascaliaIntervallo(int indice)
{
    static const char* const didascalie[kNumeroIntervalli] = {"A - G", "H - P", "Q - Z", "Tutti"};
    // An index outside 0..3 gives an empty caption instead of reading past the table.
    return (indice >= 0 && indice < kNumeroIntervalli) ? QString::fromLatin1(didascalie[indice]) : QString();
}

QString condizioneIntervallo(int indice, QVariantList& valori)
{
    // The ranges meet end to end: each starts where the one before stops,
    // the first takes whatever sorts before "H" (digits, signs, a missing
    // name) and the last whatever sorts from "Q" on. Names compare in lower
    // case, so "rossi" belongs with "Rossi", and without leading blanks.
    static const QString nome = QStringLiteral("lower(trim(coalesce(nominativo, '')))");
    // Values go into valori in the order of the ?s, and the clause is meant to be appended last,
    // so the caller's own values must already be in the list. Index 3 ("Tutti") and any other
    // index add no condition and leave valori untouched.
    switch (indice) {
    case 0:
        valori << QStringLiteral("h");
        return QStringLiteral(" and ") + nome + QStringLiteral(" < ?");
    case 1:
        valori << QStringLiteral("h") << QStringLiteral("q");
        return QStringLiteral(" and ") + nome + QStringLiteral(" >= ? and ") + nome + QStringLiteral(" < ?");
    case 2:
        valori << QStringLiteral("q");
        return QStringLiteral(" and ") + nome + QStringLiteral(" >= ?");
    default:
        return {};
    }
}

int iconaCategoria(const QString& tipo)
{
    const QString t = tipo.trimmed();
    // Trimmed first, so a padded "V " still counts; any other text, empty included, gives 0.
    if (t == QLatin1String("V"))
        return 6;
    if (t == QLatin1String("B"))
        return 2;
    return 0;
}

namespace {
// At least two digits, as the counters are shown: 4 -> "04", -1 -> "-01".
QString dueCifre(const QVariant& v)
{
    if (v.isNull())
        return {};
    const qint64 n = v.toLongLong();
    // A null counter shows blank rather than "00". Otherwise -7 gives "-07" and 12 gives "12".
    if (n >= 0 && n < 10)
        return QLatin1Char('0') + QString(QChar(char16_t(u'0' + n)));
    if (n > -10 && n < 0)
        return QStringLiteral("-0") + QChar(char16_t(u'0' - n));
    return QString::number(n);
}

// A day as yyyy-mm-dd; the stored text is that already, as a rule.
QString giornoISO(const QString& testo)
{
    // Text already shaped like yyyy-mm-dd is returned unchecked; text leggiData cannot read passes
    // through unchanged, so the column still shows something.
    if (testo.size() == 10 && testo.at(4) == QLatin1Char('-') && testo.at(7) == QLatin1Char('-'))
        return testo;
    const auto giorno = leggiData(testo);
    return giorno ? dataISO(*giorno) : testo;
}

QString giornoMostrato(const QString& iso)
{
    const auto giorno = leggiData(iso);
    return giorno ? dataCliente(*giorno) : iso;
}

QString testo(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}
} // namespace

Righe interrogaClienti(int intervallo)
{
    QVariantList valori;
    // A customer whose category is Null is an ordinary customer too.
    const QString sql = QStringLiteral("select mittenti.id_mittente, nominativo, tipo, tot_pren, tot_coperti, tot_canc,"
                                       " tot_modi, ultima_pren, tot_assenze, telefono from stat_mittenti, mittenti"
                                       " where (tipo is null or tipo <> 'A')"
                                       " and mittenti.id_mittente = stat_mittenti.id_mittente")
        + condizioneIntervallo(intervallo, valori) + QStringLiteral(" order by tot_pren desc, mittenti.id_mittente");
    // Ties on tot_pren fall back to the id, so the order stays the same from one query to the
    // next.
    return righeSQL(sql, valori);
}

RigaCliente rigaCliente(const Riga& rs)
{
    // By position: this runs once per customer of a large archive.
    RigaCliente r;
    r.id = rs.campo(0).toLongLong();
    r.icona = iconaCategoria(testo(rs.campo(2)));
    r.testi[0] = testo(rs.campo(1));
    // Fields 3..6 of the select (tot_pren, tot_coperti, tot_canc, tot_modi) go to texts 1..4: c =
    // 1 reads field 3.
    for (int c = 1; c <= 4; ++c)
        r.testi[c] = dueCifre(rs.campo(c + 2));
    r.ultimaPrenISO = giornoISO(testo(rs.campo(7)));
    // The shown day is derived from the ISO one, so the column's text and its sort key always
    // agree.
    r.testi[kColonnaUltimaPren] = giornoMostrato(r.ultimaPrenISO);
    r.testi[6] = dueCifre(rs.campo(8));
    r.testi[7] = telefonoCliente(testo(rs.campo(9)));
    return r;
}

namespace {
// One statement per customer, all together; it takes the category, then the id.
void categoriaClienti(const QList<qint64>& ids, const QString& sql, const QString& tipo)
{
    Transazione t;
    for (qint64 id : ids)
        scriviSQL(sql, {tipo, id});
    t.conferma();
}
} // namespace

void impostaCategoria(const QList<qint64>& ids, const QString& tipo)
{
    categoriaClienti(ids, QStringLiteral("update mittenti set tipo = ? where id_mittente = ?"), tipo);
}

void togliCategoria(const QList<qint64>& ids, const QString& tipo)
{
    // Only a row whose trimmed category equals tipo is blanked, so a customer in the other
    // category keeps it; tipo is bound before the id, as categoriaClienti passes them.
    categoriaClienti(ids, QStringLiteral("update mittenti set tipo = '' where trim(tipo) = ? and id_mittente = ?"),
                     tipo);
}


void eliminaClienti(const QList<qint64>& ids)
{
    Transazione t;
    for (qint64 id : ids) {
        // Three deletes per id, all inside the one transaction; smsin is not touched.
        scriviSQL(QStringLiteral("delete from stat_mittenti where id_mittente = ?"), {id});
        scriviSQL(QStringLiteral("delete from mittenti where id_mittente = ?"), {id});
        scriviSQL(QStringLiteral("delete from bookings where id_mittente = ?"), {id});
    }
    t.conferma();
}

SchedaCliente leggiScheda(qint64 id)
{
    SchedaCliente s;
    const auto rs = rigaSQL(QStringLiteral("select nominativo, tipo, telefono, tot_pren, tot_coperti, tot_canc,"
                                           " tot_modi, ultima_pren, tot_assenze from mittenti, stat_mittenti"
                                           " where mittenti.id_mittente = stat_mittenti.id_mittente"
                                           " and mittenti.id_mittente = ?"),
                            {id});
    if (rs) {
        s.trovata = true;
        s.nominativo = rs->testoCampo(0);
        s.tipo = rs->testoCampo(1).trimmed();
        s.telefono = rs->testoCampo(2).trimmed();
        s.ultimaPren = testoUltimaPren(rs->testoCampo(7), oggi());
        // For example "12 (per un totale di 30 coperti)".
        s.totPren = rs->testoCampo(3) + QStringLiteral(" (per un totale di ") + rs->testoCampo(4)
            + QStringLiteral(" coperti)");
        s.totCanc = rs->testoCampo(5);
        s.totModi = rs->testoCampo(6);
        s.totAssenze = rs->testoCampo(8);
    }
    // The phone is checked only for a customer that was found; otherwise the flag stays false.
    s.senzaPubblicita = s.trovata && senzaPubblicita(s.telefono);
    return s;
}

QString testoUltimaPren(const QString& ultimaPren, const QDate& oggi)
{
    const auto giorno = leggiData(ultimaPren);
    if (!giorno)
        return {};
    // A day equal to today takes the weekday form, never "0 gg. fa"; earlier days count the days
    // to today with daysTo.
    if (*giorno >= oggi)
        return formattaData(*giorno, QStringLiteral("dddd")) + QLatin1Char(' ') + dataCliente(*giorno);
    return dataCliente(*giorno) + QStringLiteral(" (")
        + QString::number(giorno->daysTo(oggi)) + QStringLiteral(" gg. fa)");
}

QList<SmsCliente> smsCliente(const QString& telefono)
{
    QList<SmsCliente> out;
    const Righe ricevuti = righeSQL(QStringLiteral("select data_ricez, messaggio from smsin where mitt = ?"
                                                   " order by data_ricez desc, id_smsin desc"),
                                    {telefono});
    for (const Riga& rs : ricevuti) {
        const QString ricez = rs.testoCampo(0);
        const auto istante = leggiDataOra(ricez);
        // A receive time leggiDataOra cannot read is shown as stored.
        out.append({istante ? dataCliente(istante->date()) + QLatin1Char(' ')
                                  + istante->time().toString(QStringLiteral("HH:mm"))
                            : ricez,
                    rs.testoCampo(1).trimmed()});
    }
    return out;
}

void salvaScheda(qint64 id, const QString& nominativo, const QString& tipo)
{
    // Neither the name nor the category is trimmed here.
    scriviSQL(QStringLiteral("update mittenti set nominativo = ?, tipo = ? where id_mittente = ?"),
              {nominativo, tipo, id});
}
