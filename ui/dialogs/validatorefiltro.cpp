/*
 * Makes a text box obey filtraStringa by rewriting its text in place, instead of rejecting a key
 * or a paste.
 */
#include "validatorefiltro.h"

#include "filtri.h"

ValidatoreFiltro::ValidatoreFiltro(QString tipo, bool consentiPiu, QObject* parent)
    : QValidator(parent), tipo_(std::move(tipo)), consentiPiu_(consentiPiu)
{
}

QValidator::State ValidatoreFiltro::validate(QString& testo, int& posizione) const
{
    const QString filtrato = filtraStringa(testo, tipo_, consentiPiu_);
    if (filtrato != testo) {
        // Keep the cursor after the same characters it followed.
        posizione = filtraStringa(testo.left(posizione), tipo_, consentiPiu_).size();
        testo = filtrato;
    }
    // Always Acceptable, because by now the text already passes the filter.
    return Acceptable;
}
