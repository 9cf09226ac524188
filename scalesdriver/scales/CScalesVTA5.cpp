#include "CScalesVTA5.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 300;
constexpr int kPriceRepeatPauseMs = 200;
constexpr int kCommandPauseMs = 150;
} // namespace

CScalesVTA5::CScalesVTA5()
    : CPolledScales({LineCode::EvenParity, 8, LineCode::OneStopBit}) {}

void CScalesVTA5::PresetOutputs(double& /*weight*/, double& /*price*/, double& /*cost*/, int& stable) {
    stable = 1;
}

CPolledScales::Attempt CScalesVTA5::WeighOnce(double& weight, double& price, double& cost, int& /*stable*/,
                                              ScalesResult& result) {
    WriteBytes(Link(), binaryframes::kVta5Request);
    int budget = kBudgetMs;
    const auto frame = CollectFrame(Link(), FrameSpec::Fixed(binaryframes::kVta5FrameSize), budget);
    if (frame.size() < binaryframes::kVta5FrameSize) {
        // The outcome of the last attempt is the one reported, so a short frame after a rejected one
        // reports no answer rather than the rejection.
        result = ScalesResult::NoAnswer;
        return Attempt::Retry;
    }
    if (!binaryframes::vta5FrameHoldsDigits(frame.data())) {
        result = ScalesResult::NoAnswer;
        return Attempt::Retry;
    }
    const auto reading = binaryframes::decodeVta5(frame.data());
    if (!binaryframes::vta5FrameAccepted(reading)) {
        result = ScalesResult::LinkFailed;
        return Attempt::Retry;
    }
    weight = reading.weight;
    price = reading.price;
    cost = reading.cost;
    result = ScalesResult::Ok;
    return Attempt::Finished;
}

ScalesResult CScalesVTA5::PressT() {
    return RunCommand([this] {
        WriteBytes(Link(), binaryframes::kVta5Tare);
        PauseMs(Link(), kCommandPauseMs);
    });
}

ScalesResult CScalesVTA5::SetPrice(int price) {
    // The list refuses a negative price before it gets here; a caller holding the object directly gets
    // the same answer instead of digits made of negative remainders.
    if (price < 0)
        return ScalesResult::NegativePrice;
    const auto command = binaryframes::vta5PriceCommand(price);
    // The scale misses a price now and then, so it is sent twice.
    return RunCommand([&] {
        WriteBytes(Link(), command);
        PauseMs(Link(), kPriceRepeatPauseMs);
        WriteBytes(Link(), command);
        PauseMs(Link(), kCommandPauseMs);
    });
}
