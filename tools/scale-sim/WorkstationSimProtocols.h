#pragma once

#include "SimProtocol.h"

#include <string>
#include <vector>

// The seven wire protocols of the packing workstation, by name, in the order of its scale type list.
// Six answer as the driver's types of the same scales do; CAS LP answers its handshake byte by byte
// (01 80 to 01h, AAh and the data to 89h; "w" to A5h and twelve data bytes to 06h for v1.5). The price
// field of BTA-60 and CAS LP v1.6 carries the price in hundredths, so a code keyed into the scale is
// the price times 100.
const std::vector<std::string>& workstationProtocolNames();
// Null for an unknown name.
std::unique_ptr<SimProtocol> makeWorkstationSimProtocol(const std::string& name);
// Line settings of a protocol: baud rate and bits per character on the wire (even parity adds one).
int workstationProtocolBaud(const std::string& name);
int workstationProtocolBitsPerChar(const std::string& name);
