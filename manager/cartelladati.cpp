/*
 * Picks the data folder from the command line, the environment and the starting folder, creates
 * it, enters it, and supplies the help text. scegliCartellaDati only decides: the caller passes
 * the environment value and the two candidate folders to it. Its result then goes to
 * entraNellaCartellaDati, which makes it the working directory. Help flags are skipped while
 * parsing and are found separately by chiedeAiuto.
 */
#include "cartelladati.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {
const QString kOpzioneDati = QStringLiteral("--dati");
const QString kOpzioneUtente = QStringLiteral("--cartella-utente");
} // namespace

namespace {
bool eAiuto(const QString& argomento)
{
    return argomento == QLatin1String("--help") || argomento == QLatin1String("-h");
}
} // namespace

bool chiedeAiuto(const QStringList& argomenti)
{
    return std::any_of(argomenti.begin(), argomenti.end(), eAiuto);
}

SceltaCartellaDati scegliCartellaDati(const QStringList& argomenti, const QString& variabileAmbiente,
                                      const QString& cartellaUtente, const QString& cartellaAvvio)
{
    SceltaCartellaDati scelta;
    QString daRigaDiComando;
    bool utente = false;
    // Apart from the help flags, only --cartella-utente, "--dati VALUE" and "--dati=VALUE" are
    // accepted; anything else stops with an error and an empty folder.
    for (qsizetype i = 0; i < argomenti.size(); ++i) {
        const QString& a = argomenti.at(i);
        if (eAiuto(a))
            continue;
        if (a == kOpzioneUtente) {
            utente = true;
            continue;
        }
        QString valore;
        if (a == kOpzioneDati) {
            // "--dati" as the last argument has no value to take.
            if (i + 1 >= argomenti.size()) {
                scelta.errore = QStringLiteral("Manca il nome della cartella dopo --dati.");
                return scelta;
            }
            // ++i consumes the value, so it is never parsed as an option: {"--dati", "-h"} takes
            // "-h" as the folder.
            valore = argomenti.at(++i);
        } else if (a.startsWith(kOpzioneDati + QLatin1Char('='))) {
            valore = a.mid(kOpzioneDati.size() + 1);
        } else {
            scelta.errore = QStringLiteral("Argomento non riconosciuto: ") + a;
            return scelta;
        }
        // A value made only of spaces is refused like a missing one.
        if (valore.trimmed().isEmpty()) {
            scelta.errore = QStringLiteral("Manca il nome della cartella dopo --dati.");
            return scelta;
        }
        // Given twice, the later one holds, as with most programs.
        daRigaDiComando = valore;
    }

    QString scelto = cartellaAvvio;
    if (!daRigaDiComando.isEmpty())
        scelto = daRigaDiComando;
    else if (!variabileAmbiente.trimmed().isEmpty())
        scelto = variabileAmbiente;
    else if (utente)
        scelto = cartellaUtente;
    // A relative choice is resolved from cartellaAvvio: starting in "/home/a" with "--dati
    // ../dati" gives "/home/dati".
    scelta.cartella = QDir::cleanPath(QDir(cartellaAvvio).absoluteFilePath(scelto));
    return scelta;
}

QString cartellaUtenteRistavo()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .absoluteFilePath(QStringLiteral("Ristavo"));
}

QString entraNellaCartellaDati(const QString& cartella)
{
    const QFileInfo info(cartella);
    // An existing plain file of that name is refused rather than replaced.
    if (info.exists() && !info.isDir())
        return QStringLiteral("La cartella dei dati ") + cartella + QStringLiteral(" è un file, non una cartella.");
    // mkpath also creates any missing parent folders.
    if (!info.exists() && !QDir().mkpath(cartella))
        return QStringLiteral("Impossibile creare la cartella dei dati ") + cartella + QLatin1Char('.');
    if (!QDir::setCurrent(cartella))
        return QStringLiteral("Impossibile entrare nella cartella dei dati ") + cartella + QLatin1Char('.');
    return {};
}

QString usoRistavo()
{
    return QStringLiteral(
        "Uso: ristavo [--dati CARTELLA | --cartella-utente]\n"
        "\n"
        "Gestione delle prenotazioni dei tavoli via SMS.\n"
        "\n"
        "  --dati CARTELLA     usa CARTELLA per l'archivio, i registri e le copie\n"
        "                      (creata se manca)\n"
        "  --cartella-utente   usa la cartella dei dati dell'utente sul desktop\n"
        "                      (come la voce del menu)\n"
        "  -h, --help          mostra questo aiuto\n"
        "\n"
        "La cartella dei dati è, nell'ordine: quella di --dati; quella della\n"
        "variabile d'ambiente RISTAVO_DATI, se impostata; con --cartella-utente,\n"
        "~/.local/share/Ristavo; altrimenti la cartella corrente.\n");
}
