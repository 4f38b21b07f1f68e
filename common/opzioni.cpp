#include "opzioni.h"

#include "italiano.h"
#include "runner.h"

#include <cmath>

Opzioni& opzioni()
{
    static Opzioni o;
    return o;
}

OpzioniGateway& opzioniGateway()
{
    static OpzioniGateway o;
    return o;
}

bool comeBooleano(const QString& valore)
{
    const QString v = valore.trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || v.isEmpty())
        return false;
    if (const auto n = leggiNumero(v))
        return *n != 0;
    return false;
}

bool comeBooleano(const QVariant& valore)
{
    return comeBooleano(valore.toString());
}

qint64 comeIntero(const QString& valore)
{
    const auto n = leggiNumero(valore);
    if (!n || std::fabs(*n) > 1e15)
        return 0;
    return qint64(std::trunc(*n));
}

QString* opzioneCliente(Opzioni& o, const QString& chiave)
{
    const std::pair<const char*, QString Opzioni::*> chiavi[] = {
        {"OPZ_PROMEMORIA", &Opzioni::OPZ_PROMEMORIA},     {"OPZ_ORAPROMEMORIA", &Opzioni::OPZ_ORAPROMEMORIA},
        {"OPZ_AIUTO", &Opzioni::OPZ_AIUTO},               {"OPZ_DICIACCETTA", &Opzioni::OPZ_DICIACCETTA},
        {"OPZ_DICIRIFIUTA", &Opzioni::OPZ_DICIRIFIUTA},   {"OPZ_DICICANCELLA", &Opzioni::OPZ_DICICANCELLA},
        {"OPZ_DICIMODIFICA", &Opzioni::OPZ_DICIMODIFICA}, {"OPZ_AVVISODISDETTA", &Opzioni::OPZ_AVVISODISDETTA},
        {"OPZ_TXTPROMEMORIA", &Opzioni::OPZ_TXTPROMEMORIA}, {"OPZ_TXTSI", &Opzioni::OPZ_TXTSI},
        {"OPZ_TXTNO", &Opzioni::OPZ_TXTNO},               {"OPZ_TXTDISDETTA", &Opzioni::OPZ_TXTDISDETTA},
        {"OPZ_TXTRIFIUTO", &Opzioni::OPZ_TXTRIFIUTO},     {"OPZ_TXTCANCELLA", &Opzioni::OPZ_TXTCANCELLA},
        {"OPZ_TXTMODIFICA", &Opzioni::OPZ_TXTMODIFICA},   {"OPZ_TXTAIUTO", &Opzioni::OPZ_TXTAIUTO},
        {"OPZ_TXTSTOP", &Opzioni::OPZ_TXTSTOP},           {"OPZ_TXTATTIVA", &Opzioni::OPZ_TXTATTIVA},
        {"OPZ_TXTPUBBLICITA", &Opzioni::OPZ_TXTPUBBLICITA},
    };
    for (const auto& [nome, membro] : chiavi)
        if (chiave == QLatin1String(nome))
            return &(o.*membro);
    return nullptr;
}

void leggiOpzioni(const QString& chiave)
{
    Opzioni& o = opzioni();
    const QString k = chiave.trimmed();
    if (k.isEmpty())
        o = Opzioni();
    const Righe righe = k.isEmpty()
        ? righeSQL(QStringLiteral("select * from param order by rowid"))
        : righeSQL(QStringLiteral("select * from param where chiave = ? order by rowid"), {k});
    for (const Riga& r : righe) {
        const QVariant v = r.campo(QStringLiteral("valore"));
        if (v.isNull())
            continue;
        const QString c = r.testoCampo(QStringLiteral("chiave"));
        const QString t = v.toString();
        // Rows are walked in order, so a later duplicate overwrites.
        if (c == QLatin1String("OPZ_DISPCOPF")) o.OPZ_DISPCOPF = t;
        else if (c == QLatin1String("OPZ_DISPCOPN")) o.OPZ_DISPCOPN = t;
        else if (c == QLatin1String("OPZ_COPAUTO")) o.OPZ_COPAUTO = t;
        else if (c == QLatin1String("OPZ_SMSATT")) o.OPZ_SMSATT = t;
        else if (c == QLatin1String("OPZ_MAXCOPF")) o.OPZ_MAXCOPF = t;
        else if (c == QLatin1String("OPZ_MAXCOPN")) o.OPZ_MAXCOPN = t;
        else if (c == QLatin1String("OPZ_COPSMS")) o.OPZ_COPSMS = t;
        else if (c == QLatin1String("OPZ_LIMIT_PA")) o.OPZ_LIMIT_PA = t;
        else if (c == QLatin1String("OPZ_LIMIT_PB")) o.OPZ_LIMIT_PB = t;
        else if (c == QLatin1String("OPZ_LIMIT_CA")) o.OPZ_LIMIT_CA = t;
        else if (c == QLatin1String("OPZ_LIMIT_CB")) o.OPZ_LIMIT_CB = t;
        else if (c == QLatin1String("OPZ_CLOSEG")) o.OPZ_CLOSEG = v;
        else if (c == QLatin1String("OPZ_CLOSEP")) o.OPZ_CLOSEP = v;
        else if (c == QLatin1String("OPZ_CLOSESMS")) o.OPZ_CLOSESMS = t;
        else if (c == QLatin1String("OPZ_CANCSMS")) o.OPZ_CANCSMS = t;
        else if (c == QLatin1String("OPZ_GGCANCSMS")) o.OPZ_GGCANCSMS = t;
        else if (c == QLatin1String("OPZ_DENOM")) o.OPZ_DENOM = t.trimmed();
        else if (c == QLatin1String("OPZ_INOUT")) o.OPZ_INOUT = t;
        else if (c == QLatin1String("OPZ_ASCOLTO")) o.OPZ_ASCOLTO = t;
        else if (c == QLatin1String("OPZ_VIP")) o.OPZ_VIP = t;
        else if (c == QLatin1String("OPZ_VIPSMS")) o.OPZ_VIPSMS = t;
        else if (c == QLatin1String("OPZ_BLACK")) o.OPZ_BLACK = t;
        else if (c == QLatin1String("OPZ_PIN")) o.OPZ_PIN = t;
        else if (c == QLatin1String("OPZ_ALERT")) o.OPZ_ALERT = t;
        else if (c == QLatin1String("OPZ_STOP")) o.OPZ_STOP = t;
        else if (c == QLatin1String("OPZ_START")) o.OPZ_START = t;
        else if (c == QLatin1String("OPZ_LIMIT")) o.OPZ_LIMIT = t;
        else if (c == QLatin1String("OPZ_COMTEL")) o.OPZ_COMTEL = t;
        else if (c == QLatin1String("SEM_NOLINE")) o.SEM_NOLINE = comeBooleano(t);
        else if (c == QLatin1String("OPZ_OPER")) o.OPZ_OPER = t.trimmed();
        else if (c == QLatin1String("OPZ_USSD")) o.OPZ_USSD = t.trimmed();
        else if (c == QLatin1String("VAL_CREDIT")) o.VAL_CREDIT = t.trimmed();
        else if (QString* cliente = opzioneCliente(o, c)) *cliente = t;
    }
}

void leggiOpzioniGateway()
{
    OpzioniGateway& o = opzioniGateway();
    o = OpzioniGateway();
    for (const Riga& r :
         righeSQL(QStringLiteral("select * from param where chiave like 'OPZ\\_%' escape '\\' order by rowid"))) {
        const QVariant v = r.campo(QStringLiteral("valore"));
        if (v.isNull())
            continue;
        const QString c = r.testoCampo(QStringLiteral("chiave"));
        if (c == QLatin1String("OPZ_COMTEL")) o.OPZ_COMTEL = v.toString();
        else if (c == QLatin1String("OPZ_PIN")) o.OPZ_PIN = v.toString();
        else if (c == QLatin1String("OPZ_OPER")) o.OPZ_OPER = v.toString().trimmed();
        else if (c == QLatin1String("OPZ_USSD")) o.OPZ_USSD = v.toString().trimmed();
    }
}

void scriviParametro(const QString& chiave, const QString& valore)
{
    Transazione t;
    scriviSQL(QStringLiteral("delete from param where chiave = ?"), {chiave});
    scriviSQL(QStringLiteral("insert into param (chiave, valore) values (?, ?)"), {chiave, valore});
    t.conferma();
}

void cancellaParametro(const QString& chiave)
{
    scriviSQL(QStringLiteral("delete from param where chiave = ?"), {chiave});
}
