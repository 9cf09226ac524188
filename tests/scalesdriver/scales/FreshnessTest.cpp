// Readings are never stale. A simulated scale streams on a pseudo-terminal at a chosen number of frames a
// second; after a few seconds of one weight it shows another, and the driver must report the new weight
// within one frame's time and the pause the reader keeps after each frame (plus a few milliseconds),
// however many frames arrived while it paused. The bounds carry a margin for a loaded machine; the fault
// they catch grows by a large part of a second for every second of feed, so it shows clearly above them.
#include "CScalesManager.h"
#include "IScalesEventSink.h"
#include "ResultPrinter.h"
#include "ScalesFactory.h"
#include "SimEndpoint.h"
#include "TextSimFrames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using enum ScalesResult;

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;
constexpr int kBaud = 38400;
constexpr int kReaderPauseMs = 100; // the reader pauses this long after each frame
constexpr int kGoalSlackMs = 5;
// What a loaded two-core machine may add to a thread's wake-up; far below the seconds the fault adds.
constexpr int kLoadMarginMs = 150;
constexpr int kFeedMs = 3000;

struct TimedEvent {
    Clock::time_point at;
    std::string data;
};

class TimedSink : public IScalesEventSink {
public:
    void ExternalEvent(const std::string&, const std::string&, const std::string& data) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Clock::now(), data});
        m_changed.notify_all();
    }
    // The first event at or after `from` whose data begins with `prefix`.
    std::optional<TimedEvent> WaitFor(const std::string& prefix, Clock::time_point from, int timeoutMs) {
        std::unique_lock lock(m_mutex);
        std::optional<TimedEvent> found;
        m_changed.wait_for(lock, Ms(timeoutMs), [&] {
            for (const auto& e : m_events)
                if (e.at >= from && e.data.rfind(prefix, 0) == 0) {
                    found = e;
                    return true;
                }
            return false;
        });
        return found;
    }
    std::vector<TimedEvent> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TimedEvent> m_events;
};

SimReading shows(double kg) {
    SimReading reading;
    reading.weight = kg;
    return reading;
}

long long msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<Ms>(to - from).count();
}

struct ReaderCase {
    const char* name;
    int type;
    int framesPerSecond;
};

class ReaderFreshness : public testing::TestWithParam<ReaderCase> {};

// What the event of each type carries for a weight: type 15 its weight field first, type 5 grams.
std::string eventPrefix(int type, double kg) {
    return type == 15 ? textsim::fixedText(kg, 3, 7) + ";" : std::to_string(std::lround(kg * 1000));
}

TEST_P(ReaderFreshness, TheNewWeightArrivesWithinOneFrameAndThePause) {
    const ReaderCase& c = GetParam();
    TimedSink sink;
    CScalesManager list;
    list.SetFactory(CreateScalesObject);
    list.SetEventSink(&sink);
    auto protocol = makeSimProtocol(c.type);
    protocol->SetReading(shows(1.0));
    auto sim = SimEndpoint::OpenPty(std::move(protocol), kBaud);
    const int periodMs = 1000 / c.framesPerSecond;
    sim->SetStreamPeriodMs(periodMs);
    ASSERT_EQ(list.AddScales(sim->SlavePath().c_str(), kBaud, c.type, false, nullptr, 0), Ok);

    std::this_thread::sleep_for(Ms(kFeedMs));
    const auto changed = Clock::now();
    sim->SetReading(shows(2.5));
    const auto arrived = sink.WaitFor(eventPrefix(c.type, 2.5), changed, 10000);
    ASSERT_TRUE(arrived) << "the new weight never arrived";
    const long long latency = msSince(changed, arrived->at);
    // The first frame with the new weight begins within one period and is whole one frame's sending
    // time later (both within periodMs + 10 at this baud rate); the reader may have just begun its pause.
    const long long goal = periodMs + 10 + kReaderPauseMs + kGoalSlackMs;
    std::printf("[ figure ] type %d at %d frames/s: new weight after %lld ms (goal %lld ms)\n", c.type,
                c.framesPerSecond, latency, goal);
    EXPECT_LE(latency, goal + kLoadMarginMs);

    // Nothing older follows it.
    std::this_thread::sleep_for(Ms(3 * kReaderPauseMs));
    list.CloseAll();
    for (const TimedEvent& e : sink.Events()) {
        if (e.at > arrived->at) {
            EXPECT_EQ(e.data.rfind(eventPrefix(c.type, 2.5), 0), 0u) << "stale event " << e.data;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ReaderFreshness,
                         testing::Values(ReaderCase{"Type15At13", 15, 13}, ReaderCase{"Type15At20", 15, 20},
                                         ReaderCase{"Type5At13", 5, 13}, ReaderCase{"Type5At20", 5, 20}),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

struct StreamCase {
    const char* name;
    int type;
};

class StreamedFreshness : public testing::TestWithParam<StreamCase> {};

// A streaming scale polled with the link kept open: frames pile up between two polls, and the poll must
// read the newest of them, not the oldest.
TEST_P(StreamedFreshness, APollWithTheLinkKeptOpenReadsTheNewestFrame) {
    const StreamCase& c = GetParam();
    CScalesManager list;
    list.SetFactory(CreateScalesObject);
    auto protocol = makeSimProtocol(c.type);
    protocol->SetReading(shows(1.0));
    auto sim = SimEndpoint::OpenPty(std::move(protocol), kBaud);
    constexpr int kPeriodMs = 50;
    sim->SetStreamPeriodMs(kPeriodMs);
    const std::string name = sim->SlavePath();
    ASSERT_EQ(list.AddScales(name.c_str(), kBaud, c.type, false, nullptr, 1), Ok);

    double weight = 0, price = 0, cost = 0;
    int stable = 0;
    ASSERT_EQ(list.GetWeight(name.c_str(), weight, price, cost, stable), Ok);
    EXPECT_DOUBLE_EQ(weight, 1.0);
    // A second of frames waits in the input, as between the polls of a script that weighs once a second.
    std::this_thread::sleep_for(Ms(1000));
    sim->SetReading(shows(2.5));
    std::this_thread::sleep_for(Ms(2 * kPeriodMs + 20));
    int polls = 0;
    do {
        ++polls;
        ASSERT_EQ(list.GetWeight(name.c_str(), weight, price, cost, stable), Ok);
    } while (weight != 2.5 && polls < 10);
    std::printf("[ figure ] type %d polled with the link open: new weight on poll %d\n", c.type, polls);
    EXPECT_EQ(polls, 1) << "the poll read a frame older than the newest";
    EXPECT_DOUBLE_EQ(weight, 2.5);
}

INSTANTIATE_TEST_SUITE_P(Types, StreamedFreshness,
                         testing::Values(StreamCase{"Type18", 18}, StreamCase{"Type19", 19}),
                         [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

} // namespace
