/*
 * Polls an addressed scale for its 10-byte frame and hands weight and stability to the polling
 * base. Unlike type 4, every frame that is short or that the decoder rejects is retried rather
 * than ending the weighing, and stability is set only from a decoded reading. Tare writes the
 * addressed tare command inside RunCommand, then pauses 150 ms.
 */
#include "ScalesVN_A_CI.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 500;
constexpr int kCommandPauseMs = 150;
} // namespace

CPolledScales::Attempt ScalesVN_A_CI::WeighOnce(double& weight, double& /*price*/, double& /*cost*/,
                                                int& stable, ScalesResult& result) {
    WriteBytes(Link(), binaryframes::addressedCommand(m_address, binaryframes::kAddressedWeigh));
    int budget = kBudgetMs;
    const auto frame = CollectFrame(Link(), FrameSpec::Fixed(binaryframes::kVnACiFrameSize, {0x3C}), budget);
    if (frame.size() < binaryframes::kVnACiFrameSize)
        return Attempt::Retry;
    const auto reading = binaryframes::decodeVnACi(frame.data());
    // A rejected frame leaves weight, stable and result untouched.
    if (!reading)
        return Attempt::Retry;
    weight = reading->weight;
    stable = reading->stable;
    result = ScalesResult::Ok;
    return Attempt::Finished;
}

ScalesResult ScalesVN_A_CI::PressT() {
    return RunCommand([this] {
        WriteBytes(Link(), binaryframes::addressedCommand(m_address, binaryframes::kAddressedTare));
        PauseMs(Link(), kCommandPauseMs);
    });
}
