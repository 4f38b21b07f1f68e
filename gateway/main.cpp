#include "database.h"
#include "frminviaricevi.h"
#include "istanza.h"
#include "opzioni.h"
#include "prompterfile.h"
#include "runner.h"
#include "sessione.h"
#include "traduzioni.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

// telvara "|MODE" [--senza-finestra]: one exchange with the GSM terminal,
// reported to the booking manager through table param of "Ristavo.db" in the
// working folder. With --senza-finestra, or where there is no display, the
// run goes without a window and writes its log to stdout. Mode ASC, the
// listening that lasts all day, never shows a window: its log goes to
// "Telvara.log" in the working folder, which the booking manager shows.

namespace {

const char kSenzaFinestra[] = "--senza-finestra";

bool senzaFinestraChiesta(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kSenzaFinestra) == 0)
            return true;
    }
    return false;
}

bool schermoDisponibile()
{
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(v))
            return true;
    }
    return false;
}

// SIGINT and SIGTERM ask the run to close, like the window's close button:
// the line is closed and STOP written before the program ends.
int segnaliFd[2] = {-1, -1};

void allSegnale(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(segnaliFd[0], &c, 1);
}

void chiudiAlSegnale(Sessione& sessione)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, segnaliFd) != 0)
        return;
    auto* notifica = new QSocketNotifier(segnaliFd[1], QSocketNotifier::Read, &sessione);
    QObject::connect(notifica, &QSocketNotifier::activated, &sessione, [&sessione] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(segnaliFd[1], &c, 1);
        sessione.richiediChiusura();
    });
    struct sigaction sa = {};
    sa.sa_handler = allSegnale;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

const char kRegistroAscolto[] = "Telvara.log";

bool ascoltoChiesto(int argc, char** argv)
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti.append(QString::fromLocal8Bit(argv[i]));
    return Sessione::modoDiArgomenti(argomenti) == QLatin1String("ASC");
}

} // namespace

int main(int argc, char** argv)
{
    const bool ascolto = ascoltoChiesto(argc, argv);
    const bool aSchermo = !senzaFinestraChiesta(argc, argv) && schermoDisponibile();
    const bool senzaFinestra = !aSchermo || ascolto;
    // Without a window there is no QApplication, and the prompter writes its
    // boxes to stderr instead of waiting for a click nobody can give.
    std::unique_ptr<QCoreApplication> app = senzaFinestra ? std::make_unique<QCoreApplication>(argc, argv)
                                                          : std::make_unique<QApplication>(argc, argv);
    app->setApplicationName(QStringLiteral("Telvara"));
    caricaTraduzioniQt(*app);
    impostaProgramma(Programma::Telvara);

    std::unique_ptr<PrompterFile> prompterTest;
    if (const QString file = qEnvironmentVariable("TELVARA_MESSAGGI"); !file.isEmpty()) {
        prompterTest = std::make_unique<PrompterFile>(file);
        impostaPrompter(prompterTest.get());
    }

    if (!istanzaUnica(QStringLiteral("Telvara.lock")))
        return 0;
    apriDatabase();
    // A file made by an earlier booking manager gets the tables it lacks.
    aggiornaSchema();
    leggiOpzioniGateway();

    Sessione sessione;
    QObject::connect(&sessione, &Sessione::fine, app.get(), &QCoreApplication::quit);
    if (ascolto && qEnvironmentVariableIsEmpty("TELVARA_LOG"))
        sessione.impostaFileLog(QString::fromLatin1(kRegistroAscolto));
    // The booking manager shows the run's messages when the exchange is
    // over; here only where nothing can block on them (stderr, or the
    // test's file). A box in the window would hold the run until clicked.
    if (senzaFinestra || prompterTest) {
        QObject::connect(&sessione, &Sessione::avviso, [](const QString& testo, const QString& titolo) {
            prompter().messaggio(testo, titolo, Prompter::Icona::Errore);
        });
    }
    std::unique_ptr<frmInviaRicevi> finestra;
    if (senzaFinestra) {
        // Listening started by the booking manager has nobody reading its
        // output: its log is the file.
        if (!(ascolto && aSchermo)) {
            QObject::connect(&sessione, &Sessione::rigaLog, [](const QString& riga) {
                std::fprintf(stdout, "%s\n", riga.toUtf8().constData());
                std::fflush(stdout);
            });
        }
        if (!sessione.prepara(QCoreApplication::arguments()))
            return 0;
        sessione.avvia();
    } else {
        finestra = std::make_unique<frmInviaRicevi>(sessione);
        if (!finestra->avviaSessione(QCoreApplication::arguments()))
            return 0;
    }
    chiudiAlSegnale(sessione);
    const int esito = app->exec();
    impostaPrompter(nullptr);
    return esito;
}
