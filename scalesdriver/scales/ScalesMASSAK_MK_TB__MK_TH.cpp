/*
 * Weighs a type 10 scale on an even-parity, 8-bit, one-stop-bit line. Each attempt writes the
 * request byte, collects a fixed frame with no start byte under a 300 ms budget, and decodes it.
 */
#include "ScalesMASSAK_MK_TB__MK_TH.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 300;
} // namespace

ScalesMASSAK_MK_TB__MK_TH::ScalesMASSAK_MK_TB__MK_TH()
    : CPolledScales({LineCode::EvenParity, 8, LineCode::OneStopBit}) {}

void ScalesMASSAK_MK_TB__MK_TH::PresetOutputs(double& /*weight*/, double& /*price*/, double& /*cost*/,
                                              int& stable) {
    // Stability alone is preset to 0; the other outputs are left as the caller passed them.
    stable = 0;
}

CPolledScales::Attempt ScalesMASSAK_MK_TB__MK_TH::WeighOnce(double& weight, double& price, double& cost,
                                                            int& stable, ScalesResult& result) {
    WriteBytes(Link(), {binaryframes::kMassakRequest});
    int budget = kBudgetMs;
    const auto frame = CollectFrame(Link(), FrameSpec::Fixed(binaryframes::kMassakFrameSize), budget);
    if (frame.size() < binaryframes::kMassakFrameSize)
        return Attempt::Retry;
    // The two bytes carry the weight only: price, cost and stability read 0.
    result = ScalesResult::Ok;
    return TakeReading(binaryframes::decodeMassak(frame.data()), weight, price, cost, stable);
}
