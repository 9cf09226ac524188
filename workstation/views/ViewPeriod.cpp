/*
 * Each bound keeps the given day and fixes only its time of day.
 */
#include "ViewPeriod.h"

namespace ViewPeriod {

QDateTime from(QDate day) {
    return QDateTime(day, QTime(0, 0));
}

QDateTime to(QDate day) {
    return QDateTime(day, QTime(23, 59, 59));
}

} // namespace ViewPeriod
