#include "casellasms.h"
#include "prompterqt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The SMS box of the operator's custom text: no key filter and no hard
// limit, so a longer text shows below zero and the caller's rule refuses it.
class TestCasellaSMS : public QObject {
    Q_OBJECT
private slots:
    void senzaLimiteRigido()
    {
        CasellaSMS c(135, QString(), false);
        QSignalSpy invii(&c, &CasellaSMS::invio);
        QTest::keyClicks(c.testoSMS, QStringLiteral("Per"));
        QTest::sendKeyEvent(QTest::Click, c.testoSMS, Qt::Key_unknown, QStringLiteral("ò"), Qt::NoModifier);
        QTest::keyClick(c.testoSMS, Qt::Key_Return);
        QCOMPARE(invii.size(), 1);
        QTest::keyClicks(c.testoSMS, QString(136, 'x'));
        QCOMPARE(c.testo(), QStringLiteral("Però") + QString(136, 'x'));
        QCOMPARE(c.infoCar->text(), QStringLiteral("Messaggio (-5 caratteri dispon.)"));
        // A text set from outside loses its line breaks too.
        c.impostaTesto(QStringLiteral("riga uno\nriga\tdue"));
        QCOMPARE(c.testo(), QStringLiteral("riga unorigadue"));
        QCOMPARE(c.infoCar->text(), QStringLiteral("Messaggio (120 caratteri dispon.)"));
    }

    // The real prompter's SMS box: the question, the default text with its
    // count, the typed text back on OK, nothing on Annulla.
    void finestraDelPrompter_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("annulla") << false;
    }
    void finestraDelPrompter()
    {
        QFETCH(bool, ok);
        QtPrompter p;
        QString domanda, conteggio, titolo;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d)
                return;
            titolo = d->windowTitle();
            for (QLabel* l : d->findChildren<QLabel*>())
                (l->objectName() == QLatin1String("infoCar") ? conteggio : domanda) = l->text();
            auto* t = d->findChild<QPlainTextEdit*>(QStringLiteral("testoSMS"));
            QTest::keyClicks(t, QStringLiteral(" a tutti"));
            auto* b = d->findChild<QDialogButtonBox*>();
            b->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const auto r = p.inputSMS(QStringLiteral("Inserire il testo del messaggio (max 135 caratteri)"),
                                  QStringLiteral("Testo SMS"), QStringLiteral("Buon anno"), 135);
        QCOMPARE(titolo, QStringLiteral("Testo SMS"));
        QCOMPARE(domanda, QStringLiteral("Inserire il testo del messaggio (max 135 caratteri)"));
        QCOMPARE(conteggio, QStringLiteral("Messaggio (126 caratteri dispon.)"));
        if (ok)
            QCOMPARE(r, std::optional<QString>(QStringLiteral("Buon anno a tutti")));
        else
            QVERIFY(!r);
    }
};

QTEST_MAIN(TestCasellaSMS)
#include "test_casellasms.moc"
