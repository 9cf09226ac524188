/*
 * Tells a stored shelf life of whole days from a date with a fraction.
 */
#include "ShelfLife.h"

#include <QLocale>

#include <cmath>

namespace ShelfLife {

std::optional<qint64> wholeDays(const QString& stored) {
    bool isNumber = false;
    const double days = QLocale::c().toDouble(stored.trimmed(), &isNumber);
    if (!isNumber || !std::isfinite(days))
        return std::nullopt;
    double whole = 0;
    const double fraction = std::modf(days, &whole);
    // "10.0" leaves fraction 0, so 10 days; "10.5" gives 500000 millionths, so none.
    if (qint64(fraction * 1000000) != 0)
        return std::nullopt;
    return qint64(whole);
}

QString shown(const QString& stored) {
    const std::optional<qint64> days = wholeDays(stored);
    return days ? QString::number(*days) : stored;
}

} // namespace ShelfLife
