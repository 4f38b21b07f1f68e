#pragma once

#include "prompter.h"

// Shows real Qt dialogs, parented to the active window. The default prompter
// of every program that links the library "common".
class QtPrompter : public Prompter {
public:
    void messaggio(const QString& testo, const QString& titolo, Icona icona) override;
    bool domanda(const QString& testo, const QString& titolo) override;
    bool domandaPredefinitaNo(const QString& testo, const QString& titolo) override;
    std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                    const QString& predefinito) override;
    bool domandaConIcona(const QString& testo, const QString& titolo, Icona icona) override;
    bool domandaConIconaPredefinitaNo(const QString& testo, const QString& titolo, Icona icona) override;
    std::optional<QString> inputSMS(const QString& testo, const QString& titolo,
                                    const QString& predefinito, int massimo) override;
};
