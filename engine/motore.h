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
#include <functional>
#include <optional>

// ---- SMS command parser -------------------------------------------------
// The commands of the SMS language; Scartato is a text that is none of them.
enum class ComandoSMS {
    Scartato,
    Prenota,  // "PREN": a customer books a table
    Cancella, // "CANC": a customer cancels the booking of a day
    Stato,    // "STAT": an administrator asks for the figures of a day
    Avvia,    // "INIT": an administrator switches automatic acceptance on
    Ferma,    // "STOP": an administrator switches it off
};

// What analizzaSMS read in one text. Each command fills only its own fields.
struct SMSLetto {
    ComandoSMS comando = ComandoSMS::Scartato;
    // Scartato: the reason, a message followed by the offending text.
    QString motivo;

    // Prenota.
    QString nome;           // in capitals
    QString copertiScritti; // the covers field as written
    qint64 coperti = 0;     // a whole number from 1 to kMassimoCoperti
    QString giornoScritto;  // the day field as written, in capitals
    QString ora;            // the time digits: "20", "2030"
    QString zona;           // "F" smoking, "N" non-smoking
    QString note;           // each notes field followed by one blank

    // Prenota, Cancella, Stato.
    QDate giorno;
    QString pasto; // "P" lunch, "C" dinner; Cancella: "" when no meal was named

    bool valido() const { return comando != ComandoSMS::Scartato; }
};

// Reads one received text. Uses the clock and the meal limits of opzioni();
// reads and writes no database.
SMSLetto analizzaSMS(const QString& messaggio, const QDateTime& data_invio, const QDateTime& data_ricez);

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

// ---- Customers ---------------------------------------------------------------
// A phone's customer row as a booking needs it.
struct Cliente {
    qint64 id = 0;
    // The row's tipo: "V", "B", ... ; "0" for an ordinary customer; "" for
    // one registered just now.
    QString categoria;
};
// The customer row of `telefono` as written (the oldest, when there are
// several); an administrator's row is not a customer's. nullopt when none.
std::optional<Cliente> trovaCliente(const QString& telefono);
// The customer row of `telefono`, or a new one named `nome` with its
// counters at zero. Both the SMS bookings and the manual ones register here;
// run inside the caller's transaction.
Cliente trovaORegistraCliente(const QString& telefono, const QString& nome);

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
