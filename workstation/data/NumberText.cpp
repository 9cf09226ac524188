#include "NumberText.h"

#include "DateSerial.h"
#include "DbError.h"

#include <sqlite3.h>

#include <charconv>

namespace NumberText {

QString generalForm(double value) {
    // QString::number ignores the C locale, which a running Qt application sets from the environment.
    // std::to_chars knows no locale either and is several times quicker; the two differ only where the
    // value lies exactly halfway between two 15-digit numbers (Qt rounds up, to_chars to even), which
    // only a 16th digit 5 can mean: those go to Qt.
    char text[40];
    const auto sixteen = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15);
    const int sixteenth = value < 0 ? 17 : 16; // sign, first digit, point, 15 more digits
    if (sixteen.ec != std::errc() || sixteen.ptr - text <= sixteenth || text[sixteenth] == '5')
        return QString::number(value, 'g', 15);
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    if (error != std::errc())
        return QString::number(value, 'g', 15);
    return QString::fromLatin1(text, end - text);
}

QString storedRealForm(double value) {
    char text[40];
    sqlite3_snprintf(int(sizeof text), text, "%!.15g", value);
    return QString::fromLatin1(text);
}

namespace {

// A plain decimal number: [+-] digits [. digits] [e [+-] digits], with at least one digit before the
// exponent. Written out by hand: every packed item binds a dozen numbers, and two regular expressions and
// a locale's parser a number cost more than the statement they go into.
struct NumberShape {
    bool valid = false;
    bool integer = false;
};

NumberShape shapeOf(const char* s, size_t n) {
    size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    bool integer = true;
    if (i < n && s[i] == '.') {
        integer = false;
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return {};
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        integer = false;
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exponent = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i, ++exponent;
        if (exponent == 0)
            return {};
    }
    return {i == n, integer};
}

} // namespace

SqlValue toSqlNumber(const QString& text) {
    const QString t = text.trimmed();
    char digits[128];
    const size_t n = size_t(t.size());
    NumberShape shape;
    if (n < sizeof digits) {
        for (size_t i = 0; i < n; ++i) {
            const char16_t c = t.at(qsizetype(i)).unicode();
            digits[i] = c < 0x80 ? char(c) : '?';
        }
        shape = shapeOf(digits, n);
    }
    if (shape.valid) {
        // std::from_chars takes no "+"; "+5" is 5 all the same.
        const char* first = digits[0] == '+' ? digits + 1 : digits;
        const char* const last = digits + n;
        if (shape.integer) {
            qint64 value = 0;
            const auto [end, error] = std::from_chars(first, last, value);
            if (error == std::errc() && end == last)
                return value;
            // Beyond 64 bits the engine reads the literal as a real; so do we.
        }
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last)
            return value;
    }
    throw notANumber(text);
}

DbError notANumber(const QString& text) {
    return DbError(QStringLiteral("Значение \"%1\" не является числом.").arg(text));
}

SqlValue toSqlSerial(const QDateTime& moment) {
    return toSqlNumber(generalForm(DateSerial::fromDateTime(moment)));
}

} // namespace NumberText
