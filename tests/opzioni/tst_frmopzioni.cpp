/*
 * Qt Test suite for the options dialog frmOpzioni, run against a fresh sample archive inside its
 * own temporary directory for every test. init() builds and opens the database, resets the
 * scripted prompter and reloads the options, and cleanup() closes it and deletes the directory, so
 * no test sees rows left by another. Tests reach the dialog's controls by object name and drive
 * them with setters, clicks or synthetic key events. They then check the param and mittenti
 * tables, the in-memory copies from opzioni() and opzioniGateway(), and the messages and questions
 * recorded by PrompterScriptato. Save failures are provoked with statements from istruzioniGuasto
 * and reach the test as a thrown ArrestoSimulato.
 */
#include "../postgres/archivioprova.h"
#include "database.h"
#include "frmopzioni.h"
#include "motore.h"
#include "opzioni.h"
#include "prompter.h"
#include "runner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Thrown by the stop handler installed in initTestCase: a save that would stop the program unwinds
// back into the test that called applicaMod, where it can be caught.
struct ArrestoSimulato {};

// Thirty spaces separate the visible text of the closing combos from the code stored after it: for
// example, item 1 of cGiornoChiusura is the Italian name of day 1, these spaces, then "1".
const QString kTrenta(30, QLatin1Char(' '));

// Looks a child widget up by object name and type. A missing child, or one of another type
// (findChild then gives null), aborts the whole run with qFatal instead of returning null, so a
// renamed control is reported at once rather than as a crash later.
template <class T>
T* controllo(const QWidget& finestra, const char* nome)
{
    T* w = finestra.findChild<T*>(QString::fromLatin1(nome));
    if (!w)
        qFatal("controllo mancante: %s", nome);
    return w;
}

// Value of a param row; a null QString when the row is missing.
QString parametro(const QString& chiave)
{
    QSqlQuery q(connessione());
    q.prepare(QStringLiteral("select valore from param where chiave = ?"));
    q.addBindValue(chiave);
    q.exec();
    if (!q.next())
        return QString();
    const QString v = q.value(0).toString();
    // A stored SQL NULL becomes an empty but non-null string, so callers can still tell "row
    // present but empty" from "row absent" with isNull(); salvataggioCompleto relies on this for
    // the dropped port.
    return v.isNull() ? QStringLiteral("") : v;
}

// Runs a query that yields one value, such as a count, and returns its first column as an int. A
// failed query or an empty result reads an invalid QVariant, which converts to 0.
int righe(const QString& sql)
{
    QSqlQuery q(connessione());
    q.exec(sql);
    q.next();
    return q.value(0).toInt();
}

// QVERIFY inside a void helper records the failure and returns from this function only; the
// calling test keeps running, already marked as failed.
void scriviParam(const QString& chiave, const QString& valore)
{
    QSqlQuery q(connessione());
    q.prepare(QStringLiteral("insert into param (chiave, valore) values (?, ?)"));
    q.addBindValue(chiave);
    q.addBindValue(valore);
    QVERIFY(q.exec());
}

// Inserts a customer and returns its id, read back as the largest id_mittente, which is the new
// row while ids grow with each insert. The category is a QVariant so that a test can store SQL
// NULL (an invalid QVariant) as well as text.
qint64 aggiungiCliente(const QString& nome, const QVariant& tipo, const QString& telefono = QStringLiteral("3330000000"))
{
    QSqlQuery q(connessione());
    q.prepare(QStringLiteral("insert into mittenti (nominativo, telefono, tipo) values (?, ?, ?)"));
    q.addBindValue(nome);
    q.addBindValue(telefono);
    q.addBindValue(tipo);
    q.exec();
    q.exec(QStringLiteral("select max(id_mittente) from mittenti"));
    q.next();
    return q.value(0).toLongLong();
}

// Keeps the raw QVariant so tests can check a category for SQL NULL with isNull() as well as
// compare it as text.
QVariant tipoDi(qint64 id)
{
    QSqlQuery q(connessione());
    q.prepare(QStringLiteral("select tipo from mittenti where id_mittente = ?"));
    q.addBindValue(id);
    q.exec();
    q.next();
    return q.value(0);
}

// Every row of a table as text, to compare a database before and after.
QStringList istantanea(const QString& sql)
{
    QStringList out;
    QSqlQuery q(connessione());
    q.exec(sql);
    while (q.next()) {
        QStringList campi;
        // Each row becomes its fields joined by '|', with SQL NULL written as <null> so it cannot
        // be mistaken for an empty string; a row (OPZ_PIN, NULL) becomes "OPZ_PIN|<null>".
        for (int i = 0; i < q.record().count(); ++i)
            campi << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << campi.join(QLatin1Char('|'));
    }
    return out;
}

// Item texts in display order, so a comparison checks both content and order.
QStringList nomi(const QListWidget* lista)
{
    QStringList out;
    for (int i = 0; i < lista->count(); ++i)
        out << lista->item(i)->text();
    return out;
}

// Customer ids stored under Qt::UserRole on each item. Comparing the ids of two lists proves they
// hold the same customers in the same order, not only the same names.
QList<qint64> ids(const QListWidget* lista)
{
    QList<qint64> out;
    for (int i = 0; i < lista->count(); ++i)
        out << lista->item(i)->data(Qt::UserRole).toLongLong();
    return out;
}

// Ticks the single item whose text equals the name exactly. Zero or several matches fail the test
// with the name as message, and QVERIFY2 returns before first() is reached on an empty result.
void spunta(QListWidget* lista, const QString& nome)
{
    const auto trovate = lista->findItems(nome, Qt::MatchExactly);
    QVERIFY2(trovate.size() == 1, qPrintable(nome));
    trovate.first()->setCheckState(Qt::Checked);
}

// True when no item is checked or partially checked. An empty list counts as having no ticks.
bool nessunaSpunta(const QListWidget* lista)
{
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() != Qt::Unchecked)
            return false;
    return true;
}

// Types a text key by key, as the operator would (also letters beyond ASCII).
void digita(QWidget* campo, const QString& testo)
{
    for (const QChar c : testo) {
        // The key code is the upper-case Unicode value, which matches the Qt::Key value for
        // letters and digits ('a' gives 0x41, Qt::Key_A). The event text keeps the original
        // character, so key filters that read text() see exactly what was typed.
        const int tasto = c.toUpper().unicode();
        // Press and release go through sendEvent, which delivers them synchronously to the widget
        // itself, so the dialog need not be shown and the box needs no focus.
        QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier, QString(c));
        QApplication::sendEvent(campo, &giu);
        QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier, QString(c));
        QApplication::sendEvent(campo, &su);
    }
}

// Administrators are the mittenti rows with category 'A'. Ordering by id keeps insertion order, so
// an administrator added from the grid follows those already stored.
QStringList adminInTabella()
{
    return istantanea(QStringLiteral("select nominativo, telefono from mittenti where tipo='A' order by id_mittente"));
}

} // namespace

// A single test object serves every test function. Its fields outlive each test, but the database
// directory is rebuilt by init every time.
class TestFrmOpzioni : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> cartella;
    // The starting working directory, made current again in cleanup before the temporary directory
    // is deleted.
    QString cartellaIniziale;
    // Installed as the program's prompter for the whole run. It records each message or question
    // in richieste and takes the answers to questions from risposteDomanda; init empties both
    // before every test.
    PrompterScriptato p;

    // The temporary directory is made current before the archive is created and opened, so
    // relative paths resolve inside it, including the Ristavo.err log that the failure tests look
    // for.
    void avviaDatabase()
    {
        cartella = std::make_unique<QTemporaryDir>();
        QVERIFY(cartella->isValid());
        QDir::setCurrent(cartella->path());
        QVERIFY(creaArchivioProva());
        QVERIFY(apriDatabase());
    }

    // A few customers across the letter ranges, with and without category.
    struct Clienti {
        // One id per sample customer, filled by clientiDiProva from the values aggiungiCliente
        // returns.
        qint64 alberto, bruno, g, garda, hugo, carla, dario, verdi, rossi;
    };
    // Categories as the tests use them: 'V' shows in the V.I.P. list, 'B' in the black list, 'A'
    // in the administrators' grid, while empty text, NULL, a blank and '0' all show as registered
    // customers without a category. Alberto, Bruno, G, Garda, Carla and Dario fall in range A-G,
    // Hugo in H-P, Verdi and Rossi in Q-Z; G and Garda sit on the first range's last letter.
    Clienti clientiDiProva()
    {
        Clienti c;
        c.alberto = aggiungiCliente(QStringLiteral("Alberto"), QStringLiteral(""));
        c.bruno = aggiungiCliente(QStringLiteral("Bruno"), QVariant());
        c.g = aggiungiCliente(QStringLiteral("G"), QStringLiteral(" "));
        c.garda = aggiungiCliente(QStringLiteral("Garda"), QStringLiteral("0"));
        c.hugo = aggiungiCliente(QStringLiteral("Hugo"), QStringLiteral(""));
        c.carla = aggiungiCliente(QStringLiteral("Carla"), QStringLiteral("V"));
        c.dario = aggiungiCliente(QStringLiteral("Dario"), QStringLiteral("B"));
        c.verdi = aggiungiCliente(QStringLiteral("Verdi"), QStringLiteral("V"));
        c.rossi = aggiungiCliente(QStringLiteral("Rossi"), QStringLiteral("B"));
        return c;
    }

private slots:
    // Runs once before all tests. It remembers the starting directory, selects the program,
    // installs the scripted prompter and sets the pause hook to an empty function, so no test
    // spends time in it.
    void initTestCase()
    {
        cartellaIniziale = QDir::currentPath();
        impostaProgramma(Programma::Ristavo);
        impostaPrompter(&p);
        impostaPausaTentativi([] {});
        // A statement that keeps failing would end the test run; make it visible instead.
        impostaArresto([] { throw ArrestoSimulato(); });
    }

    // Every test starts from a new archive, an empty prompter record with no queued answers and
    // the default No answer. It then reads the options from the new database, sets the automatic
    // tag to 0 (the value used for acceptance off) and clears the automatic notification hook.
    void init()
    {
        avviaDatabase();
        p.richieste.clear();
        p.risposteDomanda.clear();
        p.rispostaDomandaPredefinita = false;
        // Must follow avviaDatabase, since the options are read from the database just opened.
        leggiOpzioni();
        impostaTagAutomatico(0);
        impostaNotificaAutomatico(nullptr);
    }

    // Undoes init in reverse order: the connection is closed and the old directory made current
    // before the temporary directory and its contents are deleted.
    void cleanup()
    {
        chiudiDatabase();
        QDir::setCurrent(cartellaIniziale);
        cartella.reset();
    }

    // Uninstalls the prompter before the test object, and with it p, is destroyed.
    void cleanupTestCase() { impostaPrompter(nullptr); }

    // Opens the dialog on an empty param table and checks the defaults. There are five tabs in
    // order, no button that Enter would press, Applica is disabled and the dialog unmarked. Each
    // control that depends on an unticked box or on an empty choice is disabled, and the combos
    // and grid have their shipped contents.
    void caricamentoPredefiniti()
    {
        frmOpzioni dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Opzioni"));
        auto* tab = controllo<QTabWidget>(dlg, "tabOpzioni");
        QCOMPARE(tab->count(), 5);
        QCOMPARE(tab->tabText(4), QStringLiteral("Messaggi ai clienti"));
        QCOMPARE(tab->tabText(0), QStringLiteral("Configurazione"));
        QCOMPARE(tab->tabText(1), QStringLiteral("Clienti V.I.P."));
        QCOMPARE(tab->tabText(2), QStringLiteral("Lista nera"));
        QCOMPARE(tab->tabText(3), QStringLiteral("Amministrazione"));
        QCOMPARE(tab->currentIndex(), 0);

        // None of these may be the default or auto-default button, so pressing Enter in a text box
        // does not trigger a save, a cancel, a removal or an insert.
        for (const char* nome : {"cmdSave", "cmdApplica", "cmdAnnulla", "cmdTogliVIP", "cInsAdmin"}) {
            auto* b = controllo<QPushButton>(dlg, nome);
            QVERIFY2(!b->isDefault() && !b->autoDefault(), nome);
        }
        QCOMPARE(controllo<QPushButton>(dlg, "cmdSave")->text(), QStringLiteral("Ok"));
        QCOMPARE(controllo<QPushButton>(dlg, "cmdAnnulla")->text(), QStringLiteral("Annulla"));
        QVERIFY(!controllo<QPushButton>(dlg, "cmdApplica")->isEnabled());
        // flagModificato reports the marking as the text "0" or "1"; tests compare it with these
        // strings throughout.
        QCOMPARE(dlg.flagModificato(), QStringLiteral("0"));

        QCOMPARE(controllo<QCheckBox>(dlg, "ckCoperti")->text(), QStringLiteral("Accetta in automatico fino a"));
        QCOMPARE(controllo<QLineEdit>(dlg, "tDispCopertiF")->text(), QStringLiteral("0"));
        QVERIFY(!controllo<QCheckBox>(dlg, "ckCoperti")->isChecked());
        // With automatic acceptance unticked, both maxima and the acceptance SMS option are
        // disabled; caricamentoValoriSalvati shows them enabled once OPZ_COPAUTO is 1.
        QVERIFY(!controllo<QLineEdit>(dlg, "tMaxCopertiF")->isEnabled());
        QVERIFY(!controllo<QCheckBox>(dlg, "ckCopertiSMS")->isEnabled());
        // Purge is on by default, so its day list is usable.
        QVERIFY(controllo<QCheckBox>(dlg, "ckCancSMS")->isChecked());
        QVERIFY(controllo<QComboBox>(dlg, "GGcancSMSold")->isEnabled());
        QCOMPARE(controllo<QComboBox>(dlg, "GGcancSMSold")->currentText(), QStringLiteral("15"));
        QCOMPARE(controllo<QComboBox>(dlg, "minInOut")->currentText(), QStringLiteral("20"));
        QCOMPARE(controllo<QComboBox>(dlg, "limitPranzoA")->currentText(), QStringLiteral("12:00"));
        QCOMPARE(controllo<QComboBox>(dlg, "limitPranzoB")->currentText(), QStringLiteral("14:30"));
        QCOMPARE(controllo<QComboBox>(dlg, "limitCenaA")->currentText(), QStringLiteral("19:30"));
        QCOMPARE(controllo<QComboBox>(dlg, "limitCenaB")->currentText(), QStringLiteral("21:30"));
        QCOMPARE(controllo<QComboBox>(dlg, "GestoreTel")->currentIndex(), 0);
        QCOMPARE(controllo<QComboBox>(dlg, "GestoreTel")->count(), 5);
        QCOMPARE(controllo<QComboBox>(dlg, "GestoreTel")->itemText(4), QStringLiteral("Altro"));
        // The USSD box stays disabled until the operator "Altro" is chosen; gestoreAltro covers
        // that case.
        QVERIFY(!controllo<QLineEdit>(dlg, "tUSSD")->isEnabled());
        QCOMPARE(controllo<QLineEdit>(dlg, "tPIN")->echoMode(), QLineEdit::Password);
        // ckStop follows the alert option: it is disabled here with no stored alert, and enabled
        // in caricamentoValoriSalvati where OPZ_ALERT is 1.
        QVERIFY(!controllo<QCheckBox>(dlg, "ckStop")->isEnabled());

        auto* giorno = controllo<QComboBox>(dlg, "cGiornoChiusura");
        // Eight entries: index 0 means no closing day, and 1 to 7 hold the Italian day names from
        // QLocale with their number as code, so day 1 is Monday and day 7 Sunday.
        QCOMPARE(giorno->count(), 8);
        QCOMPARE(giorno->currentIndex(), 0);
        QCOMPARE(giorno->itemText(0), kTrenta + QStringLiteral("0"));
        const QLocale it(QLocale::Italian, QLocale::Italy);
        QCOMPARE(giorno->itemText(1), it.dayName(1) + kTrenta + QStringLiteral("1"));
        QCOMPARE(giorno->itemText(7), it.dayName(7) + kTrenta + QStringLiteral("7"));
        auto* pasto = controllo<QComboBox>(dlg, "cPastoChiusura");
        // Meal codes follow the index: the tests store index 1 as P, index 2 as C and index 3,
        // both meals, as T. The list stays disabled while no closing day is chosen.
        QCOMPARE(pasto->itemText(3), QStringLiteral(" a pranzo e a cena") + kTrenta + QStringLiteral("T"));
        QVERIFY(!pasto->isEnabled());
        QVERIFY(!controllo<QCheckBox>(dlg, "ckCloseSMS")->isEnabled());

        QCOMPARE(controllo<QPushButton>(dlg, "cmdIntervalloVIP_3")->text(), QStringLiteral("Tutti"));
        // Range 0, A-G, is selected on both tabs when the dialog opens.
        QVERIFY(controllo<QPushButton>(dlg, "cmdIntervalloVIP_0")->isChecked());
        QVERIFY(controllo<QPushButton>(dlg, "cmdIntervalloListaNera_0")->isChecked());
        // Three columns: column 0, hidden and empty for rows added in the dialog (see
        // inserimentoAdmin), then the name and the mobile number.
        auto* grid = controllo<QTableWidget>(dlg, "grAdmin");
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Cellulare"));
    }

    // "Accetta in automatico fino a [F] [N] coperti": each box stands in its
    // zone's column, under the heading and the availability box of that zone.
    void rigaAccettazioneSottoLeZone()
    {
        frmOpzioni dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Maps each widget's rectangle into dialog coordinates, so boxes placed in different
        // layouts can be compared with each other.
        const auto riquadro = [&dlg](const QWidget* w) { return QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size()); };
        // Finds a heading by its exact text. A missing one aborts the run, and the return after
        // qFatal only gives the lambda a single return type.
        const auto intestazione = [&](const QString& testo) {
            for (const QLabel* l : dlg.findChildren<QLabel*>())
                if (l->text() == testo)
                    return riquadro(l);
            qFatal("intestazione mancante");
            return QRect();
        };
        const QRect ck = riquadro(controllo<QCheckBox>(dlg, "ckCoperti"));
        const QRect coperti = riquadro(controllo<QLabel>(dlg, "lCoperti"));
        QCOMPARE(controllo<QLabel>(dlg, "lCoperti")->text(), QStringLiteral("coperti"));
        int destraPrecedente = ck.right();
        for (const auto& [zona, disp, max] : {std::tuple{"Fumatori", "tDispCopertiF", "tMaxCopertiF"},
                                              std::tuple{"Non fumatori", "tDispCopertiN", "tMaxCopertiN"}}) {
            const QRect titolo = intestazione(QString::fromLatin1(zona));
            const QRect d = riquadro(controllo<QLineEdit>(dlg, disp));
            const QRect m = riquadro(controllo<QLineEdit>(dlg, max));
            // Each maximum box is centred under its zone heading within one pixel, and shares left
            // edge and width with the availability box above it.
            QVERIFY2(qAbs(m.center().x() - titolo.center().x()) <= 1, max);
            QCOMPARE(m.left(), d.left());
            QCOMPARE(m.width(), d.width());
            QVERIFY2(titolo.bottom() < d.top() && d.bottom() < m.top(), max);
            QVERIFY2(m.top() <= ck.center().y() && ck.center().y() <= m.bottom(), max); // same row
            QVERIFY2(m.left() > destraPrecedente, max);                                 // left to right
            // Each zone's maximum box must begin to the right of the previous one; the first must
            // begin to the right of the check box.
            destraPrecedente = m.right();
        }
        // The "coperti" label ends the row, to the right of the last zone, on the same line as the
        // check box.
        QVERIFY(coperti.left() > destraPrecedente);
        QVERIFY(coperti.top() <= ck.center().y() && ck.center().y() <= coperti.bottom());
    }

    // Stores a set of options, reloads them and checks that each control shows its value,
    // including how an empty value is shown and how a disabled dependant keeps its stored state.
    void caricamentoValoriSalvati()
    {
        const QList<std::pair<const char*, const char*>> valori = {
            {"OPZ_DISPCOPF", ""},       {"OPZ_DISPCOPN", "40"},       {"OPZ_COPAUTO", "1"},
            {"OPZ_MAXCOPF", "12"},      {"OPZ_MAXCOPN", "7"},         {"OPZ_COPSMS", "1"},
            {"OPZ_LIMIT_PA", "11:30"},  {"OPZ_LIMIT_CB", "23:00"},    {"OPZ_CLOSEG", "5"},
            {"OPZ_CLOSEP", "C"},        {"OPZ_CLOSESMS", "1"},        {"OPZ_CANCSMS", "0"},
            {"OPZ_GGCANCSMS", "60"},    {"OPZ_DENOM", "Da Mario"},    {"OPZ_INOUT", "35"},
            {"OPZ_VIP", "0"},           {"OPZ_VIPSMS", "1"},          {"OPZ_BLACK", "1"},
            {"OPZ_ALERT", "1"},         {"OPZ_STOP", "1"},            {"OPZ_PIN", "1234"},
            {"OPZ_OPER", "WIND"},
        };
        for (const auto& [k, v] : valori)
            scriviParam(QString::fromLatin1(k), QString::fromLatin1(v));
        leggiOpzioni();

        frmOpzioni dlg;
        // OPZ_DISPCOPF was stored empty and is shown as 0.
        QCOMPARE(controllo<QLineEdit>(dlg, "tDispCopertiF")->text(), QStringLiteral("0"));
        QCOMPARE(controllo<QLineEdit>(dlg, "tDispCopertiN")->text(), QStringLiteral("40"));
        QVERIFY(controllo<QCheckBox>(dlg, "ckCoperti")->isChecked());
        QVERIFY(controllo<QLineEdit>(dlg, "tMaxCopertiF")->isEnabled());
        QCOMPARE(controllo<QLineEdit>(dlg, "tMaxCopertiF")->text(), QStringLiteral("12"));
        QCOMPARE(controllo<QLineEdit>(dlg, "tMaxCopertiN")->text(), QStringLiteral("7"));
        QVERIFY(controllo<QCheckBox>(dlg, "ckCopertiSMS")->isChecked());
        QCOMPARE(controllo<QComboBox>(dlg, "limitPranzoA")->currentText(), QStringLiteral("11:30"));
        QCOMPARE(controllo<QComboBox>(dlg, "limitCenaB")->currentText(), QStringLiteral("23:00"));
        // Stored day 5 selects index 5 and meal C selects index 2; with a day chosen, the meal
        // list is enabled.
        QCOMPARE(controllo<QComboBox>(dlg, "cGiornoChiusura")->currentIndex(), 5);
        QCOMPARE(controllo<QComboBox>(dlg, "cPastoChiusura")->currentIndex(), 2);
        QVERIFY(controllo<QComboBox>(dlg, "cPastoChiusura")->isEnabled());
        QVERIFY(controllo<QCheckBox>(dlg, "ckCloseSMS")->isChecked());
        // Purge off: the day list is disabled, yet it still shows the stored 60.
        QVERIFY(!controllo<QCheckBox>(dlg, "ckCancSMS")->isChecked());
        QVERIFY(!controllo<QComboBox>(dlg, "GGcancSMSold")->isEnabled());
        QCOMPARE(controllo<QComboBox>(dlg, "GGcancSMSold")->currentText(), QStringLiteral("60"));
        QCOMPARE(controllo<QLineEdit>(dlg, "tRistorante")->text(), QStringLiteral("Da Mario"));
        QCOMPARE(controllo<QComboBox>(dlg, "minInOut")->currentText(), QStringLiteral("35"));
        // A dependant keeps its value while disabled.
        QVERIFY(controllo<QCheckBox>(dlg, "ckVipSMS")->isChecked());
        QVERIFY(!controllo<QCheckBox>(dlg, "ckVipSMS")->isEnabled());
        QVERIFY(controllo<QCheckBox>(dlg, "ckBlackList")->isChecked());
        // With OPZ_ALERT at 1, ckStop is enabled and shows the stored tick.
        QVERIFY(controllo<QCheckBox>(dlg, "ckStop")->isEnabled());
        QVERIFY(controllo<QCheckBox>(dlg, "ckStop")->isChecked());
        QCOMPARE(controllo<QLineEdit>(dlg, "tPIN")->text(), QStringLiteral("1234"));
        QCOMPARE(controllo<QComboBox>(dlg, "GestoreTel")->currentText(), QStringLiteral("WIND"));
        // Loading passes through the change marking; the dialog opens unmarked all the same.
        QCOMPARE(dlg.flagModificato(), QStringLiteral("0"));
        QVERIFY(!controllo<QPushButton>(dlg, "cmdApplica")->isEnabled());
    }

    // Rows for the checks applicaMod runs before writing. Each row gives the acceptance flag, the
    // four availability and maximum texts, the closing day and meal indices, the expected error
    // (empty when the save must pass) and the name of the control that must receive focus.
    void controlli_data()
    {
        QTest::addColumn<bool>("coperti");
        QTest::addColumn<QString>("dispF");
        QTest::addColumn<QString>("maxF");
        QTest::addColumn<QString>("dispN");
        QTest::addColumn<QString>("maxN");
        QTest::addColumn<int>("giorno");
        QTest::addColumn<int>("pasto");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("fuoco");

        const QString inizio = QStringLiteral("La disponibilità massima dei coperti giornalieri ");
        // Smokers: availability 10 is below the automatic maximum 12, so the save is refused and
        // focus goes to the availability box, not to the maximum.
        QTest::newRow("fumatori oltre la disponibilità")
            << true << "10" << "12" << "10" << "5" << 0 << 0
            << inizio + "della zona fumatori è inferiore al numero di coperti da accettare in automatico!"
            << "tDispCopertiF";
        // Smokers pass (8 within 10); non-smokers have 3 available against 5 to accept, so the
        // second zone's message and box are expected.
        QTest::newRow("non fumatori oltre la disponibilità")
            << true << "10" << "8" << "3" << "5" << 0 << 0
            << inizio + "della zona non fumatori è inferiore al numero di coperti da accettare in automatico!"
            << "tDispCopertiN";
        // An empty availability counts as 0, and 0 is below a maximum of 1.
        QTest::newRow("disponibilità vuota conta zero")
            << true << "" << "1" << "10" << "5" << 0 << 0
            << inizio + "della zona fumatori è inferiore al numero di coperti da accettare in automatico!"
            << "tDispCopertiF";
        // Day 3 with meal index 0 (none) is refused whatever the seats; acceptance is off so the
        // seat rule does not apply.
        QTest::newRow("chiusura senza pasto")
            << false << "0" << "0" << "0" << "0" << 3 << 0
            << "Per la chiusura settimanale è necessario indicare anche pranzo e/o cena!" << "cPastoChiusura";
        // Maxima above availability (50 over 5, 60 over 5) are not compared while automatic
        // acceptance is off.
        QTest::newRow("accettazione spenta: massimi oltre passano")
            << false << "5" << "50" << "5" << "60" << 0 << 0 << "" << "";
        // Equal values pass (availability 20, maximum 20), and day 7 with both meals is valid.
        QTest::newRow("tutto in regola") << true << "20" << "10" << "20" << "20" << 7 << 3 << "" << "";
    }

    // Fills the controls from the row, moves to the Amministrazione tab and calls applicaMod
    // directly. A pass must write the values with no message. A refusal must show exactly one
    // error, go back to the first tab with focus on the faulty control, write no param row and
    // leave the marking unchanged.
    void controlli()
    {
        QFETCH(bool, coperti);
        QFETCH(QString, dispF);
        QFETCH(QString, maxF);
        QFETCH(QString, dispN);
        QFETCH(QString, maxN);
        QFETCH(int, giorno);
        QFETCH(int, pasto);
        QFETCH(QString, messaggio);
        QFETCH(QString, fuoco);

        frmOpzioni dlg;
        // Shown so that focus can really move; focusWidget is read after a refusal.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        controllo<QCheckBox>(dlg, "ckCoperti")->setChecked(coperti);
        controllo<QLineEdit>(dlg, "tDispCopertiF")->setText(dispF);
        controllo<QLineEdit>(dlg, "tMaxCopertiF")->setText(maxF);
        controllo<QLineEdit>(dlg, "tDispCopertiN")->setText(dispN);
        controllo<QLineEdit>(dlg, "tMaxCopertiN")->setText(maxN);
        controllo<QComboBox>(dlg, "cGiornoChiusura")->setCurrentIndex(giorno);
        controllo<QComboBox>(dlg, "cPastoChiusura")->setCurrentIndex(pasto);
        auto* tab = controllo<QTabWidget>(dlg, "tabOpzioni");
        // Starting from tab 3 proves that a refusal switches back to tab 0, where the faulty field
        // is.
        tab->setCurrentIndex(3);

        // Read after the setters, which may already have marked the dialog, so the final
        // comparison proves a refusal neither clears nor sets the mark.
        const QString flagPrima = dlg.flagModificato();
        const bool salvato = dlg.applicaMod();
        QCOMPARE(salvato, messaggio.isEmpty());
        if (salvato) {
            QVERIFY(p.richieste.isEmpty());
            QCOMPARE(parametro(QStringLiteral("OPZ_MAXCOPF")), maxF);
            QCOMPARE(parametro(QStringLiteral("OPZ_CLOSEG")), QString::number(giorno));
            return;
        }
        QCOMPARE(p.richieste.size(), 1);
        QCOMPARE(p.richieste.first().testo, messaggio);
        QCOMPARE(p.richieste.first().titolo, QStringLiteral("Attenzione!"));
        QCOMPARE(p.richieste.first().icona, Prompter::Icona::Errore);
        QCOMPARE(tab->currentIndex(), 0);
        QVERIFY(dlg.focusWidget());
        QCOMPARE(dlg.focusWidget()->objectName(), fuoco);
        // Every check runs before any write: a refused save leaves param with no rows.
        QCOMPARE(righe(QStringLiteral("select count(*) from param")), 0);
        // A refused save leaves the marking as it was.
        QCOMPARE(dlg.flagModificato(), flagPrima);
    }

    // Sets every control, presses Applica and checks the full list of OPZ rows written, what
    // happens to keys the dialog does not show, both in-memory copies and a repeated save.
    void salvataggioCompleto()
    {
        // OPZ_COMTEL is not shown by the dialog, and VAL_CREDIT lacks the OPZ prefix; the save is
        // expected to drop the first and keep the second.
        scriviParam(QStringLiteral("OPZ_COMTEL"), QStringLiteral("/dev/ttyUSB0"));
        scriviParam(QStringLiteral("VAL_CREDIT"), QStringLiteral("12,50"));
        leggiOpzioni();
        // The gateway keeps a copy of its own, which must see the port before the save.
        leggiOpzioniGateway();
        QCOMPARE(opzioniGateway().OPZ_COMTEL, QStringLiteral("/dev/ttyUSB0"));

        frmOpzioni dlg;
        controllo<QLineEdit>(dlg, "tDispCopertiF")->setText(QStringLiteral("30"));
        controllo<QLineEdit>(dlg, "tDispCopertiN")->setText(QStringLiteral("25"));
        controllo<QCheckBox>(dlg, "ckCoperti")->setChecked(true);
        controllo<QLineEdit>(dlg, "tMaxCopertiF")->setText(QStringLiteral("10"));
        controllo<QLineEdit>(dlg, "tMaxCopertiN")->setText(QStringLiteral("8"));
        controllo<QCheckBox>(dlg, "ckCopertiSMS")->setChecked(true);
        controllo<QCheckBox>(dlg, "ckSMSattesa")->setChecked(true);
        // Spaces around the name are trimmed: OPZ_DENOM is written as the bare name.
        controllo<QLineEdit>(dlg, "tRistorante")->setText(QStringLiteral("  Da Mario "));
        controllo<QComboBox>(dlg, "cGiornoChiusura")->setCurrentIndex(2);
        controllo<QComboBox>(dlg, "cPastoChiusura")->setCurrentIndex(3);
        controllo<QCheckBox>(dlg, "ckCloseSMS")->setChecked(true);
        controllo<QComboBox>(dlg, "limitPranzoA")->setCurrentText(QStringLiteral("11:30"));
        controllo<QComboBox>(dlg, "limitPranzoB")->setCurrentText(QStringLiteral("15:00"));
        controllo<QComboBox>(dlg, "limitCenaA")->setCurrentText(QStringLiteral("20:00"));
        controllo<QComboBox>(dlg, "limitCenaB")->setCurrentText(QStringLiteral("23:00"));
        controllo<QCheckBox>(dlg, "ckCancSMS")->setChecked(false);
        controllo<QComboBox>(dlg, "GGcancSMSold")->setCurrentText(QStringLiteral("90"));
        controllo<QComboBox>(dlg, "minInOut")->setCurrentText(QStringLiteral("2"));
        controllo<QCheckBox>(dlg, "ckVip")->setChecked(true);
        controllo<QCheckBox>(dlg, "ckVipSMS")->setChecked(true);
        controllo<QCheckBox>(dlg, "ckBlackList")->setChecked(true);
        controllo<QCheckBox>(dlg, "ckAlert")->setChecked(true);
        controllo<QCheckBox>(dlg, "ckStop")->setChecked(true);
        controllo<QCheckBox>(dlg, "ckRestart")->setChecked(true);
        controllo<QCheckBox>(dlg, "ckSupLimit")->setChecked(true);
        controllo<QLineEdit>(dlg, "tPIN")->setText(QStringLiteral("4321"));
        controllo<QComboBox>(dlg, "GestoreTel")->setCurrentText(QStringLiteral("VODAFONE"));
        controllo<QCheckBox>(dlg, "ckPromemoria")->setChecked(true);
        controllo<QComboBox>(dlg, "oraPromemoria")->setCurrentText(QStringLiteral("18:00"));
        controllo<QCheckBox>(dlg, "ckDiciRifiuta")->setChecked(false);
        // A text of the customer's side changed: its length and fields are shown.
        auto* listaTesti = controllo<QComboBox>(dlg, "listaTesti");
        // The combo items carry the param key as data. Picking OPZ_TXTSI loads that text into the
        // editor and lists its fields, {ora} among them, in labCampi.
        listaTesti->setCurrentIndex(listaTesti->findData(QStringLiteral("OPZ_TXTSI")));
        QVERIFY(controllo<QLabel>(dlg, "labCampi")->text().contains(QStringLiteral("{ora}")));
        controllo<QPlainTextEdit>(dlg, "testoMessaggio")->setPlainText(QStringLiteral("Grazie {nome}, a domani!"));
        // The braces are two characters each in an SMS; the longest name is 15.
        QVERIFY2(controllo<QLabel>(dlg, "labLunghezza")->text().startsWith(
                     QStringLiteral("Lunghezza: 26 caratteri; con i campi più lunghi 33")),
                 qPrintable(controllo<QLabel>(dlg, "labLunghezza")->text()));

        auto* applica = controllo<QPushButton>(dlg, "cmdApplica");
        QVERIFY(applica->isEnabled());
        // Clicking Applica must save without any message, then disable itself and clear the mark
        // while the dialog stays open.
        applica->click();
        QVERIFY(p.richieste.isEmpty());
        QVERIFY(!applica->isEnabled());
        QCOMPARE(dlg.flagModificato(), QStringLiteral("0"));

        // Expected rows: ckSMSattesa writes OPZ_SMSATT, ckRestart OPZ_START, ckSupLimit OPZ_LIMIT,
        // and meal index 3 becomes T. Keys not touched here, such as OPZ_ASCOLTO and the message
        // switches, are written all the same with their shown values.
        const QList<std::pair<const char*, const char*>> attesi = {
            {"OPZ_DISPCOPF", "30"},    {"OPZ_DISPCOPN", "25"},   {"OPZ_COPAUTO", "1"},
            {"OPZ_SMSATT", "1"},       {"OPZ_MAXCOPF", "10"},    {"OPZ_MAXCOPN", "8"},
            {"OPZ_COPSMS", "1"},       {"OPZ_LIMIT_PA", "11:30"}, {"OPZ_LIMIT_PB", "15:00"},
            {"OPZ_LIMIT_CA", "20:00"}, {"OPZ_LIMIT_CB", "23:00"}, {"OPZ_CLOSEG", "2"},
            {"OPZ_CLOSESMS", "1"},     {"OPZ_CLOSEP", "T"},      {"OPZ_CANCSMS", "0"},
            {"OPZ_GGCANCSMS", "90"},   {"OPZ_DENOM", "Da Mario"}, {"OPZ_INOUT", "2"},
            {"OPZ_VIP", "1"},          {"OPZ_VIPSMS", "1"},      {"OPZ_BLACK", "1"},
            {"OPZ_ALERT", "1"},        {"OPZ_STOP", "1"},        {"OPZ_START", "1"},
            {"OPZ_LIMIT", "1"},        {"OPZ_PIN", "4321"},      {"OPZ_OPER", "VODAFONE"},
            {"OPZ_USSD", ""},          {"OPZ_ASCOLTO", "0"},
            // The customer's side: an empty text stands for the one shipped.
            {"OPZ_PROMEMORIA", "1"},   {"OPZ_ORAPROMEMORIA", "18:00"}, {"OPZ_AVVISODISDETTA", "1"},
            {"OPZ_DICIACCETTA", "1"},  {"OPZ_DICIRIFIUTA", "0"},     {"OPZ_DICICANCELLA", "1"},
            {"OPZ_DICIMODIFICA", "1"}, {"OPZ_AIUTO", "1"},           {"OPZ_TXTSI", "Grazie {nome}, a domani!"},
            {"OPZ_TXTPROMEMORIA", ""}, {"OPZ_TXTNO", ""},            {"OPZ_TXTDISDETTA", ""},
            {"OPZ_TXTRIFIUTO", ""},    {"OPZ_TXTCANCELLA", ""},      {"OPZ_TXTMODIFICA", ""},
            {"OPZ_TXTAIUTO", ""},      {"OPZ_TXTSTOP", ""},          {"OPZ_TXTATTIVA", ""},
            {"OPZ_TXTPUBBLICITA", ""},
        };
        for (const auto& [k, v] : attesi)
            QCOMPARE(parametro(QString::fromLatin1(k)), QString::fromLatin1(v));
        // One row per key, and the port is forgotten.
        QCOMPARE(righe(QStringLiteral("select count(*) from param where chiave like 'OPZ%'")), int(attesi.size()));
        // Null, not empty: the port's row is gone entirely, while VAL_CREDIT, outside the OPZ
        // keys, keeps its value.
        QVERIFY(parametro(QStringLiteral("OPZ_COMTEL")).isNull());
        QCOMPARE(parametro(QStringLiteral("VAL_CREDIT")), QStringLiteral("12,50"));

        // The in-memory copy follows, but still knows the port until the next load.
        QCOMPARE(opzioni().OPZ_DENOM, QStringLiteral("Da Mario"));
        QCOMPARE(opzioni().OPZ_CLOSEG.toString(), QStringLiteral("2"));
        QCOMPARE(opzioni().OPZ_CLOSEP.toString(), QStringLiteral("T"));
        QCOMPARE(opzioni().OPZ_COPAUTO, QStringLiteral("1"));
        QCOMPARE(opzioni().OPZ_INOUT, QStringLiteral("2"));
        QCOMPARE(opzioni().OPZ_COMTEL, QStringLiteral("/dev/ttyUSB0"));

        // The gateway's next run starts without a known port.
        leggiOpzioniGateway();
        QVERIFY(opzioniGateway().OPZ_COMTEL.isEmpty());
        QCOMPARE(opzioniGateway().OPZ_PIN, QStringLiteral("4321"));
        QCOMPARE(opzioniGateway().OPZ_OPER, QStringLiteral("VODAFONE"));

        // A second save writes the same rows again, once each.
        QVERIFY(dlg.applicaMod());
        QCOMPARE(righe(QStringLiteral("select count(*) from param where chiave like 'OPZ%'")), int(attesi.size()));
    }

    // A blank stored operator matches no entry, so the combo opens at index 0; saving then writes
    // an empty OPZ_OPER, so index 0 stands for no operator.
    void salvataggioOperatoreVuoto()
    {
        scriviParam(QStringLiteral("OPZ_OPER"), QStringLiteral("   "));
        leggiOpzioni();
        frmOpzioni dlg;
        QCOMPARE(controllo<QComboBox>(dlg, "GestoreTel")->currentIndex(), 0);
        QVERIFY(dlg.applicaMod());
        QCOMPARE(parametro(QStringLiteral("OPZ_OPER")), QStringLiteral(""));
    }

    // Maxima typed with acceptance on, the values expected in param, and whether acceptance stays
    // on. An empty or negative maximum is written as 0, and when both end up 0, acceptance is
    // switched off.
    void normalizzazioneCoperti_data()
    {
        QTest::addColumn<QString>("maxF");
        QTest::addColumn<QString>("maxN");
        QTest::addColumn<QString>("scrittoF");
        QTest::addColumn<QString>("scrittoN");
        QTest::addColumn<bool>("resta");

        // Both empty become 0 and 0, so acceptance turns off.
        QTest::newRow("entrambi vuoti") << "" << "" << "0" << "0" << false;
        // -3 is written as 0, but the other zone's 4 keeps acceptance on.
        QTest::newRow("uno negativo") << "-3" << "4" << "0" << "4" << true;
        // 0 and -2 become 0 and 0: acceptance turns off.
        QTest::newRow("zero e negativo") << "0" << "-2" << "0" << "0" << false;
        QTest::newRow("in regola") << "5" << "6" << "5" << "6" << true;
    }

    // Starts with acceptance, alert and stop on and one administrator. It saves the typed maxima,
    // then checks the written values, the check box, the stored and in-memory OPZ_COPAUTO, the
    // mark, the enabled boxes and the switch-off SMS.
    void normalizzazioneCoperti()
    {
        QFETCH(QString, maxF);
        QFETCH(QString, maxN);
        QFETCH(QString, scrittoF);
        QFETCH(QString, scrittoN);
        QFETCH(bool, resta);

        // Automatic acceptance on, with the alert for its switch-off.
        scriviParam(QStringLiteral("OPZ_COPAUTO"), QStringLiteral("1"));
        scriviParam(QStringLiteral("OPZ_ALERT"), QStringLiteral("1"));
        scriviParam(QStringLiteral("OPZ_STOP"), QStringLiteral("1"));
        // Availabilities of 10 keep every row's maxima within limits, so only the normalisation
        // decides the outcome.
        scriviParam(QStringLiteral("OPZ_DISPCOPF"), QStringLiteral("10"));
        scriviParam(QStringLiteral("OPZ_DISPCOPN"), QStringLiteral("10"));
        // This administrator is the recipient of the switch-off SMS checked at the end.
        aggiungiCliente(QStringLiteral("Titolare"), QStringLiteral("A"), QStringLiteral("+393471112223"));
        leggiOpzioni();
        // Tag 1 goes with acceptance on before the dialog, as in avvisoConImpostazioniPrecedenti.
        impostaTagAutomatico(1);

        frmOpzioni dlg;
        auto* ck = controllo<QCheckBox>(dlg, "ckCoperti");
        QVERIFY(ck->isChecked());
        controllo<QLineEdit>(dlg, "tMaxCopertiF")->setText(maxF);
        controllo<QLineEdit>(dlg, "tMaxCopertiN")->setText(maxN);
        QVERIFY(dlg.applicaMod());

        QCOMPARE(parametro(QStringLiteral("OPZ_MAXCOPF")), scrittoF);
        QCOMPARE(parametro(QStringLiteral("OPZ_MAXCOPN")), scrittoN);
        QCOMPARE(controllo<QLineEdit>(dlg, "tMaxCopertiF")->text(), scrittoF);
        QCOMPARE(ck->isChecked(), resta);
        QCOMPARE(parametro(QStringLiteral("OPZ_COPAUTO")), resta ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(opzioni().OPZ_COPAUTO, resta ? QStringLiteral("1") : QStringLiteral("0"));
        // Clearing the box marks the dialog again, like a click.
        QCOMPARE(dlg.flagModificato(), resta ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(controllo<QPushButton>(dlg, "cmdApplica")->isEnabled(), !resta);
        QCOMPARE(controllo<QLineEdit>(dlg, "tMaxCopertiF")->isEnabled(), resta);

        // Switching acceptance off queues one SMS in smsout for the administrator's number;
        // keeping it on queues nothing.
        const QStringList avvisi = istantanea(QStringLiteral("select dest, messaggio from smsout"));
        if (resta)
            QVERIFY(avvisi.isEmpty());
        else
            QCOMPARE(avvisi, QStringList{QStringLiteral("+393471112223|Servizio prenotazioni automatiche: DISATTIVATO")});
    }

    // Rows: acceptance before the dialog, alert and start options before it, alert and restart
    // ticked in the dialog, and the one SMS expected (empty for none).
    void avvisoConImpostazioniPrecedenti_data()
    {
        QTest::addColumn<bool>("accesaPrima");
        QTest::addColumn<bool>("avvisoPrima");
        QTest::addColumn<bool>("avvisoDopo");
        QTest::addColumn<QString>("atteso");

        // Acceptance goes from off to on, but the alert was off when the dialog opened: no SMS,
        // even though it is ticked now.
        QTest::newRow("avvisi accesi solo ora: niente")
            << false << false << true << QString();
        // Alert on before and off now: the switch-on is still announced, so the notice follows the
        // settings as they were when the dialog opened.
        QTest::newRow("avvisi spenti solo ora: avviso")
            << false << true << false << QStringLiteral("Servizio prenotazioni automatiche: ATTIVATO");
        // Acceptance was already on, so there is no change of state and no SMS.
        QTest::newRow("nessun cambio di stato: niente") << true << true << true << QString();
    }

    // Turns acceptance on with valid seats, then checks which notice reaches smsout and that
    // OPZ_ALERT is saved from the dialog's box.
    void avvisoConImpostazioniPrecedenti()
    {
        QFETCH(bool, accesaPrima);
        QFETCH(bool, avvisoPrima);
        QFETCH(bool, avvisoDopo);
        QFETCH(QString, atteso);

        scriviParam(QStringLiteral("OPZ_COPAUTO"), accesaPrima ? QStringLiteral("1") : QStringLiteral("0"));
        scriviParam(QStringLiteral("OPZ_ALERT"), avvisoPrima ? QStringLiteral("1") : QStringLiteral("0"));
        // Before the dialog, OPZ_START is set like OPZ_ALERT; in the dialog, ckRestart is set like
        // ckAlert.
        scriviParam(QStringLiteral("OPZ_START"), avvisoPrima ? QStringLiteral("1") : QStringLiteral("0"));
        aggiungiCliente(QStringLiteral("Titolare"), QStringLiteral("A"), QStringLiteral("+393471112223"));
        leggiOpzioni();
        impostaTagAutomatico(accesaPrima ? 1 : 0);

        frmOpzioni dlg;
        controllo<QCheckBox>(dlg, "ckCoperti")->setChecked(true);
        controllo<QLineEdit>(dlg, "tDispCopertiF")->setText(QStringLiteral("10"));
        controllo<QLineEdit>(dlg, "tMaxCopertiF")->setText(QStringLiteral("5"));
        controllo<QCheckBox>(dlg, "ckAlert")->setChecked(avvisoDopo);
        controllo<QCheckBox>(dlg, "ckRestart")->setChecked(avvisoDopo);
        QVERIFY(dlg.applicaMod());

        const QStringList avvisi = istantanea(QStringLiteral("select messaggio from smsout"));
        QCOMPARE(avvisi, atteso.isEmpty() ? QStringList() : QStringList{atteso});
        QCOMPARE(parametro(QStringLiteral("OPZ_ALERT")), avvisoDopo ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Cancel cases by Annulla or Esc: the kind of change, the answer to the question, whether the
    // dialog closes and whether the question is asked.
    void annulla_data()
    {
        QTest::addColumn<int>("modifica"); // 0 nothing, 1 weekly closing only, 2 a check box
        QTest::addColumn<bool>("risposta");
        QTest::addColumn<bool>("conEsc");
        QTest::addColumn<bool>("chiude");
        QTest::addColumn<bool>("domanda");

        QTest::newRow("senza modifiche") << 0 << false << false << true << false;
        // Setting only the weekly closing is enough for Annulla to ask.
        QTest::newRow("solo chiusura settimanale, No") << 1 << false << false << false << true;
        QTest::newRow("modifica, risposta No") << 2 << false << false << false << true;
        QTest::newRow("modifica, risposta Sì") << 2 << true << false << true << true;
        // Esc follows the same path as Annulla, question included.
        QTest::newRow("Esc con modifica, No") << 2 << false << true << false << true;
        QTest::newRow("Esc senza modifiche") << 0 << false << true << true << false;
    }

    // Makes the change, queues the answer, cancels by button or by Esc, then checks visibility,
    // the result, the question asked and that param stays empty.
    void annulla()
    {
        QFETCH(int, modifica);
        QFETCH(bool, risposta);
        QFETCH(bool, conEsc);
        QFETCH(bool, chiude);
        QFETCH(bool, domanda);

        frmOpzioni dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        if (modifica == 1) {
            controllo<QComboBox>(dlg, "cGiornoChiusura")->setCurrentIndex(1);
            controllo<QComboBox>(dlg, "cPastoChiusura")->setCurrentIndex(1);
        } else if (modifica == 2) {
            controllo<QCheckBox>(dlg, "ckVip")->click();
        }
        // Queued even when no question is expected; an unused answer is discarded by the next
        // init.
        p.risposteDomanda << risposta;
        if (conEsc)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            controllo<QPushButton>(dlg, "cmdAnnulla")->click();

        QCOMPARE(!dlg.isVisible(), chiude);
        // A dialog closed by cancelling ends as Rejected.
        if (chiude)
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(p.richieste.size(), domanda ? 1 : 0);
        if (domanda) {
            QCOMPARE(p.richieste.first().tipo, PrompterScriptato::Tipo::Domanda);
            QCOMPARE(p.richieste.first().testo, QStringLiteral("Vuoi chiudere le opzioni senza salvare le modifiche?"));
            QCOMPARE(p.richieste.first().titolo, QStringLiteral("Opzioni"));
        }
        // No answer leads to a save: even Sì only closes without writing.
        QCOMPARE(righe(QStringLiteral("select count(*) from param")), 0);
    }

    // The close box drops the changes as "Annulla" does: after the same question.
    void chiusuraDallaFinestra()
    {
        frmOpzioni dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        controllo<QCheckBox>(dlg, "ckVip")->click();
        QCOMPARE(dlg.flagModificato(), QStringLiteral("1"));
        // The first answer, No, keeps the dialog open and makes close() return false; the second,
        // Sì, lets it close.
        p.risposteDomanda = {false, true};
        QVERIFY(!dlg.close());
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.close());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(p.testi(), (QStringList{"Vuoi chiudere le opzioni senza salvare le modifiche?",
                                         "Vuoi chiudere le opzioni senza salvare le modifiche?"}));
        QCOMPARE(righe(QStringLiteral("select count(*) from param")), 0);
    }

    // Every edit marks the dialog and enables "Applica", so that "Annulla"
    // asks before it drops it.
    void ogniModificaSegnata_data()
    {
        QTest::addColumn<QString>("nome");
        // Text boxes, combos and check boxes from more than one tab.
        for (const char* c : {"tDispCopertiF", "tDispCopertiN", "tMaxCopertiF", "tMaxCopertiN", "cGiornoChiusura",
                              "cPastoChiusura", "ckSMSattesa", "ckCloseSMS", "GestoreTel", "tRistorante", "ckVip"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    // Stores acceptance on and a closing day with its meal so every listed control starts enabled.
    // It then changes the control by the means its type allows and checks the mark, Applica and
    // the question on Annulla.
    void ogniModificaSegnata()
    {
        QFETCH(QString, nome);
        scriviParam(QStringLiteral("OPZ_COPAUTO"), QStringLiteral("1"));
        scriviParam(QStringLiteral("OPZ_CLOSEG"), QStringLiteral("2"));
        scriviParam(QStringLiteral("OPZ_CLOSEP"), QStringLiteral("C"));
        leggiOpzioni();
        frmOpzioni dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.flagModificato(), QStringLiteral("0"));
        QWidget* w = dlg.findChild<QWidget*>(nome);
        QVERIFY(w && w->isEnabled());
        // A text box gets a 5 appended, a check box a click, and a combo an index other than its
        // current one (1, or 2 when already at 1), so each edit is a real change.
        if (auto* t = qobject_cast<QLineEdit*>(w))
            t->setText(t->text() + QStringLiteral("5"));
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            c->click();
        else if (auto* l = qobject_cast<QComboBox*>(w))
            l->setCurrentIndex(l->currentIndex() == 1 ? 2 : 1);
        QCOMPARE(dlg.flagModificato(), QStringLiteral("1"));
        QVERIFY(controllo<QPushButton>(dlg, "cmdApplica")->isEnabled());
        // Answer No, so the dialog stays open and shows that Annulla asked.
        p.risposteDomanda = {false};
        controllo<QPushButton>(dlg, "cmdAnnulla")->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(p.testi(), QStringList{"Vuoi chiudere le opzioni senza salvare le modifiche?"});
    }

    // Applica saves and keeps the dialog open, and a later Annulla with no edits in between closes
    // without asking and keeps the save. Ok stays open on a failed check, then saves and closes as
    // Accepted once the check passes.
    void okEApplicaPoiAnnulla()
    {
        frmOpzioni dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        controllo<QLineEdit>(dlg, "tRistorante")->setText(QStringLiteral("Trattoria"));
        controllo<QPushButton>(dlg, "cmdApplica")->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(parametro(QStringLiteral("OPZ_DENOM")), QStringLiteral("Trattoria"));
        // Nothing changed since "Applica": no question, and the save stays.
        controllo<QPushButton>(dlg, "cmdAnnulla")->click();
        QVERIFY(!dlg.isVisible());
        QVERIFY(p.richieste.isEmpty());
        QCOMPARE(parametro(QStringLiteral("OPZ_DENOM")), QStringLiteral("Trattoria"));

        // "Ok" stays open on a failed check and closes once it passes.
        frmOpzioni dlg2;
        dlg2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg2));
        controllo<QComboBox>(dlg2, "cGiornoChiusura")->setCurrentIndex(4);
        controllo<QPushButton>(dlg2, "cmdSave")->click();
        QVERIFY(dlg2.isVisible());
        QCOMPARE(p.richieste.size(), 1);
        // Refused: OPZ_CLOSEG still reads 0, the value the first dialog's Applica stored.
        QCOMPARE(parametro(QStringLiteral("OPZ_CLOSEG")), QStringLiteral("0"));
        // Meal index 1 is P; with a meal chosen, the check passes.
        controllo<QComboBox>(dlg2, "cPastoChiusura")->setCurrentIndex(1);
        controllo<QPushButton>(dlg2, "cmdSave")->click();
        QVERIFY(!dlg2.isVisible());
        QCOMPARE(dlg2.result(), int(QDialog::Accepted));
        QCOMPARE(parametro(QStringLiteral("OPZ_CLOSEG")), QStringLiteral("4"));
        QCOMPARE(parametro(QStringLiteral("OPZ_CLOSEP")), QStringLiteral("P"));
    }

    // Choosing a day enables the meal list and the closing SMS. Going back to no day resets the
    // meal to none, disables both and clears the SMS tick, and the dialog is marked.
    void sceltaDelGiornoDiChiusura()
    {
        frmOpzioni dlg;
        auto* giorno = controllo<QComboBox>(dlg, "cGiornoChiusura");
        auto* pasto = controllo<QComboBox>(dlg, "cPastoChiusura");
        auto* sms = controllo<QCheckBox>(dlg, "ckCloseSMS");
        giorno->setCurrentIndex(6);
        QVERIFY(pasto->isEnabled() && sms->isEnabled());
        pasto->setCurrentIndex(2);
        sms->setChecked(true);
        // No day: the meal goes back to none and the notice is cleared.
        giorno->setCurrentIndex(0);
        QCOMPARE(pasto->currentIndex(), 0);
        QVERIFY(!pasto->isEnabled());
        QVERIFY(!sms->isChecked() && !sms->isEnabled());
        QCOMPARE(dlg.flagModificato(), QStringLiteral("1"));
    }

    // Text typed key by key and what each box keeps. Seat boxes drop letters, dots and spaces, and
    // tMaxCopertiN also drops a '-' typed after a digit. The PIN keeps four digits, the name boxes
    // keep apostrophes and accented letters, and the mobile box keeps '+', digits and '-'.
    void filtriTasti_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("atteso");

        QTest::newRow("coperti: solo cifre e meno") << "tDispCopertiF" << "1a2. 3" << "123";
        QTest::newRow("massimo coperti") << "tMaxCopertiN" << "x4-" << "4";
        // The letter is dropped and the fifth digit refused, leaving 1234.
        QTest::newRow("PIN: cifre, al massimo 4") << "tPIN" << "12a345" << "1234";
        QTest::newRow("ristorante: apostrofo") << "tRistorante" << "L'oste è" << "L'oste è";
        QTest::newRow("nome amministratore") << "tNomeAdmin" << "D'Amico" << "D'Amico";
        // The space and the letter are dropped; '+' and '-' are kept.
        QTest::newRow("cellulare: più e cifre") << "tCelAdmin" << "+39 333-x1" << "+39333-1";
    }

    // Acceptance is ticked first so the maximum boxes are enabled, since a disabled widget ignores
    // key events.
    void filtriTasti()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitato);
        QFETCH(QString, atteso);

        frmOpzioni dlg;
        controllo<QCheckBox>(dlg, "ckCoperti")->setChecked(true);
        auto* c = controllo<QLineEdit>(dlg, campo.toLatin1().constData());
        // Cleared first, so a shown default such as the 0 in the seat boxes does not prefix the
        // result.
        c->clear();
        digita(c, digitato);
        QCOMPARE(c->text(), atteso);
    }

    // For each range button: the registered customers, the V.I.P. names and the black-list names
    // expected. The administrator is in none of the three lists.
    void intervalli_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QStringList>("registrati");
        QTest::addColumn<QStringList>("vip");
        QTest::addColumn<QStringList>("nera");

        // Every customer in exactly one range: "Garda" with the G.
        QTest::newRow("A - G") << 0 << QStringList{"Alberto", "Bruno", "G", "Garda"} << QStringList{"Carla"}
                               << QStringList{"Dario"};
        // The lower-case name falls in H-P with its initial.
        QTest::newRow("H - P") << 1 << QStringList{"Hugo", "mario"} << QStringList{} << QStringList{};
        QTest::newRow("Q - Z") << 2 << QStringList{} << QStringList{"Verdi"} << QStringList{"Rossi"};
        // Tutti shows the three ranges' customers together, in the same order as the ranges
        // joined.
        QTest::newRow("Tutti") << 3 << QStringList{"Alberto", "Bruno", "G", "Garda", "Hugo", "mario"}
                               << QStringList{"Carla", "Verdi"} << QStringList{"Dario", "Rossi"};
    }

    // Adds the sample customers, a lower-case name and an administrator, then picks a range on the
    // black-list tab. It checks that the V.I.P. tab follows, that both registered lists match in
    // names and ids, that the category lists match the range, that the grid keeps its one row and
    // that the dialog is not marked.
    void intervalli()
    {
        QFETCH(int, indice);
        QFETCH(QStringList, registrati);
        QFETCH(QStringList, vip);
        QFETCH(QStringList, nera);

        clientiDiProva();
        // A name typed in lower case belongs to its letter's range all the same.
        aggiungiCliente(QStringLiteral("mario"), QStringLiteral(""));
        aggiungiCliente(QStringLiteral("Capo"), QStringLiteral("A"));
        frmOpzioni dlg;
        // Chosen on the black-list tab; the V.I.P. tab follows.
        auto* b = controllo<QPushButton>(dlg, qPrintable(QStringLiteral("cmdIntervalloListaNera_%1").arg(indice)));
        b->click();
        QCOMPARE(dlg.intervallo(), indice);
        QVERIFY(
            controllo<QPushButton>(dlg, qPrintable(QStringLiteral("cmdIntervalloVIP_%1").arg(indice)))->isChecked());
        QVERIFY(b->isChecked());

        auto* n1 = controllo<QListWidget>(dlg, "listRegistratiPerVIP");
        auto* n2 = controllo<QListWidget>(dlg, "listRegistratiPerListaNera");
        QCOMPARE(nomi(n1), registrati);
        QCOMPARE(nomi(n2), registrati);
        QCOMPARE(ids(n1), ids(n2));
        QCOMPARE(nomi(controllo<QListWidget>(dlg, "listVIP")), vip);
        QCOMPARE(nomi(controllo<QListWidget>(dlg, "listBlackList")), nera);
        // Administrators show in every range.
        QCOMPARE(controllo<QTableWidget>(dlg, "grAdmin")->rowCount(), 1);
        QCOMPARE(dlg.flagModificato(), QStringLiteral("0"));
    }

    void spostamenti()
    {
        const Clienti c = clientiDiProva();
        frmOpzioni dlg;
        auto* n1 = controllo<QListWidget>(dlg, "listRegistratiPerVIP");
        auto* n2 = controllo<QListWidget>(dlg, "listRegistratiPerListaNera");
        auto* vip = controllo<QListWidget>(dlg, "listVIP");
        auto* nera = controllo<QListWidget>(dlg, "listBlackList");

        // Nothing ticked: nothing moves, the dialog is marked all the same.
        controllo<QPushButton>(dlg, "cmdAggiungiListaNera")->click();
        QCOMPARE(nomi(n1), (QStringList{"Alberto", "Bruno", "G", "Garda"}));
        QCOMPARE(nomi(nera), QStringList{"Dario"});
        QCOMPARE(dlg.flagModificato(), QStringLiteral("1"));
        QVERIFY(controllo<QPushButton>(dlg, "cmdApplica")->isEnabled());

        spunta(n1, QStringLiteral("Bruno"));
        controllo<QPushButton>(dlg, "cmdAggiungiVIP")->click();
        // Moved items are appended at the end of the target list, after the customer already
        // there.
        QCOMPARE(nomi(vip), (QStringList{"Carla", "Bruno"}));
        QCOMPARE(ids(vip).last(), c.bruno);
        QCOMPARE(nomi(n1), (QStringList{"Alberto", "G", "Garda"}));
        QCOMPARE(nomi(n2), (QStringList{"Alberto", "G", "Garda"}));

        // A tick on the twin list does not move anything from the other tab.
        spunta(n2, QStringLiteral("G"));
        controllo<QPushButton>(dlg, "cmdAggiungiTuttiVIP")->click();
        // Tutti moves every item of the V.I.P. tab's registered list, including the one ticked on
        // the other tab, and empties both twins. Moved items arrive unticked.
        QCOMPARE(nomi(vip), (QStringList{"Carla", "Bruno", "Alberto", "G", "Garda"}));
        QVERIFY(n1->count() == 0 && n2->count() == 0);
        QVERIFY(nessunaSpunta(vip));

        spunta(vip, QStringLiteral("Carla"));
        spunta(vip, QStringLiteral("G"));
        controllo<QPushButton>(dlg, "cmdTogliVIP")->click();
        // Only the ticked items leave; they return to both registered lists.
        QCOMPARE(nomi(vip), (QStringList{"Bruno", "Alberto", "Garda"}));
        QCOMPARE(nomi(n1), (QStringList{"Carla", "G"}));
        QCOMPARE(nomi(n2), (QStringList{"Carla", "G"}));

        // Tutti on the black-list tab moves both returned customers, appended after the one
        // already listed.
        controllo<QPushButton>(dlg, "cmdAggiungiTuttiListaNera")->click();
        QCOMPARE(nomi(nera), (QStringList{"Dario", "Carla", "G"}));
        QVERIFY(n1->count() == 0);
        controllo<QPushButton>(dlg, "cmdTogliTuttiListaNera")->click();
        controllo<QPushButton>(dlg, "cmdTogliTuttiVIP")->click();
        QVERIFY(vip->count() == 0 && nera->count() == 0);
        // Back in name order, whatever the order of arrival.
        QCOMPARE(nomi(n1), (QStringList{"Alberto", "Bruno", "Carla", "Dario", "G", "Garda"}));
        QCOMPARE(ids(n1), ids(n2));
        QVERIFY(nessunaSpunta(n1) && nessunaSpunta(n2));

        // Another range shows the database again, without the moves.
        controllo<QPushButton>(dlg, "cmdIntervalloVIP_3")->click();
        controllo<QPushButton>(dlg, "cmdIntervalloVIP_0")->click();
        QCOMPARE(nomi(vip), QStringList{"Carla"});
        QCOMPARE(nomi(n1), (QStringList{"Alberto", "Bruno", "G", "Garda"}));
        // Reloading a range does not clear the mark left by the earlier moves.
        QCOMPARE(dlg.flagModificato(), QStringLiteral("1"));
    }

    // Saves moves made in range A-G and checks which categories change. Moved customers get their
    // target category, and a customer removed from V.I.P. gets '0'. Customers outside the range,
    // or shown without category and not moved, keep their stored value.
    void salvataggioCategorie()
    {
        const Clienti c = clientiDiProva();
        frmOpzioni dlg;
        auto* n2 = controllo<QListWidget>(dlg, "listRegistratiPerListaNera");
        spunta(controllo<QListWidget>(dlg, "listVIP"), QStringLiteral("Carla"));
        controllo<QPushButton>(dlg, "cmdTogliVIP")->click();
        spunta(n2, QStringLiteral("Alberto"));
        controllo<QPushButton>(dlg, "cmdAggiungiListaNera")->click();
        QVERIFY(dlg.applicaMod());

        QCOMPARE(tipoDi(c.carla).toString(), QStringLiteral("0"));
        QCOMPARE(tipoDi(c.alberto).toString(), QStringLiteral("B"));
        QCOMPARE(tipoDi(c.dario).toString(), QStringLiteral("B"));
        // Outside the shown range: untouched.
        QCOMPARE(tipoDi(c.verdi).toString(), QStringLiteral("V"));
        QCOMPARE(tipoDi(c.rossi).toString(), QStringLiteral("B"));
        // Shown without category and not moved: left as they were.
        QVERIFY(tipoDi(c.bruno).isNull());
        QCOMPARE(tipoDi(c.g).toString(), QStringLiteral(" "));
        QCOMPARE(tipoDi(c.garda).toString(), QStringLiteral("0"));

        // Under "Tutti" every category is rewritten from the lists.
        frmOpzioni tutti;
        controllo<QPushButton>(tutti, "cmdIntervalloVIP_3")->click();
        controllo<QPushButton>(tutti, "cmdTogliTuttiListaNera")->click();
        QVERIFY(tutti.applicaMod());
        // After the black list is emptied under Tutti no 'B' row is left: Rossi, outside A-G,
        // becomes '0', while Verdi keeps 'V'.
        QCOMPARE(righe(QStringLiteral("select count(*) from mittenti where tipo='B'")), 0);
        QCOMPARE(tipoDi(c.rossi).toString(), QStringLiteral("0"));
        QCOMPARE(tipoDi(c.verdi).toString(), QStringLiteral("V"));
    }

    // How a typed mobile number is stored: ten digits get +39, twelve digits get +, and a number
    // already starting with + or 00 is kept.
    void inserimentoAdmin_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("atteso");

        QTest::newRow("10 cifre: +39") << "3331234567" << "+393331234567";
        QTest::newRow("12 cifre: +") << "393331234567" << "+393331234567";
        QTest::newRow("13 caratteri con +39") << "+393331234567" << "+393331234567";
        QTest::newRow("con 00") << "00393331234567" << "00393331234567";
    }

    // With one administrator stored, types a name and number, presses insert, and checks the new
    // grid row, the cleared boxes and the mark. It then checks that the save adds the new
    // administrator after the first in mittenti.
    void inserimentoAdmin()
    {
        QFETCH(QString, digitato);
        QFETCH(QString, atteso);

        aggiungiCliente(QStringLiteral("Socio"), QStringLiteral("A"), QStringLiteral("+390000000001"));
        frmOpzioni dlg;
        auto* nome = controllo<QLineEdit>(dlg, "tNomeAdmin");
        auto* cel = controllo<QLineEdit>(dlg, "tCelAdmin");
        digita(nome, QStringLiteral("D'Amico"));
        digita(cel, digitato);
        controllo<QPushButton>(dlg, "cInsAdmin")->click();

        auto* grid = controllo<QTableWidget>(dlg, "grAdmin");
        QCOMPARE(grid->rowCount(), 2);
        // Column 0 is empty for a row not yet saved.
        QCOMPARE(grid->item(1, 0)->text(), QString());
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("D'Amico"));
        QCOMPARE(grid->item(1, 2)->text(), atteso);
        QVERIFY(nome->text().isEmpty() && cel->text().isEmpty());
        QCOMPARE(dlg.flagModificato(), QStringLiteral("1"));

        QVERIFY(dlg.applicaMod());
        QCOMPARE(adminInTabella(), (QStringList{QStringLiteral("Socio|+390000000001"), "D'Amico|" + atteso}));
    }

    // An empty row or a number that cannot send an SMS is refused, with
    // the reason, and the grid stays as it was.
    void inserimentoAdminRifiutato_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cellulare");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("fuoco");
        // The message shared by every refused number.
        const QString numero = QStringLiteral("Il numero di cellulare dell'amministratore non è valido: indicare solo "
                                              "cifre, con il prefisso internazionale (es. +393331234567)!");
        QTest::newRow("riga vuota") << "" << "" << "Indicare il nome dell'amministratore!" << "tNomeAdmin";
        // A name made only of spaces counts as empty.
        QTest::newRow("senza nome") << "  " << "3331234567" << "Indicare il nome dell'amministratore!"
                                    << "tNomeAdmin";
        QTest::newRow("senza numero") << "Mario" << "" << numero << "tCelAdmin";
        // The key filter lets '-' through, but the insert check refuses it.
        QTest::newRow("trattino") << "Mario" << "+39333-12" << numero << "tCelAdmin";
        // Five digits are too short for a mobile number.
        QTest::newRow("troppo corto") << "Mario" << "12345" << numero << "tCelAdmin";
    }
    // Sets the boxes directly, so the key filters are bypassed and only the insert button's own
    // check decides. It checks the one message, the unchanged empty grid and mark, and focus on
    // the faulty box.
    void inserimentoAdminRifiutato()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cellulare);
        QFETCH(QString, messaggio);
        QFETCH(QString, fuoco);
        frmOpzioni dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.findChild<QTabWidget*>()->setCurrentIndex(3);
        controllo<QLineEdit>(dlg, "tNomeAdmin")->setText(nome);
        controllo<QLineEdit>(dlg, "tCelAdmin")->setText(cellulare);
        controllo<QPushButton>(dlg, "cInsAdmin")->click();
        QCOMPARE(p.testi(), QStringList{messaggio});
        QCOMPARE(controllo<QTableWidget>(dlg, "grAdmin")->rowCount(), 0);
        QCOMPARE(dlg.flagModificato(), QStringLiteral("0"));
        // Focus is read from QApplication because it needs the shown window, which is why the
        // dialog is shown and brought to tab 3.
        QCOMPARE(QApplication::focusWidget()->objectName(), fuoco);
    }

    // "Altro": the staff's USSD code, checked before it is saved.
    void gestoreAltro_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<bool>("salvato");
        QTest::newRow("codice") << "*121*2#" << true;
        QTest::newRow("vuoto") << "" << false;
        QTest::newRow("senza cancelletto") << "*121" << false;
    }
    // Choosing Altro enables the USSD box. A code such as *121*2# is saved as operator Altro and
    // read back by the gateway and by a new dialog; an empty code or one without # is refused with
    // a message and nothing is written.
    void gestoreAltro()
    {
        QFETCH(QString, codice);
        QFETCH(bool, salvato);
        frmOpzioni dlg;
        auto* gestore = controllo<QComboBox>(dlg, "GestoreTel");
        auto* ussd = controllo<QLineEdit>(dlg, "tUSSD");
        gestore->setCurrentText(QStringLiteral("Altro"));
        QVERIFY(ussd->isEnabled());
        // The box takes only digits, "*" and "#".
        QTest::keyClicks(ussd, QStringLiteral("*1a2;#"));
        QCOMPARE(ussd->text(), QStringLiteral("*12#"));
        // setText bypasses the key filter so the row's exact code is stored.
        ussd->setText(codice);
        QCOMPARE(dlg.applicaMod(), salvato);
        if (salvato) {
            QCOMPARE(parametro(QStringLiteral("OPZ_OPER")), QStringLiteral("Altro"));
            QCOMPARE(parametro(QStringLiteral("OPZ_USSD")), codice);
            leggiOpzioniGateway();
            QCOMPARE(opzioniGateway().OPZ_USSD, codice);
            frmOpzioni riaperto;
            QCOMPARE(controllo<QLineEdit>(riaperto, "tUSSD")->text(), codice);
            QVERIFY(controllo<QLineEdit>(riaperto, "tUSSD")->isEnabled());
        } else {
            QVERIFY(p.testi().last().startsWith(QStringLiteral("Indicare il codice USSD del credito residuo")));
            // Refused: no OPZ_OPER row at all.
            QVERIFY(parametro(QStringLiteral("OPZ_OPER")).isNull());
        }
    }

    // Delete acts on the grid's current row after sceltaAmministratore has enabled the button. A
    // No leaves rows and mark unchanged and disables the button again. A Yes removes the row and
    // marks the dialog, and the save then removes the 'A' row from mittenti.
    void eliminazioneAdmin()
    {
        aggiungiCliente(QStringLiteral("Uno"), QStringLiteral("A"), QStringLiteral("+391111111111"));
        aggiungiCliente(QStringLiteral("Due"), QStringLiteral("A"), QStringLiteral("+392222222222"));
        frmOpzioni dlg;
        auto* grid = controllo<QTableWidget>(dlg, "grAdmin");
        auto* elimina = controllo<QPushButton>(dlg, "cDelAdmin");
        QCOMPARE(grid->rowCount(), 2);
        QVERIFY(!elimina->isEnabled());

        grid->setCurrentCell(0, 1);
        // sceltaAmministratore reads the current cell and enables the delete button; setting the
        // cell alone does not.
        dlg.sceltaAmministratore();
        QVERIFY(elimina->isEnabled());
        p.risposteDomanda << false;
        elimina->click();
        QCOMPARE(grid->rowCount(), 2);
        // Answer No: nothing is removed, and the button stays disabled until a new choice.
        QVERIFY(!elimina->isEnabled());
        QCOMPARE(dlg.flagModificato(), QStringLiteral("0"));
        QCOMPARE(p.richieste.size(), 1);
        QCOMPARE(p.richieste.first().testo, QStringLiteral("Sicuro di voler eliminare questo amministratore?"));
        QCOMPARE(p.richieste.first().titolo, QStringLiteral("Attenzione"));

        p.risposteDomanda << true;
        // Enables delete again for the row that is still current.
        dlg.sceltaAmministratore();
        elimina->click();
        QCOMPARE(grid->rowCount(), 1);
        // Row 0 was removed, so the second administrator moves up.
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Due"));
        QCOMPARE(dlg.flagModificato(), QStringLiteral("1"));
        QVERIFY(dlg.applicaMod());
        QCOMPARE(adminInTabella(), QStringList{QStringLiteral("Due|+392222222222")});

        // Removing the only administrator leaves no 'A' row after the save.
        grid->setCurrentCell(0, 2);
        dlg.sceltaAmministratore();
        p.risposteDomanda << true;
        elimina->click();
        QCOMPARE(grid->rowCount(), 0);
        // Nothing current: the button does nothing.
        dlg.sceltaAmministratore();
        QVERIFY(!elimina->isEnabled());
        // Counts the questions so far; eliminaAmministratore with no current row must ask nothing.
        const int domande = int(p.richieste.size());
        dlg.eliminaAmministratore();
        QCOMPARE(int(p.richieste.size()), domande);
        QVERIFY(dlg.applicaMod());
        QVERIFY(adminInTabella().isEmpty());
    }

    // Makes the administrators' insert fail and tries a save. It checks that the error reaches the
    // user and the log, and that param, mittenti, the in-memory options and the gateway copy are
    // all unchanged. After the failure is removed, the same dialog saves.
    void salvataggioFallitoLasciaLeVecchieImpostazioni()
    {
        scriviParam(QStringLiteral("OPZ_DENOM"), QStringLiteral("Vecchio"));
        scriviParam(QStringLiteral("OPZ_INOUT"), QStringLiteral("10"));
        scriviParam(QStringLiteral("OPZ_COMTEL"), QStringLiteral("/dev/ttyUSB0"));
        const Clienti c = clientiDiProva();
        aggiungiCliente(QStringLiteral("Capo"), QStringLiteral("A"), QStringLiteral("+393330000000"));
        leggiOpzioni();
        // The administrators are written last: a failure there comes after
        // every setting and category statement.
        QSqlQuery q(connessione());
        // Each statement from istruzioniGuasto is run here so that any insert into mittenti with
        // category 'A' fails with this message.
        for (const QString& s : istruzioniGuasto(connessione(), QStringLiteral("mittenti"), QStringLiteral("insert"),
                                                 QStringLiteral("new.tipo = 'A'"), QStringLiteral("guasto simulato")))
            QVERIFY(q.exec(s));
        // Snapshots taken after the failure is installed and before the dialog opens.
        const QStringList paramPrima = istantanea(QStringLiteral("select chiave, valore from param order by chiave"));
        const QStringList mittentiPrima = istantanea(QStringLiteral("select * from mittenti order by id_mittente"));

        frmOpzioni dlg;
        controllo<QLineEdit>(dlg, "tRistorante")->setText(QStringLiteral("Nuovo"));
        controllo<QComboBox>(dlg, "minInOut")->setCurrentText(QStringLiteral("60"));
        // Emptying the V.I.P. list gives the save category statements to run before the failing
        // administrators' insert.
        controllo<QPushButton>(dlg, "cmdTogliTuttiVIP")->click();
        bool fermato = false;
        // The stop handler throws ArrestoSimulato, so the call unwinds here instead of ending the
        // run.
        try {
            dlg.applicaMod();
        } catch (const ArrestoSimulato&) {
            fermato = true;
        }
        QVERIFY(fermato);
        // The runner told the user and logged the failure...
        QVERIFY(!p.richieste.isEmpty());
        QVERIFY(p.richieste.last().testo.startsWith(QStringLiteral("Si è verificato un errore interno.")));
        QVERIFY(QFile::exists(QStringLiteral("Ristavo.err")));
        // ...and nothing of the save reached the database.
        QCOMPARE(istantanea(QStringLiteral("select chiave, valore from param order by chiave")), paramPrima);
        QCOMPARE(istantanea(QStringLiteral("select * from mittenti order by id_mittente")), mittentiPrima);
        // The customer removed from V.I.P. is still 'V': the category change was undone together
        // with the rest.
        QCOMPARE(tipoDi(c.carla).toString(), QStringLiteral("V"));
        QCOMPARE(opzioni().OPZ_DENOM, QStringLiteral("Vecchio"));
        leggiOpzioniGateway();
        QCOMPARE(opzioniGateway().OPZ_COMTEL, QStringLiteral("/dev/ttyUSB0"));
        // The connection is usable again afterwards.
        QVERIFY(q.exec(istruzioneTogliGuasto(connessione(), QStringLiteral("mittenti"))));
        // The dialog still holds its edits and saves them once the failing statements are gone.
        QVERIFY(dlg.applicaMod());
        QCOMPARE(parametro(QStringLiteral("OPZ_DENOM")), QStringLiteral("Nuovo"));
    }

    // The PIN's own insert fails: the error log shows the statement with
    // asterisks where the PIN was bound.
    void pinMaiNelRegistroErrori()
    {
        QSqlQuery q(connessione());
        for (const QString& s : istruzioniGuasto(connessione(), QStringLiteral("param"), QStringLiteral("insert"),
                                                 QStringLiteral("new.chiave = 'OPZ_PIN'"),
                                                 QStringLiteral("guasto simulato")))
            QVERIFY(q.exec(s));
        frmOpzioni dlg;
        controllo<QLineEdit>(dlg, "tPIN")->setText(QStringLiteral("8642"));
        bool fermato = false;
        try {
            dlg.applicaMod();
        } catch (const ArrestoSimulato&) {
            fermato = true;
        }
        QVERIFY(fermato);
        QFile registro(QStringLiteral("Ristavo.err"));
        QVERIFY(registro.open(QIODevice::ReadOnly));
        const QString testo = QString::fromUtf8(registro.readAll());
        // The bound PIN appears as four asterisks beside its key, and its digits appear nowhere in
        // the log.
        QVERIFY2(testo.contains(QStringLiteral("'OPZ_PIN', '****'")), qPrintable(testo));
        QVERIFY(!testo.contains(QStringLiteral("8642")));
        // Removes the failing statements from param, so later statements on this connection can
        // run.
        QVERIFY(q.exec(istruzioneTogliGuasto(connessione(), QStringLiteral("param"))));
    }
};

// Creates the application object, runs every private slot with its data rows, and returns the
// number of failures.
QTEST_MAIN(TestFrmOpzioni)
#include "tst_frmopzioni.moc"
