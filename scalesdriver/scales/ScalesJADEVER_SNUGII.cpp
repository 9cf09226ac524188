/*
 * Listens to a type 19 scale that streams lines. The stream buffer holds bytes between calls, and
 * BeginExchange reads what waited so that the newest line wins. Each attempt then takes the newest
 * whole frame under its own budget.
 */
#include "ScalesJADEVER_SNUGII.h"

namespace {
constexpr int kBudgetMs = 500;
// The CR LF that ends one frame's line is where the next frame begins.
constexpr std::size_t kSharedLineEnd = 2;

bool IsJadeverFrame(const std::uint8_t* frame) {
    // Both the leading CR and a decoded reading are required, so any other line is passed over
    // when the newest frame is sought.
    return frame[0] == 0x0D && textframes::decodeJadever(frame, textframes::kJadeverFrame).outcome ==
                                   textframes::Outcome::Reading;
}
} // namespace

ScalesJADEVER_SNUGII::ScalesJADEVER_SNUGII()
    : CTextScales({}, FrameSpec::Streamed(textframes::kJadeverFrame, 0x0D), textframes::decodeJadever)
    , m_stream(textframes::kJadeverFrame, IsJadeverFrame, kSharedLineEnd) {}

void ScalesJADEVER_SNUGII::BeginExchange() {
    BeginStreamedReading(Link(), m_stream);
}

CPolledScales::Attempt ScalesJADEVER_SNUGII::WeighOnce(double& weight, double& /*price*/, double& /*cost*/,
                                                       int& stable, ScalesResult& result) {
    int budget = kBudgetMs;
    const auto frame = CollectNewestFrame(Link(), m_stream, budget);
    if (!frame)
        return Attempt::Retry;
    return Apply(textframes::decodeJadever(frame->data(), frame->size()), weight, stable, result);
}
