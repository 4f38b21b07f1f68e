#include "italiano.h"

#include "orologio.h"

#include <QRegularExpression>
#include <cmath>

QLocale localeItaliano()
{
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    return it;
}

QString formattaData(const QDate& giorno, const QString& formato)
{
    // Translate the pattern token by token: in Qt "m" is minutes, "M" months.
    QString qt;
    int i = 0;
    while (i < formato.size()) {
        const QChar c = formato.at(i);
        int n = 1;
        while (i + n < formato.size() && formato.at(i + n) == c)
            ++n;
        const QChar lc = c.toLower();
        if (lc == 'd' || lc == 'y')
            qt += QString(n, lc);
        else if (lc == 'm')
            qt += QString(n, 'M');
        else if (c.isLetter())
            qt += "'" + QString(n, c) + "'";
        else if (c == '\'')
            qt += QString(n * 2, '\'');
        else
            qt += QString(n, c);
        i += n;
    }
    return localeItaliano().toString(giorno, qt).toLower();
}

QString dataLunga(const QDate& giorno)
{
    return localeItaliano().toString(giorno, QStringLiteral("dddd d MMMM yyyy")).toLower();
}

QString dataISO(const QDate& giorno)
{
    return giorno.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dataOraISO(const QDateTime& istante)
{
    return istante.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dataOraGenerale(const QDateTime& istante)
{
    return istante.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

namespace {
int annoPieno(int anno, int cifre)
{
    if (cifre <= 2)
        return anno < 30 ? 2000 + anno : 1900 + anno;
    return anno;
}

std::optional<QDate> soloData(const QString& t)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    static const QRegularExpression giornoPrima(
        QStringLiteral("^(\\d{1,2})[-/](\\d{1,2})(?:[-/](\\d{1,4}))?$"));
    QRegularExpressionMatch m = iso.match(t);
    if (m.hasMatch()) {
        QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    m = giornoPrima.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int anno = oggi().year();
    if (m.capturedLength(3) > 0) {
        if (m.capturedLength(3) == 3)
            return std::nullopt;
        anno = annoPieno(m.captured(3).toInt(), int(m.capturedLength(3)));
    }
    QDate d(anno, m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QTime> soloOra(const QString& t)
{
    static const QRegularExpression ora(
        QStringLiteral("^(\\d{1,2})[.:](\\d{1,2})(?:[.:](\\d{1,2}))?$"));
    const QRegularExpressionMatch m = ora.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QTime o(m.captured(1).toInt(), m.captured(2).toInt(),
            m.capturedLength(3) ? m.captured(3).toInt() : 0);
    return o.isValid() ? std::optional<QTime>(o) : std::nullopt;
}
} // namespace

std::optional<QDate> leggiData(const QString& testo)
{
    const QString t = testo.trimmed();
    const int spazio = t.indexOf(' ');
    return soloData(spazio < 0 ? t : t.left(spazio));
}

std::optional<QDateTime> leggiDataOra(const QString& testo)
{
    const QString t = testo.simplified();
    const int spazio = t.indexOf(' ');
    const auto d = soloData(spazio < 0 ? t : t.left(spazio));
    if (!d)
        return std::nullopt;
    if (spazio < 0)
        return QDateTime(*d, QTime(0, 0));
    const auto o = soloOra(t.mid(spazio + 1));
    if (!o)
        return std::nullopt;
    return QDateTime(*d, *o);
}

std::optional<QString> inISO(const QString& testo)
{
    const QString t = testo.simplified();
    if (t.contains(' ')) {
        const auto dt = leggiDataOra(t);
        return dt ? std::optional<QString>(dataOraISO(*dt)) : std::nullopt;
    }
    const auto d = leggiData(t);
    return d ? std::optional<QString>(dataISO(*d)) : std::nullopt;
}

bool soloCifre(QStringView testo)
{
    if (testo.isEmpty())
        return false;
    for (const QChar c : testo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<qint64> leggiIntero(const QString& testo)
{
    static const QRegularExpression intero(QStringLiteral("^[+-]?\\d{1,18}$"));
    const QString t = testo.trimmed();
    if (!intero.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

std::optional<double> leggiNumero(const QString& testo)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString t = testo.trimmed();
    if (!numero.match(t).hasMatch())
        return std::nullopt;
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

qint64 numeroIniziale(const QString& testo)
{
    static const QRegularExpression inizio(QStringLiteral("^\\s*([+-]?\\d{1,18})"));
    const QRegularExpressionMatch m = inizio.match(testo);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QString formattaImporto(double importo)
{
    // Two decimals always; a third only when the amount has one.
    QString s = QString::number(importo, 'f', 3);
    if (s.endsWith('0'))
        s.chop(1);
    s.replace('.', ',');
    return s;
}

std::optional<QTime> leggiOrario(const QString& ora)
{
    if (!soloCifre(ora) || ora.size() > 4)
        return std::nullopt;
    const int cifreOre = ora.size() <= 2 ? int(ora.size()) : int(ora.size()) - 2;
    const QTime t(ora.left(cifreOre).toInt(), ora.size() <= 2 ? 0 : ora.right(2).toInt());
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

QString orarioMostrato(const QString& ora)
{
    const auto t = leggiOrario(ora.trimmed());
    return t ? t->toString(QStringLiteral("HH:mm")) : ora;
}

std::optional<QString> orarioDaScrivere(const QString& testo)
{
    static const QRegularExpression conSegno(QStringLiteral("^(\\d{1,2})[:.](\\d{2})$"));
    const QString t = testo.trimmed();
    std::optional<QTime> ora;
    if (const QRegularExpressionMatch m = conSegno.match(t); m.hasMatch()) {
        const QTime o(m.captured(1).toInt(), m.captured(2).toInt());
        if (o.isValid())
            ora = o;
    } else {
        ora = leggiOrario(t);
    }
    return ora ? std::optional<QString>(ora->toString(QStringLiteral("HHmm"))) : std::nullopt;
}
