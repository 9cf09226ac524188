#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"
#include "FrameCollector.h"
#include "TextFrames.h"

#include <string_view>

// A polled scale that answers a text request with a text frame: write, collect, decode. The text types
// differ only in their bytes, frame and decoder, so they share this one attempt.
class CTextScales : public CPolledScales {
protected:
    using Decoder = textframes::Decoded (*)(const std::uint8_t*, std::size_t);

    CTextScales(std::string_view request, FrameSpec frame, Decoder decoder);

    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;

    // Applies a decoded frame to the outputs; Retry when the frame was not well formed.
    static Attempt Apply(const textframes::Decoded& decoded, double& weight, int& stable,
                         ScalesResult& result);
    // Writes a command of the type; the pause lets the scale act before the link may be closed.
    ScalesResult SendCommand(std::string_view bytes, int pauseMs = 0);

    const FrameSpec& Frame() const { return m_frame; }

private:
    std::vector<std::uint8_t> m_request;
    FrameSpec m_frame;
    Decoder m_decoder;
};
