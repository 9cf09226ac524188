#pragma once

#include <QLocale>
#include <QString>

// Texts the grids, lists and labels show for stored values: dates in the program's locale (the default
// locale, which the program makes Russian whatever the environment; Russian formats as well where it is
// C or POSIX) and numbers with a decimal comma.
namespace DisplayText {

// The locale whose formats are shown: the one given, or Russian where it is C, which has none of its own.
QLocale displayLocale(const QLocale& locale = QLocale());
// The display locale's short date format, and its long time format without the time zone, which the
// desktop's long time never shows.
QString shortDateFormat(const QLocale& locale = QLocale());
QString longTimeFormat(const QLocale& locale = QLocale());

// A stored day serial as a short date. Empty stays empty; a text that is not a number is shown as it is.
QString shortDate(const QString& serial, const QLocale& locale = QLocale());

// A stored day serial as short date and long time; the time is left out at exactly midnight, as for
// whole packing days.
QString dateTime(const QString& serial, const QLocale& locale = QLocale());
// The same for a serial already read as a number, as the journal keeps its values.
QString dateTime(double serial, const QLocale& locale = QLocale());

// The number text with its first "." shown as ",".
QString decimalComma(QString number);

} // namespace DisplayText
