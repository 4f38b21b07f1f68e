#pragma once

#include <QList>
#include <QString>

// How a text that staff type will travel as an SMS, and what it costs: the
// one rule behind every SMS box of the booking manager (promotions, custom
// SMS) and behind the checks made before such a text is queued.
//
// A text whose every character is in the GSM 7-bit alphabet (with its
// extension table) travels in it, and each character counts the septets it
// takes there ("€", "[", "{" ... count two). Any other text travels in UCS2,
// and each character counts its 16-bit units (an emoji counts two).

struct MisuraSMS {
    bool gsm7 = true;     // false: UCS2
    int caratteri = 0;    // characters as the alphabet counts them
    int disponibili = 0;  // the limit minus caratteri; below zero when over
    int sms = 0;          // SMS (parts of a concatenated SMS) to each recipient; 0 for no text
    QList<char32_t> nonInviabili; // characters no SMS can carry, each once, in order
};

MisuraSMS misuraSMS(const QString& testo, int massimo);

// The longest start of `testo` that fits `massimo` as misuraSMS counts it,
// never ending in half of a surrogate pair.
QString inizioCheSta(const QString& testo, int massimo);

// The characters that no SMS can carry: a control character other than a
// line break, half of a surrogate pair, a non-character. Everything else
// travels, in UCS2 where the GSM alphabet lacks it.
bool inviabile(char32_t codice);

// For the box: "Alfabeto GSM: 1 SMS per destinatario" and the like.
QString descrizioneInvio(const MisuraSMS& m);

// The message that stops a text holding characters no SMS can carry; empty
// when there is none.
QString avvisoNonInviabili(const MisuraSMS& m);
