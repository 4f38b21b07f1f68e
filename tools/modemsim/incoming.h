#pragma once

#include "modem.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// One injection from the state directory: a received SMS (split into parts
// when it does not fit one), a stored outgoing entry, a status report, a
// PDU stored exactly as given, or an entry listed exactly as given.
struct Incoming
{
    QString number;                                // sender; recipient for STO entries and reports
    QString text;
    QByteArray data;                               // user data of an 8-bit message
    QString encoding;                              // "" (GSM 7-bit when it fits, else UCS2), "gsm7", "ucs2", "8bit"
    QString status = QStringLiteral("REC UNREAD");
    QString memory;                                // "SM", "ME", "MT"; empty: where the terminal puts new SMS
    QDateTime time;                                // invalid: now
    QString zone = QStringLiteral("+04");          // quarter hours, signed
    int index = 0;                                 // 0: lowest free (single messages only)
    int ref = -1;                                  // reference of a long SMS; -1: the simulator's next
    bool ref16 = false;
    QList<int> parts;                              // parts to store, in this order; empty: all in order
    QByteArray pduHex;                             // stored as given
    int length = -1;                               // <length> shown for pduHex or listed; -1: its TPDU's
    bool verbatim = false;                         // listed: the PDU line exactly as the terminal lists it
    QByteArray listed;
    QList<QByteArray> between;                     // lines between the header and the listed line
    bool report = false;                           // a status report about number
    int mr = 0;
    int reportStatus = 0;
    QString smsc = QStringLiteral("+390000000000");
};

bool parseInjection(const QJsonObject &o, Incoming *in, QString *error);

// The messages to store, in storing order. A long text is split into parts
// with a concatenation header carrying ref (mod 256, or 65536 with ref16).
QList<StoredSms> buildMessages(const Incoming &in, int ref, QString *error);

// Quarter hours of a zone written "+04" / "-08".
int zoneQuarters(const QString &zone);
