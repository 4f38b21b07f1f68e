#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Promotional SMS: one text queued in smsout for a whole group of customers,
// sent by the gateway at the next exchange.

// The longest promotional text.
inline constexpr int kMassimoPromozione = 135;

// Who gets the text.
enum class Destinatari { Vip, NeraLista, Assenti, Tutti };

// The absence periods offered for "Clienti assenti da più di": the visible
// text and the days.
struct PeriodoAssenza {
    QString testo;
    int giorni;
};
const QList<PeriodoAssenza>& periodiAssenza();
// An item of the list: the visible text, 30 blanks and the days.
QString voceAssenza(const PeriodoAssenza& p);
// The days of an item: the number in its last four characters (0 when none).
int giorniAssenza(const QString& voce);

// The phones of the chosen group, one SMS per phone: a phone that stands in
// several mittenti rows (or in two written forms, "+39..." and "3...") comes
// once, in the order of its first row. Administrators and black-listed
// customers never get a promotion: a phone that belongs to one of them is
// left out whatever its other rows say, so NeraLista finds nobody. Values
// that are not phone numbers (the time stamp of a manual booking without a
// phone) are left out too. For Assenti: the customers whose last booking is
// on or before `oggi` minus `giorni` days; customers without counters are
// left out.
// A phone that asked for no promotions (STOP) is left out too. `esclusi`,
// when given, counts the phones left out of the group and why.
struct EsclusiPromozione {
    int amministratori = 0; // administrators' phones
    int neraLista = 0;      // black-listed customers
    int senzaPubblicita = 0; // asked for no promotions
    int senzaTelefono = 0;  // rows without a phone number (a manual booking)
    int totale() const { return amministratori + neraLista + senzaPubblicita + senzaTelefono; }
};
QStringList destinatariPromozione(Destinatari scelta, int giorni, const QDate& oggi,
                                  EsclusiPromozione* esclusi = nullptr);
// "Esclusi: 1 amministratore, 2 clienti che hanno chiesto di non ricevere
// pubblicità (STOP)." Empty when nobody was left out.
QString testoEsclusi(const EsclusiPromozione& esclusi);

// The text staff type and the opt-out hint that ends every promotion, as
// the SMS carries them.
QString testoPromozione(const QString& testo);
// The hint with the blank before it: what staff cannot use of the 135
// characters.
QString chiusuraPromozione();

// Queues `testo` (already trimmed), ended by the opt-out hint, to every
// phone as one campaign: the campaign's row (text, day, number of SMS,
// `gruppo` the recipients as the staff chose them) and one SMS per phone,
// stato 0, no booking, today's day, pasto '-'. All rows in one transaction,
// so that a failure half-way queues nothing and a second try sends nobody
// the text twice. `avanzamento` hears the number of rows queued after each
// one. Returns the campaign's id.
qint64 accodaPromozione(const QString& testo, const QStringList& telefoni, const QDate& oggi,
                        const std::function<void(int)>& avanzamento = {}, const QString& gruppo = {});
