/*
 * Sends frames only through NextFrame, which the endpoint calls on its streaming schedule;
 * requests are ignored.
 */
#include "StreamedTextSimProtocol.h"

StreamedTextSimProtocol::StreamedTextSimProtocol(textsim::FrameBuilder frame, int pauseMs)
    : m_frame(frame)
    , m_pauseMs(pauseMs) {}

std::vector<std::uint8_t> StreamedTextSimProtocol::OnRequest(const std::vector<std::uint8_t>& /*bytes*/) {
    // Commands to a streaming scale get no answer; the endpoint records them.
    return {};
}

std::vector<std::uint8_t> StreamedTextSimProtocol::NextFrame() {
    if (m_fault == SimFault::Silent)
        return {};
    auto frame = m_frame(m_reading, m_fault == SimFault::Shifted ? SimFault::None : m_fault);
    if (m_fault != SimFault::Shifted) {
        m_shiftSent = false;
        return frame;
    }
    // Cut once per spell of Shifted: m_shiftSent resets when the fault changes, and a frame of
    // three bytes or fewer is sent whole, leaving the cut for the next one.
    if (!m_shiftSent && frame.size() > kShiftBytes) {
        m_shiftSent = true;
        frame.erase(frame.begin(), frame.begin() + kShiftBytes);
    }
    return frame;
}
