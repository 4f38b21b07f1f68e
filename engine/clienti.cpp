/*
 * Looks up and registers senders in mittenti by phone. Lookup and registration match the exact
 * text of the phone, while telefonoConCategoria also compares chiaveTelefono keys, so different
 * written forms of one phone are taken as the same.
 */
#include "interni.h"
#include "motore.h"

#include "runner.h"
#include "telefono.h"

std::optional<Cliente> trovaCliente(const QString& telefono)
{
    // Rows of type 'A' are skipped, and among duplicates the lowest id wins.
    const auto r = rigaSQL(QStringLiteral("select id_mittente, tipo from mittenti"
                                          " where telefono = ? and tipo <> 'A' order by id_mittente"),
                           {telefono});
    if (!r)
        return std::nullopt;
    const QString tipo = r->testoCampo(1).trimmed();
    // A blank type is returned as "0".
    return Cliente{r->campo(0).toLongLong(), tipo.isEmpty() ? QStringLiteral("0") : tipo};
}

Cliente trovaORegistraCliente(const QString& telefono, const QString& nome)
{
    if (const auto trovato = trovaCliente(telefono))
        return *trovato;
    // A new sender gets an empty type and a stat_mittenti row with all totals at zero. The Cliente
    // returned here carries a null type, where a found one would carry "0".
    const qint64 id = inserisciConChiave(
        QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, '')"), {telefono, nome},
        QStringLiteral("id_mittente"));
    scriviSQL(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren, tot_coperti,"
                             " tot_canc, tot_modi) values (?, 0, 0, 0, 0)"),
              {id});
    return Cliente{id, QString()};
}

bool telefonoConCategoria(const QString& telefono, const QString& categorie)
{
    const QString chiave = chiaveTelefono(telefono);
    QString sql = QStringLiteral("select telefono from mittenti where tipo in (");
    QVariantList valori;
    // Each character of categorie becomes one bound value: "AB" gives "in (?, ?)".
    for (int i = 0; i < categorie.size(); ++i) {
        sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
        valori << QString(categorie.at(i));
    }
    sql += QLatin1Char(')');
    for (const Riga& r : righeSQL(sql, valori)) {
        const QString t = r.testoCampo(0);
        // The trimmed texts are compared first. Keys are compared only when the given phone has
        // one, so a text that is not a phone number matches only identical text.
        if (t.trimmed() == telefono.trimmed() || (!chiave.isEmpty() && chiaveTelefono(t) == chiave))
            return true;
    }
    return false;
}

bool eAmministratore(const QString& telefono)
{
    return telefonoConCategoria(telefono, QStringLiteral("A"));
}
