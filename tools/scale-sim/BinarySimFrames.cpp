/*
 * Builds the bytes each simulated scale type sends, one function per type, from a SimReading and
 * the SimFault it should show; none of them keeps state. Values become integers through scaled,
 * then are laid out as raw digits, ASCII text, packed half-bytes or little-endian binary. The
 * fault then alters the finished frame: Garbage spoils its content, BrokenCheck its length or one
 * framing or check byte, and Shifted puts three junk bytes in front through shiftedIfAsked, in
 * every type but casRest.
 */
#include "BinarySimFrames.h"

#include "TextSimFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace binarysim {

namespace {

// Bytes before the frame that no start byte of these types matches.
const Bytes kShiftJunk{0x30, 0x31, 0x0D};

Bytes shiftedIfAsked(Bytes frame, SimFault fault) {
    if (fault == SimFault::Shifted)
        frame.insert(frame.begin(), kShiftJunk.begin(), kShiftJunk.end());
    return frame;
}

// The lowest `count` decimal digits of a value, least significant first.
std::vector<int> digitsLsbFirst(long long value, int count) {
    std::vector<int> digits;
    // Works on the magnitude, so the sign is lost; digits past count are dropped and missing ones
    // come out as 0, e.g. 1234 with count 6 gives 4,3,2,1,0,0.
    value = std::llabs(value);
    for (int i = 0; i < count; ++i) {
        digits.push_back(static_cast<int>(value % 10));
        value /= 10;
    }
    return digits;
}

// A weight in thousandths brought into `room` digits by dropping decimals; returns the digits and the
// decimal code (3 = three decimals ... 0 = none).
std::pair<long long, int> fitDigits(long long thousandths, int room) {
    long long digits = std::llabs(thousandths);
    int code = 3;
    long long limit = 1;
    for (int i = 0; i < room; ++i)
        limit *= 10;
    // Each step drops one decimal and lowers the code, down to 0; a whole part still too long is
    // then capped at all nines. E.g. 1234567 in room 6 gives 123456 with code 2, while 9999999999
    // gives 999999 with code 0.
    while (digits >= limit && code > 0) {
        digits /= 10;
        --code;
    }
    return {std::min(digits, limit - 1), code};
}

Bytes cutShort(Bytes frame) {
    // A frame longer than three bytes loses its last three; a shorter one, even an empty one, is
    // left as a single byte.
    frame.resize(frame.size() > 3 ? frame.size() - 3 : 1);
    return frame;
}

} // namespace

long long scaled(double value, int decimals) {
    return std::llround(value * std::pow(10.0, decimals));
}

Bytes vta5Frame(const SimReading& reading, SimFault fault) {
    // This frame has no sign, so negatives become 0; 1.5 kg gives 1500, sent as the six raw digit
    // values (not characters) 0,0,5,1,0,0, then price and cost the same way: 18 bytes.
    long long weight = std::max(0LL, scaled(reading.weight, 3));
    long long price = std::max(0LL, scaled(reading.price, 2));
    long long cost = std::max(0LL, scaled(reading.cost, 2));
    if (fault == SimFault::Garbage) {
        // Cost equal to the weight with a price that does not confirm it: the frame the driver refuses.
        weight = cost = 1000;
        price = 1;
    }
    Bytes frame;
    for (long long value : {weight, price, cost})
        for (int digit : digitsLsbFirst(value, 6))
            frame.push_back(static_cast<std::uint8_t>(digit));
    // Cut to 15 bytes and returned before any junk prefix could be added.
    if (fault == SimFault::BrokenCheck)
        return cutShort(frame);
    return shiftedIfAsked(frame, fault);
}

Bytes vnACiFrame(const SimReading& reading, SimFault fault, std::uint8_t address) {
    const long long thousandths = scaled(reading.weight, 3);
    const bool negative = thousandths < 0;
    // The minus takes one of the six positions: -0.25 kg gives 250 with code 3 and the text
    // -00250, while 1.5 kg gives 001500.
    const auto [digits, code] = fitDigits(thousandths, negative ? 5 : 6);
    std::string text = std::to_string(digits);
    text.insert(text.begin(), (negative ? 5 : 6) - text.size(), '0');
    if (negative)
        text.insert(text.begin(), '-');
    Bytes frame{0x3C, address};
    for (char c : text)
        frame.push_back(static_cast<std::uint8_t>(c));
    // Status byte: the decimal code in its low bits, 0x04 when stable; the frame is ten bytes in
    // all.
    frame.push_back(static_cast<std::uint8_t>(code | (reading.stable ? 0x04 : 0)));
    frame.push_back(0x3E);
    if (fault == SimFault::Garbage)
        std::fill(frame.begin() + 1, frame.end(), 0x00);
    if (fault == SimFault::BrokenCheck)
        frame.back() = 0x3F;
    return shiftedIfAsked(frame, fault);
}

Bytes vn220Frame(const SimReading& reading, SimFault fault, std::uint8_t address) {
    const long long thousandths = scaled(reading.weight, 3);
    const auto [digits, code] = fitDigits(thousandths, 6);
    std::vector<int> halves = digitsLsbFirst(digits, 6);
    std::reverse(halves.begin(), halves.end());
    // Leading zeros before the units position show as blanks (half-byte F), as the display does.
    const int unitsPosition = 5 - code;
    for (int i = 0; i < unitsPosition && halves[i] == 0; ++i)
        halves[i] = 0x0F;
    if (fault == SimFault::Garbage)
        halves[0] = 0x0A;
    Bytes frame{0x3C, address};
    for (int i = 0; i < 6; i += 2)
        frame.push_back(static_cast<std::uint8_t>(halves[i] << 4 | halves[i + 1]));
    // The sign lives only in status bit 0x20, beside the decimal code and the stable bit 0x04,
    // since the digits hold the magnitude.
    frame.push_back(
        static_cast<std::uint8_t>(code | (reading.stable ? 0x04 : 0) | (thousandths < 0 ? 0x20 : 0)));
    frame.push_back(fault == SimFault::BrokenCheck ? 0x3F : 0x3E);
    return shiftedIfAsked(frame, fault);
}

Bytes massakFrame(const SimReading& reading, SimFault fault) {
    // Grams as a signed 16-bit value, clamped to its range, low byte first: 1.5 kg is sent DC 05
    // and -0.1 kg is sent 9C FF; BrokenCheck keeps only the first byte.
    const long long grams = std::clamp<long long>(scaled(reading.weight, 3), -32768, 32767);
    const auto raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(grams));
    Bytes frame{static_cast<std::uint8_t>(raw & 0xFF), static_cast<std::uint8_t>(raw >> 8)};
    if (fault == SimFault::BrokenCheck)
        frame.resize(1);
    return shiftedIfAsked(frame, fault);
}

Bytes casRest(const SimReading& reading, SimFault fault) {
    // Text fields at the fixed byte positions the comments give; unlike the other types, this
    // frame gets no junk prefix for Shifted.
    Bytes frame{0x01, 0x02};
    const auto append = [&](const std::string& text) {
        frame.insert(frame.end(), text.begin(), text.end());
    };
    append(textsim::fixedText(reading.cost, 2, 8)); // bytes 3-10
    append("   ");                                  // 11-13
    frame.push_back(reading.stable ? 'S' : 'U');
    // The blank weight keeps its width, so the fields after it stay in place.
    append(fault == SimFault::ErrorStatus ? std::string(7, ' ')
                                          : textsim::fixedText(reading.weight, 3, 7)); // 15-21
    append(" kg  ");                                                                   // 22-26
    append(textsim::fixedText(reading.price, 2, 8));                                   // 27-34
    frame.push_back(' ');
    frame.push_back(fault == SimFault::BrokenCheck ? 0x00 : 0x03);
    frame.push_back(0x04);
    if (fault == SimFault::Garbage)
        frame[0] = frame[1] = '?';
    return frame;
}

Bytes casLp16Frame(const SimReading& reading, SimFault fault) {
    const long long grams = scaled(reading.weight, 3);
    // The magnitude is capped at 0xFFFF and sent low byte first; the sign goes to status bit 0x80,
    // stability to 0x40 and ErrorStatus to 0x01.
    const auto weight = static_cast<std::uint16_t>(std::min<long long>(std::llabs(grams), 0xFFFF));
    std::uint8_t status = (reading.stable ? 0x40 : 0) | (grams < 0 ? 0x80 : 0);
    if (fault == SimFault::ErrorStatus)
        status |= 0x01;
    Bytes frame{0x01,
                0x80,
                0xAA,
                status,
                static_cast<std::uint8_t>(weight & 0xFF),
                static_cast<std::uint8_t>(weight >> 8)};
    // Price and cost in hundredths as 32-bit two's complement, low byte first: 12.34 gives D2 04
    // 00 00. With the four trailing zeros the frame is 18 bytes.
    for (long long value : {scaled(reading.price, 2), scaled(reading.cost, 2)}) {
        const auto raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
        for (int shift = 0; shift < 32; shift += 8)
            frame.push_back(static_cast<std::uint8_t>(raw >> shift));
    }
    frame.insert(frame.end(), 4, 0x00);
    if (fault == SimFault::Garbage)
        frame[1] = 0x00;
    if (fault == SimFault::BrokenCheck)
        frame[2] = 0xAB;
    return shiftedIfAsked(frame, fault);
}

Bytes camryFrame(const SimReading& reading, SimFault fault) {
    Bytes frame;
    // ASCII digits, least significant first, with negatives as 0: weight 6, price 5 and cost 6
    // digits make 17 bytes, and a price of 12.34 is sent as 43210.
    const std::pair<long long, int> groups[] = {{std::max(0LL, scaled(reading.weight, 3)), 6},
                                                {std::max(0LL, scaled(reading.price, 2)), 5},
                                                {std::max(0LL, scaled(reading.cost, 2)), 6}};
    for (const auto& [value, width] : groups)
        for (int digit : digitsLsbFirst(value, width))
            frame.push_back(static_cast<std::uint8_t>('0' + digit));
    if (fault == SimFault::Garbage)
        std::fill(frame.begin(), frame.end(), 'x');
    if (fault == SimFault::BrokenCheck)
        return cutShort(frame);
    return shiftedIfAsked(frame, fault);
}

Bytes ocsFrame(const SimReading& reading, SimFault fault) {
    static constexpr char shifted[] = ")!@#$%^&*(";
    const long long thousandths = scaled(reading.weight, 3);
    const bool negative = thousandths < 0;
    // Five display positions: the minus takes one, and decimals give way to whole digits.
    const auto [digits, code] = fitDigits(thousandths, negative ? 4 : 5);
    std::string display = std::to_string(digits);
    if (static_cast<int>(display.size()) < code + 1)
        display.insert(display.begin(), code + 1 - display.size(), '0');
    // The units digit is replaced by the table character at its index: 1.5 kg gives 1500 with code
    // 3, its 1 becomes '!' and the display is " !500"; 0.25 kg is first padded to 0250 and gives "
    // )250".
    if (code > 0) {
        char& units = display[display.size() - 1 - code];
        units = shifted[units - '0'];
    }
    if (negative)
        display.insert(display.begin(), '-');
    display.insert(display.begin(), 5 - display.size(), ' ');
    if (fault == SimFault::Garbage)
        display = "     ";
    // Nine bytes: 0x7F, the check byte, the display reversed with its last character at byte 2,
    // the stable flag at byte 7 and a zero at byte 8.
    Bytes frame(9, 0x00);
    frame[0] = 0x7F;
    for (int i = 0; i < 5; ++i)
        frame[6 - i] = static_cast<std::uint8_t>(display[i]);
    frame[7] = reading.stable ? 0x01 : 0x00;
    // The check byte is the XOR of bytes 2 to 8; BrokenCheck then flips its lowest bit.
    for (int i = 2; i <= 8; ++i)
        frame[1] ^= frame[i];
    if (fault == SimFault::BrokenCheck)
        frame[1] ^= 0x01;
    return shiftedIfAsked(frame, fault);
}

} // namespace binarysim
