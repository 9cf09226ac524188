#pragma once

#include <QDateTime>

// Dates as day serials: days since 30 December 1899, the time of day as the fraction (noon = .5), in
// local time.
namespace DateSerial {

// A serial is a wall-clock reading: its date and time of day need no time zone, and skipping the zone
// lookup keeps a grid of thousands of dates quick.
struct WallClock {
    QDate date;
    QTime time;
};

double fromDateTime(const QDateTime& dateTime);
QDateTime toDateTime(double serial);
WallClock toWallClock(double serial);

} // namespace DateSerial
