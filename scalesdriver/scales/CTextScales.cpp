/*
 * Runs the shared attempt of text-protocol scales. It writes the fixed request, collects one frame
 * against a wait budget, decodes it and copies the result into the outputs. Commands are written
 * through RunCommand, with an optional pause afterwards.
 */
#include "CTextScales.h"

namespace {
std::vector<std::uint8_t> bytesOf(std::string_view text) {
    // Copies the bytes as given; no terminator is added.
    return {text.begin(), text.end()};
}
} // namespace

CTextScales::CTextScales(std::string_view request, FrameSpec frame, Decoder decoder)
    : m_request(bytesOf(request))
    , m_frame(std::move(frame))
    , m_decoder(decoder) {}

CPolledScales::Attempt CTextScales::WeighOnce(double& weight, double& /*price*/, double& /*cost*/,
                                              int& stable, ScalesResult& result) {
    WriteBytes(Link(), m_request);
    // Each attempt starts with a fresh budget, which CollectFrame uses up as it waits.
    int budget = 500;
    auto bytes = CollectFrame(Link(), m_frame, budget);
    // A short frame is still handed to the decoder; an Invalid outcome leaves the outputs
    // untouched and asks for a retry.
    return Apply(m_decoder(bytes.data(), bytes.size()), weight, stable, result);
}

CPolledScales::Attempt CTextScales::Apply(const textframes::Decoded& decoded, double& weight, int& stable,
                                          ScalesResult& result) {
    if (decoded.outcome == textframes::Outcome::Invalid)
        return Attempt::Retry;
    weight = decoded.weight;
    stable = decoded.stable;
    result = decoded.result;
    return Attempt::Finished;
}

ScalesResult CTextScales::SendCommand(std::string_view bytes, int pauseMs) {
    return RunCommand([&] {
        WriteBytes(Link(), bytesOf(bytes));
        if (pauseMs > 0)
            PauseMs(Link(), pauseMs);
    });
}
