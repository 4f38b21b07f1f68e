#include "prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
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

void PrompterScriptato::messaggio(const QString& testo, const QString& titolo, Icona icona)
{
    richieste.append({Tipo::Messaggio, testo, titolo, icona, {}});
    if (stampaRichieste) {
        std::printf("MESSAGGIO|%s|%s\n", qPrintable(titolo), qPrintable(testo));
        std::fflush(stdout);
    }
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

QStringList PrompterScriptato::testi() const
{
    QStringList out;
    for (const auto& r : richieste)
        out << r.testo;
    return out;
}
