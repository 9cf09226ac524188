/*
 * Builds the simulator for a driver scale type number. Polled types get the fixed request bytes
 * they answer and a frame builder from textsim. Streamed types get a frame builder and a number
 * passed on to StreamedTextSimProtocol. Any other number gets null.
 */
#include "PolledTextSimProtocol.h"
#include "StreamedTextSimProtocol.h"

namespace {

// Requests holding a zero byte or other control bytes are listed byte by byte, since a string_view
// made from a literal stops at its first zero byte.
textsim::Bytes bytes(std::initializer_list<std::uint8_t> list) {
    return list;
}
textsim::Bytes bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::unique_ptr<SimProtocol> polled(textsim::Bytes request, textsim::FrameBuilder frame) {
    return std::make_unique<PolledTextSimProtocol>(std::move(request), frame);
}

} // namespace

std::unique_ptr<SimProtocol> makeTextSimProtocol(int type) {
    switch (type) {
    case 2:
        return polled(bytes("G1\r\n"), textsim::tbeFrame);
    case 3:
        return polled(bytes("G01W\r\n"), textsim::tb1Frame);
    case 5:
        return std::make_unique<StreamedTextSimProtocol>(textsim::vn220Frame, 50);
    case 7:
        return polled(bytes({0x02, 0x40, 0x44, 0x00, 0x04, 0x03}), textsim::a9Frame);
    case 8:
        return polled(bytes("R"), textsim::a12Frame);
    case 9:
        return polled(bytes("SI\r\n"), textsim::axisFrame);
    case 11:
        return polled(bytes("20050027:\r\n"), textsim::r320Frame);
    case 12:
        return polled(bytes({0x02, 0x41, 0x44, 0x30, 0x35, 0x03}), textsim::ds2Frame);
    case 15:
        return std::make_unique<StreamedTextSimProtocol>(textsim::sbarcoFrame, 50);
    case 16:
        return polled(bytes({0x02, 0x42, 0x03}), textsim::keliFrame);
    case 19:
        return std::make_unique<StreamedTextSimProtocol>(textsim::jadeverLine, 20);
    default:
        return nullptr;
    }
}
