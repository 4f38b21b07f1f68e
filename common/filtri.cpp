#include "filtri.h"

int filtraCarattere(const QString& tipo, int codice)
{
    if (codice == 8)
        return codice;
    const bool cifra = codice >= '0' && codice <= '9';
    if (tipo == QLatin1String("I"))
        return (cifra || codice == '-') ? codice : 0;
    // Every value reaches the database bound and every SMS travels in PDU
    // form: a name or a text keeps what was typed, the apostrophe, accents,
    // "&", "(" and emoji included. Only control keys stay out of a text.
    if (tipo == QLatin1String("C") || tipo == QLatin1String("M"))
        return (codice >= 32 && codice != 127) ? codice : 0;
    return 0;
}

QString filtraStringa(const QString& testo, const QString& tipo, bool consentiPiu)
{
    QString out;
    out.reserve(testo.size());
    for (const QChar c : testo) {
        if (consentiPiu && c == QLatin1Char('+')) {
            out += c;
            continue;
        }
        const int r = filtraCarattere(tipo, c.unicode());
        if (r != 0 && r != 8)
            out += QChar(r);
    }
    return out;
}

QString primiCaratteri(const QString& testo, qsizetype n)
{
    qsizetype unita = 0;
    for (qsizetype contati = 0; contati < n && unita < testo.size(); ++contati) {
        const bool coppia = testo.at(unita).isHighSurrogate() && unita + 1 < testo.size()
            && testo.at(unita + 1).isLowSurrogate();
        unita += coppia ? 2 : 1;
    }
    return testo.left(unita);
}

QString PulisciSTR(QString& stringa)
{
    for (QChar& c : stringa) {
        const ushort u = c.unicode();
        if (u == 13 || u == 10 || u == '*' || u == '#')
            c = QLatin1Char('|');
        else if (u == '\'')
            c = QLatin1Char('`');
    }
    return stringa;
}
