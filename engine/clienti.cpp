#include "motore.h"

#include "runner.h"

std::optional<Cliente> trovaCliente(const QString& telefono)
{
    const auto r = rigaSQL(QStringLiteral("select id_mittente, tipo from mittenti"
                                          " where telefono = ? and tipo <> 'A' order by id_mittente"),
                           {telefono});
    if (!r)
        return std::nullopt;
    const QString tipo = r->testoCampo(1).trimmed();
    return Cliente{r->campo(0).toLongLong(), tipo.isEmpty() ? QStringLiteral("0") : tipo};
}

Cliente trovaORegistraCliente(const QString& telefono, const QString& nome)
{
    if (const auto trovato = trovaCliente(telefono))
        return *trovato;
    const qint64 id = inserisciConChiave(
        QStringLiteral("insert into mittenti (telefono, nominativo, tipo) values (?, ?, '')"), {telefono, nome},
        QStringLiteral("id_mittente"));
    scriviSQL(QStringLiteral("insert into stat_mittenti (id_mittente, tot_pren, tot_coperti,"
                             " tot_canc, tot_modi) values (?, 0, 0, 0, 0)"),
              {id});
    return Cliente{id, QString()};
}
