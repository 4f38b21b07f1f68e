#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The texts the restaurant sends its customers of its own accord or in
// answer to STOP, ATTIVA, SI and NO: each with the text shipped with the
// program, the fields it may use, and what staff wrote in its place in
// "Opzioni" (an empty setting stands for the text shipped).

enum class TestoCliente {
    Promemoria,   // the reminder of the day before
    RispostaSi,   // a reminder confirmed
    RispostaNo,   // a reminder answered with NO: the booking cancelled
    Disdetta,     // to the administrators: a customer cancelled with NO
    Rifiuto,      // the staff refused a waiting booking
    Cancellazione, // the staff cancelled a booking
    Modifica,     // the staff changed the day, the time or the covers
    Aiuto,        // how to book, to the sender of an unreadable SMS
    Stop,         // promotions stopped
    Attiva,       // promotions again
    Pubblicita,   // the short hint at the end of every promotion
};

struct DescrizioneTesto {
    TestoCliente testo;
    QString chiave;      // the OPZ_TXT... setting
    QString titolo;      // as "Opzioni" lists it
    QString predefinito; // the text shipped
    QStringList campi;   // the fields it may use: "{nome}", "{giorno}" ...
};

// Every text, in the order "Opzioni" lists them.
const QList<DescrizioneTesto>& testiClienti();
const DescrizioneTesto& descrizioneTesto(TestoCliente t);

// The text in force: the setting, or the text shipped when it is empty.
QString testoCliente(TestoCliente t);

// The values of the fields for one booking.
struct CampiTesto {
    QString ristorante; // OPZ_DENOM
    QString nome;
    QDate giorno;
    QString ora;        // as stored: "2030", "20"
    qint64 coperti = 0;
};
// The fields of a booking (the restaurant's name included); `trovata`
// false when there is no such booking.
CampiTesto campiPrenotazione(qint64 idBook, bool* trovata = nullptr);

// The longest name a text carries: a name typed by the customer must not
// push the rest of the text out of one SMS.
inline constexpr int kMassimoNomeTesti = 15;

// The text with its fields put in: {ristorante}, {nome}, {giorno} ("venerdì
// 3 maggio"), {ora} ("20:30"), {coperti}; anything else between braces is
// left as written. The values are never read again as fields, whatever they
// hold. A text that starts with the restaurant's name when there is none
// loses the signs left in front ("{ristorante}: domani" gives "Domani").
QString componiTesto(const QString& modello, const CampiTesto& campi);

// The text with the longest values its fields can take, to measure it.
QString testoPiuLungo(const QString& modello);

// "20:30" for the stored "2030" or "20"; the text as it is when it makes no time.
QString orarioLeggibile(const QString& ora);
