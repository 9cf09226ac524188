/*
 * Turns a decimal text into a scaled integer exactly. The digits are collected as one string, then
 * the requested places and the exponent shift it by appending or removing zeros, and
 * std::from_chars reads the result, so no floating point can round a value.
 */
#include "DecimalUnits.h"

#include <charconv>
#include <string>

namespace DecimalUnits {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<qint64> parse(const QString& text, int places) {
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative)
        ++i;
    std::string digits; // the mantissa's digits without the separator
    int decimals = 0;
    bool separator = false;
    // Stops at the first character that is neither a digit nor a separator; a second separator
    // fails the parse.
    for (; i < text.size() && (isDigit(text.at(i)) || text.at(i) == u'.' || text.at(i) == u','); ++i) {
        if (!isDigit(text.at(i))) {
            if (separator)
                return std::nullopt;
            separator = true;
            continue;
        }
        digits += char(text.at(i).unicode());
        if (separator)
            ++decimals;
    }
    // A bare sign or a lone separator has no digits and is refused.
    if (digits.empty())
        return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        const QString rest = text.mid(i + 1);
        bool read = false;
        exponent = rest.toInt(&read);
        // Only digits after an optional sign: toInt takes spaces too.
        if (!read || rest.isEmpty() || !(isDigit(rest.at(0)) || rest.at(0) == u'-' || rest.at(0) == u'+') ||
            !isDigit(rest.back()) || qAbs(exponent) > 100)
            return std::nullopt;
        i = text.size();
    }
    if (i != text.size())
        return std::nullopt;

    // Example: "1.0e-05" with places 6 gives digits "10", decimals 1 and exponent -5, so the shift
    // is 0 and the result is 10.
    const int shift = places - decimals + exponent;
    if (shift >= 0) {
        digits.append(size_t(shift), '0');
    } else {
        const size_t dropped = qMin(size_t(-shift), digits.size());
        // Only zeros may be dropped. "1.25" with places 1 has shift -1 and would drop the "5", so
        // it is refused.
        if (digits.find_first_not_of('0', digits.size() - dropped) != std::string::npos)
            return std::nullopt;
        digits.resize(digits.size() - dropped);
    }
    const size_t first = digits.find_first_not_of('0');
    // All zeros, "-0" included, give 0.
    if (first == std::string::npos)
        return 0;
    qint64 units = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data() + first, end, units);
    // A value beyond qint64 makes from_chars report an error, and nothing is returned.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return negative ? -units : units;
}

} // namespace DecimalUnits
