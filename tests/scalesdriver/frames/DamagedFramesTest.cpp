// One byte of a genuine frame changed, in every position and to every value that no digit or sign is: the
// decoder refuses the frame or reads what the genuine one says, never another weight. A digit for a digit,
// a sign for a sign, or a blank for the first digit of a number makes another genuine frame that only a
// check byte could catch, so the numbers here have a single digit before their point: a blank in place of
// any digit is damage that the frame's shape must show.
#include "BinaryFrames.h"
#include "TextFrames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace {

using Bytes = std::string;
// What a frame says when its decoder takes it as a reading, as text to compare; empty when it refuses it.
using Reader = std::function<std::optional<std::string>(const Bytes&)>;

const std::uint8_t* data(const Bytes& frame) {
    return reinterpret_cast<const std::uint8_t*>(frame.data());
}

std::string said(double weight, double price = 0, double cost = 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%.6f %.6f %.6f", weight, price, cost);
    return text;
}

Reader text(textframes::Decoded (*decode)(const std::uint8_t*, std::size_t)) {
    return [decode](const Bytes& frame) -> std::optional<std::string> {
        const auto decoded = decode(data(frame), frame.size());
        if (decoded.outcome != textframes::Outcome::Reading)
            return std::nullopt;
        return said(decoded.weight);
    };
}

std::optional<std::string> readingOf(const std::optional<binaryframes::Reading>& reading) {
    if (!reading)
        return std::nullopt;
    return said(reading->weight, reading->price, reading->cost);
}

struct DamageCase {
    const char* name;
    Bytes frame;
    Reader read;
    // Raw digit values (0-9) rather than characters are the frame's digits.
    bool rawDigits = false;
    // Binary positions where every value means something (flags): another value is another genuine frame.
    std::set<std::size_t> binaryAt = {};
    // A status letter that is another genuine frame (a letter that stands for the sign).
    std::set<char> otherStatus = {};
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFrame : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFrame, IsRefusedOrReadsAsTheGenuineOne) {
    const DamageCase& c = GetParam();
    const auto genuine = c.read(c.frame);
    ASSERT_TRUE(genuine) << "the genuine frame must be read";
    const auto isDigit = [&](int v) {
        return c.rawDigits ? v <= 9 : (v >= '0' && v <= '9');
    };
    for (std::size_t at = 0; at < c.frame.size(); ++at) {
        if (c.binaryAt.count(at) != 0)
            continue;
        for (int v = 0; v < 256; ++v) {
            const char byte = static_cast<char>(v);
            if (byte == c.frame[at] || isDigit(v) || byte == '-' || byte == '+' || c.otherStatus.count(byte))
                continue;
            Bytes damaged = c.frame;
            damaged[at] = byte;
            const auto read = c.read(damaged);
            if (read && *read != *genuine)
                ADD_FAILURE() << "byte " << at << " changed to 0x" << std::hex << v << std::dec << " reads "
                              << *read << " instead of " << *genuine;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, DamagedFrame,
    testing::Values(
        DamageCase{"Type2", "     1.234kg\r\n", text(textframes::decodeTbe)},
        // N is the sign of a negative reading.
        DamageCase{"Type3", "R01W 1.234\r\n", text(textframes::decodeTb1), false, {}, {'N'}},
        DamageCase{"Type7", "\x02@D 0012343kg\x03", text(textframes::decodeA9)},
        DamageCase{"Type8", "wn    1.234\r\n", text(textframes::decodeA12)},
        DamageCase{"Type9", "     1.234 kg \r\n", text(textframes::decodeAxisBtu)},
        DamageCase{"Type11", "20050026:    1.234\r\n", text(textframes::decodeR320)},
        DamageCase{"Type12",
                   "\x02"
                   "AD 001.234kg\x03",
                   text(textframes::decodeDs2)},
        DamageCase{"Type16", "\x02NW:1.234kg\x03", text(textframes::decodeKeli)},
        DamageCase{"Type19", "\r\nST GS +     1.234kg\r\n", text(textframes::decodeJadever)},
        DamageCase{"Type15Event", "  1.234\r   9.50\r   5.85\r\n",
                   [](const Bytes& frame) {
                       return textframes::sbarcoEventText(data(frame), frame.size());
                   }},
        // Byte 8 holds the decimal code and stability as bits.
        DamageCase{"Type1",
                   std::string("<\x00"
                               "001234\x07>",
                               10),
                   [](const Bytes& frame) { return readingOf(binaryframes::decodeVnACi(data(frame))); },
                   false,
                   {8}},
        DamageCase{"Type13", std::string("\x06\x01\x02    5.85   S  1.234 kg      9.50 \x03\x04", 38),
                   [](const Bytes& frame) -> std::optional<std::string> {
                       const auto cas = binaryframes::decodeCas(data(frame));
                       if (!cas || cas->missingField)
                           return std::nullopt;
                       return said(cas->reading.weight, cas->reading.price, cas->reading.cost);
                   }},
        // Weight 1.234 kg, price 9.50, cost 5.85, each least significant digit first.
        DamageCase{"Type17", "43210005900585000",
                   [](const Bytes& frame) -> std::optional<std::string> {
                       if (!binaryframes::camryFrameHoldsDigits(data(frame)))
                           return std::nullopt;
                       return readingOf(binaryframes::decodeCamry(data(frame)));
                   }},
        DamageCase{
            "Type0",
            std::string("\x04\x03\x02\x01\x00\x00\x00\x00\x05\x01\x00\x00\x00\x01\x05\x08\x01\x00", 18),
            [](const Bytes& frame) -> std::optional<std::string> {
                if (!binaryframes::vta5FrameHoldsDigits(data(frame)))
                    return std::nullopt;
                const auto reading = binaryframes::decodeVta5(data(frame));
                if (!binaryframes::vta5FrameAccepted(reading))
                    return std::nullopt;
                return readingOf(reading);
            },
            true},
        // Check byte: the exclusive-or of the display and the status.
        DamageCase{"Type18",
                   std::string("\x7F\x27"
                               "43!00\x01\x00",
                               9),
                   [](const Bytes& frame) {
                       return readingOf(binaryframes::decodeOcs(data(frame)));
                   }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The corruptions a line most often makes of a number, each refused by every text decoder that reads it.
TEST(DamagedFrame, TypicalCorruptionsOfTheNumberAreRefused) {
    struct Case {
        const char* name;
        textframes::Decoded (*decode)(const std::uint8_t*, std::size_t);
        Bytes frame;
    };
    const Case cases[] = {
        {"ByteInsideTheNumber", textframes::decodeKeli, "\x02NW:1.2?4kg\x03"},
        {"PointLost", textframes::decodeTbe, "     1x234kg\r\n"},
        {"PointBecameBlank", textframes::decodeA12, "wn    1 234\r\n"},
        {"LastDigitBecameBlank", textframes::decodeR320, "20050026:    1.23 \r\n"},
        {"DigitBecameUnitLetter", textframes::decodeJadever, "\r\nST GS +     1.23gkg\r\n"},
        {"TwoPoints", textframes::decodeTb1, "R01W 1.2.4\r\n"},
        {"SignByteDamaged", textframes::decodeA9,
         "\x02@D\xAD"
         "0012343kg\x03"},
        {"DecimalCodeDamaged", textframes::decodeA9, "\x02@D 001234?kg\x03"},
        {"MinusInTheMiddle", textframes::decodeAxisBtu, " 99 -0.500 kg \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_NE(c.decode(data(c.frame), c.frame.size()).outcome, textframes::Outcome::Reading) << c.name;
}

} // namespace
