/*
 * Measures how a typed text would travel as an SMS. misuraSMS walks the text by code point to
 * collect the characters no SMS can carry, asks pdu::septettiGsm for the septet count (below zero
 * when any character lacks a GSM form), and lets pdu::dividiTesto split the text in the chosen
 * encoding to count the parts. inizioCheSta cuts a text down to a limit by the same counting, and
 * descrizioneInvio and avvisoNonInviabili turn a measure into the box's messages.
 */
#include "testosms.h"

#include "pdu.h"

#include <QStringList>

bool inviabile(char32_t codice)
{
    if (codice == U'\n' || codice == U'\r')
        return true;
    if (QChar::isSurrogate(codice) || QChar::isNonCharacter(codice))
        return false;
    return QChar::category(codice) != QChar::Other_Control;
}

MisuraSMS misuraSMS(const QString& testo, int massimo)
{
    MisuraSMS m;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        char32_t codice = testo.at(i).unicode();
        // A high surrogate followed by a low one is joined into one code point; a lone half stays
        // as it is and inviabile rejects it.
        if (QChar::isHighSurrogate(codice) && i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate())
            codice = QChar::surrogateToUcs4(testo.at(i), testo.at(++i));
        if (!inviabile(codice) && !m.nonInviabili.contains(codice))
            m.nonInviabili << codice;
    }
    const int septetti = pdu::septettiGsm(testo);
    m.gsm7 = septetti >= 0;
    // In UCS2 the count is 16-bit units, so an emoji adds two through testo.size().
    m.caratteri = m.gsm7 ? septetti : int(testo.size());
    m.disponibili = massimo - m.caratteri;
    // An empty text is never split and keeps sms at 0.
    if (!testo.isEmpty())
        m.sms = int(pdu::dividiTesto(testo, m.gsm7 ? pdu::Codifica::Gsm7 : pdu::Codifica::Ucs2).parti.size());
    return m;
}

QString inizioCheSta(const QString& testo, int massimo)
{
    if (misuraSMS(testo, massimo).disponibili >= 0)
        return testo;
    // Grows the start one character at a time while it fits: septets while
    // every character is in the GSM alphabet, 16-bit units from the first
    // one that is not.
    int septetti = 0;
    bool gsm = true;
    qsizetype fine = 0;
    while (fine < testo.size()) {
        const bool coppia = testo.at(fine).isHighSurrogate() && fine + 1 < testo.size()
            && testo.at(fine + 1).isLowSurrogate();
        const qsizetype passo = coppia ? 2 : 1;
        if (gsm) {
            // Example with massimo 5 and "ab€cd": a and b give 1 each, € gives 2 (total 4), c
            // gives 5, and d would give 6, so the result is "ab€c".
            const int s = pdu::septettiGsm(testo.mid(fine, passo));
            if (s < 0)
                gsm = false;
            else
                septetti += s;
        }
        // Once a piece is outside the GSM alphabet, gsm stays false and the septets counted so far
        // are dropped. From then on the whole start counts as 16-bit units, as UCS2 would count
        // it.
        const qsizetype conto = gsm ? septetti : fine + passo;
        if (conto > massimo)
            break;
        fine += passo;
    }
    return testo.left(fine);
}

QString descrizioneInvio(const MisuraSMS& m)
{
    // qMax makes an empty text read as one SMS rather than zero.
    const QString quanti = QString::number(qMax(1, m.sms)) + QStringLiteral(" SMS per destinatario");
    if (m.gsm7)
        return QStringLiteral("Alfabeto GSM: ") + quanti;
    return QStringLiteral("Caratteri speciali (alfabeto UCS2): ") + quanti;
}

QString avvisoNonInviabili(const MisuraSMS& m)
{
    if (m.nonInviabili.isEmpty())
        return {};
    // Such characters are mostly invisible: they are named by their code.
    QStringList codici;
    for (const char32_t c : m.nonInviabili)
        codici << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Il testo contiene caratteri che non possono essere inviati via SMS (")
        + codici.join(QStringLiteral(", ")) + QStringLiteral("). Toglierli e riprovare.");
}
