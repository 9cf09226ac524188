/*
 * Builds the simulated binary scale for a type number: a list of commands with their answers, or
 * for type 18 a streamed frame. Two templates turn frame functions into answers, one passing along
 * the address byte of the command.
 */
#include "BinarySimProtocol.h"

#include <cmath>

namespace {

using binarysim::Bytes;
using Command = BinarySimProtocol::Command;

// An answer built from the current reading alone.
template <Bytes (*Frame)(const SimReading&, SimFault)> Bytes frameOf(BinarySimProtocol& scale, const Bytes&) {
    return Frame(scale.Reading(), scale.Fault());
}

// The addressed scales answer with the address they were asked with.
template <Bytes (*Frame)(const SimReading&, SimFault, std::uint8_t)>
Bytes addressedFrameOf(BinarySimProtocol& scale, const Bytes& command) {
    return Frame(scale.Reading(), scale.Fault(), command[1]);
}

// A price-computing scale takes the new price and shows the cost of what lies on it. All six digits
// count: the driver sends five and a zero, the packing workstation writes a six-digit code.
Bytes takeVta5Price(BinarySimProtocol& scale, const Bytes& command) {
    int hundredths = 0;
    // Bytes 3 to 8 are read least significant first, like the frame, each modulo 10: 0,5,2,1,0,0
    // give 1250, a price of 12.50, and at 2 kg a cost of 25.00. The empty return means no reply.
    for (int i = 8; i >= 3; --i)
        hundredths = hundredths * 10 + command[i] % 10;
    SimReading reading = scale.Reading();
    reading.price = hundredths / 100.0;
    reading.cost = std::round(reading.weight * reading.price * 100.0) / 100.0;
    scale.SetReading(reading);
    return {};
}

std::vector<Command> addressedCommands(const BinarySimProtocol::Answer& weigh) {
    // One four-byte command starting 0x3C with the address second; only 0x21 and 0x3E after it
    // bring a weighing, and any other such command is taken unanswered.
    return {{{0x3C}, 4, [weigh](BinarySimProtocol& scale, const Bytes& command) {
                 return command[2] == 0x21 && command[3] == 0x3E ? weigh(scale, command) : Bytes{};
             }}};
}

} // namespace

std::unique_ptr<SimProtocol> makeBinarySimProtocol(int type) {
    switch (type) {
    case 0:
        // Type 0: the prefix ending 03 asks for the frame, the one ending 01 is taken without
        // reply, and the one ending 02 carries six price digits.
        return std::make_unique<BinarySimProtocol>(std::vector<Command>{
            {{0x00, 0x00, 0x03}, 3, frameOf<binarysim::vta5Frame>},
            {{0x00, 0x00, 0x01}, 3, nullptr},
            {{0x00, 0x00, 0x02}, 9, takeVta5Price},
        });
    case 1:
        return std::make_unique<BinarySimProtocol>(
            addressedCommands(addressedFrameOf<binarysim::vnACiFrame>));
    case 4:
        return std::make_unique<BinarySimProtocol>(
            addressedCommands(addressedFrameOf<binarysim::vn220Frame>));
    case 10:
        return std::make_unique<BinarySimProtocol>(
            std::vector<Command>{{{0x45}, 1, frameOf<binarysim::massakFrame>}});
    case 13:
        return std::make_unique<BinarySimProtocol>(std::vector<Command>{
            {{0x05},
             1,
             [](BinarySimProtocol&, const Bytes&) {
                 return Bytes{0x06};
             }},
            {{0x12}, 1, frameOf<binarysim::casRest>},
        });
    case 14:
        // Byte 0x01 is taken with no reply; only 0x89 brings the frame.
        return std::make_unique<BinarySimProtocol>(std::vector<Command>{
            {{0x01}, 1, nullptr},
            {{0x89}, 1, frameOf<binarysim::casLp16Frame>},
        });
    case 17:
        return std::make_unique<BinarySimProtocol>(std::vector<Command>{
            {{0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, 8, frameOf<binarysim::camryFrame>}});
    case 18:
        // Streams a frame after each 20 ms pause and takes no commands.
        return std::make_unique<BinarySimProtocol>(binarysim::ocsFrame, 20);
    // Any other type number gives no scale.
    default:
        return nullptr;
    }
}
