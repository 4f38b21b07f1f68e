#include "calendario.h"

#include "italiano.h"
#include "orologio.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QToolButton>

namespace {
const char* const kOggiSegnato = "oggiSegnato";
}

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
    segnaOggi(calendario);
}

void segnaOggi(QCalendarWidget* calendario)
{
    const QDate giorno = oggi();
    const QDate prima = calendario->property(kOggiSegnato).toDate();
    if (prima == giorno)
        return;
    if (prima.isValid())
        calendario->setDateTextFormat(prima, QTextCharFormat());
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setBackground(QColor(255, 224, 130));
    f.setForeground(giorno.dayOfWeek() == Qt::Sunday ? QColor(Qt::red) : calendario->palette().color(QPalette::Text));
    calendario->setDateTextFormat(giorno, f);
    calendario->setProperty(kOggiSegnato, giorno);
}
