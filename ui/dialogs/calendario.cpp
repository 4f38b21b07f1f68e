/*
 * Styles a QCalendarWidget and keeps two marks on it, today and the booked days, stored in dynamic
 * properties of the widget itself. formatoGiorno rebuilds one date's format from scratch out of
 * both properties, so changing one mark never removes the other. segnaOggi and
 * segnaGiorniPrenotati store the new value, then reformat the old dates and the new ones, and do
 * nothing when the value is unchanged.
 */
#include "calendario.h"

#include "italiano.h"
#include "orologio.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QToolButton>

namespace {
const char* const kOggiSegnato = "oggiSegnato";
const char* const kGiorniPrenotati = "giorniPrenotati";

QTextCharFormat formatoOggi(const QCalendarWidget* calendario, const QDate& giorno)
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setBackground(QColor(255, 224, 130));
    // Today's mark keeps Sunday red; any other day takes the palette's text colour.
    f.setForeground(giorno.dayOfWeek() == Qt::Sunday ? QColor(Qt::red) : calendario->palette().color(QPalette::Text));
    return f;
}

bool prenotato(const QCalendarWidget* calendario, const QDate& giorno)
{
    return calendario->property(kGiorniPrenotati).value<QList<QDate>>().contains(giorno);
}

// A day's own look: today's mark, the mark of its bookings, both or none.
void formatoGiorno(QCalendarWidget* calendario, const QDate& giorno)
{
    // A date that is neither today nor booked gets an empty format, which removes whatever mark it
    // had.
    QTextCharFormat f = giorno == calendario->property(kOggiSegnato).toDate() ? formatoOggi(calendario, giorno)
                                                                               : QTextCharFormat();
    if (prenotato(calendario, giorno)) {
        f.setFontWeight(QFont::Bold);
        f.setFontUnderline(true);
        // Booked days turn blue, except Sunday, which keeps its red.
        if (giorno.dayOfWeek() != Qt::Sunday)
            f.setForeground(QColor(0, 0, 150));
    }
    calendario->setDateTextFormat(giorno, f);
}
} // namespace

void impostaCalendario(QCalendarWidget* calendario)
{
    calendario->setLocale(localeItaliano());
    calendario->setFirstDayOfWeek(Qt::Monday);
    calendario->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    // "lun" ... "dom" fit a narrow calendar a size below its days.
    QTextCharFormat titoli = calendario->headerTextFormat();
    QFont piccolo = calendario->font();
    piccolo.setPointSizeF(piccolo.pointSizeF() * 0.85);
    titoli.setFont(piccolo);
    calendario->setHeaderTextFormat(titoli);

    // Saturday is a working day for a restaurant: only Sunday is red.
    const QColor testo = calendario->palette().color(QPalette::Text);
    // Qt numbers the days Monday 1 to Sunday 7, so the loop visits each of the seven once.
    for (int g = Qt::Monday; g <= Qt::Sunday; ++g) {
        QTextCharFormat f = calendario->weekdayTextFormat(Qt::DayOfWeek(g));
        f.setForeground(g == Qt::Sunday ? QColor(Qt::red) : testo);
        calendario->setWeekdayTextFormat(Qt::DayOfWeek(g), f);
    }

    // The month's drop-down arrow gets a place of its own beside the name.
    if (auto* mese = calendario->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))) {
        mese->setStyleSheet(QStringLiteral(
            "QToolButton { padding-right: 14px; }"
            "QToolButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: right center; }"));
    }
    // Sets the first mark: with no date stored yet, segnaOggi reformats today only.
    segnaOggi(calendario);
}

void segnaOggi(QCalendarWidget* calendario)
{
    const QDate giorno = oggi();
    const QDate prima = calendario->property(kOggiSegnato).toDate();
    if (prima == giorno)
        return;
    calendario->setProperty(kOggiSegnato, giorno);
    // The property holds no valid date on the first call, so there is no earlier day to clear.
    if (prima.isValid())
        formatoGiorno(calendario, prima);
    formatoGiorno(calendario, giorno);
}

void segnaGiorniPrenotati(QCalendarWidget* calendario, const QList<QDate>& giorni)
{
    const QList<QDate> prima = calendario->property(kGiorniPrenotati).value<QList<QDate>>();
    if (prima == giorni)
        return;
    calendario->setProperty(kGiorniPrenotati, QVariant::fromValue(giorni));
    // The old days are reformatted after the property changes, so an unbooked day loses its mark
    // while one still booked keeps it.
    for (const QDate& g : prima)
        formatoGiorno(calendario, g);
    for (const QDate& g : giorni)
        formatoGiorno(calendario, g);
}
