#pragma once

#include <QLocale>
#include <QString>

// Texts the grids, lists and labels show for stored values: dates in the operator's locale (Russian
// formats where the system locale is C or POSIX) and numbers with a decimal comma.
namespace DisplayText {

// The locale whose formats are shown: the system's, or Russian where the system has none of its own.
QLocale displayLocale(const QLocale& system = QLocale::system());
// The display locale's short date format, and its long time format without the time zone, which the
// desktop's long time never shows.
QString shortDateFormat(const QLocale& system = QLocale::system());
QString longTimeFormat(const QLocale& system = QLocale::system());

// A stored day serial as a short date. Empty stays empty; a text that is not a number is shown as it is.
QString shortDate(const QString& serial, const QLocale& system = QLocale::system());

// A stored day serial as short date and long time; the time is left out at exactly midnight, as for
// whole packing days.
QString dateTime(const QString& serial, const QLocale& system = QLocale::system());

// The number text with its first "." shown as ",".
QString decimalComma(QString number);

} // namespace DisplayText
