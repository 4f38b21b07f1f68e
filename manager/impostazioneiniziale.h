#pragma once

#include <QString>
#include <QStringList>

// The restaurant's own set-up, asked once on a new data folder: its name,
// the covers of each zone, the hours of lunch and dinner and the weekly
// closing. The same settings stay in "Opzioni". No widgets here.

struct ImpostazioneRistorante {
    QString nome;                // signs the answers to customers; empty: none
    qint64 copertiFumatori = 0;  // covers of the zone; 0: no maximum
    qint64 copertiNonFumatori = 0;
    QString pranzoDalle;         // "12:00"
    QString pranzoAlle;
    QString cenaDalle;
    QString cenaAlle;
    int giornoChiusura = 0;      // 0 none, 1 Monday ... 7 Sunday
    QString pastoChiusura;       // "", "P" lunch, "C" dinner, "T" both
};

// The longest restaurant's name: it signs answers of 160 characters.
inline constexpr int kLunghezzaNomeRistorante = 20;

// The times offered for the meals, in order (the options show the same).
QStringList orariPranzoDalle();
QStringList orariPranzoAlle();
QStringList orariCenaDalle();
QStringList orariCenaAlle();

// The program's defaults, as a new data folder has them.
ImpostazioneRistorante impostazionePredefinita();
// As the in-memory settings hold it now.
ImpostazioneRistorante impostazioneAttuale();

// What is wrong with it, in Italian; empty when it can be saved.
QString controllaImpostazione(const ImpostazioneRistorante& i);

// Writes it into param and the in-memory settings, all together, and
// marks the restaurant as set up.
void salvaImpostazione(const ImpostazioneRistorante& i);

// Whether the restaurant still waits for its set-up: asked once a new data
// folder is found (richiediImpostazione), until salvaImpostazione.
bool ristoranteDaImpostare();
void richiediImpostazione();
