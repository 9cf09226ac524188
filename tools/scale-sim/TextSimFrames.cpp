/*
 * Builds each text scale type's frame from the reading, applying the fault the way that type can
 * show it. Garbage, and for several types BrokenCheck, return filler of the normal frame's length;
 * other types break a single byte, blank the number for ErrorStatus or change a status letter.
 * fixedText does the number formatting for most builders, and the packed-decimal type is delegated
 * to the binary frame builders.
 */
#include "TextSimFrames.h"

#include "BinarySimFrames.h"

#include <charconv>
#include <cmath>
#include <string>

namespace textsim {
namespace {

Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Every frame of a fault that the decoder must refuse keeps its length, so the driver collects it whole
// and has to judge it rather than time out.
Bytes garbageLike(std::size_t size, std::uint8_t first) {
    Bytes bytes(size, '#');
    if (size > 0)
        bytes[0] = first;
    return bytes;
}

long long thousandths(double kg) {
    // Sign dropped, rounded to whole thousandths: -1.5 kg gives 1500.
    return std::llround(std::fabs(kg) * 1000.0);
}

std::string digits(long long value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    // Zero-padded to width, then cut to its last width digits: 1500 at width 6 gives 001500, and
    // 1234567 gives 234567.
    return text.substr(text.size() - width);
}

} // namespace

std::string fixedText(double value, int decimals, int width) {
    char buffer[64];
    // to_chars ignores the locale; the text is padded with spaces but never cut, so a wider number
    // makes a longer frame: 1.5 with 3 decimals and width 9 gives four spaces, then 1.500.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer, end);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

Bytes tbeFrame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage || fault == SimFault::BrokenCheck)
        return garbageLike(14, ' ');
    // A blank display: the scale has no weight to show.
    std::string number =
        fault == SimFault::ErrorStatus ? std::string(9, ' ') : fixedText(reading.weight, 3, 9);
    return bytesOf(" " + number + "kg\r\n");
}

Bytes tb1Frame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage || fault == SimFault::BrokenCheck)
        return garbageLike(12, 'R');
    char status = fault == SimFault::ErrorStatus ? 'E' : reading.weight < 0 ? 'N' : 'W';
    // R01, a status letter, six number characters and the line end make 12 bytes, the garbage
    // length.
    return bytesOf(std::string("R01") + status + fixedText(std::fabs(reading.weight), 3, 6) + "\r\n");
}

Bytes vn220Frame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage)
        return garbageLike(7, '#');
    // The polled packed-decimal scale's frame, address 0. Its error display is a position that is no
    // digit, which that builder makes for Garbage.
    return binarysim::vn220Frame(reading, fault == SimFault::ErrorStatus ? SimFault::Garbage : fault, 0x00);
}

Bytes a9Frame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage)
        return garbageLike(14, 0x02);
    std::string text = std::string("\x02@D") + (reading.weight < 0 ? '-' : ' ') +
                       digits(thousandths(reading.weight), 6) + "3kg" + '\x03';
    Bytes frame = bytesOf(text);
    if (fault == SimFault::BrokenCheck)
        frame[13] = 0x04;
    return frame;
}

Bytes a12Frame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage || fault == SimFault::BrokenCheck)
        return garbageLike(13, 'w');
    return bytesOf("wn" + fixedText(reading.weight, 3, 9) + "\r\n");
}

Bytes axisFrame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage || fault == SimFault::BrokenCheck)
        return garbageLike(16, ' ');
    std::string sign = reading.weight < 0 ? "-" : " ";
    return bytesOf(sign + fixedText(std::fabs(reading.weight), 3, 9) + " kg \r\n");
}

Bytes r320Frame(const SimReading& reading, SimFault fault) {
    // The longest line the driver takes, without its line end.
    if (fault == SimFault::Garbage || fault == SimFault::BrokenCheck)
        return garbageLike(30, '2');
    std::string number =
        fault == SimFault::ErrorStatus ? std::string(9, ' ') : fixedText(reading.weight, 3, 9);
    return bytesOf("20050026:" + number + "\r\n");
}

Bytes ds2Frame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage)
        return garbageLike(14, 0x02);
    std::string number = fixedText(std::fabs(reading.weight), 3, 7);
    // Zero-filled so the frame stays 14 bytes: 1.5 kg becomes 001.500; BrokenCheck then replaces
    // the D at index 2.
    for (char& c : number)
        if (c == ' ')
            c = '0';
    std::string text = std::string("\x02"
                                   "AD") +
                       (reading.weight < 0 ? '-' : ' ') + number + "kg" + '\x03';
    Bytes frame = bytesOf(text);
    if (fault == SimFault::BrokenCheck)
        frame[2] = 'X';
    return frame;
}

Bytes sbarcoFrame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage)
        return garbageLike(25, '#');
    // Three seven-character fields separated by carriage returns: 7+1+7+1+7+2 = 25 bytes; index 15
    // is the carriage return after the price.
    Bytes frame = bytesOf(fixedText(reading.weight, 3, 7) + "\r" + fixedText(reading.price, 2, 7) + "\r" +
                          fixedText(reading.cost, 2, 7) + "\r\n");
    if (fault == SimFault::BrokenCheck)
        frame[15] = ' ';
    return frame;
}

Bytes keliFrame(const SimReading& reading, SimFault fault) {
    // Width 0 means no padding; the faulty frame swaps the NW tag for XX and keeps the rest.
    if (fault == SimFault::Garbage || fault == SimFault::BrokenCheck)
        return bytesOf("\x02XX:" + fixedText(reading.weight, 3, 0) + "kg\x03");
    return bytesOf("\x02NW:" + fixedText(reading.weight, 3, 0) + "kg\x03");
}

Bytes jadeverLine(const SimReading& reading, SimFault fault) {
    // Nineteen filler characters and the line end match the 21 bytes of a normal line.
    if (fault == SimFault::Garbage)
        return bytesOf("###################\r\n");
    std::string line =
        std::string(reading.stable ? "ST" : "US") + (fault == SimFault::BrokenCheck ? "#" : " ") + "GS " +
        (reading.weight < 0 ? '-' : '+') + " " + fixedText(std::fabs(reading.weight), 3, 9) + "kg\r\n";
    return bytesOf(line);
}

} // namespace textsim
