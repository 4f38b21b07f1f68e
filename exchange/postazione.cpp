#include "postazione.h"

#include "concorrenza.h"
#include "database.h"
#include "italiano.h"
#include "orologio.h"
#include "runner.h"

#include <QDir>
#include <QSysInfo>

namespace {

QString nomeImpostato;
bool claimFatto = false;
bool claimTenuto = false;
QString altrove;

bool suServer()
{
    return impostazioneAperta().suServer();
}

// "yyyy-mm-dd hh:mm:ss|name"
bool leggiClaim(QString* nome, QDateTime* quando)
{
    const QString valore = valoreSQL(
        QStringLiteral("select valore from param where chiave = ? order by rowid desc"), {QString::fromLatin1(kChiaveTelefono)});
    if (valore == QLatin1String("-1"))
        return false;
    const int sbarra = valore.indexOf(QLatin1Char('|'));
    if (sbarra < 0)
        return false;
    const auto t = leggiDataOra(valore.left(sbarra));
    *quando = t ? *t : QDateTime();
    *nome = valore.mid(sbarra + 1);
    return true;
}

} // namespace

QString nomePostazione()
{
    if (!nomeImpostato.isEmpty())
        return nomeImpostato;
    return QSysInfo::machineHostName() + QLatin1Char(':') + QDir::currentPath();
}

void impostaNomePostazione(const QString& nome)
{
    nomeImpostato = nome;
    claimFatto = false;
    claimTenuto = false;
    altrove.clear();
}

bool confermaTelefono()
{
    claimFatto = true;
    altrove.clear();
    if (!suServer() || !impostazioneAperta().telefono) {
        claimTenuto = impostazioneAperta().telefono;
        if (!claimTenuto) {
            QString nome;
            QDateTime quando;
            if (leggiClaim(&nome, &quando) && quando.isValid()
                && quando.secsTo(adesso()) <= kTelefonoScadutoSecondi)
                altrove = nome;
        }
        return claimTenuto;
    }
    const QString io = nomePostazione();
    Transazione t;
    // Two workstations starting at once: one claims, the other sees it.
    bloccaFinoAllaConferma(QString::fromLatin1(kChiaveTelefono));
    QString nome;
    QDateTime quando;
    const bool c = leggiClaim(&nome, &quando);
    const bool vivo = c && quando.isValid() && qAbs(quando.secsTo(adesso())) <= kTelefonoScadutoSecondi;
    if (vivo && nome != io) {
        altrove = nome;
        claimTenuto = false;
    } else {
        scriviSQL(QStringLiteral("delete from param where chiave = ?"), {QString::fromLatin1(kChiaveTelefono)});
        scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"),
                  {QString::fromLatin1(kChiaveTelefono), dataOraISO(adesso()) + QLatin1Char('|') + io});
        claimTenuto = true;
    }
    t.conferma();
    return claimTenuto;
}

bool telefonoQui()
{
    if (!suServer())
        return true;
    if (!claimFatto)
        confermaTelefono();
    return claimTenuto;
}

void lasciaTelefono()
{
    if (!suServer() || !claimTenuto)
        return;
    Transazione t;
    bloccaFinoAllaConferma(QString::fromLatin1(kChiaveTelefono));
    QString nome;
    QDateTime quando;
    // Another workstation may have taken it over meanwhile: that claim stays.
    if (leggiClaim(&nome, &quando) && nome == nomePostazione())
        scriviSQL(QStringLiteral("delete from param where chiave = ?"), {QString::fromLatin1(kChiaveTelefono)});
    t.conferma();
    claimTenuto = false;
    claimFatto = false;
}

QString telefonoAltrove()
{
    return altrove;
}

QString testoSenzaTelefono()
{
    if (impostazioneAperta().telefono && !altrove.isEmpty())
        return QStringLiteral("Il telefono è già usato dalla postazione ") + altrove
            + QStringLiteral(": questa non avvia il terminale");
    if (!altrove.isEmpty())
        return QStringLiteral("Postazione senza telefono: SMS ricevuti e inviati da ") + altrove;
    return QStringLiteral("Postazione senza telefono: nessuna postazione con il telefono è aperta");
}
