#pragma once

#include <QList>
#include <QString>
#include <optional>

// Every message box, Yes/No question and input box of both programs goes
// through one prompter, so that tests can script the answers and read what
// was asked.
class Prompter {
public:
    enum class Icona { Nessuna, Informazione, Avviso, Errore, Domanda };

    virtual ~Prompter() = default;
    // A box with an OK button.
    virtual void messaggio(const QString& testo, const QString& titolo, Icona icona) = 0;
    // Yes/No with the question icon; true for Yes.
    virtual bool domanda(const QString& testo, const QString& titolo) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                            const QString& predefinito) = 0;
};

Prompter& prompter();
// Takes no ownership; nullptr restores the default.
void impostaPrompter(Prompter* p);
// The default: the Qt dialogs (prompterqt.h) in every program that links
// them, PrompterTesto in one without widgets. Takes no ownership.
void impostaPrompterPredefinito(Prompter* p);

// For a program without windows: each box becomes one line on stderr and
// nothing waits for an answer; questions answer No, input boxes are
// cancelled.
class PrompterTesto : public Prompter {
public:
    void messaggio(const QString& testo, const QString& titolo, Icona icona) override;
    bool domanda(const QString& testo, const QString& titolo) override;
    std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                    const QString& predefinito) override;
};

// Answers from queues and records every request; for tests.
class PrompterScriptato : public Prompter {
public:
    enum class Tipo { Messaggio, Domanda, InputBox };
    struct Richiesta {
        Tipo tipo;
        QString testo;
        QString titolo;
        Icona icona;
        QString predefinito;
    };

    QList<Richiesta> richieste;
    QList<bool> risposteDomanda;                 // taken from the front
    QList<std::optional<QString>> risposteInput; // taken from the front
    bool rispostaDomandaPredefinita = false;     // when the queue is empty
    bool stampaRichieste = false;                // also write each request to stdout

    void messaggio(const QString& testo, const QString& titolo, Icona icona) override;
    bool domanda(const QString& testo, const QString& titolo) override;
    std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                    const QString& predefinito) override;

    QStringList testi() const;
    void svuota() { richieste.clear(); }
};
