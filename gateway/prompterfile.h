#pragma once

#include "prompter.h"

// Test seam: with TELVARA_MESSAGGI set, every message box is appended to that
// file as one JSON line {"titolo", "testo", "icona"} instead of being shown,
// so an offscreen run never blocks on a dialog. Questions answer No.
class PrompterFile : public Prompter {
public:
    explicit PrompterFile(QString percorso) : percorso_(std::move(percorso)) {}
    void messaggio(const QString& testo, const QString& titolo, Icona icona) override;
    bool domanda(const QString& testo, const QString& titolo) override;
    std::optional<QString> inputBox(const QString& testo, const QString& titolo,
                                    const QString& predefinito) override;

private:
    void scrivi(const QString& tipo, const QString& testo, const QString& titolo, int icona);
    QString percorso_;
};
