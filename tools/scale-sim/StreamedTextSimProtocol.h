#pragma once

#include "TextSimFrames.h"

// A text scale that sends its frames by itself. Shifted: the first frame after the fault was set loses its
// first few bytes, so the stream runs out of step from there on, as after a listener that joined late or
// a line that dropped bytes.
class StreamedTextSimProtocol : public SimProtocol {
public:
    StreamedTextSimProtocol(textsim::FrameBuilder frame, int pauseMs);

    std::vector<std::uint8_t> OnRequest(const std::vector<std::uint8_t>& bytes) override;
    bool Streams() const override { return true; }
    std::vector<std::uint8_t> NextFrame() override;
    int StreamPauseMs() const override { return m_pauseMs; }

    static constexpr std::size_t kShiftBytes = 3;

private:
    textsim::FrameBuilder m_frame;
    int m_pauseMs;
    bool m_shiftSent = false;
};
