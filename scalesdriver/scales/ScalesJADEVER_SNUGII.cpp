#include "ScalesJADEVER_SNUGII.h"

namespace {
constexpr int kSharedBudgetMs = 500;
} // namespace

ScalesJADEVER_SNUGII::ScalesJADEVER_SNUGII()
    : CTextScales({}, FrameSpec::Streamed(textframes::kJadeverFrame, 0x0D), textframes::decodeJadever) {}

void ScalesJADEVER_SNUGII::BeginExchange() {
    m_budget = kSharedBudgetMs;
}

CPolledScales::Attempt ScalesJADEVER_SNUGII::WeighOnce(double& weight, double& /*price*/, double& /*cost*/,
                                                       int& stable, int& result) {
    auto bytes = CollectFrame(Link(), Frame(), m_budget);
    return Apply(textframes::decodeJadever(bytes.data(), bytes.size()), weight, stable, result);
}
