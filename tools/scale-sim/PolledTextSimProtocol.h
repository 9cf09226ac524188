#pragma once

#include "TextSimFrames.h"

// A text scale that answers its weight request: once the bytes received end with the request, the frame
// of the current reading goes back. Other commands (tare, zero) are taken without an answer, as the
// scales do; the endpoint records them for whoever checks what was sent.
class PolledTextSimProtocol : public SimProtocol {
public:
    PolledTextSimProtocol(textsim::Bytes request, textsim::FrameBuilder frame);

    std::vector<std::uint8_t> OnRequest(const std::vector<std::uint8_t>& bytes) override;

private:
    textsim::Bytes m_request;
    textsim::FrameBuilder m_frame;
    textsim::Bytes m_pending;
};
