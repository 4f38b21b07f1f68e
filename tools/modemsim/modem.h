#pragma once

#include "faultrules.h"
#include "pdu.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// One message in the simulated storage. The PDU is what the SIM holds; the
// text-mode views are read from it.
struct StoredSms
{
    int index = 0;
    QString memory;                                // "SM" or "ME"; empty: where new SMS go (AT+CPMS <mem3>)
    QString status = QStringLiteral("REC UNREAD"); // 27.005 text-mode <stat>
    QByteArray pdu;                                // service centre address + TPDU
    int length = -1;                               // <length> shown in PDU mode; -1: the TPDU's
    // Listed as it is, the way a real terminal's memory may hold it: the
    // PDU line exactly as given (lower case, ",0" after it, FF filler, an
    // empty place's "00"), and lines put between its header and that line.
    bool verbatim = false;
    QByteArray listed;
    QList<QByteArray> between;
};

// What a submission (AT+CMGS) carried, for the sent journal.
struct Submission
{
    QString to;
    QString text;
    int mr = -1;
    bool ok = false;
    int errorCode = 0;
    bool pduMode = false;
    QByteArray pduHex;   // PDU mode: the hexadecimal PDU as typed
    QString encoding;    // "gsm7", "ucs2", "8bit" (text mode: from AT+CSMP's <dcs>)
    QString part;        // PDU mode: "ref/total/number", 16-bit reference with a trailing "w"
    int validityMinutes = -1;
    bool reportRequested = false; // TP-SRR (PDU mode) or AT+CSMP's <fo> (text mode)
};

// A status report the simulated network produced for a submission.
struct ReportEvent
{
    int mr = 0;
    QString to;
    int status = 0;      // TP-ST
    QString routed;      // "cds" (+CDS), "cdsi" (stored, +CDSI), "stored" (no indication), "dropped" (memory full)
    QString memory;
    int index = -1;
};

struct ModemConfig
{
    QByteArray manufacturer = "Ristavo";
    QByteArray model = "GSM terminal simulator";
    QByteArray revision = "1.0";
    QByteArray imei = "351234567890125";
    int rssi = 20;
    QString pin;                       // empty: the SIM starts READY
    QString puk = QStringLiteral("12345678");
    bool pukLocked = false;            // start in SIM PUK
    QStringList unknownMemories;       // "ME"/"SM"/"MT" rejected by AT+CPMS
    int smCapacity = 30;
    int meCapacity = 100;
    QList<FaultRule> rules;
    int replyDelayMs = 0;              // before every final answer
    int sendDelayMs = 0;               // extra, between Ctrl-Z and +CMGS
    bool failSend = false;
    Occurrences failSendWhen;          // which submissions fail (all by default)
    int sendErrorCode = 500;
    bool noCarrier = false;
    bool strictDelete = false;         // AT+CMGD of a free index -> +CMS ERROR: 321
    QString ussdText = QStringLiteral("Il tuo credito e' 5.16 Euro");
    int ussdDelayMs = 300;

    bool pduRefused = false;           // AT+CMGF=0 is refused; starts in text mode
    bool echoOff = false;              // echo off at power-on and after ATZ
    bool promptNoSpace = false;        // "\r\n>" instead of "\r\n> "
    bool strictCmt = false;            // +CMT in PDU form also before any AT+CMGF
    bool noIndications = false;        // AT+CNMI refuses every mode but 0,0 (+CMS ERROR: 303)
    bool unplugOnSubmit = false;       // the line is cut right after a text is taken, before +CMGS
    Occurrences unplugSubmitWhen;      // which submissions (all by default)
    QStringList listingUrcs;           // lines put after the first entry of a listing
    QStringList entryUrcs;             // lines put between each listed header and its text or PDU
    QByteArray charset = "8859-1";     // text-mode character set at power-on and after ATZ
    QByteArrayList charsets = {"GSM", "IRA", "8859-1", "UCS2"}; // what AT+CSCS accepts
    QList<QPair<QString, QString>> listingCmts; // (sender, text) delivered there as +CMT
    int reportDelayMs = 500;           // from a submission asking for a status report to the report
    QList<QPair<QString, int>> undeliverable; // recipients whose reports say TP-ST (else 0, delivered)
    enum class Garble { None, Lower, DropByte };
    Garble garble = Garble::None;      // how text-mode <stat> of listed entries is damaged
    Occurrences garbleWhen;            // which listed entries, counted from 1
};

// The AT command interpreter. Bytes from the line go in through receive(),
// everything the modem says comes out through output(); the transport
// (pty) and the state directory live outside.
class Modem : public QObject
{
    Q_OBJECT
public:
    explicit Modem(const ModemConfig &config, QObject *parent = nullptr);

    void receive(const QByteArray &bytes);
    // The terminal closed the port: forget the half-typed line or SMS text.
    void resetLine();
    // Unplugged and plugged in again: every setting back to power-on (the
    // SIM asks its PIN again), the stored messages kept.
    void powerCycle();

    // Adds a message; index 0 picks the lowest free one. Returns the index or
    // -1 (error set). Announces it (+CMTI / +CMT) as AT+CNMI asks.
    int store(StoredSms sms, QString *error);
    void unsolicited(const QByteArray &line);
    // From now on the status reports on SMS to this number say TP-ST
    // status (0: delivered).
    void setReportStatus(const QString &number, int status);

    QList<StoredSms> messages() const { return m_messages.values(); }

signals:
    void output(const QByteArray &bytes);
    void commandReceived(const QString &line);
    void smsSubmitted(const Submission &s);
    // The line is to be cut here: everything emitted before goes out first.
    void unplug();
    void dialled(const QString &number, const QString &result);
    void ussdRequested(const QString &code, const QString &via);
    void messageDeleted(int index, const QString &memory);
    void reportProduced(const ReportEvent &r);
    void trace(const QString &what);

private:
    struct Reply
    {
        QByteArray data;
        bool silent = false;
        int extraDelayMs = 0;
        QByteArray followUp; // sent ussdDelay after data
        bool unplugAfter = false;
    };
    enum class Sim { Ready, Pin, Puk };

    void pump();
    void emitReply(const Reply &r);
    Reply dispatch(const QByteArray &line);
    Reply answer(const QByteArray &line, const QByteArray &upper);
    Reply extended(const QByteArray &name, const QByteArray &upper, const QByteArray &line);
    Reply dial(const QByteArray &number);
    Reply cpin(const QList<QByteArray> &args);
    Reply cpms(const QList<QByteArray> &args);
    Reply cmgl(const QList<QByteArray> &args);
    Reply cmgr(const QList<QByteArray> &args);
    Reply cmgd(const QList<QByteArray> &args);
    Reply cmgs(const QList<QByteArray> &args);
    Reply cusd(const QList<QByteArray> &args);
    Reply finishSubmission(char terminator);
    Submission textSubmission(const QByteArray &typed, int *error) const;
    Submission pduSubmission(const QByteArray &typed, int *error);
    // Views of a stored message.
    QByteArray listEntry(StoredSms &m);
    QByteArray deliveryLines(const QByteArray &pdu) const;
    QByteArray teText(const QString &text) const;
    // A string parameter (a number) in the character set, and back.
    QByteArray teField(const QString &text) const;
    bool fromTeField(const QByteArray &field, QString *text) const;
    QByteArray listingInserts() const;
    QByteArray entryInserts() const;
    Reply cme(int code) const;
    // Validates and keeps a message (no indication); the index or -1.
    int place(StoredSms &sms, QString *error);
    QString memoryFor(const QString &asked) const;
    pdu::SmsPdu decoded(const StoredSms &m) const;
    QByteArray pduLine(const StoredSms &m) const;
    void produceReport(int mr, const QString &to, const QDateTime &submitted);
    QByteArray reportTextFields(const pdu::SmsPdu &d) const;
    Reply simGate() const; // non-empty data when SMS commands are refused
    QByteArray ussdLine() const;

    bool inView(const StoredSms &m) const;
    bool memoryKnown(const QString &mem) const;
    int used(const QString &mem) const;
    int total(const QString &mem) const;

    ModemConfig m_cfg;
    QByteArray m_in;
    int m_echoed = 0;      // bytes of m_in already echoed
    bool m_afterCR = false;
    bool m_busy = false;   // a delayed answer is pending; input waits
    bool m_echo = true;
    int m_cmee = 1;
    bool m_textMode = false;
    bool m_modeChosen = false; // an AT+CMGF=<mode> came
    bool m_csdh = false;
    QByteArray m_cscs;
    int m_csmpDcs = 0;     // <dcs> of text-mode submissions (AT+CSMP)
    int m_csmpFo = 17;     // <fo> of text-mode submissions: 0x20 asks for a status report
    bool m_hung = false;   // stopped answering for good
    int m_listed = 0;      // entries listed, for the garble rule
    int m_cnmiMode = 0;
    int m_cnmiMt = 0;
    int m_cnmiDs = 0;      // status reports: 0 stored quietly, 1 +CDS, 2 stored with +CDSI
    int m_cusdN = 0;
    Sim m_sim = Sim::Ready;
    int m_pinTries = 3;
    QString m_mem[3] = {QStringLiteral("SM"), QStringLiteral("SM"), QStringLiteral("SM")};
    QMap<int, StoredSms> m_messages;

    bool m_collecting = false; // inside AT+CMGS, waiting for Ctrl-Z
    bool m_collectingPdu = false;
    QString m_sendTo;
    int m_sendLength = 0;  // PDU mode: the announced TPDU length
    QByteArray m_sendText;
    int m_submissions = 0;
    int m_mr = 0;
};
