#pragma once

#include <QDateTime>

// Dates as day serials: days since 30 December 1899, the time of day as the fraction (noon = .5), in
// local time.
namespace DateSerial {

double fromDateTime(const QDateTime& dateTime);
QDateTime toDateTime(double serial);

} // namespace DateSerial
