#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QSqlQuery;

// Command slots and their runners. Every statement of both programs goes
// through a runner: it is retried until it succeeds, every failure and every
// recovery is appended to "Ristavo.err", and after the slot's limit of
// failures the program tells the user and ends on the spot. Callers never
// check a result.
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

// One command slot: the last statement with its bound values, and the rows of
// its result (fetched at once, so the row count is known before reading and
// no statement stays open while other slots run).
class ComandoSQL {
public:
    ComandoSQL(QString nome, QString testoIniziale);

    const QString& nome() const { return nome_; }
    QString testo;       // statement text, "?" for each value
    QVariantList valori; // bound values in order

    // The result of the last query run on this slot.
    bool aperto() const { return aperto_; }
    int conteggio() const { return int(righe_.size()); }
    bool eof() const { return !aperto_ || corrente_ >= righe_.size(); }
    void primo() { corrente_ = 0; }
    void successivo() { ++corrente_; }
    // Field of the current row by column name (case-insensitive; a
    // "table.column" name is matched by its column) or by position.
    // A missing field or a row past the end gives a null QVariant.
    QVariant campo(const QString& colonna) const;
    QVariant campo(int posizione) const;
    // The field as text; Null gives "".
    QString testoCampo(const QString& colonna) const;
    QString testoCampo(int posizione) const;
    const QStringList& colonne() const { return colonne_; }
    void chiudi();
    // Rows that the last insert, update or delete of this slot changed.
    int righeCambiate() const { return cambiate_; }

    // The statement as written to the error log, with its values in place.
    QString testoConValori() const;

    // Runs the statement once; on failure fills the error number and text.
    bool esegui(int* numeroErrore, QString* descrizione);

private:
    int indice(const QString& colonna) const;
    bool leggiRisultato(QSqlQuery& q, int* numeroErrore, QString* descrizione);

    QString nome_;
    QStringList colonne_;
    QList<QVariantList> righe_;
    int corrente_ = 0;
    bool aperto_ = false;
    int cambiate_ = 0;
};

// The data environment: the four slots of each program.
struct DataEnvironment {
    ComandoSQL strSQL{QStringLiteral("strSQL"), QStringLiteral("select * from smsin")};
    ComandoSQL strSQL2{QStringLiteral("strSQL2"), QStringLiteral("select * from smsin")};
    ComandoSQL strSQL3{QStringLiteral("strSQL3"), QStringLiteral("select * from smsin")};
    ComandoSQL strSQL4{QStringLiteral("strSQL4"), QStringLiteral("select * from clienti")};
};
DataEnvironment& dbSMS();

// Work done in a nested moment (a timer that fires while other code waits)
// leaves the command slots as it found them: the code below it may still be
// reading the rows of one.
class SlotIntatti {
public:
    SlotIntatti() : salvati_(dbSMS()) {}
    ~SlotIntatti() { dbSMS() = salvati_; }
    SlotIntatti(const SlotIntatti&) = delete;
    SlotIntatti& operator=(const SlotIntatti&) = delete;

private:
    DataEnvironment salvati_;
};

// Which program runs: decides the limits of failed attempts per slot and the
// pause between attempts.
enum class Programma { Ristavo, Telvara };
void impostaProgramma(Programma p);
Programma programma();
// Failures before the stop for a slot (1..4) of the running program.
int limiteTentativi(int slot);

// The runners: run the statement last given to their slot. They return only
// when the statement has succeeded. The forms with arguments set the slot's
// text and values first.
void eseguiSQL();
void eseguiSQL2();
void eseguiSQL3();
void eseguiSQL4();
void eseguiSQL(const QString& sql, const QVariantList& valori = {});
void eseguiSQL2(const QString& sql, const QVariantList& valori = {});
void eseguiSQL3(const QString& sql, const QVariantList& valori = {});
void eseguiSQL4(const QString& sql, const QVariantList& valori = {});

// Runs slot strSQL4 and returns the first field of the first row as trimmed
// text: "-1" when there is no row, "0" for Null or empty text.
QString valoreSQL();
QString valoreSQL(const QString& sql, const QVariantList& valori = {});

// Runs an insert on slot strSQL3 and returns the key the database gave the
// new row (the column `chiave`, through "returning"): another workstation's
// row inserted meanwhile may well have a greater key.
qint64 inserisciConChiave(const QString& sql, const QVariantList& valori, const QString& chiave);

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
