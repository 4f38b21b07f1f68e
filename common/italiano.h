#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

// Italian formats and the reading of dates and numbers as the staff and the
// customers write them: day first, decimal comma.

QLocale localeItaliano();

// Formats a date with the Visual-Basic-like patterns used across the program:
// "dddd dd mmmm" -> "venerdì 03 maggio", "ddd d mmmm" -> "ven 3 maggio",
// "ddd dd mmm" -> "ven 03 mag", "dddd d", "dd mmm yy", "dddd, dd mmm yy",
// "yyyy-mm-dd", "dd/mm/yyyy", "yyyymmdd". Names are Italian, lower case.
QString formattaData(const QDate& giorno, const QString& formato);
// The long date: "venerdì 3 maggio 2024".
QString dataLunga(const QDate& giorno);

// ISO texts stored in the database.
QString dataISO(const QDate& giorno);             // yyyy-mm-dd
QString dataOraISO(const QDateTime& istante);     // yyyy-mm-dd hh:mm:ss
// The general date-time text shown to users: dd/mm/yyyy hh:mm:ss.
QString dataOraGenerale(const QDateTime& istante);

// Reads a date written day first ("03/05/2024", "3-5-24", "03/05" in the
// current year) or in ISO order ("2024-05-03", "2024/05/03"). A trailing time
// is ignored here. nullopt when the text is not a valid date (31/02 included).
std::optional<QDate> leggiData(const QString& testo);
// The same with an optional time after a blank ("20.30.00", "20:30:00",
// "20:30"); without a time, midnight.
std::optional<QDateTime> leggiDataOra(const QString& testo);
// Date or date-time text in any of the forms above to the ISO text stored in
// the database; nullopt when it is not a date.
std::optional<QString> inISO(const QString& testo);

// True when the text is digits only, at least one.
bool soloCifre(QStringView testo);
// Whole number: optional sign, digits, blanks around allowed.
std::optional<qint64> leggiIntero(const QString& testo);
// Decimal number with a decimal comma (a point is taken as a decimal point
// only when there is no comma); blanks around allowed.
std::optional<double> leggiNumero(const QString& testo);
// Leading whole number of a text ("12abc" -> 12, "abc" -> 0).
qint64 numeroIniziale(const QString& testo);
// Amount with decimal comma and at least two decimals: 12.5 -> "12,50".
QString formattaImporto(double importo);

// A booking's time as stored: up to four digits, hours then minutes ("2030";
// "20" is 20:00, "930" is 9:30). nullopt when the digits make no time of day.
std::optional<QTime> leggiOrario(const QString& ora);
// The stored time as staff and customers read it: "2030" -> "20:30",
// "20" -> "20:00", "930" -> "09:30". A text that is no time is shown as it is.
QString orarioMostrato(const QString& ora);
// A time as staff type it ("2030", "20", "20:30", "9.30") in the stored form,
// four digits ("2030", "2000", "0930"); nullopt when it is no time of day.
std::optional<QString> orarioDaScrivere(const QString& testo);
