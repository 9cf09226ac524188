#pragma once

#include "ScalesResult.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Pure decoding of the text scale frames: bytes in, a verdict and a reading out.
// The scale classes wrap these in their exchanges; the simulator builds frames these accept.
namespace textframes {

// What a collected frame means for the weighing in progress.
enum class Outcome {
    Reading, // a weight was read; the weighing ends with `result`
    Invalid, // the frame is not well formed: try the next attempt
    Final,   // the frame ends the weighing with `result` and no further attempt
};

struct Decoded {
    Outcome outcome = Outcome::Invalid;
    double weight = 0.0;
    int stable = 0;
    ScalesResult result = ScalesResult::NoAnswer;
};

// How a number field of a frame is laid out. Every field is read whole: a byte in it that does not fit
// the shape (a "?" in "1.2?4", a blank where the point was) makes the frame a failed reading, never a
// weight read up to that byte.
struct NumberShape {
    // A unit (kg, g, lb or oz) may follow the last digit at once, and blanks after it ("1.234kg").
    bool unitMayFollow = false;
    // Blanks may stand between the minus sign and the digits (a sign kept at the display's left edge).
    bool blanksAfterSign = false;
};

// A field that is wholly one number: blanks, an optional minus sign, digits, and a point only between
// digits; then the field's end (or the unit the shape allows). Read on the decimal digits, never through
// the C locale: a host running with a comma locale must not read "1.05" as 1. Empty for anything else.
std::optional<double> readDisplayed(std::string_view field, NumberShape shape = {});

// The same number times 1000, truncated toward zero. Worked on the decimal digits themselves, so a
// displayed 1.005 kg is 1005 g and not the 1004 that binary rounding of 1.005 * 1000 would give.
std::optional<double> readThousandths(std::string_view field, NumberShape shape = {});

// A whole text that is one decimal number ("-" only in front, at most one point, at least one digit)
// times 1000, rounded to the nearest with an exact half going to the even neighbour. Worked on the
// digits, so "0.0005" is an exact half. Empty for anything else, a lone "-" or "." included.
std::optional<long long> roundedThousandths(std::string_view text);

// Frame sizes and request bytes. The simulator spells its own out, so a slip on either side shows in
// the tests.
inline constexpr std::size_t kKeliMaxFrame = 300;
inline constexpr std::size_t kR320MaxFrame = 30;
inline constexpr std::size_t kA12Frame = 13;
inline constexpr std::size_t kA9Frame = 14;
inline constexpr std::size_t kAxisFrame = 16;
inline constexpr std::size_t kTb1Frame = 12;
inline constexpr std::size_t kTbeFrame = 14;
inline constexpr std::size_t kDs2Frame = 14;
inline constexpr std::size_t kJadeverFrame = 23;
inline constexpr std::size_t kSbarcoFrame = 25;

// Requests and commands; hex escapes where a letter would run into the escape before it.
inline constexpr std::string_view kKeliRequest{"\x02\x42\x03", 3}; // STX B ETX
inline constexpr std::string_view kKeliZero{"\x02\x45\x03", 3};    // STX E ETX
inline constexpr std::string_view kR320Request{"20050027:\r\n", 11};
inline constexpr std::string_view kA12Request{"R", 1};
inline constexpr std::string_view kA12Tare{"T", 1};
inline constexpr std::string_view kA12Zero{"Z", 1};
inline constexpr std::string_view kA9Request{"\x02\x40\x44\x00\x04\x03", 6};
inline constexpr std::string_view kAxisRequest{"SI\r\n", 4};
inline constexpr std::string_view kTb1Request{"G01W\r\n", 6};
inline constexpr std::string_view kTb1Tare{"S01T\r\n", 6};
inline constexpr std::string_view kTbeRequest{"G1\r\n", 4};
inline constexpr std::string_view kTbeTare{"ST\r\n", 4};
inline constexpr std::string_view kDs2Request{"\x02\x41\x44\x30\x35\x03", 6};

// Each decoder takes the bytes collected for one attempt (`size` of them) and validates them.
Decoded decodeKeli(const std::uint8_t* bytes, std::size_t size);
Decoded decodeR320(const std::uint8_t* bytes, std::size_t size);
Decoded decodeA12(const std::uint8_t* bytes, std::size_t size);
Decoded decodeA9(const std::uint8_t* bytes, std::size_t size);
Decoded decodeAxisBtu(const std::uint8_t* bytes, std::size_t size);
Decoded decodeTb1(const std::uint8_t* bytes, std::size_t size);
Decoded decodeTbe(const std::uint8_t* bytes, std::size_t size);
Decoded decodeDs2(const std::uint8_t* bytes, std::size_t size);
Decoded decodeJadever(const std::uint8_t* bytes, std::size_t size);

// Streamed 25-byte frame of three 7-character fields, each ended by CR, then LF. The event text is
// the three fields each followed by a semicolon; empty when the frame is not aligned or a field is not
// wholly a number, as the caller reads the fields as numbers.
std::optional<std::string> sbarcoEventText(const std::uint8_t* bytes, std::size_t size);

} // namespace textframes
