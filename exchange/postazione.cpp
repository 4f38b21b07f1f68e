/*
 * Decides which workstation drives the phone terminal through a claim in param made of a time and
 * the holder's name. confermaTelefono takes or refreshes the claim under a lock inside a
 * transaction, or records a live holder in altrove. telefonoQui claims lazily on first use,
 * lasciaTelefono removes only this workstation's own claim, and testoSenzaTelefono turns altrove
 * into a status line.
 */
#include "postazione.h"

#include "concorrenza.h"
#include "database.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"

#include <QDir>
#include <QSysInfo>
#include <optional>

namespace {

// Used as the name when not empty; setting it also clears the cached claim state.
QString nomeImpostato;
// False until confermaTelefono runs, and again after a name change or release, so telefonoQui
// claims once.
bool claimFatto = false;
bool claimTenuto = false;
// Name of another workstation seen holding a live claim; empty when none is seen.
QString altrove;

bool suServer()
{
    return impostazioneAperta().suServer();
}

const QString chiaveTelefono = QString::fromLatin1(kChiaveTelefono);

// Which workstation holds the phone, and since when (invalid when the time
// cannot be read).
struct Claim {
    QString nome;
    QDateTime quando;
};

// "yyyy-mm-dd hh:mm:ss|name"
std::optional<Claim> leggiClaim()
{
    const QString valore =
        valoreSQL(QStringLiteral("select valore from param where chiave = ? order by rowid desc"), {chiaveTelefono});
    // A value of -1, or one without a bar, means no claim.
    if (valore == QLatin1String("-1"))
        return std::nullopt;
    const int sbarra = valore.indexOf(QLatin1Char('|'));
    if (sbarra < 0)
        return std::nullopt;
    const auto t = leggiDataOra(valore.left(sbarra));
    // The time is what comes before the first bar, the name is all after it, so a name may itself
    // contain bars.
    return Claim{valore.mid(sbarra + 1), t ? *t : QDateTime()};
}

} // namespace

QString nomePostazione()
{
    if (!nomeImpostato.isEmpty())
        return nomeImpostato;
    // Host plus working folder, so two copies on one host in different folders count as two
    // workstations.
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
    // Off the server, or without the phone setting, nothing is written: the setting alone decides,
    // and the claim is only read to name a live holder.
    if (!suServer() || !impostazioneAperta().telefono) {
        claimTenuto = impostazioneAperta().telefono;
        if (!claimTenuto) {
            const auto c = leggiClaim();
            if (c && c->quando.isValid() && c->quando.secsTo(adesso()) <= kTelefonoScadutoSecondi)
                altrove = c->nome;
        }
        return claimTenuto;
    }
    const QString io = nomePostazione();
    Transazione t;
    // Two workstations starting at once: one claims, the other sees it.
    bloccaFinoAllaConferma(chiaveTelefono);
    const auto c = leggiClaim();
    // A claim with an unreadable time or older than kTelefonoScadutoSecondi is taken over; this
    // workstation's own claim is rewritten, refreshing its time.
    const bool vivo = c && c->quando.isValid() && qAbs(c->quando.secsTo(adesso())) <= kTelefonoScadutoSecondi;
    if (vivo && c->nome != io) {
        altrove = c->nome;
        claimTenuto = false;
    } else {
        scriviParametro(chiaveTelefono, dataOraISO(adesso()) + QLatin1Char('|') + io);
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
    bloccaFinoAllaConferma(chiaveTelefono);
    // Another workstation may have taken it over meanwhile: that claim stays.
    if (const auto c = leggiClaim(); c && c->nome == nomePostazione())
        cancellaParametro(chiaveTelefono);
    t.conferma();
    // Reset after the commit so the next telefonoQui claims afresh.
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
