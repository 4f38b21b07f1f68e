#include "casellasms.h"

#include "filtri.h"
#include "testosms.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Line breaks and other control characters never go in; with a kind, each
// character goes through the key filter as if typed.
QString filtraSMS(const QString& testo, const QString& tipo)
{
    if (!tipo.isEmpty())
        return filtraStringa(testo, tipo);
    QString out;
    out.reserve(testo.size());
    for (const QChar c : testo) {
        const ushort u = c.unicode();
        if (u >= 32 && u != 127 && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            out += c;
    }
    return out;
}

// The longest start of `testo` that fits `massimo` together with `finale`,
// never ending in half of a surrogate pair.
QString inizioCheStaCon(const QString& testo, const QString& finale, int massimo)
{
    if (finale.isEmpty())
        return inizioCheSta(testo, massimo);
    if (misuraSMS(testo + finale, massimo).disponibili >= 0)
        return testo;
    qsizetype fine = 0;
    while (fine < testo.size()) {
        const qsizetype passo = testo.at(fine).isHighSurrogate() && fine + 1 < testo.size() ? 2 : 1;
        if (misuraSMS(testo.left(fine + passo) + finale, massimo).disponibili < 0)
            break;
        fine += passo;
    }
    return testo.left(fine);
}

class TestoSMS : public QPlainTextEdit {
public:
    TestoSMS(QString tipo, int massimo, bool rigido, QWidget* parent)
        : QPlainTextEdit(parent), tipo_(std::move(tipo)), massimo_(massimo), rigido_(rigido)
    {
    }

    std::function<void()> invio;
    // Added after the text when it is sent, and counted with it.
    QString finale;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            if (invio)
                invio();
            return;
        }
        const QString t = e->text();
        const bool comando = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!t.isEmpty() && !comando && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127) {
            const QString f = cheEntra(filtraSMS(t, tipo_));
            if (f != t) {
                e->accept();
                if (!f.isEmpty()) {
                    insertPlainText(f);
                    ensureCursorVisible();
                }
                return;
            }
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    // Paste and drop.
    void insertFromMimeData(const QMimeData* sorgente) override
    {
        if (!sorgente || !sorgente->hasText())
            return;
        const QString f = cheEntra(filtraSMS(sorgente->text(), tipo_));
        if (!f.isEmpty()) {
            insertPlainText(f);
            ensureCursorVisible();
        }
    }

private:
    // The start of `nuovo` that still fits in place of the selection, as
    // the SMS alphabet counts the whole text.
    QString cheEntra(const QString& nuovo) const
    {
        if (!rigido_)
            return nuovo;
        const QString t = toPlainText();
        const QTextCursor c = textCursor();
        const QString prima = t.left(c.selectionStart());
        const QString dopo = t.mid(c.selectionEnd());
        if (misuraSMS(prima + nuovo + dopo + finale, massimo_).disponibili >= 0)
            return nuovo;
        qsizetype fine = 0;
        while (fine < nuovo.size()) {
            const qsizetype passo = nuovo.at(fine).isHighSurrogate() && fine + 1 < nuovo.size() ? 2 : 1;
            if (misuraSMS(prima + nuovo.left(fine + passo) + dopo + finale, massimo_).disponibili < 0)
                break;
            fine += passo;
        }
        return nuovo.left(fine);
    }

    QString tipo_;
    int massimo_;
    bool rigido_;
};

} // namespace

QString testoInfoCar(int disponibili)
{
    return QStringLiteral("Messaggio (") + QString::number(disponibili) + QStringLiteral(" caratteri dispon.)");
}

CasellaSMS::CasellaSMS(int massimo, const QString& tipoFiltro, bool limiteRigido, QWidget* parent)
    : QWidget(parent), massimo_(massimo)
{
    infoCar = new QLabel(this);
    infoCar->setObjectName(QStringLiteral("infoCar"));
    QFont grassetto = infoCar->font();
    grassetto.setBold(true);
    infoCar->setFont(grassetto);

    auto* t = new TestoSMS(tipoFiltro, massimo, limiteRigido, this);
    t->invio = [this] { emit invio(); };
    testoSMS = t;
    testoSMS->setObjectName(QStringLiteral("testoSMS"));
    testoSMS->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    testoSMS->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    testoSMS->setTabChangesFocus(true);
    infoCar->setBuddy(testoSMS);

    labCaratteri = new QLabel(this);
    labCaratteri->setObjectName(QStringLiteral("labCaratteri"));
    labCaratteri->setAlignment(Qt::AlignCenter);
    labCaratteri->setWordWrap(true);

    pulisci_ = [this, tipoFiltro, massimo, limiteRigido](const QString& s) {
        const QString f = filtraSMS(s, tipoFiltro);
        return limiteRigido ? inizioCheStaCon(f, finale_, massimo) : f;
    };

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(infoCar);
    l->addWidget(testoSMS);
    l->addWidget(labCaratteri);

    connect(testoSMS, &QPlainTextEdit::textChanged, this, &CasellaSMS::aggiorna);
    aggiorna();
}

void CasellaSMS::impostaFinale(const QString& finale)
{
    finale_ = finale;
    static_cast<TestoSMS*>(testoSMS)->finale = finale;
    // A text that fitted alone may not fit with the ending: cut and recount.
    aggiorna();
}

QString CasellaSMS::testo() const
{
    return testoSMS->toPlainText();
}

void CasellaSMS::impostaTesto(const QString& testo)
{
    testoSMS->setPlainText(testo);
    testoSMS->moveCursor(QTextCursor::End);
}

void CasellaSMS::aggiorna()
{
    if (pulendo_)
        return;
    // Whatever got in by another way (an input method, a text set by code)
    // is brought back to what the box lets in.
    const QString t = testoSMS->toPlainText();
    const QString p = pulisci_(t);
    if (p != t) {
        pulendo_ = true;
        const int cursore = int(qMin(pulisci_(t.left(testoSMS->textCursor().position())).size(), p.size()));
        testoSMS->setPlainText(p);
        QTextCursor c = testoSMS->textCursor();
        c.setPosition(cursore);
        testoSMS->setTextCursor(c);
        pulendo_ = false;
    }
    const MisuraSMS m = misuraSMS(p + finale_, massimo_);
    infoCar->setText(testoInfoCar(m.disponibili));
    const QColor rosso(192, 0, 0);
    const QColor normale = palette().color(QPalette::WindowText);
    QPalette pal = infoCar->palette();
    pal.setColor(QPalette::WindowText, m.disponibili < 0 ? rosso : normale);
    infoCar->setPalette(pal);

    // How it will travel, and what cannot travel at all, while it is typed.
    const QString avviso = avvisoNonInviabili(m);
    labCaratteri->setText(avviso.isEmpty() ? descrizioneInvio(m) : avviso);
    QPalette palAlfabeto = labCaratteri->palette();
    palAlfabeto.setColor(QPalette::WindowText, avviso.isEmpty() ? QColor(128, 0, 0) : rosso);
    labCaratteri->setPalette(palAlfabeto);
}
