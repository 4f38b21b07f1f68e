#pragma once

#include <QList>
#include <QString>
#include <QWidget>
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
    // Yes/No with another icon than the question mark; true for Yes. By
    // default the plain question.
    virtual bool domandaConIcona(const QString& testo, const QString& titolo, Icona icona);
};

Prompter& prompter();
// Takes no ownership; nullptr restores the Qt prompter.
void impostaPrompter(Prompter* p);

// Shows real Qt dialogs, parented to the active window.
class QtPrompter : public Prompter {
public:
    void messaggio(const QString& testo, const QString& titolo, Icona icona) override;
    bool domanda(const QString& testo, const QString& titolo) override;
    std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                    const QString& predefinito) override;
    bool domandaConIcona(const QString& testo, const QString& titolo, Icona icona) override;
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
    bool domandaConIcona(const QString& testo, const QString& titolo, Icona icona) override;

    QStringList testi() const;
    void svuota() { richieste.clear(); }
};
