#pragma once

#include "faultrules.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// One message in the simulated storage.
struct StoredSms
{
    int index = 0;
    QString memory = QStringLiteral("SM");        // "SM" or "ME"
    QString status = QStringLiteral("REC UNREAD"); // 27.005 text-mode <stat>
    QString number;                                // <oa> for received, <da> for stored outgoing
    QDateTime time;                                // invalid: no time stamp (outgoing entries)
    QString zone = QStringLiteral("+04");          // quarter hours, signed, as shown on the line
    QString text;                                  // lines separated by '\n'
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

    // Adds a message; index 0 picks the lowest free one. Returns the index or
    // -1 (error set). Announces it (+CMTI / +CMT) as AT+CNMI asks.
    int store(StoredSms sms, QString *error);
    void unsolicited(const QByteArray &line);

    QList<StoredSms> messages() const { return m_messages.values(); }

signals:
    void output(const QByteArray &bytes);
    void commandReceived(const QString &line);
    void smsSubmitted(const QString &to, const QString &text, int mr, bool ok, int errorCode);
    void dialled(const QString &number, const QString &result);
    void ussdRequested(const QString &code, const QString &via);
    void messageDeleted(int index, const QString &memory);
    void trace(const QString &what);

private:
    struct Reply
    {
        QByteArray data;
        bool silent = false;
        int extraDelayMs = 0;
        QByteArray followUp; // sent ussdDelay after data
    };
    enum class Sim { Ready, Pin, Puk };

    void pump();
    void emitReply(const Reply &r);
    Reply dispatch(const QByteArray &line);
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
    Reply cme(int code) const;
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
    int m_cnmiMode = 0;
    int m_cnmiMt = 0;
    int m_cusdN = 0;
    Sim m_sim = Sim::Ready;
    int m_pinTries = 3;
    QString m_mem[3] = {QStringLiteral("SM"), QStringLiteral("SM"), QStringLiteral("SM")};
    QMap<int, StoredSms> m_messages;

    bool m_collecting = false; // inside AT+CMGS, waiting for Ctrl-Z
    QString m_sendTo;
    QByteArray m_sendText;
    int m_submissions = 0;
    int m_mr = 0;
};
