#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The launcher of the gateway: one exchange with the GSM terminal in one mode
// ("ON", "IN", "OUT", "ADM", "CRE"). The gateway reports through the param
// row WORK_SMSG: time stamps while it works, "STOP" at its end.

// Runs one exchange and returns when the gateway has ended, has been given
// up, or was not started. False when no gateway was started (one at work
// already, statements grouped, nothing to send, the program missing).
bool inviaRicevi(const QString& modo);

// Starts the gateway in a mode without waiting for it (the listening, mode
// ASC). False when it could not start; the missing program is told.
bool lanciaTelvara(const QString& modo);

// Shows, through the prompter, the messages the gateway left for the
// operator (a blocked SIM, a wrong PIN), and forgets them. inviaRicevi calls
// it when its wait is over.
void mostraAvvisiGateway();

// True while inviaRicevi waits for a gateway.
bool scambioInCorso();

// A heartbeat is fresh while its time plus five minutes, by the minute, lies
// after the current time. Days count: one written at 23:58 is fresh until
// 00:03 and no longer, so a gateway that died never blocks the next day.
bool battitoFresco(const QDateTime& battito, const QDateTime& ora);

// ---- Seams --------------------------------------------------------------
// Starts a program without waiting for it; false when it could not start.
using Lanciatore = std::function<bool(const QString& programma, const QStringList& argomenti,
                                      const QString& cartella)>;
// nullptr (an empty function) restores QProcess::startDetached.
void impostaLanciatore(Lanciatore l);
// The gateway's executable: "telvara" beside the running program unless set.
QString percorsoTelvara();
void impostaPercorsoTelvara(const QString& percorso); // empty: the default

// The toolbar's "Invia / Ricevi" button: disabled while an exchange waits.
void impostaAbilitazioneScambio(std::function<void(bool)> abilita);
// What an exchange is doing, for the status bar: the text of the mode when
// the gateway starts, an empty text when the wait is over.
void impostaAvanzamentoScambio(std::function<void(const QString&)> avviso);
// "Ricezione degli SMS in corso..." and the like, one per mode.
QString testoAvanzamento(const QString& modo);
// Brings the main window to the front when the gateway has ended.
void impostaPortaInPrimoPiano(std::function<void()> primoPiano);

// The waiting loop reads WORK_SMSG every `intervalloMs`; it gives up after
// `silenzioSecondi` without any heartbeat (also when the gateway never wrote
// one at all).
void impostaAttesaScambio(int intervalloMs, int silenzioSecondi);
