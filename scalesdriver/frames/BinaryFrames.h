#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Pure decoding of the binary and coded scale frames: bytes in, a reading or a verdict out.
// The scale classes wrap these in their exchanges; tests feed them literal frames.
namespace binaryframes {

struct Reading {
    double weight = 0.0;
    double price = 0.0;
    double cost = 0.0;
    int stable = 0;
};

// Frame sizes.
inline constexpr std::size_t kVnACiFrameSize = 10;
inline constexpr std::size_t kVn220FrameSize = 7;
inline constexpr std::size_t kCasFrameSize = 38;
inline constexpr std::size_t kCasLp16FrameSize = 18;
inline constexpr std::size_t kCamryFrameSize = 17;
inline constexpr std::size_t kVta5FrameSize = 18;
inline constexpr std::size_t kMassakFrameSize = 2;
inline constexpr std::size_t kOcsFrameSize = 9;

// Requests and commands. The simulator spells its own out, so a slip on either side shows in the tests.
inline constexpr std::uint8_t kAddressedWeigh = 0x21; // '!'
inline constexpr std::uint8_t kAddressedTare = 0x54;  // 'T'
// "<", address, command, ">" of the addressed scales.
inline std::vector<std::uint8_t> addressedCommand(std::uint8_t address, std::uint8_t command) {
    return {0x3C, address, command, 0x3E};
}
inline const std::vector<std::uint8_t> kVta5Request{0x00, 0x00, 0x03};
inline const std::vector<std::uint8_t> kVta5Tare{0x00, 0x00, 0x01};
inline constexpr std::uint8_t kVta5PriceCommand = 0x02;
inline constexpr std::size_t kVta5PriceSize = 9;
// 00 00 02, the five lowest decimal digits of the price (hundredths) least significant first, 00.
std::vector<std::uint8_t> vta5PriceCommand(int price);
inline const std::vector<std::uint8_t> kCamryRequest{0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint8_t kCasEnq = 0x05;
inline constexpr std::uint8_t kCasDc2 = 0x12;
inline constexpr std::uint8_t kCasAck = 0x06;
inline constexpr std::uint8_t kCasLp16First = 0x01;
inline constexpr std::uint8_t kCasLp16Second = 0x89;
inline constexpr std::uint8_t kMassakRequest = 0x45;
inline constexpr std::uint8_t kOcsStart = 0x7F;

// The atoi prefix of a text: leading blanks, a sign, digits; 0 when there is none.
long long readLeadingInteger(std::string_view text);

// Scales on the "thousandths" unit send digits and a decimal code (flags & 3) that says how many
// of them are decimals; the reading is brought to thousandths and truncated toward zero.
long long scaleByDecimalCode(long long number, int decimalCode);

// Addressed 10-byte text frame: 3C, address, six weight characters, flags, 3E.
// The number as the scale shows it, before its decimal code is applied; the workstation scales it by
// its own setting. Empty when the frame's ends are wrong or its characters form no number.
struct VnACiDigits {
    long long number = 0;
    int decimalCode = 0; // flags & 3
    int stable = 0;
};
std::optional<VnACiDigits> readVnACiDigits(const std::uint8_t* frame);
// The same frame in thousandths. Stricter than the digits alone, which the workstation reads leniently:
// the weight characters of a genuine frame are blanks, a minus sign and digits through the last one, and a
// frame with anything else there is noise.
std::optional<Reading> decodeVnACi(const std::uint8_t* frame);

// Addressed 7-byte packed-decimal frame: 3C, address, three bytes of six digits, flags, 3E.
enum class PackedVerdict { Reading, BadEnds, BadDigit };
struct PackedResult {
    PackedVerdict verdict = PackedVerdict::BadEnds;
    Reading reading;
};
// Stability of a held frame, read before the frame is validated (the caller keeps it even when
// the frame is rejected).
inline int packedFrameStable(const std::uint8_t* frame) {
    return (frame[5] & 0x04) ? 1 : 0;
}
PackedResult decodeVn220(const std::uint8_t* frame);

// 38-byte text frame with cost, weight and price fields. Empty when the frame is not well formed or a
// field is neither blank nor wholly a number; a reading whose missingField is set is the scale's error
// answer (a blank field).
struct CasResult {
    Reading reading;
    bool missingField = false;
};
std::optional<CasResult> decodeCas(const std::uint8_t* frame);

// 18-byte binary frame 01 80 AA status weight(u16) price(i32) cost(i32) ...
// The fields from the status byte on (the 15 bytes the scale sends after AA); weight in the scale's
// units, negative when the status says so.
struct CasLp16Fields {
    int status = 0;
    long long weight = 0;
    std::int32_t price = 0;
    std::int32_t cost = 0;
    int stable = 0;
};
CasLp16Fields readCasLp16Fields(const std::uint8_t* fromStatus);
enum class CasLp16Verdict { Reading, Invalid, ErrorStatus };
struct CasLp16Result {
    CasLp16Verdict verdict = CasLp16Verdict::Invalid;
    Reading reading;
};
CasLp16Result decodeCasLp16(const std::uint8_t* frame);

// 17 ASCII digits, least significant first: weight (kg), price and cost (currency units).
Reading decodeCamry(const std::uint8_t* frame);
// Each group of a genuine frame (weight, price, cost), read from its most significant byte down, is blanks
// and then digits through its last byte, at least one; a frame with anything else is noise or damaged.
bool camryFrameHoldsDigits(const std::uint8_t* frame);

// 18 raw digits 0-9, least significant first: weight (g), price and cost (hundredths).
Reading decodeVta5(const std::uint8_t* frame);
// Every byte of a genuine frame is a digit value 0-9; a frame with any other byte is noise or out of step.
bool vta5FrameHoldsDigits(const std::uint8_t* frame);
// Whether a decoded frame is taken: always when cost and weight differ; when they are equal, only
// when price x weight confirms the cost.
bool vta5FrameAccepted(const Reading& reading);

// Two bytes, signed 16-bit little-endian weight.
Reading decodeMassak(const std::uint8_t* frame);

// Streamed 9-byte frame 7F, check, five display characters (most significant last), status, spare.
// Empty when the check byte does not match or the display shows no number, and when a display position
// holds what no display shows: each is a digit, a minus sign, a shifted digit (the digit with the decimal
// point) or a blank, with one point at most.
std::optional<Reading> decodeOcs(const std::uint8_t* frame);

} // namespace binaryframes
