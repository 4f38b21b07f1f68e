#pragma once

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QSerialPort;

// The AT transport of the gateway, in layers: the line splitter and the table
// of final results work on plain text (testable without a port), ComandoAT
// assembles the reply of the one command in flight, TrasportoAT moves the
// bytes on the serial line. The wire is Latin-1 both ways.

// How a final result ends a command.
enum class EsitoFinale { Successo, Errore, Altro };

// Final results: exact texts or prefixes. A modem that speaks differently gets
// its own entries with aggiungi().
class TabellaRisultati {
public:
    struct Voce {
        QString testo;
        bool prefisso;
        EsitoFinale esito;
    };
    static TabellaRisultati standard();
    void aggiungi(const QString& testo, bool prefisso, EsitoFinale esito);
    std::optional<EsitoFinale> classifica(const QString& riga) const;
    const QList<Voce>& voci() const { return voci_; }

private:
    QList<Voce> voci_;
};

// Lines that the terminal sends on its own (new SMS, calls, network state).
bool rigaNonRichiesta(const QString& riga);

// What follows the header line of an SMS ("+CMGL:", "+CMGR:", "+CMT:"): the
// PDU on one line (PDU mode), a text of exactly the announced number of
// characters, line breaks included (text mode with AT+CSDH=1), or lines up
// to the next framed one (text mode without the lengths; anything else).
struct SeguitoSMS {
    enum Tipo { Righe, Pdu, Testo } tipo = Righe;
    int lunghezza = 0; // Pdu: octets of the TPDU; Testo: characters
};
SeguitoSMS seguitoIntestazione(const QString& riga);

// The fields of a header after its "+XXX:", split at the commas outside
// double quotes, the quotes removed; quoted when the field opened with one.
struct CampoIntestazione {
    QString testo;
    bool virgolette = false;
};
QList<CampoIntestazione> campiVirgolette(const QString& campi);
// A whole number field: digits only, not quoted.
std::optional<int> numeroCampo(const CampoIntestazione& campo);
// A line of hexadecimal digits only (a PDU).
bool rigaEsadecimale(const QString& riga);

// Cuts the received characters into lines at CR or LF; empty lines are
// dropped. While attendiPrompt is set, ">" at the start of a line is the
// prompt of an SMS text; the blank that usually follows it is dropped (some
// terminals send none, and then nothing more until the text comes). While
// testiAnnunciati is set (the terminal was asked for the lengths), after a
// header that announces the length of its text that many characters are one
// Testo event, whatever they hold; save an unsolicited line that the
// terminal put before the text (the text read so would not end with its
// line break): that is a Riga of its own, and the text is read after it.
class DivisoreRighe {
public:
    struct Evento {
        enum Tipo { Riga, Prompt, Testo } tipo;
        QString testo;
        // An empty line came before this one (two line breaks or more; CR LF
        // is one break). Results and unsolicited lines are framed so; the
        // lines of an SMS text in a listing are not.
        bool dopoVuota = true;
        bool operator==(const Evento&) const = default;
    };
    QList<Evento> aggiungi(const QString& dati);
    void svuota()
    {
        buffer_.clear();
        interruzioni_ = 2;
        ultimoCR_ = false;
        testo_.reset();
        dopoPrompt_ = false;
    }
    const QString& residuo() const { return buffer_; }
    // An announced text whose last characters have not come (yet).
    std::optional<QString> testoInterrotto() const
    {
        return testo_ ? std::optional<QString>(testo_->letto.left(testo_->lunghezza)) : std::nullopt;
    }
    bool attendiPrompt = false;
    bool testiAnnunciati = false;

private:
    struct TestoAnnunciato {
        int lunghezza;
        int restanti;
        bool saltaLF; // the header ended with CR: its LF is no part of the text
        QString letto;
        bool oltre;   // read past the length: a line may have come before the text
    };
    void concludiTesto(QList<Evento>& eventi);

    QString buffer_;
    int interruzioni_ = 2;
    bool ultimoCR_ = false;
    std::optional<TestoAnnunciato> testo_;
    bool dopoPrompt_ = false; // the blank of "> " may still come
};

// Whether the terminal sends back what it receives (ATE1). Learnt from the
// replies; unknown until a reply tells.
enum class Eco { Sconosciuta, Si, No };

// The reply of one command, built line by line.
class ComandoAT {
public:
    // eco: what is known of the terminal's echo. When it echoes, the reply
    // of an ordinary command starts with the echo: reply lines before it are
    // held back as the late reply of an earlier command.
    ComandoAT(QString comando, const TabellaRisultati* tabella, bool attendiPrompt, bool attendiCUSD,
              Eco eco = Eco::Sconosciuta);

    // Each returns true when the reply is complete.
    bool riga(const QString& testo, bool dopoVuota = true);
    bool prompt();
    // The announced text of the entry whose header came last.
    bool testo(const QString& testo);
    // The time is up and the echo never came: the terminal no longer echoes,
    // and the lines held back are this command's reply after all.
    bool senzaEco();

    bool completo() const { return completo_; }
    bool finaleRicevuto() const { return finale_; }
    // The result came but the USSD answer is still awaited.
    bool inAttesaCUSD() const { return finale_ && !completo_; }
    bool esitoOk() const { return ok_; }
    bool errore() const { return errore_; }
    bool promptRicevuto() const { return promptRicevuto_; }
    bool ecoVisto() const { return ecoVisto_; }
    // Lines held back, waiting for the echo.
    bool inAttesaEco() const { return !primaDellEco_.isEmpty(); }
    // Lines that answered the command so far (its echo and lines that belong
    // to no command left out).
    int righeRisposta() const { return righeRisposta_; }
    // Inside a +CMGL/+CMGR listing, where a line right after another is
    // part of an SMS text.
    bool inElenco() const { return elenco_; }
    // The next line, coming so, would be part of an entry: its PDU, or a
    // line of a text whose length was not announced.
    bool rigaDiVoce(bool dopoVuota) const;
    const QString& comando() const { return comando_; }
    // The terminal's echo of what was sent (an SMS text without its Ctrl-Z).
    bool eEco(const QString& riga) const;
    // Every line that belongs to the command, CR LF after each.
    const QString& risposta() const { return risposta_; }
    // The same one by one; an announced text is one of them, line breaks
    // and all.
    const QStringList& righe() const { return righe_; }
    // Lines that arrived meanwhile but belong to no command, and lines that
    // came before the echo (the late reply of an earlier command).
    QStringList nonRichieste;

private:
    void aggiungiRiga(const QString& testo);
    bool attendeEco() const;

    QString comando_;
    const TabellaRisultati* tabella_;
    bool attendiPrompt_;
    bool attendiCUSD_;
    Eco eco_;
    int righeRisposta_ = 0;
    // Held back until the echo: a line (and whether an empty line came
    // before it), or an announced text, which must stay after its header.
    struct Trattenuta {
        QString testo;
        bool dopoVuota;
        bool annunciato;
    };
    QList<Trattenuta> primaDellEco_;
    bool completo_ = false;
    bool finale_ = false;
    bool ok_ = false;
    bool errore_ = false;
    bool promptRicevuto_ = false;
    bool cusdRicevuto_ = false;
    bool inCUSD_ = false;          // a quoted USSD text spans lines
    bool elenco_ = false;          // inside a +CMGL/+CMGR listing
    bool attesaPdu_ = false;       // the PDU of the entry is the next line
    bool voceChiusa_ = false;      // the entry's PDU or announced text came
    bool corpoNonRichiesto_ = false; // the line after +CMT: belongs to it
    bool ecoVisto_ = false;
    QString risposta_;
    QStringList righe_;
};

// SMS that the terminal delivers straight to the computer (AT+CNMI=<m>,2)
// instead of storing it: a "+CMT:" line, then the text, whose lines follow one
// another without an empty line between. The text ends at the next framed
// line, or when the caller ends it (a command is about to leave, the line
// closes).
class RaccoltaCMT {
public:
    // True when the line belongs to a delivered SMS. altrui: the line is
    // known to belong to something else (the echo of the command in flight,
    // the text of a listing). The PDU after a header in PDU form is taken
    // even so: nothing else can come between the two.
    bool riga(const QString& testo, bool dopoVuota, bool altrui);
    // True when an announced text belongs to the delivered SMS.
    bool testo(const QString& testo);
    void concludi();
    bool inCorso() const { return !blocco_.isEmpty(); }
    // Complete SMS, each its lines with CR LF after each, header first; the
    // caller takes them.
    QStringList pronti;
    // Texts are read by their announced length (DivisoreRighe): an
    // unsolicited line before the text does not end the SMS, which still
    // waits for it.
    bool testiAnnunciati = false;

private:
    QString blocco_;
    SeguitoSMS::Tipo seguito_ = SeguitoSMS::Righe;
    bool soloIntestazione_ = false;
};

// Times of the transport, in milliseconds. Each bounds a silence, never the
// length of a reply: every byte from the terminal starts the wait again, so
// a long listing on a slow line is read to its end.
struct TempiTrasporto {
    int risposta = 5000;    // an ordinary command
    int vuoto = 300;        // an empty line: terminals rarely answer it
    int prova = 1000;       // "AT" while searching the ports
    int invioSMS = 60000;   // the text of an SMS up to its result
    int chiamata = 30000;   // a dial
    int cusd = 20000;       // the USSD answer after the OK
    int quiete = 1000;      // after a command left without its result: the
                            // line must be quiet this long before the next
};

class TrasportoAT : public QObject {
    Q_OBJECT
public:
    explicit TrasportoAT(QObject* parent = nullptr);
    ~TrasportoAT() override;

    bool apri(const QString& percorso);
    void chiudi();
    bool aperto() const;
    bool occupato() const { return inCorso_ != nullptr; }
    QString porta() const { return porta_; }
    Eco eco() const { return eco_; }
    // The line is gone: the port closed or failed under us, or a command got
    // not a single byte back. Nothing more is sent until the next apri().
    bool lineaPersa() const { return lineaPersa_; }

    struct Risposta {
        QString testo;      // raw lines of the reply, CR LF after each
        QStringList righe;  // the same one by one (ComandoAT::righe)
        bool ok = false;
        bool errore = false;
        bool prompt = false;
        bool scaduto = false;
        bool lineaPersa = false; // the line is gone (see lineaPersa())
    };
    // Sends one command and waits (keeping the event loop running) until its
    // reply is complete or the terminal stays silent for the time limit.
    // testoSMS: the text of an SMS, sent as given (it ends with Ctrl-Z), no
    // CR. With the line gone it returns at once.
    Risposta esegui(const QString& comando, bool attendiPrompt, bool testoSMS, int limiteMs = -1);
    // ESC: drops an SMS text the terminal may still be waiting for.
    void annulla();
    // The terminal announces the length of every SMS text (AT+CSDH=1 in
    // text mode): each is read by it. Off, a header that reads so inside a
    // text could swallow what follows.
    void leggiTestiAnnunciati(bool si)
    {
        divisore_.testiAnnunciati = si;
        consegne_.testiAnnunciati = si;
    }
    // Ends the wait of the command in flight now, as if its time were up.
    void interrompi();

    TabellaRisultati tabella = TabellaRisultati::standard();
    TempiTrasporto tempi;

signals:
    void nonRichiesta(const QString& riga);
    // A delivered SMS: the "+CMT:" line and the lines of its text, CR LF
    // after each, raw as on the wire.
    void smsConsegnato(const QString& blocco);
    // The terminal answered the command in flight (a line of its reply or
    // the prompt; not the echo, not a line that belongs to no command).
    void risposta();
    // The line was found gone (once per opening).
    void collegamentoPerso();

private:
    void leggi();
    void scarta();
    void consegna();
    void attendiQuiete();
    void perdiLinea();
    void chiudiSeriale();

    QSerialPort* seriale_;
    QString porta_;
    DivisoreRighe divisore_;
    RaccoltaCMT consegne_;
    ComandoAT* inCorso_ = nullptr;
    class QEventLoop* attesa_ = nullptr;
    class QTimer* silenzio_ = nullptr; // started again by every byte received
    qint64 ricevuti_ = 0;              // bytes received since the opening
    Eco eco_ = Eco::Sconosciuta;
    bool lineaPersa_ = false;
    bool interrotto_ = false;
    bool daSvuotare_ = false; // the last command left without its result
};

// Probes a port through a transport: open it, "AT", OK within limiteMs, close
// it. What the transport receives meanwhile reaches its receivers as usual.
bool rispondeAT(TrasportoAT& trasporto, const QString& percorso, int limiteMs);
