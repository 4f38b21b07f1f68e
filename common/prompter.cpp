/*
 * Routes every box to one prompter and supplies two implementations. prompter() returns the one
 * set by impostaPrompter, else the registered default, else a text prompter that writes to stderr.
 * PrompterScriptato records each request in richieste and answers from queues taken from the
 * front. The base-class variants fall back to the plain question or input box, so a subclass
 * overriding only the pure methods still handles every call.
 */
#include "prompter.h"

#include <cstdio>

namespace {
// Neither pointer is owned: the object must stay alive while it is installed.
Prompter* corrente = nullptr;
Prompter* predefinito = nullptr;

void scriviRiga(const QString& titolo, const QString& testo)
{
    QString riga = titolo + QStringLiteral(": ") + testo;
    // "\r\n" is replaced before the single characters, so a Windows line break becomes one space,
    // not two, and each box stays on one stderr line.
    riga.replace(QLatin1String("\r\n"), QLatin1String(" "));
    riga.replace(QLatin1Char('\n'), QLatin1Char(' '));
    riga.replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fprintf(stderr, "%s\n", riga.toUtf8().constData());
    std::fflush(stderr);
}
} // namespace

Prompter& prompter()
{
    // Built on first call, so a fallback exists even before any default is registered.
    static PrompterTesto senzaFinestre;
    if (corrente)
        return *corrente;
    return predefinito ? *predefinito : senzaFinestre;
}

void impostaPrompter(Prompter* p)
{
    corrente = p;
}

void impostaPrompterPredefinito(Prompter* p)
{
    predefinito = p;
}

void PrompterTesto::messaggio(const QString& testo, const QString& titolo, Icona)
{
    scriviRiga(titolo, testo);
}

bool PrompterTesto::domanda(const QString& testo, const QString& titolo)
{
    scriviRiga(titolo, testo);
    // Nobody can answer here, so every question counts as No and a destructive command is not
    // confirmed.
    return false;
}

std::optional<QString> PrompterTesto::inputBox(const QString& testo, const QString& titolo, const QString&)
{
    scriviRiga(titolo, testo);
    return std::nullopt;
}

bool Prompter::domandaConIcona(const QString& testo, const QString& titolo, Icona)
{
    return domanda(testo, titolo);
}

bool Prompter::domandaConIconaPredefinitaNo(const QString& testo, const QString& titolo, Icona)
{
    return domandaPredefinitaNo(testo, titolo);
}

std::optional<QString> Prompter::inputSMS(const QString& testo, const QString& titolo,
                                          const QString& predefinito, int)
{
    return inputBox(testo, titolo, predefinito);
}

void PrompterScriptato::messaggio(const QString& testo, const QString& titolo, Icona icona)
{
    richieste.append({Tipo::Messaggio, testo, titolo, icona, {}});
    if (stampaRichieste) {
        std::printf("MESSAGGIO|%s|%s\n", qPrintable(titolo), qPrintable(testo));
        std::fflush(stdout);
    }
}

bool PrompterScriptato::domandaPredefinitaNo(const QString& testo, const QString& titolo)
{
    const bool risposta = domanda(testo, titolo);
    // domanda has just appended this request, so last() is it; marking it afterwards keeps one
    // record per question.
    richieste.last().predefinitaNo = true;
    return risposta;
}

bool PrompterScriptato::domandaConIconaPredefinitaNo(const QString& testo, const QString& titolo, Icona icona)
{
    const bool risposta = domandaConIcona(testo, titolo, icona);
    richieste.last().predefinitaNo = true;
    return risposta;
}

bool PrompterScriptato::domanda(const QString& testo, const QString& titolo)
{
    // The qualified call skips virtual dispatch: a subclass that overrides domandaConIcona does
    // not change what domanda records or answers.
    return PrompterScriptato::domandaConIcona(testo, titolo, Icona::Domanda);
}

std::optional<QString> PrompterScriptato::inputBox(const QString& testo, const QString& titolo,
                                                   const QString& predefinito)
{
    richieste.append({Tipo::InputBox, testo, titolo, Icona::Nessuna, predefinito});
    if (risposteInput.isEmpty())
        return std::nullopt;
    // When the queue runs out the box counts as cancelled; a test that scripts too few answers
    // sees nullopt.
    return risposteInput.takeFirst();
}

bool PrompterScriptato::domandaConIcona(const QString& testo, const QString& titolo, Icona icona)
{
    richieste.append({Tipo::Domanda, testo, titolo, icona, {}});
    if (stampaRichieste) {
        std::printf("DOMANDA|%s|%s\n", qPrintable(titolo), qPrintable(testo));
        std::fflush(stdout);
    }
    // An empty queue answers rispostaDomandaPredefinita, which is false unless the test sets it.
    if (risposteDomanda.isEmpty())
        return rispostaDomandaPredefinita;
    return risposteDomanda.takeFirst();
}

std::optional<QString> PrompterScriptato::inputSMS(const QString& testo, const QString& titolo,
                                                   const QString& predefinito, int massimo)
{
    // Records massimo as well, so a test can check the character limit the caller asked for;
    // unlike the other requests, nothing is printed.
    richieste.append({Tipo::InputSMS, testo, titolo, Icona::Nessuna, predefinito, massimo});
    if (risposteInput.isEmpty())
        return std::nullopt;
    return risposteInput.takeFirst();
}

QStringList PrompterScriptato::testi() const
{
    QStringList out;
    for (const auto& r : richieste)
        out << r.testo;
    return out;
}
