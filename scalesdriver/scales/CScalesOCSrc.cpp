#include "CScalesOCSrc.h"

#include "BinaryFrames.h"

namespace {
constexpr int kBudgetMs = 500;

bool IsOcsFrame(const std::uint8_t* frame) {
    return frame[0] == binaryframes::kOcsStart && binaryframes::decodeOcs(frame).has_value();
}
} // namespace

CScalesOCSrc::CScalesOCSrc()
    : m_stream(binaryframes::kOcsFrameSize, IsOcsFrame) {}

void CScalesOCSrc::BeginExchange() {
    BeginStreamedReading(Link(), m_stream);
}

CPolledScales::Attempt CScalesOCSrc::WeighOnce(double& weight, double& /*price*/, double& /*cost*/,
                                               int& stable, ScalesResult& result) {
    // Each attempt has its own budget, which waiting and bytes that begin no frame use up.
    int budget = kBudgetMs;
    const auto frame = CollectNewestFrame(Link(), m_stream, budget);
    if (!frame)
        return Attempt::Retry;
    const auto reading = binaryframes::decodeOcs(frame->data());
    weight = reading->weight;
    stable = reading->stable;
    result = ScalesResult::Ok;
    return Attempt::Finished;
}
