#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The outgoing queue as the staff see and control it: every SMS of smsout,
// newest first, read a page at a time so that a queue of hundreds of
// thousands of rows opens at once; cancelling what has not gone yet, a whole
// promotion included, and sending again what failed or whose outcome is
// unknown. No widgets here.

// The states and kinds by name, as the window shows them.
QString nomeStatoSMS(int stato);
QString nomeTipoSMS(int tipo);

// What the window shows. -1 / an invalid day / 0: no condition.
struct FiltroCoda {
    int stato = -1;
    int tipo = -1;
    QDate giorno;        // the day the SMS was queued
    qint64 campagna = 0;
};

struct RigaCoda {
    qint64 id = 0;
    int tipo = 0;
    int stato = 0;
    QString dest;
    QString nome;     // the booking's name, else the customer's, else empty
    QString testo;
    QString accodato; // "15/12/2026 10:03:00"
    QString inviato;  // empty until the gateway took it
    qint64 campagna = 0;
};

// Up to `quante` rows older than `primaDi` (0: from the newest), newest first.
QList<RigaCoda> paginaCoda(const FiltroCoda& filtro, qint64 primaDi, int quante);
qint64 contaCoda(const FiltroCoda& filtro);
// SMS waiting to be sent.
qint64 smsInAttesa();

// Cancels the rows that still wait (state 0); a row the gateway has claimed
// or sent meanwhile is not touched. A booking whose confirmation is
// cancelled no longer shows as confirmed; a cancelled reminder is not queued
// again. Returns how many were cancelled.
int annullaSMS(const QList<qint64>& ids);
// The same for every row of a promotion that still waits.
int annullaCampagna(qint64 campagna);
// Puts back in the queue the rows that failed (9) or whose outcome is
// unknown (3). Returns how many.
int inviaDiNuovoSMS(const QList<qint64>& ids);

struct Campagna {
    qint64 id = 0;
    QString creata;   // "15/12/2026 10:03"
    QString testo;
    QString gruppo;
    int numero = 0;
    int inAttesa = 0;
};
// Every promotion, newest first, with how many of its SMS still wait.
QList<Campagna> campagne();
// "15/12 10:03 - Chiusi per ferie... (120 SMS, 30 in attesa)".
QString descrizioneCampagna(const Campagna& c);
