#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>

class QButtonGroup;
class QLabel;
class QPushButton;
class QToolButton;

// A rectangle with a fill and a border: the background of a left-hand area.
class Rettangolo : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void impostaColori(const QColor& riempimento, const QColor& bordo);
    QColor riempimento() const { return riempimento_; }
    QColor bordo() const { return bordo_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor riempimento_;
    QColor bordo_;
};

// The frame below the calendar: the five areas that choose what the lists
// show (0 waiting, 1 accepted, 2 confirmation SMS, 3 cancelled, 4 discarded
// SMS), each with the day's count; the "oggi" button; the switch between
// lunch and dinner; and two hidden commands for trying the program out,
// reached by the keys "l" and "r" on "oggi".
//
// An area lights up under the pointer, sinks while pressed and is chosen
// when the button is released on it; the chosen one has a bold caption.
class CorniceAree : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAree = 5;

    explicit CorniceAree(QWidget* genitore);

    // The area with the bold caption, -1 when none has it.
    int selezionata() const;
    // An area's caption on one line, for the title above the lists.
    QString titolo(int area) const;
    // The chosen meal: "P" lunch, "C" dinner.
    QString pasto() const;

    // The captions of the start: the first area chosen, every area at rest.
    void preparaAree();
    // The day's counts, in the order of the areas.
    void mostraConteggi(const std::array<int, kAree>& conteggi);

    void evidenzia(int area);
    void premi(int area);
    // Chooses an area, as a release of the button on it does.
    void scegli(int area);
    // The areas whose caption is not bold go back to rest: the pointer left them.
    void spegniEvidenziate();

signals:
    void areaScelta(int area);
    void oggiPremuto();
    void pastoCambiato();
    void caricaEsempiPremuto();
    void azzeraArchivioPremuto();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;

private:
    void creaAree();
    void creaPulsanti();
    void creaSceltaPasto();
    void aRiposo(int area);
    void posiziona(int area, int spostamento);
    void impostaGrassetto(int scelta);

    std::array<Rettangolo*, kAree> sfondo_{};
    std::array<QWidget*, kAree> area_{};
    std::array<QLabel*, kAree> immagine_{};
    std::array<QLabel*, kAree> testo_{};
    std::array<QLabel*, kAree> conteggio_{};
    QPushButton* cmdOggi_ = nullptr;
    QPushButton* cmdCaricaEsempi_ = nullptr;
    QPushButton* cmdAzzeraArchivio_ = nullptr;
    std::array<QToolButton*, 2> ckPasto_{};
    QButtonGroup* gruppoPasto_ = nullptr;
};
