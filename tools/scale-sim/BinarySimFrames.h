#pragma once

#include "SimProtocol.h"

#include <cstdint>
#include <vector>

// Frames of the binary and coded scale types as the scales send them, built from the reading the
// simulated scale shows (kilograms, currency units per kilogram, currency units) and bent by the fault it
// is asked to show. Types without an error status answer normally when asked for one; types whose frames
// carry no framing byte answer a cut-short frame when asked for a broken one.
namespace binarysim {

using Bytes = std::vector<std::uint8_t>;

Bytes vta5Frame(const SimReading& reading, SimFault fault);                        // type 0
Bytes vnACiFrame(const SimReading& reading, SimFault fault, std::uint8_t address); // type 1
Bytes vn220Frame(const SimReading& reading, SimFault fault, std::uint8_t address); // type 4
Bytes massakFrame(const SimReading& reading, SimFault fault);                      // type 10
// Type 13 answers ENQ with ACK and DC2 with the other 37 bytes of its frame.
Bytes casRest(const SimReading& reading, SimFault fault);
Bytes casLp16Frame(const SimReading& reading, SimFault fault); // type 14
Bytes camryFrame(const SimReading& reading, SimFault fault);   // type 17
Bytes ocsFrame(const SimReading& reading, SimFault fault);     // type 18, one streamed frame

// The value in units of 10^-decimals, rounded to the nearest.
long long scaled(double value, int decimals);

} // namespace binarysim
