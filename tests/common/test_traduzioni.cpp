/*
 * Checks that, once caricaTraduzioniQt has loaded the Italian translations into the running
 * application, Qt's own message box buttons, line edit context menu and print dialog show Italian
 * text. Each check compares visible widget text, or the result of QCoreApplication::translate,
 * with the expected Italian string. The print dialog checks cover two layers: texts from the
 * program's own additions and texts that Qt's translation still supplies. If loading fails,
 * initTestCase skips every test, so none of them report a false failure.
 */
#include "traduzioni.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>
#include <memory>

// Qt's own buttons and menus read in Italian once the translations are loaded.
class TestTraduzioni : public QObject {
    Q_OBJECT

    static QString senzaAcceleratore(QString testo)
    {
        // Removes the '&' that marks a keyboard accelerator, then keeps only what comes before the
        // first tab, which drops the shortcut text of menu actions; "&Copia\tCtrl+C" becomes
        // "Copia".
        testo.remove(QLatin1Char('&'));
        return testo.section(QLatin1Char('\t'), 0, 0);
    }

private slots:
    void initTestCase()
    {
        // Runs once before every test, so a false return skips the whole case instead of failing
        // each comparison.
        if (!caricaTraduzioniQt(*qApp))
            QSKIP("Qt's Italian translations are not installed (qt6-translations-l10n)");
    }

    void pulsantiDeiMessaggi()
    {
        // Buttons are asked for by standard role rather than by text, so the comparison checks the
        // translated label of each role.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Ristavo"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(senzaAcceleratore(box.button(QMessageBox::Yes)->text()), QStringLiteral("Sì"));
        QCOMPARE(senzaAcceleratore(box.button(QMessageBox::No)->text()), QStringLiteral("No"));
        QCOMPARE(senzaAcceleratore(box.button(QMessageBox::Cancel)->text()), QStringLiteral("Annulla"));
    }

    void menuDelleCaselleDiTesto()
    {
        QLineEdit campo(QStringLiteral("testo"));
        campo.selectAll();
        // createStandardContextMenu hands the new menu to the caller, so the unique_ptr deletes it
        // at the end of the test.
        const std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
        QStringList voci;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator())
                voci << senzaAcceleratore(a->text());
        // A failure message lists every entry found, which shows which translation is missing or
        // worded differently.
        for (const char* voce : {"Annulla", "Taglia", "Copia", "Incolla"})
            QVERIFY2(voci.contains(QString::fromUtf8(voce)), qPrintable(voci.join(QLatin1String(", "))));
    }

    // The print dialog's texts that Qt's own translation misses.
    void testiDellaStampa_data()
    {
        // Each row names a translation context, a source text and the string translate must return
        // for that pair.
        QTest::addColumn<QByteArray>("contesto");
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("intervallo Pages") << QByteArray("QPrintSettingsOutput") << QByteArray("Pages")
                                          << QStringLiteral("Pagine");
        QTest::newRow("fronte/retro") << QByteArray("QPrintSettingsOutput") << QByteArray("Double Sided Printing")
                                      << QStringLiteral("Stampa fronte/retro");
        QTest::newRow("lato lungo") << QByteArray("QPrintSettingsOutput") << QByteArray("Long side binding")
                                    << QStringLiteral("Rilegatura sul lato lungo");
        QTest::newRow("proprietà avanzate") << QByteArray("QPrintPropertiesWidget") << QByteArray("Advanced")
                                            << QStringLiteral("Avanzate");
        // Qt's own translation still answers the rest.
        QTest::newRow("tradotto da Qt") << QByteArray("QPrintSettingsOutput") << QByteArray("Pages from")
                                        << QStringLiteral("Pagine da");
        // A text that no loaded translation knows comes back unchanged.
        QTest::newRow("sconosciuto resta com'è") << QByteArray("QPrintSettingsOutput")
                                                 << QByteArray("Nessun testo del genere")
                                                 << QStringLiteral("Nessun testo del genere");
        // The same source text under another context stays in English, so the added translations
        // are matched by context and not by text alone.
        QTest::newRow("stesso testo, altro contesto") << QByteArray("QFileDialog") << QByteArray("Pages")
                                                      << QStringLiteral("Pages");
    }

    void testiDellaStampa()
    {
        QFETCH(QByteArray, contesto);
        QFETCH(QByteArray, testo);
        QFETCH(QString, atteso);
        // constData gives the byte strings translate needs as context and source text.
        QCOMPARE(QCoreApplication::translate(contesto.constData(), testo.constData()), atteso);
    }

    // Nothing of the print dialog the staff open stays in English.
    void dialogoDiStampa()
    {
        QPrinter stampante;
        // The dialog is built but never shown; findChildren still reaches the widgets it creates
        // in its constructor.
        QPrintDialog dialogo(&stampante);
        QStringList inglesi;
        // Only these source texts are searched for: if any of them still appears in a widget, the
        // translation did not reach it.
        const QStringList parole{QStringLiteral("Pages"), QStringLiteral("Double Sided Printing"),
                                 QStringLiteral("Long side binding"), QStringLiteral("Short side binding")};
        // Combo boxes are checked item by item, because the English texts may be choices and not
        // the current text.
        for (const QComboBox* c : dialogo.findChildren<QComboBox*>())
            for (int i = 0; i < c->count(); ++i)
                if (parole.contains(c->itemText(i)))
                    inglesi << c->itemText(i);
        // Button texts are compared without their accelerator, since '&' would hide a match.
        for (const QAbstractButton* b : dialogo.findChildren<QAbstractButton*>())
            if (parole.contains(senzaAcceleratore(b->text())))
                inglesi << b->text();
        for (const QLabel* l : dialogo.findChildren<QLabel*>())
            if (parole.contains(l->text()))
                inglesi << l->text();
        for (const QGroupBox* g : dialogo.findChildren<QGroupBox*>())
            if (parole.contains(g->title()))
                inglesi << g->title();
        // An empty list passes; otherwise every English text found is named in the failure
        // message.
        QVERIFY2(inglesi.isEmpty(), qPrintable(inglesi.join(QLatin1String(", "))));
    }
};

QTEST_MAIN(TestTraduzioni)
#include "test_traduzioni.moc"
