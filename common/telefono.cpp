#include "telefono.h"

#include "italiano.h"

namespace {

// The digits after an international prefix ("+" or "00"), or an empty view
// when there is none.
QStringView dopoPrefisso(QStringView n)
{
    if (n.startsWith(QLatin1Char('+')))
        return n.mid(1);
    if (n.startsWith(QLatin1String("00")))
        return n.mid(2);
    return {};
}

constexpr qsizetype kMinimoInternazionale = 8;
constexpr qsizetype kMassimoInternazionale = 15; // the longest number the numbering plan allows
constexpr qsizetype kMinimoNazionale = 9;
constexpr qsizetype kMassimoNazionale = 12;
constexpr qsizetype kMassimoSenzaPrefisso = 10; // longer national forms carry the country code
const QString kPrefissoItalia = QStringLiteral("39");

} // namespace

bool eNumeroTelefono(const QString& numero)
{
    const QStringView n = QStringView(numero).trimmed();
    if (n.startsWith(QLatin1Char('+')) || n.startsWith(QLatin1String("00"))) {
        const QStringView cifre = dopoPrefisso(n);
        return soloCifre(cifre) && cifre.size() >= kMinimoInternazionale
            && cifre.size() <= kMassimoInternazionale;
    }
    return soloCifre(n) && n.size() >= kMinimoNazionale && n.size() <= kMassimoNazionale;
}

QString chiaveTelefono(const QString& numero)
{
    if (!eNumeroTelefono(numero))
        return {};
    const QStringView n = QStringView(numero).trimmed();
    const QStringView cifre = dopoPrefisso(n);
    if (!cifre.isEmpty())
        return cifre.toString();
    if (n.size() <= kMassimoSenzaPrefisso)
        return kPrefissoItalia + n.toString();
    return n.toString();
}
