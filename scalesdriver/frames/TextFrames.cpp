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

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The units a scale's display names. Only these, so that a digit damaged into a letter ("1.23gkg") is not
// taken for the end of the number.
bool isUnit(std::string_view letters) {
    static constexpr std::string_view kUnits[] = {"", "kg", "g", "lb", "oz"};
    for (std::string_view unit : kUnits) {
        if (unit.size() != letters.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < unit.size() && same; ++i)
            same = (letters[i] | 0x20) == unit[i];
        if (same)
            return true;
    }
    return false;
}

std::optional<DecimalText> readWholeNumber(std::string_view text, NumberShape shape) {
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    const auto takeDigits = [&](std::string& into) {
        while (i < text.size() && isDigit(text[i]))
            into += text[i++];
        return !into.empty();
    };
    skipBlanks();
    DecimalText number;
    if (i < text.size() && text[i] == '-') {
        number.negative = true;
        ++i;
        if (shape.blanksAfterSign)
            skipBlanks();
    }
    if (!takeDigits(number.integerDigits))
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!takeDigits(number.fractionDigits))
            return std::nullopt;
    }
    if (shape.unitMayFollow) {
        const std::size_t unitStart = i;
        while (i < text.size() && isLetter(text[i]))
            ++i;
        if (!isUnit(text.substr(unitStart, i - unitStart)))
            return std::nullopt;
        skipBlanks();
    }
    if (i != text.size())
        return std::nullopt;
    return number;
}

// Blanks only, or blanks and a unit: the scale shows no weight.
bool showsNothing(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    while (i < text.size() && isLetter(text[i]))
        ++i;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i == text.size();
}

bool isSignByte(std::uint8_t c) {
    return c == ' ' || c == '+' || c == '-';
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

Decoded thousandthsOrInvalid(std::string_view text, int stable, NumberShape shape = {}) {
    auto weight = readThousandths(text, shape);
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

std::optional<double> readDisplayed(std::string_view field, NumberShape shape) {
    auto number = readWholeNumber(field, shape);
    if (!number)
        return std::nullopt;
    std::string plain =
        number->integerDigits + "." + (number->fractionDigits.empty() ? "0" : number->fractionDigits);
    double value = parseDigits(plain);
    return number->negative ? -value : value;
}

std::optional<double> readThousandths(std::string_view field, NumberShape shape) {
    auto number = readWholeNumber(field, shape);
    if (!number)
        return std::nullopt;
    std::string fraction = number->fractionDigits.substr(0, 3);
    fraction.resize(3, '0');
    double value = parseDigits(number->integerDigits + fraction);
    return number->negative ? -value : value;
}

// STX N W colon, the number with its unit right after it ("1.234kg"), ETX; more than ten bytes.
Decoded decodeKeli(const std::uint8_t* bytes, std::size_t size) {
    if (size <= 10 || bytes[size - 1] != 0x03 || view(bytes, 0, 4) != std::string_view("\x02NW:"))
        return invalid();
    auto weight = readDisplayed(view(bytes, 4, size - 1), {.unitMayFollow = true});
    return weight ? reading(*weight, 1) : invalid();
}

// Nine bytes of address and command, the number right-aligned in its field, CR LF; more than ten bytes. A
// blank field is the scale's answer that it shows no weight.
Decoded decodeR320(const std::uint8_t* bytes, std::size_t size) {
    if (size <= 10 || bytes[size - 2] != 0x0D || bytes[size - 1] != 0x0A)
        return invalid();
    const std::string_view field = view(bytes, 9, size - 2);
    if (field.find_first_not_of(' ') == std::string_view::npos)
        return finalResult(ScalesResult::NoAnswer);
    return thousandthsOrInvalid(field, 0);
}

// w, a status byte, nine bytes of the number right-aligned, CR LF.
Decoded decodeA12(const std::uint8_t* bytes, std::size_t size) {
    if (size != kA12Frame || bytes[11] != 0x0D || bytes[12] != 0x0A)
        return invalid();
    return thousandthsOrInvalid(view(bytes, 2, 11), 1);
}

// STX, a byte, D, a sign byte (blank, plus or minus), six digits, the decimal code digit, two unit bytes,
// ETX.
Decoded decodeA9(const std::uint8_t* bytes, std::size_t size) {
    if (size != kA9Frame || bytes[13] != 0x03 || bytes[2] != 'D' || !isSignByte(bytes[3]) ||
        !isDigit(static_cast<char>(bytes[10])))
        return invalid();
    long long digits = 0;
    for (std::size_t i = 4; i < 10; ++i) {
        if (!isDigit(static_cast<char>(bytes[i])))
            return invalid();
        digits = digits * 10 + (bytes[i] - '0');
    }
    long long factor = bytes[10] == '0' ? 1000 : bytes[10] == '1' ? 100 : bytes[10] == '2' ? 10 : 1;
    long long weight = digits * factor;
    return reading(static_cast<double>(bytes[3] == '-' ? -weight : weight), 0);
}

// Ten bytes of the number with its sign at the left edge ("-    1.234"), four unit bytes, CR LF.
Decoded decodeAxisBtu(const std::uint8_t* bytes, std::size_t size) {
    if (size != kAxisFrame || bytes[14] != 0x0D || bytes[15] != 0x0A)
        return invalid();
    return thousandthsOrInvalid(view(bytes, 0, 10), 1, {.blanksAfterSign = true});
}

// R 0 1, the status letter, the number right-aligned, CR (at byte 10 with LF after it, or at byte 11).
Decoded decodeTb1(const std::uint8_t* bytes, std::size_t size) {
    if (size != kTb1Frame || (bytes[10] != 0x0D && bytes[11] != 0x0D))
        return invalid();
    const std::string_view field = view(bytes, 4, bytes[10] == 0x0D ? 10 : 11);
    switch (bytes[3]) {
    case 'W': {
        auto weight = readDisplayed(field);
        return weight ? reading(*weight, 0) : invalid();
    }
    case 'N': {
        // The letter is the sign: the number itself has none.
        auto weight = readDisplayed(field);
        return weight && field.find('-') == std::string_view::npos ? reading(-*weight, 0) : invalid();
    }
    case 'E':
        // The scale's error state still shows a number; it is passed on with the error result.
        return {Outcome::Final, readDisplayed(field).value_or(0.0), 0, ScalesResult::Refused};
    default:
        return finalResult(ScalesResult::Refused);
    }
}

// A blank, the number right-aligned with its unit right after it, then CR LF or a blank and CR. A field of
// blanks (and the unit) is the scale's answer that it shows no weight.
Decoded decodeTbe(const std::uint8_t* bytes, std::size_t size) {
    if (size != kTbeFrame)
        return invalid();
    const bool crLf = bytes[12] == 0x0D && bytes[13] == 0x0A;
    if (bytes[13] != 0x0D && !crLf)
        return invalid();
    const std::string_view field = view(bytes, 1, crLf ? 12 : 13);
    if (showsNothing(field))
        return finalResult(ScalesResult::NoAnswer);
    return thousandthsOrInvalid(field, 0, {.unitMayFollow = true});
}

// STX, a byte, D, a sign byte (blank, plus or minus), seven bytes of digits with at most one point, two
// unit bytes, ETX. The digits are taken without their point and scaled as a whole.
Decoded decodeDs2(const std::uint8_t* bytes, std::size_t size) {
    if (size != kDs2Frame || bytes[13] != 0x03 || bytes[2] != 'D' || !isSignByte(bytes[3]))
        return invalid();
    std::string digits;
    int points = 0;
    for (std::size_t i = 4; i <= 10; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (isDigit(c))
            digits += c;
        else if (c == '.' && ++points == 1)
            continue;
        else
            return invalid();
    }
    double weight = parseDigits(digits) * 1000.0;
    return reading(bytes[3] == '-' ? -weight : weight, 0);
}

// A frame runs from the CR LF that ends the line before through its own line's CR LF, so in every genuine
// frame the LF of that earlier line end follows its first byte; noise that happens to begin with a CR
// rarely has it. The line: status letters, a blank, two letters, a blank, the sign (plus, minus or blank),
// a blank, the number right-aligned with its unit right after it.
Decoded decodeJadever(const std::uint8_t* bytes, std::size_t size) {
    if (size != kJadeverFrame || bytes[1] != 0x0A || bytes[21] != 0x0D || bytes[22] != 0x0A ||
        bytes[4] != ' ' || bytes[7] != ' ' || !isSignByte(bytes[8]))
        return invalid();
    const std::string_view field = view(bytes, 10, 21);
    auto weight = readDisplayed(field, {.unitMayFollow = true});
    if (!weight || field.find('-') != std::string_view::npos)
        return invalid();
    return reading(bytes[8] == '-' ? -*weight : *weight, bytes[2] == 'S' ? 1 : 0);
}

// Three 7-character fields (weight, price, cost), each ended by CR, the last also by LF; each field is wholly
// a number ("  1.234", " 150.00").
std::optional<std::string> sbarcoEventText(const std::uint8_t* bytes, std::size_t size) {
    if (size != kSbarcoFrame || bytes[7] != 0x0D || bytes[15] != 0x0D || bytes[23] != 0x0D ||
        bytes[24] != 0x0A)
        return std::nullopt;
    for (std::size_t field : {std::size_t{0}, std::size_t{8}, std::size_t{16}})
        if (!readWholeNumber(view(bytes, field, field + 7), {}))
            return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes), 24);
    text[7] = text[15] = text[23] = ';';
    return text;
}

} // namespace textframes
