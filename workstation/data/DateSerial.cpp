/*
 * Converts between date-times and day serials counted from 30 December 1899: whole days come from
 * Julian-day differences, and the time of day is milliseconds as a fraction of a day.
 */
#include "DateSerial.h"

#include <cmath>

namespace DateSerial {

namespace {
constexpr qint64 msecsPerDay = 86400000;
const qint64 epochJulianDay = QDate(1899, 12, 30).toJulianDay();
} // namespace

double fromDateTime(const QDateTime& dateTime) {
    // Read in local time, matching toDateTime, which builds its QDateTime in local time.
    const QDateTime local = dateTime.toLocalTime();
    const double days = double(local.date().toJulianDay() - epochJulianDay);
    return days + double(local.time().msecsSinceStartOfDay()) / double(msecsPerDay);
}

WallClock toWallClock(double serial) {
    // Rounded to the millisecond, so 0.5 comes back as 12:00:00.000 and not a hair before.
    const qint64 msecs = qint64(std::llround(serial * double(msecsPerDay)));
    qint64 days = msecs / msecsPerDay;
    qint64 rest = msecs % msecsPerDay;
    // Example: serial -0.25 is -21600000 ms, so division gives day 0 and rest -21600000; the rest
    // becomes 64800000 and the day -1, which is 29 December 1899, 18:00.
    if (rest < 0) {
        rest += msecsPerDay;
        --days;
    }
    return {QDate::fromJulianDay(epochJulianDay + days), QTime::fromMSecsSinceStartOfDay(int(rest))};
}

QDateTime toDateTime(double serial) {
    const WallClock wallClock = toWallClock(serial);
    return QDateTime(wallClock.date, wallClock.time);
}

} // namespace DateSerial
