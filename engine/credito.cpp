/*
 * Reads the remaining credit out of an operator's answer SMS and warns when that credit is running
 * low. The leggiCreditoTIM and leggiCreditoVodafone functions each pass their operator's marks to
 * leggiCredito. leggiCredito stores the amount it finds in opzioni().VAL_CREDIT and in the
 * VAL_CREDIT parameter. avvisaCreditoBasso later reads that same VAL_CREDIT back.
 */
#include "motore.h"

#include "italiano.h"
#include "opzioni.h"
#include "prompter.h"

namespace {

// The amount between two marks of an operator's answer; nothing when the
// marks are missing or hold no number.
void leggiCredito(QString testo, const QString& operatore, const QString& inizio,
                  Qt::CaseSensitivity casoInizio, int salto, const QString& fine,
                  Qt::CaseSensitivity casoFine)
{
    testo.remove('|');
    if (!testo.contains(operatore, Qt::CaseInsensitive))
        return;
    const qsizetype a = testo.indexOf(inizio, 0, casoInizio);
    const qsizetype b = testo.indexOf(fine, 0, casoFine);
    if (a < 0 || b < 0)
        return;
    // Replacing one character with another keeps every position, so the offsets a and b found
    // above still point at the same marks.
    testo.replace('.', ',');
    // The skip counts from the start of the start mark: for TIM, 7 is the length of "RESIDUO"; for
    // Vodafone, 10 reaches three characters past "Dispon.".
    const qsizetype da = a + salto;
    if (b <= da) // the end mark before the amount: no amount
        return;
    const auto importo = leggiNumero(testo.mid(da, b - da));
    if (!importo)
        return;
    const QString valore = formattaImporto(*importo);
    opzioni().VAL_CREDIT = valore;
    scriviParametro(QStringLiteral("VAL_CREDIT"), valore);
}

} // namespace

void leggiCreditoTIM(const QString& messaggio)
{
    leggiCredito(messaggio, QStringLiteral("TIM"), QStringLiteral("RESIDUO"), Qt::CaseInsensitive, 7,
                 QStringLiteral("EURO"), Qt::CaseInsensitive);
}

void leggiCreditoVodafone(const QString& messaggio)
{
    leggiCredito(messaggio, QStringLiteral("VODAFONE"), QStringLiteral("Dispon."),
                 Qt::CaseSensitive, 10, QStringLiteral(", Ult"), Qt::CaseSensitive);
}

void avvisaCreditoBasso()
{
    const auto importo = leggiNumero(opzioni().VAL_CREDIT);
    if (!importo || *importo <= 0 || *importo >= 5)
        return;
    // In cents, so that a half is a half: the price is 12 cents.
    const qint64 centesimi = qRound64(*importo * 100);
    // Rounding is half to even. For example, 1.50 gives 150 cents, which is 12 SMS with a
    // remainder of 6, and 12 is even, so the count stays 12. 1.62 gives 13 with a remainder of 6,
    // and 13 is odd, so the count becomes 14. 1.00 gives 8 with a remainder of 4, which stays 8.
    qint64 sms = centesimi / 12;
    const qint64 resto = centesimi % 12;
    if (resto * 2 > 12 || (resto * 2 == 12 && sms % 2 == 1))
        ++sms;
    prompter().messaggio(QStringLiteral("Il credito residuo è inferiore ai 5 euro. Sarà possibile "
                                        "inviare ancora ")
                             + QString::number(sms)
                             + QStringLiteral(" SMS. \nEffettuare quanto prima una ricarica!"),
                         QStringLiteral("Attenzione!"), Prompter::Icona::Errore);
}
