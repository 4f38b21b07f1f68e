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
    // The same question with No as the default button, for commands that
    // destroy data: a stray Enter must not confirm them.
    virtual bool domandaPredefinitaNo(const QString& testo, const QString& titolo)
    {
        return domanda(testo, titolo);
    }
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                            const QString& predefinito) = 0;
    // Yes/No with another icon than the question mark; true for Yes. By
    // default the plain question.
    virtual bool domandaConIcona(const QString& testo, const QString& titolo, Icona icona);
    // The same with No as the default button. By default the question
    // with No as its default.
    virtual bool domandaConIconaPredefinitaNo(const QString& testo, const QString& titolo, Icona icona);
    // The text of an SMS in a multi-line box that shows how many of
    // `massimo` characters are left; line breaks never go in. nullopt when
    // cancelled. By default the one-line input box.
    virtual std::optional<QString> inputSMS(const QString& testo, const QString& titolo,
                                            const QString& predefinito, int massimo);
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
    enum class Tipo { Messaggio, Domanda, InputBox, InputSMS };
    struct Richiesta {
        Tipo tipo;
        QString testo;
        QString titolo;
        Icona icona;
        QString predefinito;
        int massimo = 0; // characters of an SMS box
        bool predefinitaNo = false; // a question whose default button is No
    };

    QList<Richiesta> richieste;
    QList<bool> risposteDomanda;                 // taken from the front
    QList<std::optional<QString>> risposteInput; // taken from the front (input box and SMS box)
    bool rispostaDomandaPredefinita = false;     // when the queue is empty
    bool stampaRichieste = false;                // also write each request to stdout

    void messaggio(const QString& testo, const QString& titolo, Icona icona) override;
    bool domanda(const QString& testo, const QString& titolo) override;
    bool domandaPredefinitaNo(const QString& testo, const QString& titolo) override;
    std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                    const QString& predefinito) override;
    bool domandaConIcona(const QString& testo, const QString& titolo, Icona icona) override;
    bool domandaConIconaPredefinitaNo(const QString& testo, const QString& titolo, Icona icona) override;
    std::optional<QString> inputSMS(const QString& testo, const QString& titolo,
                                    const QString& predefinito, int massimo) override;

    QStringList testi() const;
    void svuota() { richieste.clear(); }
};
