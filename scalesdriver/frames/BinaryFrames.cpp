#include "BinaryFrames.h"

#include "TextFrames.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace binaryframes {

namespace {

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::int32_t readInt32Le(const std::uint8_t* bytes) {
    const std::uint32_t u = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                            std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    return static_cast<std::int32_t>(u);
}

// Bytes first..last taken from last down to first, each turned into a character by `toChar`.
template <typename ToChar>
std::string reversedText(const std::uint8_t* frame, int first, int last, ToChar toChar) {
    std::string text;
    for (int i = last; i >= first; --i) {
        text.push_back(toChar(frame[i]));
    }
    return text;
}

char asciiByte(std::uint8_t b) {
    return static_cast<char>(b);
}
// A raw digit value becomes its character; a value above 9 becomes a non-digit that ends the number.
char rawDigit(std::uint8_t b) {
    return static_cast<char>(static_cast<std::uint8_t>(0x30 + b));
}

// The display characters of the streamed frame: digits and minus as they are, the shifted digit
// keys as the digit followed by a decimal point, everything else nothing.
void appendOcsCharacter(std::string& text, std::uint8_t c) {
    static constexpr std::string_view shifted = ")!@#$%^&*(";
    if ((c >= '0' && c <= '9') || c == '-') {
        text.push_back(static_cast<char>(c));
        return;
    }
    const auto pos = shifted.find(static_cast<char>(c));
    if (pos != std::string_view::npos) {
        text.push_back(static_cast<char>('0' + pos));
        text.push_back('.');
    }
}

} // namespace

long long readLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // The frames hold at most a few digits; the cap only keeps a hostile text from overflowing.
    for (; i < text.size() && isDigit(text[i]) && value < 100000000000000LL; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::vector<std::uint8_t> vta5PriceCommand(int price) {
    std::vector<std::uint8_t> bytes{0x00, 0x00, kVta5PriceCommand};
    for (int i = 0; i < 5; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(price % 10));
        price /= 10;
    }
    bytes.push_back(0x00);
    return bytes;
}

long long scaleByDecimalCode(long long number, int decimalCode) {
    static constexpr long long factors[] = {1000, 100, 10, 1};
    long long scaled = 0;
    // No frame carries a number this large; on its own the function still saturates rather than wrap.
    if (__builtin_mul_overflow(number, factors[decimalCode & 3], &scaled))
        return number < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return scaled;
}

std::optional<VnACiDigits> readVnACiDigits(const std::uint8_t* frame) {
    if (frame[0] != 0x3C || frame[9] != 0x3E) {
        return std::nullopt;
    }
    // A minus sign anywhere restarts the number, so " -1234" and "12-345" both read as negative;
    // any other non-digit (a blank or a point) stands for a zero.
    std::string text;
    for (int i = 2; i <= 7; ++i) {
        const char c = static_cast<char>(frame[i]);
        if (isDigit(c)) {
            text.push_back(c);
        } else if (c == '-') {
            text.clear();
            text.push_back('-');
        } else {
            text.push_back('0');
        }
    }
    if (text == "-") {
        return std::nullopt;
    }
    const int flags = frame[8];
    return VnACiDigits{readLeadingInteger(text), flags & 3, (flags & 0x04) ? 1 : 0};
}

std::optional<Reading> decodeVnACi(const std::uint8_t* frame) {
    // The six weight characters of a genuine frame are blanks, a minus sign and then digits to the last
    // one: where the point goes is the decimal code's business, so a point or any other byte there is
    // noise, not a zero.
    const std::string_view field(reinterpret_cast<const char*>(frame) + 2, 6);
    if (field.find('.') != std::string_view::npos || !textframes::readDisplayed(field))
        return std::nullopt;
    const auto digits = readVnACiDigits(frame);
    if (!digits) {
        return std::nullopt;
    }
    Reading reading;
    reading.weight = static_cast<double>(scaleByDecimalCode(digits->number, digits->decimalCode));
    reading.stable = digits->stable;
    return reading;
}

PackedResult decodeVn220(const std::uint8_t* frame) {
    PackedResult result;
    if (frame[0] != 0x3C || frame[6] != 0x3E) {
        return result;
    }
    long long number = 0;
    for (int i = 2; i <= 4; ++i) {
        for (const int half : {frame[i] >> 4, frame[i] & 0x0F}) {
            // 13 and 15 are the blank positions of the display; the other non-digits mean a frame
            // we cannot trust at all.
            if (half <= 9) {
                number = number * 10 + half;
            } else if (half == 13 || half == 15) {
                number = number * 10;
            } else {
                result.verdict = PackedVerdict::BadDigit;
                return result;
            }
        }
    }
    const int flags = frame[5];
    long long thousandths = scaleByDecimalCode(number, flags & 3);
    if (flags & 0x20) {
        thousandths = -thousandths;
    }
    result.verdict = PackedVerdict::Reading;
    result.reading.weight = static_cast<double>(thousandths);
    result.reading.stable = packedFrameStable(frame);
    return result;
}

std::optional<CasResult> decodeCas(const std::uint8_t* frame) {
    if (frame[37] != 0x04 || frame[36] != 0x03 || frame[1] != 0x01 || frame[2] != 0x02) {
        return std::nullopt;
    }
    // Each field is blanks (the scale has no value to show: an error answer) or wholly a number
    // right-aligned in it ("  185.10"); anything else is a damaged frame.
    CasResult result;
    bool damaged = false;
    const auto readField = [&](int first, int last, double& out) {
        const std::string_view field(reinterpret_cast<const char*>(frame) + first,
                                     static_cast<std::size_t>(last - first + 1));
        if (field.find_first_not_of(' ') == std::string_view::npos) {
            result.missingField = true;
        } else if (const auto value = textframes::readDisplayed(field)) {
            out = *value;
        } else {
            damaged = true;
        }
    };
    readField(3, 10, result.reading.cost);
    readField(15, 21, result.reading.weight);
    readField(27, 34, result.reading.price);
    if (damaged)
        return std::nullopt;
    result.reading.stable = frame[14] == 'S' ? 1 : 0;
    return result;
}

CasLp16Fields readCasLp16Fields(const std::uint8_t* fromStatus) {
    CasLp16Fields fields;
    fields.status = fromStatus[0];
    const unsigned weight = unsigned(fromStatus[1]) | unsigned(fromStatus[2]) << 8;
    fields.weight = (fields.status & 0x80) ? -static_cast<long long>(weight) : weight;
    fields.price = readInt32Le(fromStatus + 3);
    fields.cost = readInt32Le(fromStatus + 7);
    fields.stable = (fields.status & 0x40) ? 1 : 0;
    return fields;
}

CasLp16Result decodeCasLp16(const std::uint8_t* frame) {
    CasLp16Result result;
    if (frame[1] != 0x80 || frame[2] != 0xAA) {
        return result;
    }
    const CasLp16Fields fields = readCasLp16Fields(frame + 3);
    if (fields.status & 0x01) {
        result.verdict = CasLp16Verdict::ErrorStatus;
        return result;
    }
    result.verdict = CasLp16Verdict::Reading;
    result.reading.weight = static_cast<double>(fields.weight);
    result.reading.price = fields.price;
    result.reading.cost = fields.cost;
    result.reading.stable = fields.stable;
    return result;
}

Reading decodeCamry(const std::uint8_t* frame) {
    Reading reading;
    reading.weight = double(readLeadingInteger(reversedText(frame, 0, 5, asciiByte))) / 1000.0;
    reading.price = double(readLeadingInteger(reversedText(frame, 6, 10, asciiByte))) / 100.0;
    reading.cost = double(readLeadingInteger(reversedText(frame, 11, 16, asciiByte))) / 100.0;
    reading.stable = 1;
    return reading;
}

bool camryFrameHoldsDigits(const std::uint8_t* frame) {
    for (const auto& [first, last] : {std::pair{0, 5}, std::pair{6, 10}, std::pair{11, 16}}) {
        int i = last;
        while (i >= first && frame[i] == ' ')
            --i;
        if (i < first)
            return false;
        for (; i >= first; --i)
            if (!isDigit(static_cast<char>(frame[i])))
                return false;
    }
    return true;
}

bool vta5FrameHoldsDigits(const std::uint8_t* frame) {
    for (std::size_t i = 0; i < kVta5FrameSize; ++i)
        if (frame[i] > 9)
            return false;
    return true;
}

Reading decodeVta5(const std::uint8_t* frame) {
    Reading reading;
    reading.weight = double(readLeadingInteger(reversedText(frame, 0, 5, rawDigit)));
    reading.price = double(readLeadingInteger(reversedText(frame, 6, 11, rawDigit)));
    reading.cost = double(readLeadingInteger(reversedText(frame, 12, 17, rawDigit)));
    reading.stable = 1;
    return reading;
}

bool vta5FrameAccepted(const Reading& reading) {
    if (reading.cost != reading.weight) {
        return true;
    }
    // price / 100 x weight / 1000 x 100 is price x weight / 1000; in integers its integer part is
    // exact, where doubles could land a hair below a whole number and lose one.
    // Frames carry six digits a field; values no frame can carry (or not numbers at all) confirm nothing,
    // and are never converted to integers they do not fit.
    constexpr double kLimit = 1e12;
    const auto inRange = [](double value) {
        return std::fabs(value) < kLimit;
    };
    if (!inRange(reading.price) || !inRange(reading.weight) || !inRange(reading.cost))
        return false;
    const auto price = static_cast<long long>(reading.price);
    const auto weight = static_cast<long long>(reading.weight);
    long long product = 0;
    if (__builtin_mul_overflow(price, weight, &product))
        return false;
    return product / 1000 == static_cast<long long>(reading.cost);
}

Reading decodeMassak(const std::uint8_t* frame) {
    Reading reading;
    reading.weight = static_cast<std::int16_t>(std::uint16_t(frame[0]) | std::uint16_t(frame[1]) << 8);
    return reading;
}

std::optional<Reading> decodeOcs(const std::uint8_t* frame) {
    if (frame[0] != 0x7F) {
        return std::nullopt;
    }
    std::uint8_t check = 0;
    for (int i = 1; i <= 8; ++i) {
        check ^= frame[i];
    }
    if (check != 0) {
        return std::nullopt;
    }
    static constexpr std::string_view shown = "0123456789- )!@#$%^&*(";
    int points = 0;
    for (int i = 2; i <= 6; ++i) {
        const auto at = shown.find(static_cast<char>(frame[i]));
        if (at == std::string_view::npos)
            return std::nullopt;
        points += at > 11 ? 1 : 0;
    }
    if (points > 1) {
        return std::nullopt;
    }
    std::string text;
    for (int i = 6; i >= 2; --i) {
        appendOcsCharacter(text, frame[i]);
    }
    const auto weight = textframes::readDisplayed(text);
    if (!weight) {
        return std::nullopt;
    }
    Reading reading;
    reading.weight = *weight;
    reading.stable = frame[7] & 0x01;
    return reading;
}

} // namespace binaryframes
