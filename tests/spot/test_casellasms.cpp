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

    // The count follows the alphabet the text will travel in: an escaped
    // GSM character takes two septets, a text with a character outside the
    // GSM alphabet goes in UCS2, where every 16-bit unit counts one (an emoji
    // two). The line below says which, and how many SMS each recipient gets.
    // With a hard limit nothing beyond the limit goes in, as so counted.
    void contaComeLAlfabeto()
    {
        CasellaSMS c(135, QStringLiteral("M"), true);
        QTest::keyClicks(c.testoSMS, QStringLiteral("Menu [pesce] 25"));
        QTest::sendKeyEvent(QTest::Click, c.testoSMS, Qt::Key_unknown, QStringLiteral("€"), Qt::NoModifier);
        QCOMPARE(c.infoCar->text(), QStringLiteral("Messaggio (116 caratteri dispon.)"));
        QCOMPARE(c.labCaratteri->text(), QStringLiteral("Alfabeto GSM: 1 SMS per destinatario"));
        c.testoSMS->insertPlainText(QStringLiteral("\U0001F600"));
        QCOMPARE(c.infoCar->text(), QStringLiteral("Messaggio (117 caratteri dispon.)"));
        QCOMPARE(c.labCaratteri->text(), QStringLiteral("Caratteri speciali (alfabeto UCS2): 1 SMS per destinatario"));
        c.testoSMS->moveCursor(QTextCursor::End);
        QTest::keyClicks(c.testoSMS, QString(120, 'a'));
        QCOMPARE(c.testo().size(), 135);
        QCOMPARE(c.infoCar->text(), QStringLiteral("Messaggio (0 caratteri dispon.)"));
        QCOMPARE(c.labCaratteri->text(), QStringLiteral("Caratteri speciali (alfabeto UCS2): 3 SMS per destinatario"));
        // A character no SMS can carry is named as soon as it is in.
        c.impostaTesto(QStringLiteral("Ciao") + QChar(0x85));
        QCOMPARE(c.labCaratteri->text(), QStringLiteral("Il testo contiene caratteri che non possono essere inviati "
                                                        "via SMS (U+0085). Toglierli e riprovare."));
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
            for (QLabel* l : d->findChildren<QLabel*>()) {
                if (l->objectName() == QLatin1String("infoCar"))
                    conteggio = l->text();
                else if (l->objectName() != QLatin1String("labCaratteri"))
                    domanda = l->text();
            }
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
