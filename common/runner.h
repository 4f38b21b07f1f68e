#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

// The statement runners. Every statement of both programs goes through one:
// it is retried until it succeeds, every failure and every recovery is
// appended to "Ristavo.err", and after the program's limit of failures for
// that kind of statement the program tells the user and ends on the spot.
// Callers never check a result: each call returns its own rows or count,
// held by the caller, so nothing run meanwhile (a timer during a pause, a
// helper) can replace them.
//
// Statements are SQLite text with "?" placeholders; every value is bound,
// never spliced into the text. A QString binds as text (a null QString as
// ''); only an invalid QVariant() binds NULL.

// A value bound like any text but written as asterisks in the error log
// (the SIM's PIN).
struct ValoreSegreto {
    QString testo;
};
Q_DECLARE_METATYPE(ValoreSegreto)
inline QVariant segreto(const QString& testo)
{
    return QVariant::fromValue(ValoreSegreto{testo});
}

// One row of a result. Fields by column name (case-insensitive; a
// "table.column" name is matched by its column) or by position; a missing
// field gives a null QVariant.
class Riga {
public:
    Riga() = default;
    Riga(std::shared_ptr<const QStringList> colonne, QVariantList valori);

    QVariant campo(const QString& colonna) const;
    QVariant campo(int posizione) const;
    // The field as text; Null gives "".
    QString testoCampo(const QString& colonna) const;
    QString testoCampo(int posizione) const;
    const QStringList& colonne() const;
    int numeroCampi() const { return int(valori_.size()); }

private:
    std::shared_ptr<const QStringList> colonne_;
    QVariantList valori_;
};

// The rows of a query, all fetched at once: no statement stays open while
// the caller walks them.
class Righe {
public:
    Righe() = default;
    Righe(QStringList colonne, QList<QVariantList> valori);

    int conteggio() const { return int(righe_.size()); }
    bool isEmpty() const { return righe_.isEmpty(); }
    const Riga& at(int i) const { return righe_.at(i); }
    const Riga& operator[](int i) const { return righe_.at(i); }
    const Riga& first() const { return righe_.first(); }
    QList<Riga>::const_iterator begin() const { return righe_.cbegin(); }
    QList<Riga>::const_iterator end() const { return righe_.cend(); }
    const QStringList& colonne() const;

private:
    std::shared_ptr<const QStringList> colonne_;
    QList<Riga> righe_;
};

// What a statement does; it decides how many failed attempts the program
// bears before the stop.
enum class Operazione {
    ScorrereRighe, // a query whose rows are walked
    LeggereUno,    // a query for one row or one value
    Scrivere,      // insert, update, delete, schema, transaction bounds
};

// Which program runs: decides the limits of failed attempts and the pause
// between attempts.
enum class Programma { Ristavo, Telvara };
void impostaProgramma(Programma p);
Programma programma();
// Failures before the stop for a kind of statement of the running program.
int limiteTentativi(Operazione operazione);

// A query whose rows the caller walks.
Righe righeSQL(const QString& sql, const QVariantList& valori = {});
// A query for one row: the first row, nullopt when there is none.
std::optional<Riga> rigaSQL(const QString& sql, const QVariantList& valori = {});
// The first field of the first row as trimmed text: "-1" when there is no
// row, "0" for Null or empty text (so a sum or a maximum over no rows is
// "0"). Whole numbers come out as plain decimal digits.
QString valoreSQL(const QString& sql, const QVariantList& valori = {});
// An insert, update, delete or any statement without rows; returns the rows
// it changed.
int scriviSQL(const QString& sql, const QVariantList& valori = {});
// An insert that returns the key the database gave the new row (the column
// `chiave`, through "returning"): another workstation's row inserted
// meanwhile may well have a greater key.
qint64 inserisciConChiave(const QString& sql, const QVariantList& valori, const QString& chiave);

// A statement as the error log writes it: the text with its values in place,
// secrets as asterisks.
QString testoConValori(const QString& sql, const QVariantList& valori);

// Waits `n` whole seconds of the clock while the window keeps handling its
// events.
void attendiSecondi(int n);
// Lets the window handle its events for a short moment.
void lasciaLavorare(int millisecondi);
// CR LF.
QString aCapo();

// Groups statements so that they take effect together or not at all. Nested
// groups join the outermost one. A group left without conferma() is undone.
class Transazione {
public:
    Transazione();
    ~Transazione();
    void conferma();
    Transazione(const Transazione&) = delete;
    Transazione& operator=(const Transazione&) = delete;

private:
    bool chiusa_ = false;
};

// True while a group is open and not yet confirmed or undone.
bool transazioneAperta();

// Drops the prepared statements kept by the runners; called when the
// connection closes.
void svuotaCacheComandi();

// Test seams: the pause between failed attempts (default: one second in the
// booking manager, a short burst of event handling in the gateway) and what
// happens at the stop (default: end the process at once).
void impostaPausaTentativi(std::function<void()> pausa);
void impostaArresto(std::function<void()> arresto);

