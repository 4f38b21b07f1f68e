#include "traduzioni.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>
#include <memory>

// Qt's own buttons and menus read in Italian once the translations are loaded.
class TestTraduzioni : public QObject {
    Q_OBJECT

    static QString senzaAcceleratore(QString testo)
    {
        testo.remove(QLatin1Char('&'));
        return testo.section(QLatin1Char('\t'), 0, 0);
    }

private slots:
    void initTestCase()
    {
        if (!caricaTraduzioniQt(*qApp))
            QSKIP("Qt's Italian translations are not installed (qt6-translations-l10n)");
    }

    void pulsantiDeiMessaggi()
    {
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
        const std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
        QStringList voci;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator())
                voci << senzaAcceleratore(a->text());
        for (const char* voce : {"Annulla", "Taglia", "Copia", "Incolla"})
            QVERIFY2(voci.contains(QString::fromUtf8(voce)), qPrintable(voci.join(QLatin1String(", "))));
    }

    // The print dialog's range "Pages", which Qt's own translation misses.
    void testiDellaStampa()
    {
        QCOMPARE(QCoreApplication::translate("QPrintSettingsOutput", "Pages"), QStringLiteral("Pagine"));
        // Qt's own translation still answers the rest.
        QCOMPARE(QCoreApplication::translate("QPrintSettingsOutput", "Pages from"), QStringLiteral("Pagine da"));
        QCOMPARE(QCoreApplication::translate("QPrintSettingsOutput", "Nessun testo del genere"),
                 QStringLiteral("Nessun testo del genere"));
    }
};

QTEST_MAIN(TestTraduzioni)
#include "test_traduzioni.moc"
