#pragma once

#include <QString>
#include <QVariant>

// The booking manager's in-memory settings, filled from table param by
// leggiOpzioni. Every value is text, except OPZ_CLOSEG/OPZ_CLOSEP (the field
// as read) and SEM_NOLINE (a Boolean).
struct Opzioni {
    QString OPZ_DISPCOPF = QStringLiteral("0");
    QString OPZ_DISPCOPN = QStringLiteral("0");
    QString OPZ_COPAUTO = QStringLiteral("0");
    QString OPZ_SMSATT = QStringLiteral("0");
    QString OPZ_MAXCOPF = QStringLiteral("0");
    QString OPZ_MAXCOPN = QStringLiteral("0");
    QString OPZ_COPSMS = QStringLiteral("0");
    QString OPZ_LIMIT_PA = QStringLiteral("12:00");
    QString OPZ_LIMIT_PB = QStringLiteral("14:30");
    QString OPZ_LIMIT_CA = QStringLiteral("19:30");
    QString OPZ_LIMIT_CB = QStringLiteral("21:30");
    QVariant OPZ_CLOSEG = 0;
    QVariant OPZ_CLOSEP = QString();
    QString OPZ_CLOSESMS = QStringLiteral("0");
    QString OPZ_CANCSMS = QStringLiteral("1");
    QString OPZ_GGCANCSMS = QStringLiteral("15");
    QString OPZ_DENOM;
    QString OPZ_INOUT = QStringLiteral("20");
    // "Risposta immediata agli SMS": a gateway listens all day. A data folder
    // without the row keeps the periodic exchange it had.
    QString OPZ_ASCOLTO = QStringLiteral("0");
    QString OPZ_VIP = QStringLiteral("0");
    QString OPZ_VIPSMS = QStringLiteral("0");
    QString OPZ_BLACK = QStringLiteral("0");
    QString OPZ_PIN;
    QString OPZ_ALERT = QStringLiteral("0");
    QString OPZ_STOP = QStringLiteral("0");
    QString OPZ_START = QStringLiteral("0");
    QString OPZ_LIMIT = QStringLiteral("0");
    QString OPZ_COMTEL;
    bool SEM_NOLINE = true;
    QString OPZ_OPER;
    // The USSD code of the credit request when OPZ_OPER is "Altro".
    QString OPZ_USSD;
    QString VAL_CREDIT = QStringLiteral("0,00");

    // The customer's side of the conversation. An empty text (a key never
    // saved) stands for the text shipped with the program (testiclienti.h).
    // Reminders the day before, from this hour; off where the key was never
    // written (a data folder older than reminders), on for a new one.
    QString OPZ_PROMEMORIA = QStringLiteral("0");
    QString OPZ_ORAPROMEMORIA = QStringLiteral("17:00");
    // A short answer to the sender of an unreadable SMS.
    QString OPZ_AIUTO = QStringLiteral("1");
    // The staff's decisions told to the customer, one switch each.
    QString OPZ_DICIACCETTA = QStringLiteral("1");
    QString OPZ_DICIRIFIUTA = QStringLiteral("1");
    QString OPZ_DICICANCELLA = QStringLiteral("1");
    QString OPZ_DICIMODIFICA = QStringLiteral("1");
    // A customer's NO to a reminder told to the administrators.
    QString OPZ_AVVISODISDETTA = QStringLiteral("1");
    QString OPZ_TXTPROMEMORIA;
    QString OPZ_TXTSI;
    QString OPZ_TXTNO;
    QString OPZ_TXTDISDETTA;
    QString OPZ_TXTRIFIUTO;
    QString OPZ_TXTCANCELLA;
    QString OPZ_TXTMODIFICA;
    QString OPZ_TXTAIUTO;
    QString OPZ_TXTSTOP;
    QString OPZ_TXTATTIVA;
    QString OPZ_TXTPUBBLICITA;
};

Opzioni& opzioni();
// A setting of the customer's side (OPZ_PROMEMORIA ... OPZ_TXTPUBBLICITA) by
// its key; nullptr for any other key.
QString* opzioneCliente(Opzioni& o, const QString& chiave);

// With an empty key: every setting back to its default, then every row read.
// With a key: only that row; the other values stay as they are.
void leggiOpzioni(const QString& chiave = QString());

// The operator whose credit request is the USSD code OPZ_USSD.
inline const QString kGestoreAltro = QStringLiteral("Altro");

// A switch read as a Boolean: "1", "-1", "True" and any whole number but 0
// are on; "0", "False", "" are off.
bool comeBooleano(const QString& valore);
bool comeBooleano(const QVariant& valore);
// A switch that is on only when its text is exactly "1".
inline bool eUno(const QString& valore) { return valore == QLatin1String("1"); }
// Whole part of a setting read as a number; 0 when it does not read as one.
qint64 comeIntero(const QString& valore);

// The gateway's settings: the only keys it uses.
struct OpzioniGateway {
    QString OPZ_COMTEL;
    QString OPZ_PIN;
    QString OPZ_OPER;
    QString OPZ_USSD;
};
OpzioniGateway& opzioniGateway();
void leggiOpzioniGateway();

// Replaces a key of param (delete then insert, together).
void scriviParametro(const QString& chiave, const QString& valore);
// Deletes every row of a key.
void cancellaParametro(const QString& chiave);
