/*
 * Weighs a type 14 scale once: it writes the two request bytes with a pause between them, collects
 * a fixed frame that begins with the first request byte, and maps the decoder's verdict onto a
 * retry, an error or a reading.
 */
#include "ScalesCASLP16.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

namespace {
constexpr int kBudgetMs = 500;
// The scale needs this long between the two bytes of the request.
constexpr int kRequestPauseMs = 150;
} // namespace

CPolledScales::Attempt ScalesCASLP16::WeighOnce(double& weight, double& price, double& cost, int& stable,
                                                ScalesResult& result) {
    WriteBytes(Link(), {binaryframes::kCasLp16First});
    PauseMs(Link(), kRequestPauseMs);
    WriteBytes(Link(), {binaryframes::kCasLp16Second});
    int budget = kBudgetMs;
    const auto frame = CollectFrame(
        Link(), FrameSpec::Fixed(binaryframes::kCasLp16FrameSize, {binaryframes::kCasLp16First}), budget);
    // A frame cut short by the spent budget is a Retry.
    if (frame.size() < binaryframes::kCasLp16FrameSize)
        return Attempt::Retry;
    const auto decoded = binaryframes::decodeCasLp16(frame.data());
    switch (decoded.verdict) {
    case binaryframes::CasLp16Verdict::Invalid:
        return Attempt::Retry;
    // An error status is a Finished attempt, with ErrorStatus as the result.
    case binaryframes::CasLp16Verdict::ErrorStatus:
        result = ScalesResult::ErrorStatus;
        return Attempt::Finished;
    case binaryframes::CasLp16Verdict::Reading:
        break;
    }
    result = ScalesResult::Ok;
    return TakeReading(decoded.reading, weight, price, cost, stable);
}
