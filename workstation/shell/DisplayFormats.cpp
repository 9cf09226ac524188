#include "DisplayFormats.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The same rule as the grids' dates: the system's locale, or Russian where the system has none.
QLocale displayLocale() {
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::Russian, QLocale::Russia) : system;
}

} // namespace

namespace DisplayFormats {

QString shortDateFormat() {
    return displayLocale().dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat() {
    // Qt's long time format carries the time zone name, which the desktop's long time never shows.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    return displayLocale().timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

QString shortDate(const QDate& date) {
    return displayLocale().toString(date, shortDateFormat());
}

QString shortDateLongTime(const QDateTime& moment) {
    const QLocale locale = displayLocale();
    return locale.toString(moment.date(), shortDateFormat()) + QLatin1Char(' ') +
           locale.toString(moment.time(), longTimeFormat());
}

QDate parseShortDate(const QString& text) {
    return displayLocale().toDate(text.trimmed(), shortDateFormat());
}

} // namespace DisplayFormats
