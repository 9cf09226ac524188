/*
 * Polls an addressed scale for its packed-decimal frame and turns it into a weight for the polling
 * base. WeighOnce writes the weigh request, collects one frame led by 0x3C within a 500 ms budget,
 * and returns Retry so the base may ask again when the frame is short or its ends are wrong. A
 * display position that is no digit ends the weighing with NoAnswer and a closed link instead.
 * Tare writes the addressed tare command inside RunCommand and pauses 150 ms before returning.
 */
#include "ScalesVN_220_CI_OLD.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 500;
constexpr int kCommandPauseMs = 150;
} // namespace

CPolledScales::Attempt ScalesVN_220_CI_OLD::WeighOnce(double& weight, double& /*price*/, double& /*cost*/,
                                                      int& stable, ScalesResult& result) {
    WriteBytes(Link(), binaryframes::addressedCommand(m_address, binaryframes::kAddressedWeigh));
    int budget = kBudgetMs;
    const auto frame = CollectFrame(Link(), FrameSpec::Fixed(binaryframes::kVn220FrameSize, {0x3C}), budget);
    // Fewer bytes than a whole frame leave weight and result untouched for the next attempt.
    if (frame.size() < binaryframes::kVn220FrameSize)
        return Attempt::Retry;
    // Stability is read from the flags byte before the verdict, so it is set even when the frame
    // is then retried or rejected.
    stable = binaryframes::packedFrameStable(frame.data());
    const auto decoded = binaryframes::decodeVn220(frame.data());
    switch (decoded.verdict) {
    case binaryframes::PackedVerdict::BadEnds:
        return Attempt::Retry;
    case binaryframes::PackedVerdict::BadDigit:
        // No digit and no blank: nothing in this frame can be trusted, and the next weighing starts on a
        // freshly opened line.
        weight = 0.0;
        Disconnect();
        result = ScalesResult::NoAnswer;
        return Attempt::Finished;
    case binaryframes::PackedVerdict::Reading:
        break;
    }
    weight = decoded.reading.weight;
    result = ScalesResult::Ok;
    return Attempt::Finished;
}

ScalesResult ScalesVN_220_CI_OLD::PressT() {
    return RunCommand([this] {
        WriteBytes(Link(), binaryframes::addressedCommand(m_address, binaryframes::kAddressedTare));
        PauseMs(Link(), kCommandPauseMs);
    });
}
