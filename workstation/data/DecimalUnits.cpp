#include "DecimalUnits.h"

#include <limits>

namespace DecimalUnits {

std::optional<qint64> parse(const QString& text, int places) {
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative)
        ++i;
    qint64 units = 0;
    int digits = 0;
    int decimals = -1; // digits read after the separator; -1 before it
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == u'.' || c == u',') && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ++digits;
        const int digit = c.unicode() - u'0';
        if (decimals >= 0 && decimals++ >= places) {
            if (digit != 0)
                return std::nullopt;
            continue;
        }
        if (units > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        units = units * 10 + digit;
    }
    if (digits == 0)
        return std::nullopt;
    for (int missing = places - qMax(decimals, 0); missing > 0; --missing) {
        if (units > std::numeric_limits<qint64>::max() / 10)
            return std::nullopt;
        units *= 10;
    }
    return negative ? -units : units;
}

} // namespace DecimalUnits
