/*
 * Shows the prompter's boxes as Qt dialogs parented to the active window, and falls back to a
 * PrompterTesto when the process has no QApplication. A static object registers a QtPrompter as
 * the default before main() runs, so prompter() returns it unless a test installs another. All
 * four Yes/No variants share one helper that differs only in icon and default button. The SMS box
 * builds a dialog around a CasellaSMS.
 */
#include "prompterqt.h"

#include "casellasms.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    // Nessuna, and any value outside the enum, give a box without an icon.
    return QMessageBox::NoIcon;
}

// A program that runs without windows (no QApplication) cannot show a box:
// it gets the text form instead of a crash.
bool conFinestre()
{
    // A QCoreApplication or a bare QGuiApplication fails the cast, since widgets need a
    // QApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

PrompterTesto& senzaFinestre()
{
    // Kept apart from prompter(): calling prompter() from here would return this QtPrompter again
    // and recurse.
    static PrompterTesto p;
    return p;
}

// Installed before main() runs; common/CMakeLists.txt makes every program
// that links "common" keep this file.
struct Registrazione {
    Registrazione()
    {
        // A function-local static, so the registered object lives until the program ends.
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

namespace {
bool chiedi(const QString& testo, const QString& titolo, Prompter::Icona icona,
            QMessageBox::StandardButton predefinito)
{
    if (!conFinestre())
        return senzaFinestre().domanda(testo, titolo);
    QMessageBox box(iconaQt(icona), titolo, testo, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // The destructive-command variants pass No here, so Enter on the open box answers No.
    box.setDefaultButton(predefinito);
    // Any result other than Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}
} // namespace

bool QtPrompter::domanda(const QString& testo, const QString& titolo)
{
    return chiedi(testo, titolo, Icona::Domanda, QMessageBox::Yes);
}

bool QtPrompter::domandaPredefinitaNo(const QString& testo, const QString& titolo)
{
    return chiedi(testo, titolo, Icona::Domanda, QMessageBox::No);
}

bool QtPrompter::domandaConIcona(const QString& testo, const QString& titolo, Icona icona)
{
    return chiedi(testo, titolo, icona, QMessageBox::Yes);
}

bool QtPrompter::domandaConIconaPredefinitaNo(const QString& testo, const QString& titolo, Icona icona)
{
    return chiedi(testo, titolo, icona, QMessageBox::No);
}

std::optional<QString> QtPrompter::inputBox(const QString& testo, const QString& titolo,
                                            const QString& predefinito)
{
    if (!conFinestre())
        return senzaFinestre().inputBox(testo, titolo, predefinito);
    bool ok = false;
    const QString r = QInputDialog::getText(QApplication::activeWindow(), titolo, testo,
                                            QLineEdit::Normal, predefinito, &ok);
    // Cancel gives nullopt, while an accepted empty field gives an empty string, so the caller can
    // tell the two apart.
    if (!ok)
        return std::nullopt;
    return r;
}

std::optional<QString> QtPrompter::inputSMS(const QString& testo, const QString& titolo,
                                            const QString& predefinito, int massimo)
{
    if (!conFinestre())
        return senzaFinestre().inputBox(testo, titolo, predefinito);
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(titolo);
    // CustomizeWindowHint with only the title and close hints leaves out the minimize and maximize
    // buttons.
    d.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto* domanda = new QLabel(testo, &d);
    domanda->setWordWrap(true);
    // No hard limit: a longer text is shown below zero and refused by the
    // caller's rule with its own message.
    auto* casella = new CasellaSMS(massimo, QString(), false, &d);
    casella->impostaTesto(predefinito);
    // Room for about 45 characters a line and three lines of a full SMS.
    const QFontMetrics fm(casella->testoSMS->font());
    // 48 average character widths leave some margin over the 45 characters a line.
    casella->testoSMS->setMinimumWidth(fm.averageCharWidth() * 48);
    // Four line spacings plus both frame edges and 8 pixels of padding; for example, a 17-pixel
    // line spacing and a 1-pixel frame give 68 + 2 + 8 = 78 pixels.
    casella->testoSMS->setFixedHeight(fm.lineSpacing() * 4 + 2 * casella->testoSMS->frameWidth() + 8);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    bottoni->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    bottoni->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    QObject::connect(bottoni, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bottoni, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Enter sends, as in the one-line box.
    QObject::connect(casella, &CasellaSMS::invio, &d, &QDialog::accept);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(domanda);
    l->addWidget(casella);
    l->addWidget(bottoni);
    // Focus goes to the text, so the operator can type at once.
    casella->testoSMS->setFocus();
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is read while the dialog, which owns the box, still exists on the stack.
    return casella->testo();
}
