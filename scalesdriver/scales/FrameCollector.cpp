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

// An empty step: wait for the link up to one step, and charge the full step whatever the wait did.
void EmptyStep(IScalesLink& link, int& budget) {
    link.WaitReadable(kCollectStepMs);
    budget -= kCollectStepMs;
}

constexpr int kDrainReadLimit = 4096;

} // namespace

std::vector<std::uint8_t> CollectFrame(IScalesLink& link, const FrameSpec& spec, int& budget) {
    std::vector<std::uint8_t> held;
    held.reserve(spec.size);
    while (budget > 0 && !Complete(held, spec)) {
        if (held.empty() && !spec.startBytes.empty()) {
            std::uint8_t byte = 0;
            int n = link.Read(&byte, 1);
            if (n == 1 &&
                std::find(spec.startBytes.begin(), spec.startBytes.end(), byte) != spec.startBytes.end()) {
                held.push_back(byte);
            } else if (n == 1 && spec.streamSync) {
                budget -= 1;
            } else {
                EmptyStep(link, budget);
            }
            continue;
        }
        std::vector<std::uint8_t> chunk(spec.size - held.size());
        int n = link.Read(chunk.data(), chunk.size());
        if (n > 0)
            held.insert(held.end(), chunk.begin(), chunk.begin() + std::min<std::size_t>(n, chunk.size()));
        else
            EmptyStep(link, budget);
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

void PauseMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
