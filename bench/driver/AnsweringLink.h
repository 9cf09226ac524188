#pragma once

#include "IScalesLink.h"
#include "SimProtocol.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A link to a simulated scale that answers every request (or streams, for a type that sends unasked) with
// its genuine frames, on the link's own clock so that a run takes seconds whatever the budgets add up to.
// Two faults of a real line can be put on it: a byte of each answer changed, and a burst of noise in front
// of the next answer.
class AnsweringLink : public IScalesLink {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Changes an answer (or a streamed frame) as the line delivers it.
    using Damage = std::function<void(Bytes&)>;

    // A streaming scale sends a frame every this many milliseconds of the link's clock.
    static constexpr int kStreamPeriodMs = 100;

    explicit AnsweringLink(std::unique_ptr<SimProtocol> scale);

    void SetDamage(Damage damage);
    // The noise arrives in front of the next answer (for a streaming scale: now).
    void AddNoise(const Bytes& noise);
    // The link's clock since it was made.
    std::chrono::milliseconds Elapsed() const;

    ScalesResult OpenCom(const std::string&) override;
    ScalesResult OpenTcp(const std::string&, int) override;
    void Close() override;
    int Read(std::uint8_t* buffer, std::size_t count) override;
    int Write(const std::uint8_t* buffer, std::size_t count) override;
    ScalesResult SetBaudRate(int) override { return ScalesResult::Ok; }
    ScalesResult SetParity(int) override { return ScalesResult::Ok; }
    ScalesResult SetByteSize(int) override { return ScalesResult::Ok; }
    ScalesResult SetStopBits(int) override { return ScalesResult::Ok; }
    int GetLinkState() const override;
    bool WaitReadable(int timeoutMs) override;
    std::chrono::steady_clock::time_point Now() const override;
    void Pause(int ms) override;

private:
    void ReleaseStream(); // under m_mutex
    void Deliver(Bytes bytes);

    mutable std::mutex m_mutex;
    std::unique_ptr<SimProtocol> m_scale;
    Damage m_damage;
    Bytes m_noise;
    std::deque<std::uint8_t> m_input;
    bool m_open = false;
    std::chrono::steady_clock::time_point m_clock{};
    std::chrono::steady_clock::time_point m_nextFrame{};
};
