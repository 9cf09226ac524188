#pragma once

#include <QDate>
#include <QDateTime>

// The period a list shows for two picked days: from the first moment of the first day to 23:59:59 of
// the last one, both in local time.
namespace ViewPeriod {
QDateTime from(QDate day);
QDateTime to(QDate day);
} // namespace ViewPeriod
