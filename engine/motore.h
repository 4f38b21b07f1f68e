#pragma once

// Public face of the GUI-free booking engine: what the main window, the
// dialogs and the tests call. Implementations live in the units of this
// folder (parser, ricevi, prenotazione, risposte, credito, figure).

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <optional>

// ---- SMS command parser -------------------------------------------------
// Nine text slots of the last parsed command and the rejection reason.
extern std::array<QString, 9> campiSMS;
extern QString motivoScarto;
// True when `messaggio` is a valid command (campiSMS filled), else false
// with motivoScarto set. Uses the clock and the meal limits of opzioni().
bool analizzaSMS(const QString& messaggio, const QDateTime& data_invio,
                 const QDateTime& data_ricez);

// The most covers one booking may ask for, by SMS or by hand: beyond it a
// number is a typing slip, not a table.
inline constexpr qint64 kMassimoCoperti = 9999;

// The time of a booking as written, digits only: "20" is 20:00, "2030" and
// "930" are 20:30 and 9:30. nullopt when the digits make no time of day.
std::optional<QTime> orarioPrenotazione(const QString& ora);
// A booking for `giorno` at `ora` that `istante` has already passed: a time
// of that very day before the current minute. A time that makes no time of
// day is never past.
bool orarioGiaPassato(const QDate& giorno, const QString& ora, const QDateTime& istante);

// ---- Incoming SMS processing --------------------------------------------
// Processes every smsin row with stato 0 (each in a transaction of its own)
// and returns the status-bar text: "Nessuna nuova prenotazione" or
// "Nuove prenotazioni in arrivo: " + n.
QString Ricevi();
// Called after each SMS that Ricevi has processed (the window shows the busy
// pointer once a batch takes longer than a moment). Empty: nothing.
void impostaAvanzamentoRicevi(std::function<void()> dopoOgniSMS);

// ---- Answer SMS composer -------------------------------------------------
// A text to a customer signed with the restaurant's name (OPZ_DENOM): "... -
// Da Mario", at most `massimo` characters, the text cut to make room for the
// name; the text alone (cut) when no name is set. Every answer to a booking
// goes through it.
QString firmaRistorante(const QString& testo, int massimo = 160);
// `tipoSMS`: the kind of the queued row (common/tiposms.h); 1 is an answer.
void accodaConferma(const QString& id_book, const QString& testo, int tipoSMS = 1);
void accodaAttesa(const QString& id_book);
void avvisaAmministratori(const QString& testo);
// Switches automatic acceptance (0 off, 1 on): writes OPZ_COPAUTO, reports the
// new state to the "Auto" button, alerts the administrators on a change.
void impostaAutomatico(int valore);
// The remembered state of automatic acceptance (the "Auto" button's tag);
// set by the window at start from OPZ_COPAUTO.
int tagAutomatico();
void impostaTagAutomatico(int valore);
// Called by impostaAutomatico with the new state (true = on); the main
// window connects its "Auto" button here.
void impostaNotificaAutomatico(std::function<void(bool)> notifica);

// ---- Credit answers and low-credit warning -------------------------------
void leggiCreditoTIM(const QString& messaggio);
void leggiCreditoVodafone(const QString& messaggio);
// Shows the low-credit message through the prompter when 0 < credit < 5.
void avvisaCreditoBasso();

// ---- Day figures and status reply -----------------------------------------
struct FigureGiorno {
    int inAttesa = 0;     // bookings 'L'
    int accettate = 0;    // bookings 'A'
    int smsConferma = 0;  // smsout rows with id_book_rif > 0
    int cancellate = 0;   // bookings 'C'
    int scartati = 0;     // smsin rows with stato 9, every day
    // Covers by zone (0 smoking, 1 non-smoking) and state (0 waiting,
    // 1 accepted not confirmed, 2 confirmed, 3 cancelled).
    int coperti[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};
FigureGiorno figureGiorno(const QDate& giorno, const QString& pasto);
// The days from `primo` to `ultimo` that have bookings not cancelled, of
// either meal, in order: the calendar marks them.
QList<QDate> giorniConPrenotazioni(const QDate& primo, const QDate& ultimo);
// The status SMS text for an administrator ("CENA di sab 20 nov. IN ATTESA: ...").
QString testoStato(const QDate& giorno, const QString& pasto, const FigureGiorno& f);
// Reply mode of the day status: queues the status SMS for telAdmin.
void rispondiStato(const QString& telAdmin, const QDate& giorno, const QString& pasto);

// ---- Sample messages ---------------------------------------------------------
// The received SMS loaded on the very first start, as (sender, text) in the
// order in which they are stored; they try out every kind of answer.
const QList<QPair<QString, QString>>& messaggiEsempio();
