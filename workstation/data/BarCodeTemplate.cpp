#include "BarCodeTemplate.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

namespace BarCodeTemplate {
namespace {

// valueOf(letter) gives the value text of a placeholder letter, nothing for a literal character. Runs
// are filled right to left, so a value longer than its run keeps its least significant digits.
template <typename ValueOf> QString fill(const QString& shablon, ValueOf valueOf) {
    QString result = shablon;
    qsizetype i = result.size() - 1;
    while (i >= 0) {
        const QChar ch = result.at(i);
        const std::optional<QString> value = valueOf(ch);
        if (!value) {
            --i;
            continue;
        }
        qsizetype j = value->size() - 1;
        while (i >= 0 && result.at(i) == ch) {
            result[i] = j >= 0 ? value->at(j) : QChar(u'0');
            --j;
            --i;
        }
    }
    return result;
}

QString withCheckDigit(const QString& composed, const QString& kind) {
    if (kind != Ean13Kind || composed.size() != 12)
        return composed;
    return composed + ean13CheckDigit(composed);
}

QString digits(double value) {
    return QString::number(roundHalfEven(value));
}

} // namespace

qint64 roundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    // std::nearbyint follows the current rounding mode, which is to-nearest-even unless someone changed it.
    const int savedMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(savedMode);
    constexpr double limit = 9223372036854775807.0; // 2^63, not representable as qint64
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    if (rounded < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

int placeholderDigits(const QString& shablon, QChar letter) {
    int shortest = 0;
    qsizetype i = 0;
    while (i < shablon.size()) {
        if (shablon.at(i) != letter) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < shablon.size() && shablon.at(i) == letter)
            ++i;
        const int run = int(i - start);
        shortest = shortest == 0 ? run : std::min(shortest, run);
    }
    return shortest;
}

QChar ean13CheckDigit(const QString& twelve) {
    int sum = 0;
    for (qsizetype k = 0; k < twelve.size(); ++k)
        sum += (twelve.at(k).unicode() - u'0') * (k % 2 == 0 ? 1 : 3);
    // A template may leave letters or "*" in the code; the modulo is kept non-negative so that the
    // appended character is at least always a digit.
    const int r = ((sum % 10) + 10) % 10;
    return QChar(u'0' + (r == 0 ? 0 : 10 - r));
}

QString composeItem(const QString& shablon, const QString& kind, const QString& goodCode, double price,
                    double vesForSave, qint64 opId) {
    const QString composed = fill(shablon, [&](QChar ch) -> std::optional<QString> {
        switch (ch.unicode()) {
        case u'A':
            return QString::number(opId);
        case u'C':
            return goodCode;
        case u'P':
            return digits(price * 100);
        case u'S':
            return digits(price * vesForSave * 100);
        case u'W':
            return digits(vesForSave * 1000);
        default:
            return std::nullopt;
        }
    });
    return withCheckDigit(composed, kind);
}

QString composeBox(const QString& shablon, const QString& kind, qint64 boxId, double vesForSave,
                   double cost) {
    const QString composed = fill(shablon, [&](QChar ch) -> std::optional<QString> {
        switch (ch.unicode()) {
        case u'A':
            return QString::number(boxId);
        case u'S':
            return digits(cost * 100);
        case u'W':
            return digits(vesForSave * 1000);
        default:
            return std::nullopt;
        }
    });
    return withCheckDigit(composed, kind);
}

} // namespace BarCodeTemplate
