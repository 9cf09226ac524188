#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Date and time texts shown in the status bar or kept in settings.ini, in the display locale (the
// system's, or Russian where the system locale is C or POSIX).
namespace DisplayFormats {
QString shortDateFormat();
QString longTimeFormat();
QString shortDate(const QDate& date);
QString shortDateLongTime(const QDateTime& moment);
// An invalid QDate for anything that is not a date in the short date format.
QDate parseShortDate(const QString& text);
} // namespace DisplayFormats
