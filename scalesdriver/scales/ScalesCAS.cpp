#include "ScalesCAS.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 500;
// The scale needs this long after ENQ before it takes DC2.
constexpr int kEnqPauseMs = 150;
} // namespace

CPolledScales::Attempt ScalesCAS::WeighOnce(double& weight, double& price, double& cost, int& stable,
                                            ScalesResult& result) {
    WriteBytes(Link(), {binaryframes::kCasEnq});
    PauseMs(Link(), kEnqPauseMs);
    WriteBytes(Link(), {binaryframes::kCasDc2});
    int budget = kBudgetMs;
    const auto frame =
        CollectFrame(Link(), FrameSpec::Fixed(binaryframes::kCasFrameSize, {binaryframes::kCasAck}), budget);
    if (frame.size() < binaryframes::kCasFrameSize)
        return Attempt::Retry;
    const auto decoded = binaryframes::decodeCas(frame.data());
    if (!decoded)
        return Attempt::Retry;
    // The scale answered; asking again would only bring the same error.
    result = decoded->missingField ? ScalesResult::ErrorStatus : ScalesResult::Ok;
    return TakeReading(decoded->reading, weight, price, cost, stable);
}
