/*
 * Thin wrappers over DisplayText's display locale and formats. They format a date, or a moment as
 * its date, one space and its time. They also parse a short date after trimming surrounding
 * spaces.
 */
#include "DisplayFormats.h"

#include "data/DisplayText.h"

namespace DisplayFormats {

QString shortDateFormat() {
    return DisplayText::shortDateFormat();
}

QString longTimeFormat() {
    return DisplayText::longTimeFormat();
}

QString shortDate(const QDate& date) {
    return DisplayText::displayLocale().toString(date, shortDateFormat());
}

QString shortDateLongTime(const QDateTime& moment) {
    const QLocale locale = DisplayText::displayLocale();
    // Date and time are formatted separately, each with its own format, and joined by a single
    // space.
    return locale.toString(moment.date(), shortDateFormat()) + QLatin1Char(' ') +
           locale.toString(moment.time(), longTimeFormat());
}

QDate parseShortDate(const QString& text) {
    return DisplayText::displayLocale().toDate(text.trimmed(), shortDateFormat());
}

} // namespace DisplayFormats
