#pragma once

#include <QColor>
#include <QDate>
#include <QMainWindow>
#include <QTreeWidgetItem>
#include <array>
#include <functional>

class CicloScambio;
class QButtonGroup;
class QDialog;
class QCalendarWidget;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class MenuOperatore;
#include "menuoperatore.h"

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

// A list row that sorts by the text of the cells as they are written.
class RigaLista : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& altra) const override;
};

// A list of the main window. While it has no rows it shows one line in its
// middle saying so; disabled (an empty list takes no clicks) it looks the
// same as enabled. Its columns keep at least their design widths and grow
// to show their content in the fonts of the platform.
class Elenco : public QTreeWidget {
    Q_OBJECT
public:
    explicit Elenco(QWidget* genitore);
    void impostaTestoVuoto(const QString& testo);
    QString testoVuoto() const { return testoVuoto_; }
    // Design widths in pixels; `massimi` caps a column's growth (0: none).
    void impostaLarghezze(const QList<int>& minime, const QList<int>& massime);
    // Widens the columns to their content; never narrower than the design,
    // nor than a width the operator gave a column by dragging.
    void adattaColonne();

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QString testoVuoto_;
    QList<int> minime_;
    QList<int> massime_;
};

// The booking manager's main window.
class frmPrenotazioni : public QMainWindow, public FinestraPrenotazioni {
    Q_OBJECT
public:
    explicit frmPrenotazioni(QWidget* parent = nullptr);
    ~frmPrenotazioni() override;

    // The start of the program: folders, database, settings, first state,
    // samples on the very first start; then shows the window and arms the
    // exchange cycle. False when the database cannot be opened.
    bool Form_Load();

    // ---- What the operator actions use ----------------------------------
    QDate giornoSelezionato() const override;
    int areaSelezionata() const override;
    void CreaVista() override;
    void fermaTimerInviaRicevi() override;
    void avviaTimerInviaRicevi() override;
    QTreeWidget* listaCorrente() const override { return listaCorrente_; }
    QWidget* finestra() override { return this; }

    // ---- Views --------------------------------------------------------------
    void listPren_Acc_Conf(const QString& stato);
    void listPren_In_Canc(const QString& stato);
    void listSMSok();
    void listSMSko();
    void impostaGriglia();
    void statusOggi(bool sendStat, const QString& telAdmin, const QString& giorno, QString pasto);
    void Form_Resize();

    // ---- Navigation ------------------------------------------------------
    void evidenziaArea(int i);
    void spegniOpzioniSX();
    void premiArea(int i);
    void testo_MouseUp(int i);
    void grSettimana_Click(int riga);
    void Calendario_DateClick(const QDate& giorno);
    void Command6_Click();

    // ---- Toolbar ---------------------------------------------------------
    void ButtonClick(int indice);
    void ButtonMenuClick(int pulsante, int voce);
    QToolButton* pulsante(int indice) const;
    void impostaPulsanteAuto(bool acceso);

    // ---- Printing of the calendar's day and the chosen meal ----------------
    void stampaSegnaposto();
    void StampaListaAttesa();
    void StampaListaOk();

    // ---- Hidden commands -------------------------------------------------
    void Command8_Click();
    void Command2_Click();

    CicloScambio* ciclo() const { return ciclo_; }
    QLabel* pannello(int n) const; // 1..3

    // How the toolbar's modal dialogs run (default: exec()); tests replace it.
    static void impostaEsecuzioneDialoghi(std::function<void(QDialog&)> esegui);

    // How the program ends after the closing question (default: at once).
    static void impostaUscita(std::function<void()> uscita);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void creaToolbar();
    void creaAree(QWidget* frame1);
    QGroupBox* creaZona(QWidget* genitore, const QString& lettera, const QString& titolo);
    void disponiZona(QGroupBox* zona, const QString& lettera);
    void disponiColonnaSinistra();
    void impostaMisuraMinima();
    int altezzaMinimaSettimana() const;
    Elenco* creaLista(QWidget* genitore, const QString& nome,
                           const QList<std::tuple<QString, int, Qt::Alignment>>& colonne);
    void mostraLista(QTreeWidget* lista);
    void ordinaColonna(QTreeWidget* lista, int colonna);
    void aggiornaGriglia(const QString& pasto);
    // The countdown or another text for the first panel, unless an
    // exchange is showing what it does there.
    void scriviPannello1(const QString& testo);
    void areaARiposo(int i);
    void posizionaArea(int i, int spostamento);
    QString pastoScelto() const;
    void menuContestuale(QTreeWidget* lista, const QPoint& pos);
    template <class Dialogo> void mostraModale();

    CicloScambio* ciclo_ = nullptr;
    MenuOperatore* menuOperatore_ = nullptr;

    QToolBar* Toolbar1 = nullptr;
    std::array<QToolButton*, 19> pulsanti_{};
    QCalendarWidget* Calendario = nullptr;
    QWidget* Frame1 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command2 = nullptr;
    std::array<QToolButton*, 2> ckPasto{};
    QButtonGroup* gruppoPasto_ = nullptr;
    std::array<Rettangolo*, 5> sfondo{};
    std::array<QWidget*, 5> Area{};
    std::array<QLabel*, 5> imgArea{};
    std::array<QLabel*, 5> testo{};
    std::array<QLabel*, 5> labCont{};
    QGroupBox* Frame2 = nullptr;
    QTableWidget* grSettimana = nullptr;
    QLabel* sfondoTitolo = nullptr;
    QLabel* lNodoSel = nullptr;
    QLabel* lGiorno = nullptr;
    Elenco* lvAccConf = nullptr;
    Elenco* lvListaCanc = nullptr;
    Elenco* lvSMSok = nullptr;
    Elenco* LvSMSko = nullptr;
    QTreeWidget* listaCorrente_ = nullptr;
    QGroupBox* FrameProgressF = nullptr;
    QGroupBox* FrameProgressN = nullptr;
    std::array<QLabel*, 3> pannelli_{};

    bool aggiornando_ = false;
    bool daRifare_ = false;
    QString avanzamento_;
    bool calendarioPremuto_ = false;
};
