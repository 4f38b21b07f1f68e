// The gateway's window in this process: it comes up beside the booking
// manager without taking the focus from it.
#include "database.h"
#include "frminviaricevi.h"
#include "opzioni.h"
#include "runner.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
const char kConGestore[] = "fuocoConGestoreDiFinestre";
}

class TestFinestra : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void attributi();
    void fuocoConGestoreDiFinestre();

private:
    QTemporaryDir dir;
};

void TestFinestra::initTestCase()
{
    creaDatabase(dir.filePath(QStringLiteral("Ristavo.db")));
    apriDatabase(dir.filePath(QStringLiteral("Ristavo.db")));
    impostaProgramma(Programma::Telvara);
    qputenv("TELVARA_SCALA_TEMPI", "10");
    qputenv("TELVARA_SOLO_PORTA", "1");
    qputenv("TELVARA_PORT", dir.filePath(QStringLiteral("nessuna")).toLocal8Bit());
    leggiOpzioniGateway();
}

void TestFinestra::cleanupTestCase()
{
    chiudiDatabase();
}

void TestFinestra::attributi()
{
    // A normal window that is shown without being activated, never kept on
    // top of the others.
    frmInviaRicevi f;
    QVERIFY(f.testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(f.windowType(), Qt::Window);
    QVERIFY(!(f.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestFinestra::fuocoConGestoreDiFinestre()
{
    // Who gets the focus is the window manager's decision: the offscreen
    // platform activates every window it shows. The real check runs this
    // test again on an X server with a window manager.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            QSKIP("Xvfb or openbox missing: the focus needs a real window manager");
        // Xvfb picks a display no one uses and tells its number, so runs
        // beside other X servers never meet them. A server or a window
        // manager that cannot start here skips the check, it does not fail.
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        if (!server.waitForStarted())
            QSKIP("Xvfb cannot be started here");
        QElapsedTimer attesa;
        attesa.start();
        while (!server.canReadLine() && server.state() == QProcess::Running && attesa.elapsed() < 20000)
            server.waitForReadyRead(200);
        if (!server.canReadLine())
            QSKIP("Xvfb gave no display number");
        const QString schermo = QLatin1Char(':') + QString::fromLatin1(server.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), schermo);
        env.remove(QStringLiteral("XAUTHORITY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess gestore;
        gestore.setProcessEnvironment(env);
        const QString pronto = dir.filePath(QStringLiteral("openbox-pronto"));
        gestore.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch '") + pronto + QLatin1Char('\'')});
        attesa.restart();
        while (!QFile::exists(pronto) && gestore.state() != QProcess::NotRunning && attesa.elapsed() < 20000)
            gestore.waitForFinished(200);
        if (!QFile::exists(pronto))
            QSKIP("openbox did not start on the Xvfb display");

        QProcess prova;
        prova.setProcessEnvironment(env);
        prova.setProcessChannelMode(QProcess::MergedChannels);
        prova.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kConGestore)});
        const bool finita = prova.waitForFinished(60000);
        const QByteArray uscita = prova.readAll();
        gestore.kill();
        server.kill();
        gestore.waitForFinished();
        server.waitForFinished();
        QVERIFY2(finita && prova.exitCode() == 0, uscita.constData());
        QVERIFY2(uscita.contains(QByteArray("PASS   : TestFinestra::") + kConGestore), uscita.constData());
        return;
    }

    // Staff typing a booking in another window, which covers the screen.
    QWidget prenotazioni;
    auto* campo = new QLineEdit(&prenotazioni);
    prenotazioni.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    prenotazioni.show();
    prenotazioni.activateWindow();
    campo->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&prenotazioni));

    // A port that never answers: the run, which waits for nothing else,
    // stays at its search while the window is looked at.
    const int terminale = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(terminale >= 0 && ::grantpt(terminale) == 0 && ::unlockpt(terminale) == 0);
    const auto chiudi = qScopeGuard([terminale] { ::close(terminale); });
    qputenv("TELVARA_PORT", ::ptsname(terminale));
    qputenv("TELVARA_SOLO_PORTA", "1");

    frmInviaRicevi f;
    f.trasporto.tempi.prova = 5000;
    QSignalSpy fine(&f.sessione(), &Sessione::fine);
    QVERIFY(f.avviaSessione({QStringLiteral("telvara"), QStringLiteral("|IN")}));
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rossi"));
    QCOMPARE(QApplication::activeWindow(), &prenotazioni);
    QCOMPARE(campo->text(), QStringLiteral("Rossi"));
    // Nor does it come in front: where both lie, the X server finds the
    // booking window on top.
    QTRY_VERIFY(f.isVisible() && QApplication::topLevelAt(f.frameGeometry().center()) == &prenotazioni);
    // Nor at any step of the run.
    QTRY_VERIFY_WITH_TIMEOUT(!fine.isEmpty(), 20000);
    QCOMPARE(QApplication::activeWindow(), &prenotazioni);
}

QTEST_MAIN(TestFinestra)
#include "test_finestra.moc"
