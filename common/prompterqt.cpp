#include "prompterqt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon iconaQt(Prompter::Icona i)
{
    switch (i) {
    case Prompter::Icona::Informazione: return QMessageBox::Information;
    case Prompter::Icona::Avviso: return QMessageBox::Warning;
    case Prompter::Icona::Errore: return QMessageBox::Critical;
    case Prompter::Icona::Domanda: return QMessageBox::Question;
    case Prompter::Icona::Nessuna: break;
    }
    return QMessageBox::NoIcon;
}

// A program that runs without windows (no QApplication) cannot show a box:
// it gets the text form instead of a crash.
bool conFinestre()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

PrompterTesto& senzaFinestre()
{
    static PrompterTesto p;
    return p;
}

// Installed before main() runs; common/CMakeLists.txt makes every program
// that links "common" keep this file.
struct Registrazione {
    Registrazione()
    {
        static QtPrompter qt;
        impostaPrompterPredefinito(&qt);
    }
} registrazione;

} // namespace

extern "C" void ristavo_prompter_qt() {}

void QtPrompter::messaggio(const QString& testo, const QString& titolo, Icona icona)
{
    if (!conFinestre())
        return senzaFinestre().messaggio(testo, titolo, icona);
    QMessageBox box(iconaQt(icona), titolo, testo, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtPrompter::domanda(const QString& testo, const QString& titolo)
{
    if (!conFinestre())
        return senzaFinestre().domanda(testo, titolo);
    QMessageBox box(QMessageBox::Question, titolo, testo, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompter::inputBox(const QString& testo, const QString& titolo,
                                            const QString& predefinito)
{
    if (!conFinestre())
        return senzaFinestre().inputBox(testo, titolo, predefinito);
    bool ok = false;
    const QString r = QInputDialog::getText(QApplication::activeWindow(), titolo, testo,
                                            QLineEdit::Normal, predefinito, &ok);
    if (!ok)
        return std::nullopt;
    return r;
}
