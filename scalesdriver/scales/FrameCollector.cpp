#include "FrameCollector.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

bool EndsWith(const std::vector<std::uint8_t>& held, const std::vector<std::uint8_t>& tail) {
    return held.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), held.rbegin());
}

bool Complete(const std::vector<std::uint8_t>& held, const FrameSpec& spec) {
    if (held.size() >= spec.size)
        return true;
    return !spec.terminator.empty() && held.size() > spec.terminatedAfter && EndsWith(held, spec.terminator);
}

using Clock = std::chrono::steady_clock;

// A wrong start byte: charge the full step and wait for the link up to one step.
void WrongByteStep(IScalesLink& link, int& budget) {
    link.WaitReadable(kCollectStepMs);
    budget -= kCollectStepMs;
}

// The step of waiting in progress. An empty read opens a step and is charged for it, as a sleep of that
// length would be; further empty reads while the step lasts only wait out the rest of it. A line paced at
// its baud rate brings a frame a byte or two at a time, and a reader woken for every byte would otherwise
// pay a whole step per byte and run out of budget in the middle of a frame that is arriving in time.
struct WaitStep {
    bool open = false;
    bool wokeForBytes = false; // the last wait said bytes were there
    Clock::time_point end;
};

void EmptyStep(IScalesLink& link, int& budget, WaitStep& step) {
    auto now = link.Now();
    // Woken for bytes yet none came (a peer that hung up reads as nothing for ever): the step is spent.
    if (!step.open || now >= step.end || step.wokeForBytes) {
        budget -= kCollectStepMs;
        step.open = true;
        step.end = now + std::chrono::milliseconds(kCollectStepMs);
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(step.end - now).count();
    step.wokeForBytes = link.WaitReadable(static_cast<int>(std::max<long long>(left, 1)));
    if (!step.wokeForBytes)
        step.open = false;
}

constexpr int kDrainReadLimit = 4096;

} // namespace

std::vector<std::uint8_t> CollectFrame(IScalesLink& link, const FrameSpec& spec, int& budget) {
    std::vector<std::uint8_t> held;
    held.reserve(spec.size);
    WaitStep step;
    while (budget > 0 && !Complete(held, spec)) {
        if (held.empty() && !spec.startBytes.empty()) {
            std::uint8_t byte = 0;
            int n = link.Read(&byte, 1);
            if (n == 1)
                step.wokeForBytes = false;
            if (n == 1 &&
                std::find(spec.startBytes.begin(), spec.startBytes.end(), byte) != spec.startBytes.end()) {
                held.push_back(byte);
            } else if (n == 1 && spec.streamSync) {
                budget -= 1;
            } else if (n == 1) {
                WrongByteStep(link, budget);
            } else {
                EmptyStep(link, budget, step);
            }
            continue;
        }
        std::vector<std::uint8_t> chunk(spec.size - held.size());
        int n = link.Read(chunk.data(), chunk.size());
        if (n > 0) {
            step.wokeForBytes = false;
            held.insert(held.end(), chunk.begin(), chunk.begin() + std::min<std::size_t>(n, chunk.size()));
        } else {
            EmptyStep(link, budget, step);
        }
    }
    return held;
}

void DrainInput(IScalesLink& link, std::size_t chunk) {
    std::vector<std::uint8_t> sink(std::max<std::size_t>(chunk, 1));
    for (int i = 0; i < kDrainReadLimit; ++i) {
        if (link.Read(sink.data(), sink.size()) <= 0)
            return;
    }
}

int WriteBytes(IScalesLink& link, const std::vector<std::uint8_t>& bytes) {
    return link.Write(bytes.data(), bytes.size());
}

void PauseMs(IScalesLink& link, int ms) {
    link.Pause(ms);
}
