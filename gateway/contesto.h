#pragma once

#include "trasporto.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

// Step interval divisor for tests (TELVARA_SCALA_TEMPI); 1 in production.
int scalaTempo(int millisecondi);

// The reply of one terminal command.
struct RispostaComando {
    QString testo;        // cleaned by PulisciSTR ("|" for CR, LF, "*", "#"), echo included
    QStringList righe;    // the lines as the terminal sent them, echo included
    bool ok = false;      // ended with OK
    bool errore = false;  // ended with an error result
    bool prompt = false;  // the "> " prompt for an SMS text came
    bool scaduto = false; // no final result in time
    // The terminal is gone (port closed or failing, or not a byte back): the
    // command was not answered, and no later one will be. The run is closing.
    bool lineaPersa = false;
};

// How a command takes part in an SMS submission.
enum class TipoComando { Normale, IntestazioneSMS, TestoSMS };

// Where a step of the chain leads: its success, its failure, the third way
// of its row, or nowhere (the step armed what comes next itself, or the run
// is closing).
enum class EsitoPasso { Ok, No, Altro, Fermo };

// What the parts of one run share: the line to the terminal and the commands
// sent on it (the heartbeat before each), the mode, the log, the messages
// for the operator, and the flags that close the run. The parts report
// through its signals; the run passes them on as its own.
class ContestoSessione : public QObject {
    Q_OBJECT
public:
    explicit ContestoSessione(QObject* parent = nullptr);

    TrasportoAT trasporto;
    QString modo;         // ON, OFF, IN, OUT, ADM, CRE or ASC
    bool ascolto = false; // mode ASC: the run that listens all day
    // The run is closing: a work step does nothing more, loops over entries
    // or queued SMS stop.
    bool inChiusura = false;
    // The terminal stopped answering: commands come back at once, unsent.
    bool lineaPersa = false;
    // Someone asked for the end (the window, a signal, the manager's FINE).
    bool fineRichiesta = false;
    // The line is closed and the end rows are written.
    bool conclusa = false;

    // The log lines are appended to this file too.
    void impostaFileLog(const QString& percorso) { fileLog_ = percorso; }
    // "hh:nn:ss - text", reported through rigaLog.
    void registra(const QString& messaggio);
    // The heartbeat in WORK_SMSG; within two seconds of the last one only
    // when forced.
    void aggiornaBattito(bool forzato = false);

    // One command to the terminal, with the heartbeat before it. Once the
    // line is lost it sends nothing and answers lineaPersa at once.
    RispostaComando eseguiComando(const QString& comando, TipoComando tipo = TipoComando::Normale);
    // Sent again until OK, at most `tentativi` times.
    RispostaComando conTentativi(const QString& comando, int tentativi);
    // Sent again only while no result at all came.
    RispostaComando finoARisultato(const QString& comando, int tentativi);

    // A message for the operator (a blocked SIM, a wrong PIN). A box would
    // hold the run, and its lock, until someone clicks it: the message is
    // queued in param for the booking manager, which shows it once the
    // exchange is over, and reported through avviso.
    void avvisa(const QString& testo, const QString& titolo);

signals:
    void rigaLog(const QString& riga);
    void avviso(const QString& testo, const QString& titolo);
    // Level of the last +CSQ (99: not known); debole: the weak-signal warning.
    void segnale(int livello, bool debole);

private:
    RispostaComando ripeti(const QString& comando, int tentativi, bool fineAncheConErrore);

    QDateTime ultimoBattito_;
    QString fileLog_; // TELVARA_LOG
};
