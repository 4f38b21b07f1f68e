#include "prompter.h"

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
#include <cstdio>

namespace {
Prompter* corrente = nullptr;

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

QWidget* genitore()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow()
                                                                     : nullptr;
}
} // namespace

Prompter& prompter()
{
    static QtPrompter predefinito;
    return corrente ? *corrente : predefinito;
}

void impostaPrompter(Prompter* p)
{
    corrente = p;
}

bool Prompter::domandaConIcona(const QString& testo, const QString& titolo, Icona)
{
    return domanda(testo, titolo);
}

std::optional<QString> Prompter::inputSMS(const QString& testo, const QString& titolo,
                                          const QString& predefinito, int)
{
    return inputBox(testo, titolo, predefinito);
}

void QtPrompter::messaggio(const QString& testo, const QString& titolo, Icona icona)
{
    QMessageBox box(iconaQt(icona), titolo, testo, QMessageBox::Ok, genitore());
    box.exec();
}

namespace {
bool chiedi(const QString& testo, const QString& titolo, Prompter::Icona icona,
            QMessageBox::StandardButton predefinito)
{
    QMessageBox box(iconaQt(icona), titolo, testo, QMessageBox::Yes | QMessageBox::No, genitore());
    box.setDefaultButton(predefinito);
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

std::optional<QString> QtPrompter::inputBox(const QString& testo, const QString& titolo,
                                            const QString& predefinito)
{
    bool ok = false;
    const QString r = QInputDialog::getText(genitore(), titolo, testo, QLineEdit::Normal,
                                            predefinito, &ok);
    if (!ok)
        return std::nullopt;
    return r;
}

bool QtPrompter::domandaConIcona(const QString& testo, const QString& titolo, Icona icona)
{
    return chiedi(testo, titolo, icona, QMessageBox::Yes);
}

std::optional<QString> QtPrompter::inputSMS(const QString& testo, const QString& titolo,
                                            const QString& predefinito, int massimo)
{
    QDialog d(genitore());
    d.setWindowTitle(titolo);
    d.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto* domanda = new QLabel(testo, &d);
    domanda->setWordWrap(true);
    // No hard limit: a longer text is shown below zero and refused by the
    // caller's rule with its own message.
    auto* casella = new CasellaSMS(massimo, QString(), false, &d);
    casella->impostaTesto(predefinito);
    // Room for about 45 characters a line and three lines of a full SMS.
    const QFontMetrics fm(casella->testoSMS->font());
    casella->testoSMS->setMinimumWidth(fm.averageCharWidth() * 48);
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
    casella->testoSMS->setFocus();
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return casella->testo();
}

void PrompterScriptato::messaggio(const QString& testo, const QString& titolo, Icona icona)
{
    richieste.append({Tipo::Messaggio, testo, titolo, icona, {}});
    if (stampaRichieste) {
        std::printf("MESSAGGIO|%s|%s\n", qPrintable(titolo), qPrintable(testo));
        std::fflush(stdout);
    }
}

bool PrompterScriptato::domandaPredefinitaNo(const QString& testo, const QString& titolo)
{
    const bool risposta = domanda(testo, titolo);
    richieste.last().predefinitaNo = true;
    return risposta;
}

bool PrompterScriptato::domanda(const QString& testo, const QString& titolo)
{
    return PrompterScriptato::domandaConIcona(testo, titolo, Icona::Domanda);
}

std::optional<QString> PrompterScriptato::inputBox(const QString& testo, const QString& titolo,
                                                   const QString& predefinito)
{
    richieste.append({Tipo::InputBox, testo, titolo, Icona::Nessuna, predefinito});
    if (risposteInput.isEmpty())
        return std::nullopt;
    return risposteInput.takeFirst();
}

bool PrompterScriptato::domandaConIcona(const QString& testo, const QString& titolo, Icona icona)
{
    richieste.append({Tipo::Domanda, testo, titolo, icona, {}});
    if (stampaRichieste) {
        std::printf("DOMANDA|%s|%s\n", qPrintable(titolo), qPrintable(testo));
        std::fflush(stdout);
    }
    if (risposteDomanda.isEmpty())
        return rispostaDomandaPredefinita;
    return risposteDomanda.takeFirst();
}

std::optional<QString> PrompterScriptato::inputSMS(const QString& testo, const QString& titolo,
                                                   const QString& predefinito, int massimo)
{
    richieste.append({Tipo::InputSMS, testo, titolo, Icona::Nessuna, predefinito, massimo});
    if (risposteInput.isEmpty())
        return std::nullopt;
    return risposteInput.takeFirst();
}

QStringList PrompterScriptato::testi() const
{
    QStringList out;
    for (const auto& r : richieste)
        out << r.testo;
    return out;
}
