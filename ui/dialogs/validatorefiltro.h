#pragma once

#include <QValidator>

// Applies the key filter to every character of a text box, so that pasted
// text obeys the same rules as typed keys.
class ValidatoreFiltro : public QValidator {
    Q_OBJECT
public:
    ValidatoreFiltro(QString tipo, bool consentiPiu, QObject* parent);
    State validate(QString& testo, int& posizione) const override;

private:
    QString tipo_;
    bool consentiPiu_;
};
