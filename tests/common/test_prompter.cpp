/*
 * Shows the real QtPrompter question box and checks which button Enter presses: Yes for an
 * ordinary question, No for the destructive one. A zero-time timer acts inside the modal box,
 * reads its default button and presses Return, and the test then compares both that button and the
 * answer returned.
 */
#include "prompterqt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The real Qt question box: which button Enter presses.
class TestPrompter : public QObject {
    Q_OBJECT

private slots:
    void invioPremeIlPulsantePredefinito_data()
    {
        QTest::addColumn<bool>("predefinitaNo");
        QTest::newRow("ordinary question: Yes") << false;
        QTest::newRow("destructive question: No") << true;
    }

    void invioPremeIlPulsantePredefinito()
    {
        QFETCH(bool, predefinitaNo);
        QtPrompter p;
        QMessageBox::StandardButton predefinito = QMessageBox::NoButton;
        // The question call blocks in the box's own event loop, so the timer fires only once the
        // box is shown; Return then closes it.
        QTimer::singleShot(0, this, [&predefinito] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            predefinito = box->standardButton(box->defaultButton());
            QTest::keyClick(box, Qt::Key_Return);
        });
        const bool si = predefinitaNo ? p.domandaPredefinitaNo(QStringLiteral("Cancellare tutto?"), QStringLiteral("Attenzione!"))
                                      : p.domanda(QStringLiteral("Uscire?"), QStringLiteral("Ristavo"));
        QCOMPARE(predefinito, predefinitaNo ? QMessageBox::No : QMessageBox::Yes);
        // Enter answers yes only for the ordinary question.
        QCOMPARE(si, !predefinitaNo);
    }
};

QTEST_MAIN(TestPrompter)
#include "test_prompter.moc"
