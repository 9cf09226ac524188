/*
 * Builds simulators for the packing workstation's wire protocols by name, and gives each
 * protocol's line settings from workstationScaleLines. Some names reuse the driver's binary and
 * text simulators. a12e gets its own text frame, and the two CAS LP versions are BinarySimProtocol
 * command tables whose handlers build each answer from the scale's current reading and fault. The
 * protocol is chosen by the fixed names in makeWorkstationSimProtocol, so a table name not listed
 * there yields null.
 */
#include "WorkstationSimProtocols.h"

#include "BinarySimProtocol.h"
#include "PolledTextSimProtocol.h"
#include "WorkstationScaleLines.h"

#include <cmath>
#include <string>

namespace {

using binarysim::Bytes;
using Command = BinarySimProtocol::Command;

// Put in front of the v1.6 answer to 89h under the Shifted fault, so the data arrives after three
// stray bytes.
const Bytes kShiftJunk{0x30, 0x31, 0x0D};

Bytes textBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// "wn", seven characters of the weight with leading zeros, "kg", CR LF.
Bytes a12eFrame(const SimReading& reading, SimFault fault) {
    if (fault == SimFault::Garbage)
        return textBytes("wn#######kg\r\n");
    const long long grams = binarysim::scaled(reading.weight, 3);
    // Builds the whole and fractional parts from the absolute value. 1234 g gives "1" and "234"
    // (from 1234, first digit dropped), so "1.234", which is padded to "001.234". -50 g gives
    // "0.050", padded to six as "00.050", then "-00.050".
    std::string number = std::to_string(std::llabs(grams) / 1000) + "." +
                         std::to_string(1000 + std::llabs(grams) % 1000).substr(1);
    const std::size_t width = grams < 0 ? 6 : 7;
    if (number.size() < width)
        number.insert(0, width - number.size(), '0');
    if (grams < 0)
        number.insert(0, 1, '-');
    // Numbers longer than seven characters are cut: 12345678 g gives "12345.678", sent as
    // "12345.6".
    Bytes frame = textBytes("wn" + number.substr(0, 7) + "kg\r\n");
    // Index 11 is the CR after "kg", so BrokenCheck sends a space there.
    if (fault == SimFault::BrokenCheck)
        frame[11] = ' ';
    // Shifted drops "wn" and the first weight character.
    return fault == SimFault::Shifted ? Bytes(frame.begin() + 3, frame.end()) : frame;
}

// CAS LP v1.6 answers 01h with the first two bytes of its frame and 89h with the rest.
std::vector<Command> casLp16Commands() {
    const auto frame = [](BinarySimProtocol& scale) {
        // Shifted is taken out here because it is applied by prepending kShiftJunk to the 89h
        // answer rather than inside the frame.
        return binarysim::casLp16Frame(scale.Reading(),
                                       scale.Fault() == SimFault::Shifted ? SimFault::None : scale.Fault());
    };
    return {
        {{0x01},
         1,
         [frame](BinarySimProtocol& scale, const Bytes&) {
             const Bytes whole = frame(scale);
             return Bytes(whole.begin(), whole.begin() + 2);
         }},
        {{0x89},
         1,
         [frame](BinarySimProtocol& scale, const Bytes&) {
             const Bytes whole = frame(scale);
             Bytes rest(whole.begin() + 2, whole.end());
             if (scale.Fault() == SimFault::Shifted)
                 rest.insert(rest.begin(), kShiftJunk.begin(), kShiftJunk.end());
             return rest;
         }},
    };
}

// CAS LP v1.5: "w" to A5h, then after 06h the weight in grams as a big-endian 32-bit number and eight
// bytes the workstation does not read.
std::vector<Command> casLp15Commands() {
    return {
        {{0xA5},
         1,
         [](BinarySimProtocol& scale, const Bytes&) {
             return Bytes{scale.Fault() == SimFault::Garbage ? std::uint8_t('x') : std::uint8_t('w')};
         }},
        {{0x06},
         1,
         [](BinarySimProtocol& scale, const Bytes&) {
             // Goes through int32 so a negative weight goes out in two's complement: 1234 g gives
             // 00 00 04 D2, and -50 g gives FF FF FF CE.
             const auto raw = static_cast<std::uint32_t>(
                 static_cast<std::int32_t>(binarysim::scaled(scale.Reading().weight, 3)));
             Bytes data{std::uint8_t(raw >> 24), std::uint8_t(raw >> 16), std::uint8_t(raw >> 8),
                        std::uint8_t(raw)};
             data.insert(data.end(), 8, 0x00);
             // The twelve bytes (four of weight, eight zeros) are cut to seven.
             if (scale.Fault() == SimFault::BrokenCheck)
                 data.resize(7);
             return data;
         }},
    };
}

} // namespace

const std::vector<std::string>& workstationProtocolNames() {
    // Filled once, on the first call, in table order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const WorkstationScaleLine& line : workstationScaleLines)
            all.emplace_back(line.simulatorName);
        return all;
    }();
    return names;
}

namespace {
const WorkstationScaleLine* lineOf(const std::string& name) {
    for (const WorkstationScaleLine& line : workstationScaleLines)
        if (line.simulatorName == name)
            return &line;
    return nullptr;
}
} // namespace

std::unique_ptr<SimProtocol> makeWorkstationSimProtocol(const std::string& name) {
    if (name == "bta60")
        return makeBinarySimProtocol(0);
    if (name == "bh-ci")
        return makeBinarySimProtocol(1);
    if (name == "a12e")
        return std::make_unique<PolledTextSimProtocol>(Bytes{'R'}, a12eFrame);
    if (name == "tbe")
        return makeTextSimProtocol(2);
    if (name == "cas-lp16")
        return std::make_unique<BinarySimProtocol>(casLp16Commands());
    if (name == "cas-lp15")
        return std::make_unique<BinarySimProtocol>(casLp15Commands());
    if (name == "r320")
        return makeTextSimProtocol(11);
    return nullptr;
}

int workstationProtocolBaud(const std::string& name) {
    const WorkstationScaleLine* line = lineOf(name);
    // An unknown name gives 4800.
    return line != nullptr ? line->baudRate : 4800;
}

int workstationProtocolBitsPerChar(const std::string& name) {
    // A start bit, 8 data bits, the parity bit when there is one, and a stop bit.
    const WorkstationScaleLine* line = lineOf(name);
    // An unknown name counts as having no parity.
    return line != nullptr && line->evenParity ? 11 : 10;
}
