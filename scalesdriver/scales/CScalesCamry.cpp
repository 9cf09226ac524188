/*
 * Polls the scale once per attempt: it sends a fixed request, collects one fixed-size frame within
 * a fresh 300 ms budget, and decodes weight, price and cost only from a whole frame of digits.
 * Otherwise it asks the base class to retry.
 */
#include "CScalesCamry.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 300;
} // namespace

CScalesCamry::CScalesCamry()
    : CPolledScales({LineCode::EvenParity, 8, LineCode::TwoStopBits}) {}

void CScalesCamry::PresetOutputs(double& /*weight*/, double& /*price*/, double& /*cost*/, int& stable) {
    // WeighOnce never writes stable, so it is set to 1 here, before any attempt.
    stable = 1;
}

CPolledScales::Attempt CScalesCamry::WeighOnce(double& weight, double& price, double& cost, int& /*stable*/,
                                               ScalesResult& result) {
    WriteBytes(Link(), binaryframes::kCamryRequest);
    int budget = kBudgetMs;
    const auto frame = CollectFrame(Link(), FrameSpec::Fixed(binaryframes::kCamryFrameSize), budget);
    if (frame.size() < binaryframes::kCamryFrameSize || !binaryframes::camryFrameHoldsDigits(frame.data()))
        return Attempt::Retry;
    const auto reading = binaryframes::decodeCamry(frame.data());
    weight = reading.weight;
    price = reading.price;
    cost = reading.cost;
    result = ScalesResult::Ok;
    return Attempt::Finished;
}
