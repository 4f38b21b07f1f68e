#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;

// The SMS text box: a bold line "Messaggio (N caratteri dispon.)" above a
// multi-line box with a vertical scroll bar, and below it how the text will
// travel (alphabet, SMS to each recipient) or which characters cannot. Both
// lines follow every change; the characters are counted as the SMS alphabet
// counts them (misuraSMS).
// Line breaks never go in: the text is one line, as an SMS of the restaurant
// is. With a key-filter kind, every typed or pasted character passes
// through filtraCarattere; with a hard limit nothing is taken beyond
// `massimo` characters, otherwise the count goes below zero and the caller
// applies its own rule.
class CasellaSMS : public QWidget {
    Q_OBJECT
public:
    CasellaSMS(int massimo, const QString& tipoFiltro, bool limiteRigido, QWidget* parent = nullptr);

    QLabel* infoCar;
    QPlainTextEdit* testoSMS;
    QLabel* labCaratteri;

    QString testo() const;
    void impostaTesto(const QString& testo);
    // A fixed ending the SMS will carry after the text (the opt-out hint of
    // a promotion): the counts and the hard limit include it.
    void impostaFinale(const QString& finale);
    int massimo() const { return massimo_; }

signals:
    // Enter or Return in the box, which inserts nothing.
    void invio();

private:
    void aggiorna();

    int massimo_;
    QString finale_;
    bool pulendo_ = false;
    // What the box lets in: filtered, without line breaks, cut at the hard
    // limit when there is one.
    std::function<QString(const QString&)> pulisci_;
};

// "Messaggio (" + characters left + " caratteri dispon.)".
QString testoInfoCar(int disponibili);
