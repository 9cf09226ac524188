#include "FrameCollector.h"

#include <algorithm>
#include <chrono>
#include <climits>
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

// Reads of a whole terminal buffer each, so a flood that stopped is gone in a read or two.
constexpr std::size_t kDrainChunk = 4096;
constexpr int kDrainReadLimit = 4096;

// A read round takes at most this much, and the buffer keeps at most the newest kStreamKeep bytes: a
// frame older than that is no reading anyone wants.
constexpr std::size_t kStreamChunk = 4096;
constexpr int kStreamReadsPerRound = 256;
constexpr std::size_t kStreamKeep = 8192;
// The input buffer of a terminal holds 4096 bytes before the line is held back or bytes are lost.
constexpr std::size_t kTrustedBacklog = 4096;

// Runs `use` under the hooks' lock, when there is one.
template <typename Use> auto Guarded(const StreamReadHooks& hooks, Use use) {
    if (hooks.lock == nullptr)
        return use();
    std::lock_guard hold(*hooks.lock);
    return use();
}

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

void DrainInput(IScalesLink& link) {
    std::uint8_t sink[kDrainChunk];
    for (int i = 0; i < kDrainReadLimit; ++i) {
        if (link.Read(sink, sizeof sink) <= 0)
            return;
    }
}

int WriteBytes(IScalesLink& link, const std::vector<std::uint8_t>& bytes) {
    return link.Write(bytes.data(), bytes.size());
}

void PauseMs(IScalesLink& link, int ms) {
    link.Pause(ms);
}

StreamBuffer::StreamBuffer(std::size_t frameSize, IsFrame isFrame, std::size_t sharedTail)
    : m_frameSize(frameSize)
    , m_isFrame(isFrame)
    , m_sharedTail(std::min(sharedTail, frameSize)) {}

std::size_t StreamBuffer::ReadWaiting(IScalesLink& link) {
    std::size_t total = 0;
    std::uint8_t chunk[kStreamChunk];
    for (int i = 0; i < kStreamReadsPerRound; ++i) {
        const int n = link.Read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        m_held.insert(m_held.end(), chunk, chunk + n);
        total += static_cast<std::size_t>(n);
        if (m_held.size() > 2 * kStreamKeep) {
            const std::size_t cut = m_held.size() - kStreamKeep;
            m_held.erase(m_held.begin(), m_held.begin() + static_cast<long>(cut));
            m_trimmed += cut;
        }
        if (static_cast<std::size_t>(n) < sizeof chunk)
            break;
    }
    return total;
}

std::optional<std::vector<std::uint8_t>> StreamBuffer::TakeNewest(std::size_t& dropped) {
    dropped = m_trimmed;
    m_trimmed = 0;
    if (m_held.size() >= m_frameSize) {
        for (std::size_t p = m_held.size() - m_frameSize + 1; p-- > 0;) {
            if (!m_isFrame(m_held.data() + p))
                continue;
            std::vector<std::uint8_t> frame(m_held.begin() + static_cast<long>(p),
                                            m_held.begin() + static_cast<long>(p + m_frameSize));
            m_held.erase(m_held.begin(), m_held.begin() + static_cast<long>(p + m_frameSize - m_sharedTail));
            return frame;
        }
        const std::size_t cut = m_held.size() - (m_frameSize - 1);
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<long>(cut));
        dropped += cut;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> CollectNewestFrame(IScalesLink& link, StreamBuffer& stream,
                                                            int& budget, const StreamReadHooks& hooks) {
    WaitStep step;
    const auto stopped = [&] {
        return hooks.stop != nullptr && hooks.stop->load();
    };
    while (!stopped()) {
        if (hooks.beforeRead)
            hooks.beforeRead();
        const std::size_t got = Guarded(hooks, [&] { return stream.ReadWaiting(link); });
        if (got > 0)
            step.wokeForBytes = false;
        std::size_t dropped = 0;
        if (auto frame = stream.TakeNewest(dropped))
            return frame;
        budget -= static_cast<int>(std::min<std::size_t>(dropped, INT_MAX / 2));
        if (budget <= 0)
            break;
        if (got == 0)
            Guarded(hooks, [&] { EmptyStep(link, budget, step); });
    }
    return std::nullopt;
}

void BeginStreamedReading(IScalesLink& link, StreamBuffer& stream) {
    stream.Clear();
    if (stream.ReadWaiting(link) > kTrustedBacklog)
        stream.Clear();
}
