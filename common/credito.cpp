#include "credito.h"

#include "italiano.h"

#include <QRegularExpression>

bool eCodiceUSSD(const QString& codice)
{
    static const QRegularExpression ussd(QStringLiteral("^[*#][*#0-9]{0,18}#$"));
    return ussd.match(codice).hasMatch();
}

std::optional<double> importoInEuro(const QString& risposta)
{
    // A figure: digits with at most one decimal part, by comma or point.
    static const QRegularExpression prima(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*(?:€|euro\\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dopo(QStringLiteral("(?:€|\\beuro)\\s*:?\\s*(\\d+(?:[.,]\\d+)?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString testo = QString(risposta).remove(QLatin1Char('|'));
    const QRegularExpressionMatch a = prima.match(testo);
    const QRegularExpressionMatch b = dopo.match(testo);
    // The mark met first decides; a figure before it wins a tie.
    QString cifra;
    if (a.hasMatch() && (!b.hasMatch() || a.capturedEnd(0) <= b.capturedEnd(0)))
        cifra = a.captured(1);
    else if (b.hasMatch())
        cifra = b.captured(1);
    else
        return std::nullopt;
    return leggiNumero(cifra);
}
