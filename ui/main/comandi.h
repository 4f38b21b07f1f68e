#pragma once

#include <QToolBar>
#include <array>
#include <functional>

class CicloScambio;
class FinestraPrenotazioni;
class QDialog;
class QToolButton;

// The toolbar's commands. The values are the buttons' places in the bar,
// each after a separator.
enum class Comando {
    Manuale = 2,
    InviaRicevi = 4,
    Stampa = 6,
    Clienti = 8,
    Pubblicita = 10,
    Statistiche = 12,
    Opzioni = 14,
    Automatico = 16,
    Uscita = 18,
};

// The entries of the buttons' menus: "Invia / Ricevi", "Stampa", "Statistiche".
enum class Voce {
    InviaCoda,
    RichiestaCredito,
    AccendiTerminale,
    SpegniTerminale,
    RegistroTerminale,
    Segnaposto,
    ListaAttesa,
    ListaAccettate,
    StatisticheGiornaliere,
    StatisticheMensili,
};

// The toolbar and what its commands do, with the two hidden commands for
// trying the program out. Every command holds the automatic exchange off
// while it runs; a button's command reads the options again first (but
// "Uscita") and refreshes the window at its end.
class BarraComandi : public QToolBar {
    Q_OBJECT
public:
    BarraComandi(FinestraPrenotazioni& finestra, CicloScambio& ciclo, QWidget* genitore);
    ~BarraComandi() override;

    // What the commands need of the rest of the window.
    std::function<QString()> pastoScelto;
    std::function<void(const QString&)> scriviRicevuti;

    QToolButton* pulsante(int posto) const;
    QToolButton* pulsante(Comando comando) const { return pulsante(int(comando)); }
    // The "Auto" button's look: on or off.
    void mostraAutomatico(bool acceso);

    // A button pressed, an entry of a button's menu chosen.
    void esegui(Comando comando);
    void scegli(Voce voce);

    // The hidden commands: the sample SMS, and emptying the archive.
    void caricaEsempi();
    void azzeraArchivio();

    // How the modal dialogs run (default: exec()); tests replace it.
    static void impostaEsecuzioneDialoghi(std::function<void(QDialog&)> esegui);

private:
    void creaPulsanti();
    template <class Dialogo> void mostraModale();
    void stampaSegnaposto();
    void cambiaAutomatico();
    // The terminal is off line: asks whether to connect. False: the staff said no.
    bool connettereFuoriLinea();

    FinestraPrenotazioni& finestra_;
    CicloScambio& ciclo_;
    class RegistroTerminale* registro_ = nullptr;
    std::array<QToolButton*, 19> pulsanti_{};
};
