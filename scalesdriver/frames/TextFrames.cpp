#include "TextFrames.h"

#include <charconv>
#include <cmath>

namespace textframes {
namespace {

struct DecimalText {
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<DecimalText> readDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    DecimalText number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    while (i < text.size() && isDigit(text[i]))
        number.integerDigits += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            number.fractionDigits += text[i++];
    }
    if (number.integerDigits.empty() && number.fractionDigits.empty())
        return std::nullopt;
    return number;
}

double parseDigits(const std::string& digits) {
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::string_view view(const std::uint8_t* bytes, std::size_t begin, std::size_t end) {
    if (begin >= end)
        return {};
    return {reinterpret_cast<const char*>(bytes) + begin, end - begin};
}

Decoded reading(double weight, int stable, ScalesResult result = ScalesResult::Ok) {
    return {Outcome::Reading, weight, stable, result};
}
Decoded invalid() {
    return {};
}
Decoded finalResult(ScalesResult result) {
    return {Outcome::Final, 0.0, 0, result};
}

Decoded thousandthsOrInvalid(std::string_view text, int stable) {
    auto weight = readThousandths(text);
    return weight ? reading(*weight, stable) : invalid();
}

} // namespace

std::optional<long long> roundedThousandths(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    long long thousandths = 0;
    int fractionDigits = -1; // -1 until the point
    int roundDigit = -1;     // the fourth decimal
    bool beyondRoundDigit = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && fractionDigits < 0) {
            fractionDigits = 0;
            continue;
        }
        if (!isDigit(c))
            return std::nullopt;
        anyDigit = true;
        if (fractionDigits < 0 || fractionDigits < 3) {
            // More digits than any scale shows only make the text wrong, never a wrapped number.
            if (thousandths > 1'000'000'000'000LL)
                return std::nullopt;
            thousandths = thousandths * 10 + (c - '0');
        } else if (fractionDigits == 3) {
            roundDigit = c - '0';
        } else if (c != '0') {
            beyondRoundDigit = true;
        }
        if (fractionDigits >= 0)
            ++fractionDigits;
    }
    if (!anyDigit)
        return std::nullopt;
    for (int d = fractionDigits < 0 ? 0 : fractionDigits; d < 3; ++d)
        thousandths *= 10;
    if (roundDigit > 5 || (roundDigit == 5 && (beyondRoundDigit || thousandths % 2 == 1)))
        ++thousandths;
    return negative ? -thousandths : thousandths;
}

std::optional<double> readDisplayed(std::string_view text) {
    auto number = readDecimal(text);
    if (!number)
        return std::nullopt;
    std::string plain = (number->integerDigits.empty() ? "0" : number->integerDigits) + "." +
                        (number->fractionDigits.empty() ? "0" : number->fractionDigits);
    double value = parseDigits(plain);
    return number->negative ? -value : value;
}

std::optional<double> readThousandths(std::string_view text) {
    auto number = readDecimal(text);
    if (!number)
        return std::nullopt;
    std::string fraction = number->fractionDigits.substr(0, 3);
    fraction.resize(3, '0');
    double value = parseDigits(number->integerDigits + fraction);
    return number->negative ? -value : value;
}

Decoded decodeKeli(const std::uint8_t* bytes, std::size_t size) {
    if (size <= 10 || bytes[size - 1] != 0x03 || view(bytes, 0, 4) != std::string_view("\x02NW:"))
        return invalid();
    auto weight = readDisplayed(view(bytes, 4, size - 1));
    return weight ? reading(*weight, 1) : invalid();
}

Decoded decodeR320(const std::uint8_t* bytes, std::size_t size) {
    if (size <= 10 || bytes[size - 2] != 0x0D || bytes[size - 1] != 0x0A)
        return invalid();
    std::string text;
    for (std::size_t i = 9; i < size; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c == ' ')
            continue;
        if (!isDigit(c) && c != '.' && c != '-')
            break;
        text += c;
    }
    auto weight = readThousandths(text);
    return weight ? reading(*weight, 0) : finalResult(ScalesResult::NoAnswer);
}

Decoded decodeA12(const std::uint8_t* bytes, std::size_t size) {
    if (size != kA12Frame || bytes[11] != 0x0D || bytes[12] != 0x0A)
        return invalid();
    return thousandthsOrInvalid(view(bytes, 2, 11), 1);
}

Decoded decodeA9(const std::uint8_t* bytes, std::size_t size) {
    if (size != kA9Frame || bytes[13] != 0x03 || bytes[2] != 'D')
        return invalid();
    long long digits = 0;
    std::size_t count = 0;
    for (std::size_t i = 4; i < 10 && isDigit(static_cast<char>(bytes[i])); ++i, ++count)
        digits = digits * 10 + (bytes[i] - '0');
    if (count == 0)
        return invalid();
    long long factor = bytes[10] == '0' ? 1000 : bytes[10] == '1' ? 100 : bytes[10] == '2' ? 10 : 1;
    long long weight = digits * factor;
    return reading(static_cast<double>(bytes[3] == '-' ? -weight : weight), 0);
}

Decoded decodeAxisBtu(const std::uint8_t* bytes, std::size_t size) {
    if (size != kAxisFrame || bytes[14] != 0x0D || bytes[15] != 0x0A)
        return invalid();
    // Blanks padding the display are read as zeros, and a sign anywhere restarts the number, so the
    // sign may stand in front of the padding.
    std::string text;
    bool anyDigit = false;
    for (std::size_t i = 0; i < 10; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (isDigit(c) || c == '.') {
            anyDigit = anyDigit || isDigit(c);
            text += c;
        } else if (c == '-') {
            text = "-";
            anyDigit = false;
        } else {
            text += '0';
        }
    }
    return anyDigit ? thousandthsOrInvalid(text, 1) : invalid();
}

Decoded decodeTb1(const std::uint8_t* bytes, std::size_t size) {
    if (size != kTb1Frame || (bytes[10] != 0x0D && bytes[11] != 0x0D))
        return invalid();
    switch (bytes[3]) {
    case 'W': {
        bool minus = bytes[4] == '-';
        auto weight = readDisplayed(view(bytes, minus ? 5 : 4, size));
        if (!weight)
            return invalid();
        return reading(minus ? -*weight : *weight, 0);
    }
    case 'N': {
        auto weight = readDisplayed(view(bytes, 4, size));
        return weight ? reading(-*weight, 0) : invalid();
    }
    case 'E':
        // The scale's error state still shows a number; it is passed on with the error result.
        return {Outcome::Final, readDisplayed(view(bytes, 4, size)).value_or(0.0), 0, ScalesResult::Refused};
    default:
        return finalResult(ScalesResult::Refused);
    }
}

Decoded decodeTbe(const std::uint8_t* bytes, std::size_t size) {
    if (size != kTbeFrame || (bytes[13] != 0x0D && !(bytes[12] == 0x0D && bytes[13] == 0x0A)))
        return invalid();
    std::size_t start = 1;
    while (start < size && bytes[start] == ' ')
        ++start;
    auto weight = readThousandths(view(bytes, start, size));
    return weight ? reading(*weight, 0) : finalResult(ScalesResult::NoAnswer);
}

Decoded decodeDs2(const std::uint8_t* bytes, std::size_t size) {
    if (size != kDs2Frame || bytes[13] != 0x03 || bytes[2] != 'D')
        return invalid();
    std::string digits;
    for (std::size_t i = 4; i <= 10; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (isDigit(c))
            digits += c;
        else if (c != '.')
            break;
    }
    if (digits.empty())
        return invalid();
    // The scale's digits are taken without their point and scaled as a whole; a lone digit reads 0.
    double weight = digits.size() >= 2 ? parseDigits(digits) * 1000.0 : 0.0;
    return reading(bytes[3] == '-' ? -weight : weight, 0);
}

// A frame runs from the CR LF that ends the line before through its own line's CR LF, so in every genuine
// frame the LF of that earlier line end follows its first byte; noise that happens to begin with a CR
// rarely has it.
Decoded decodeJadever(const std::uint8_t* bytes, std::size_t size) {
    if (size != kJadeverFrame || bytes[1] != 0x0A || bytes[21] != 0x0D || bytes[22] != 0x0A ||
        bytes[4] != ' ' || bytes[7] != ' ')
        return invalid();
    std::string text;
    for (std::size_t i = 10; i < 21 && text.size() < 30; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c == ' ' && text.empty())
            continue;
        if (!isDigit(c) && c != '.')
            break;
        text += c;
    }
    auto weight = readDisplayed(text);
    if (!weight)
        return invalid();
    return reading(bytes[8] == '-' ? -*weight : *weight, bytes[2] == 'S' ? 1 : 0);
}

std::optional<std::string> sbarcoEventText(const std::uint8_t* bytes, std::size_t size) {
    if (size != kSbarcoFrame || bytes[7] != 0x0D || bytes[15] != 0x0D || bytes[23] != 0x0D ||
        bytes[24] != 0x0A)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes), 24);
    text[7] = text[15] = text[23] = ';';
    return text;
}

} // namespace textframes
