#include "CScalesOCSrc.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 500;
} // namespace

CPolledScales::Attempt CScalesOCSrc::WeighOnce(double& weight, double& /*price*/, double& /*cost*/,
                                               int& stable, int& result) {
    int budget = kBudgetMs;
    const auto frame = CollectFrame(
        Link(), FrameSpec::Streamed(binaryframes::kOcsFrameSize, binaryframes::kOcsStart), budget);
    if (frame.size() < binaryframes::kOcsFrameSize)
        return Attempt::Retry;
    const auto reading = binaryframes::decodeOcs(frame.data());
    if (!reading)
        return Attempt::Retry;
    weight = reading->weight;
    stable = reading->stable;
    result = 0;
    return Attempt::Finished;
}
