#pragma once

#include "runner.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

// Queries and changes behind the customers list and the customer card, and
// the letter ranges shared with the options dialog. No widgets here.

// ---- Letter ranges ------------------------------------------------------------

// 0 "A - G", 1 "H - P", 2 "Q - Z", 3 "Tutti".
inline constexpr int kNumeroIntervalli = 4;
QString didascaliaIntervallo(int indice);
// The condition to append to a query on mittenti for a range, with its
// values added to `valori`; empty for "Tutti". Every customer falls in
// exactly one of the three ranges: "Garda" in "A - G", "Paolo" in "H - P",
// "Zanni" in "Q - Z"; a name that starts with a digit or a sign in "A - G".
QString condizioneIntervallo(int indice, QVariantList& valori);

// ---- Categories -----------------------------------------------------------------

// The list icon of a customer's category: 6 V.I.P., 2 black list, 0 none.
int iconaCategoria(const QString& tipo);

// ---- Customers list ---------------------------------------------------------------

inline constexpr int kColonneClienti = 8;
inline constexpr int kColonnaUltimaPren = 5;

// One customer as the list shows it.
struct RigaCliente {
    qint64 id = 0;
    int icona = 0;
    // "Cliente", "PREN", "Coperti", "CANC", "MODI", "Ultima PREN", "Assenze"
    // (bookings marked "Non presentato"), "Telefono".
    QString testi[kColonneClienti];
    // The last booking's day as yyyy-mm-dd: the column sorts by it.
    QString ultimaPrenISO;
};

// A day as the customers' window and card show it: "18/12/2026".
QString dataCliente(const QDate& giorno);
// The phone as shown: empty for the stand-in number of a booking taken
// without one.
QString telefonoCliente(const QString& telefono);

// The customers of a letter range that have counters, most bookings first.
// The caller holds the rows, so it can let the window work while it walks
// them.
Righe interrogaClienti(int intervallo);
// One row of interrogaClienti's result as the list shows it.
RigaCliente rigaCliente(const Riga& rs);

// Puts the customers into a category ('V', 'B', or '' for none), all together.
void impostaCategoria(const QList<qint64>& ids, const QString& tipo);
// Takes the customers out of a category ('V' or 'B'), all together; one of
// them in the other category keeps it, so that taking a group off the V.I.P.
// list never lifts a black-listing.
void togliCategoria(const QList<qint64>& ids, const QString& tipo);
// Removes the customers with their counters and all their bookings, all
// together or not at all. Their SMS stay.
void eliminaClienti(const QList<qint64>& ids);

// ---- Customer card --------------------------------------------------------------

struct SchedaCliente {
    bool trovata = false;
    QString nominativo;
    QString telefono; // without surrounding blanks
    QString tipo;
    QString ultimaPren;
    QString totPren;
    QString totCanc;
    QString totModi;
    QString totAssenze;      // bookings marked "Non presentato"
    bool senzaPubblicita = false; // the phone asked for no promotions (STOP)
};
SchedaCliente leggiScheda(qint64 id);

// The last booking's day: "venerdì 18/12/2026" from today on, "14/12/2026 (1
// gg. fa)" before; empty when there is none.
QString testoUltimaPren(const QString& ultimaPren, const QDate& oggi);

struct SmsCliente {
    QString ricevuto;  // "15/12/2026 10:00"
    QString messaggio; // without surrounding blanks
};
// The SMS received from a phone, newest first.
QList<SmsCliente> smsCliente(const QString& telefono);

// Stores the card: the name exactly as given and the category ('V', 'B',
// '0').
void salvaScheda(qint64 id, const QString& nominativo, const QString& tipo);
