/*
 * Finds serial ports this process may not open for lack of permission and tells the staff once
 * which groups to join. annotaPorteNegate compares the new list with the one stored in the param
 * row SEM_PORTENEGATE and stores any change. When the new list is not empty, it also queues a
 * message built from the ports' owning groups and the current user. dimenticaPorteNegate deletes
 * that row, so the next refusal is told again.
 */
#include "portaseriale.h"

#include "avvisi.h"
#include "opzioni.h"
#include "runner.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

namespace {
const QString kChiave = QStringLiteral("SEM_PORTENEGATE");
const QString kGruppoPredefinito = QStringLiteral("dialout");

QString separa(const QStringList& elenco)
{
    return elenco.join(QStringLiteral(", "));
}
} // namespace

bool permessoNegato(const QString& porta)
{
    const QByteArray percorso = QFile::encodeName(porta);
    // An empty name counts as no refusal rather than asking access() about an empty path.
    if (percorso.isEmpty())
        return false;
    // A port that is missing or busy is no matter of permission.
    return ::access(percorso.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

QString gruppoDellaPorta(const QString& porta)
{
    const QString gruppo = QFileInfo(porta).group();
    // QFileInfo::group gives an empty name when the owning group cannot be resolved.
    return gruppo.isEmpty() ? kGruppoPredefinito : gruppo;
}

QString utenteCorrente()
{
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString testoPorteNegate(const QStringList& porte, const QStringList& gruppi, const QString& utente)
{
    QStringList tra;
    for (const QString& g : gruppi)
        tra.append(QLatin1Char('"') + g + QLatin1Char('"'));
    // With no user name, the adduser lines still show where the name goes.
    const QString nome = utente.isEmpty() ? QStringLiteral("NOMEUTENTE") : utente;
    QString comandi;
    for (const QString& g : gruppi)
        comandi += QStringLiteral("\n    adduser ") + nome + QLatin1Char(' ') + g;
    return QStringLiteral("Nessun telefono raggiungibile: l'utente ") + nome
           + QStringLiteral(" non ha il permesso di usare ")
           + (porte.size() == 1 ? QStringLiteral("la porta seriale ") : QStringLiteral("le porte seriali "))
           + separa(porte) + QStringLiteral(".\n\nPer collegarsi al telefono l'utente deve far parte ")
           + (gruppi.size() == 1 ? QStringLiteral("del gruppo ") : QStringLiteral("dei gruppi "))
           + tra.join(QStringLiteral(" e ")) + QStringLiteral(". Un amministratore del computer lo aggiunge, da root, con:")
           + comandi + QStringLiteral("\npoi l'utente esce dalla sessione e rientra.");
}

void annotaPorteNegate(const QStringList& porte)
{
    const QString valore = porte.join(QLatin1Char('\n'));
    const QString prima = valoreSQL(QStringLiteral("select valore from param where chiave = ?"), {kChiave});
    // valoreSQL gives "-1" for a missing row and "0" for an empty or null value, so both mean no
    // ports recorded. A missing row and an empty list therefore compare equal, and nothing is
    // written.
    const QString registrato = prima == QLatin1String("-1") || prima == QLatin1String("0") ? QString() : prima;
    if (valore == registrato)
        return;
    // Stored before the empty check, so an empty list replaces an earlier refusal; only a new
    // non-empty list queues a message.
    scriviParametro(kChiave, valore);
    if (porte.isEmpty())
        return;
    QStringList gruppi;
    // Groups are kept without duplicates: two ports owned by the same group give one adduser line.
    for (const QString& p : porte) {
        const QString g = gruppoDellaPorta(p);
        if (!gruppi.contains(g))
            gruppi.append(g);
    }
    accodaAvviso({testoPorteNegate(porte, gruppi, utenteCorrente()), QStringLiteral("Attenzione!"),
                  Prompter::Icona::Avviso});
}

void dimenticaPorteNegate()
{
    cancellaParametro(kChiave);
}
