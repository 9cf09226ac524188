#pragma once

#include "SimProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

// Frames of the text scale types as the scales send them, built from the reading the simulated scale
// shows (kilograms on the display) and bent by the fault it is asked to show.
namespace textsim {

using Bytes = std::vector<std::uint8_t>;
using FrameBuilder = Bytes (*)(const SimReading&, SimFault);

Bytes tbeFrame(const SimReading& reading, SimFault fault);    // type 2
Bytes tb1Frame(const SimReading& reading, SimFault fault);    // type 3
Bytes vn220Frame(const SimReading& reading, SimFault fault);  // type 5
Bytes a9Frame(const SimReading& reading, SimFault fault);     // type 7
Bytes a12Frame(const SimReading& reading, SimFault fault);    // type 8
Bytes axisFrame(const SimReading& reading, SimFault fault);   // type 9
Bytes r320Frame(const SimReading& reading, SimFault fault);   // type 11
Bytes ds2Frame(const SimReading& reading, SimFault fault);    // type 12
Bytes sbarcoFrame(const SimReading& reading, SimFault fault); // type 15
Bytes keliFrame(const SimReading& reading, SimFault fault);   // type 16
Bytes jadeverLine(const SimReading& reading, SimFault fault); // type 19

// The number right-aligned in width characters with the given decimals, "." as the point whatever the
// locale.
std::string fixedText(double value, int decimals, int width);

} // namespace textsim
