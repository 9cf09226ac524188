// The reader-thread scale types: a simulated scale streams on a pseudo-terminal, the scale list opens the
// scale as the add-in does, and a recording sink takes the events the reader raises.
#include "CScalesManager.h"
#include "FakeLink.h"
#include "IScalesEventSink.h"
#include "IScalesObject.h"
#include "ResultPrinter.h"
#include "ScalesFactory.h"
#include "ScalesVN_220_Thread_v1107.h"
#include "SimEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using enum ScalesResult;

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
constexpr int kBaud = 38400;

class RecordingSink : public IScalesEventSink {
public:
    void ExternalEvent(const std::string& source, const std::string& message,
                       const std::string& data) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(source + "|" + message + "|" + data);
        m_changed.notify_all();
    }
    // Waits for an event whose data is `data`; false when the time ran out.
    bool WaitFor(const std::string& data, int timeoutMs = 3000) {
        return WaitForEvent("EventScales|NewData|" + data, timeoutMs);
    }
    // Waits for the event "source|message|data".
    bool WaitForEvent(const std::string& event, int timeoutMs = 3000) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
        });
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

SimReading shows(double kg, double price = 0, double cost = 0) {
    SimReading reading;
    reading.weight = kg;
    reading.price = price;
    reading.cost = cost;
    return reading;
}

struct StreamingScale {
    RecordingSink sink;
    std::unique_ptr<SimEndpoint> sim;
    CScalesManager list;
    std::string name;
    ScalesResult opened = NotFound;

    StreamingScale(int type, SimReading reading, SimFault fault = SimFault::None, bool withSink = true) {
        list.SetFactory(CreateScalesObject);
        if (withSink)
            list.SetEventSink(&sink);
        // The scale shows its reading from its very first frame.
        auto protocol = makeSimProtocol(type);
        protocol->SetReading(reading);
        protocol->SetFault(fault);
        sim = SimEndpoint::OpenPty(std::move(protocol), kBaud);
        name = sim->SlavePath();
        opened = list.AddScales(name.c_str(), kBaud, type, false, nullptr, 0);
    }
    // Lets the reader see a few frames.
    static void WatchAWhile() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }
};

TEST(SbarcoReader, SendsTheFramesFieldsAsEventText) {
    StreamingScale scale(15, shows(1.234, 150, 185.1));
    ASSERT_EQ(scale.opened, Ok);
    EXPECT_TRUE(scale.sink.WaitFor("  1.234; 150.00; 185.10;"));
    scale.sim->SetReading(shows(-0.05, 99.99, 0));
    EXPECT_TRUE(scale.sink.WaitFor(" -0.050;  99.99;   0.00;"));
}

TEST(SbarcoReader, StreamOutOfStepFallsBackIntoStep) {
    StreamingScale scale(15, shows(2.5, 10, 25), SimFault::Shifted);
    EXPECT_TRUE(scale.sink.WaitFor("  2.500;  10.00;  25.00;"));
    for (const auto& e : scale.sink.Events())
        EXPECT_EQ(e, "EventScales|NewData|  2.500;  10.00;  25.00;");
}

TEST(SbarcoReader, FramesFailingTheirCheckRaiseNothing) {
    StreamingScale scale(15, shows(1, 1, 1), SimFault::BrokenCheck);
    StreamingScale::WatchAWhile();
    EXPECT_TRUE(scale.sink.Events().empty());
}

TEST(SbarcoReader, OffersNoPolledOperations) {
    StreamingScale scale(15, shows(1, 1, 1));
    double weight = 5, price = 5, cost = 5;
    int stable = 5;
    EXPECT_EQ(scale.list.GetWeight(scale.name.c_str(), weight, price, cost, stable), NotSupported);
    EXPECT_EQ(scale.list.PressT(scale.name.c_str()), NotSupported);
    EXPECT_EQ(scale.list.SetZero(scale.name.c_str()), NotSupported);
    EXPECT_EQ(scale.list.SetPrice(scale.name.c_str(), 100), NotSupported);
}

TEST(Vn220Reader, SendsTheWeightInThousandths) {
    StreamingScale scale(5, shows(1.234));
    ASSERT_EQ(scale.opened, Ok);
    EXPECT_TRUE(scale.sink.WaitFor("1234"));
    scale.sim->SetReading(shows(-0.05));
    EXPECT_TRUE(scale.sink.WaitFor("-50"));
    // Too heavy for six digits of grams: the scale drops a decimal and says so in its decimal code.
    scale.sim->SetReading(shows(1234.5));
    EXPECT_TRUE(scale.sink.WaitFor("1234500"));
    double weight = 5, price = 5, cost = 5;
    int stable = 5;
    EXPECT_EQ(scale.list.GetWeight(scale.name.c_str(), weight, price, cost, stable), Refused);
}

TEST(Vn220Reader, CommandsReachTheScaleWhileTheReaderReads) {
    StreamingScale scale(5, shows(1.0));
    // At once after opening, before the reader has necessarily got to the port.
    EXPECT_EQ(scale.list.PressT(scale.name.c_str()), Ok);
    EXPECT_EQ(scale.list.SetZero(scale.name.c_str()), Ok);
    ASSERT_TRUE(scale.sim->WaitReceived(8, 2000));
    EXPECT_EQ(scale.sim->Received(), (Bytes{0x3C, 0x00, 'T', 0x3E, 0x3C, 0x00, '0', 0x3E}));
    ASSERT_TRUE(scale.sink.WaitFor("1000"));
    scale.sim->ClearReceived();
    // The price itself is not sent: the pending command goes out before the reader's next read.
    EXPECT_EQ(scale.list.SetPrice(scale.name.c_str(), 12345), Ok);
    ASSERT_TRUE(scale.sim->WaitReceived(4, 2000));
    EXPECT_EQ(scale.sim->Received(), (Bytes{0x3C, 0x00, 'A', 0x3E}));
    scale.sink.Clear();
    EXPECT_TRUE(scale.sink.WaitFor("1000"));
}

TEST(Vn220Reader, FrameWithWrongEndRaisesNothing) {
    StreamingScale scale(5, shows(1.0), SimFault::BrokenCheck);
    StreamingScale::WatchAWhile();
    EXPECT_TRUE(scale.sink.Events().empty());
}

// A display position that is no digit spoils its frame only: the frame raises nothing and is counted, and
// the reader goes on with the frames after it.
TEST(Vn220Reader, NonDigitFrameIsSkippedAndTheReaderReadsOn) {
    StreamingScale scale(5, shows(1.0), SimFault::ErrorStatus);
    StreamingScale::WatchAWhile();
    EXPECT_TRUE(scale.sink.Events().empty());
    scale.sim->SetFault(SimFault::None);
    EXPECT_TRUE(scale.sink.WaitFor("1000"));
    auto* reader = dynamic_cast<ScalesVN_220_Thread_v1107*>(scale.list.FindScales(scale.name.c_str()));
    ASSERT_NE(reader, nullptr);
    EXPECT_GT(reader->SkippedFrames(), 0);
    double weight = 5, price = 5, cost = 5;
    int stable = 5;
    EXPECT_EQ(scale.list.GetWeight(scale.name.c_str(), weight, price, cost, stable), Refused);
    EXPECT_EQ(scale.list.PressT(scale.name.c_str()), Ok);
}

TEST(Vn220Reader, PortThatCannotOpenStartsNoReader) {
    CScalesManager list;
    list.SetFactory(CreateScalesObject);
    EXPECT_EQ(list.AddScales("/dev/no-such-scale", kBaud, 5, false, nullptr, 0), LinkFailed);
    EXPECT_EQ(list.PressT("/dev/no-such-scale"), LinkFailed);
}

// Reopening replaces the reader: the old one is gone before the new one starts, so only one reads.
TEST(Vn220Reader, ReopeningKeepsOneReader) {
    StreamingScale scale(5, shows(0.5));
    ASSERT_TRUE(scale.sink.WaitFor("500"));
    IScalesObject* object = scale.list.FindScales(scale.name.c_str());
    EXPECT_EQ(object->OpenPort(scale.name.c_str(), kBaud, &scale.sink), Ok);
    scale.sink.Clear();
    scale.sim->SetReading(shows(0.75));
    EXPECT_TRUE(scale.sink.WaitFor("750"));
}

// A link that fails in a way the reader cannot absorb.
class FailingLink : public FakeLink {
public:
    std::atomic<bool> failing{true};
    int Read(std::uint8_t* buffer, std::size_t count) override {
        if (failing)
            throw std::runtime_error("line gone");
        return FakeLink::Read(buffer, count);
    }
};

class ReaderFaults : public testing::TestWithParam<int> {};

// A reader that ended by a failure says so, by an event and by GetWeight's answer, and reopening the scale
// starts a new one.
TEST_P(ReaderFaults, IsToldAndReopeningRestartsTheReader) {
    const int type = GetParam();
    RecordingSink sink;
    std::unique_ptr<IScalesObject> scale(CreateScalesObject(type));
    auto owned = std::make_unique<FailingLink>();
    FailingLink* link = owned.get();
    scale->SetLink(std::move(owned));
    const ScalesResult whileReading = type == 5 ? Refused : NotSupported;
    double weight = 5, price = 5, cost = 5;
    int stable = 5;
    EXPECT_EQ(scale->OpenPort("ttyTEST", kBaud, &sink), Ok);
    ASSERT_TRUE(sink.WaitForEvent("EventScales|ReaderStopped|line gone"));
    EXPECT_EQ(scale->GetWeight(weight, price, cost, stable), LinkFailed);
    link->failing = false;
    EXPECT_EQ(scale->OpenPort("ttyTEST", kBaud, &sink), Ok);
    EXPECT_EQ(scale->GetWeight(weight, price, cost, stable), whileReading);
}

// A kilobyte of random bytes on the line once: the reader raises nothing from it and goes on with the
// scale's own frames.
TEST_P(ReaderFaults, NoiseOnceIsShakenOff) {
    const int type = GetParam();
    StreamingScale scale(type, shows(1.0, 1, 1));
    const std::string genuine = type == 5 ? "1000" : "  1.000;   1.00;   1.00;";
    ASSERT_TRUE(scale.sink.WaitFor(genuine));
    std::mt19937 random(7);
    Bytes noise(1024);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    scale.sim->Inject(noise);
    ASSERT_TRUE(scale.sim->WaitInjected(10000));
    scale.sink.Clear();
    EXPECT_TRUE(scale.sink.WaitFor(genuine));
    for (const auto& event : scale.sink.Events())
        EXPECT_EQ(event, "EventScales|NewData|" + genuine);
}

INSTANTIATE_TEST_SUITE_P(Types, ReaderFaults, testing::Values(5, 15),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

struct TypeCase {
    const char* name;
    int type;
    bool withSink;
};

class ReaderTest : public testing::TestWithParam<TypeCase> {};

// The reader of a silent scale is waiting for data; closing the scale must not wait out any long bound.
TEST_P(ReaderTest, ClosingAWaitingReaderReturnsPromptly) {
    const TypeCase& c = GetParam();
    StreamingScale scale(c.type, shows(1.0), SimFault::Silent, c.withSink);
    ASSERT_EQ(scale.opened, Ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = Clock::now();
    EXPECT_EQ(scale.list.ClosePort(scale.name.c_str()), Ok);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(took, 2000);
    EXPECT_EQ(scale.list.FindScales(scale.name.c_str()), nullptr);
}

// Without a sink (the plain exports' list) the reader reads and raises nothing, without failing.
TEST_P(ReaderTest, ReadsWithoutASink) {
    const TypeCase& c = GetParam();
    StreamingScale scale(c.type, shows(1.0, 1, 1), SimFault::None, c.withSink);
    ASSERT_EQ(scale.opened, Ok);
    StreamingScale::WatchAWhile();
    EXPECT_EQ(scale.sink.Events().empty(), !c.withSink);
}

INSTANTIATE_TEST_SUITE_P(Types, ReaderTest,
                         testing::Values(TypeCase{"Type5", 5, true}, TypeCase{"Type15", 15, true},
                                         TypeCase{"Type5NoSink", 5, false},
                                         TypeCase{"Type15NoSink", 15, false}),
                         [](const testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

} // namespace

namespace {

// The settings file of a scale list in a folder of its own.
struct ListWithSettings {
    std::string dir;
    CScalesManager list;
    explicit ListWithSettings(const std::string& settings) {
        char pattern[] = "/tmp/event-source-XXXXXX";
        dir = ::mkdtemp(pattern);
        list.SetSettingsPath(dir + "/settings.ini");
        std::ofstream(dir + "/settings.ini") << settings;
        list.SetFactory(CreateScalesObject);
    }
    ~ListWithSettings() {
        list.CloseAll();
        std::remove((dir + "/settings.ini").c_str());
        ::rmdir(dir.c_str());
    }
};

struct SourceCase {
    const char* name;
    int type;
    const char* driverSection; // empty: no [DRIVER] section
    bool namesPort;
};

class EventSourceTest : public testing::TestWithParam<SourceCase> {};

// Scales opened from the settings file and by name afterwards (as the add-in's OpenPort does) alike.
TEST_P(EventSourceTest, SourceNamesTheConnectionOnlyWhenAsked) {
    const SourceCase& c = GetParam();
    auto protocol = makeSimProtocol(c.type);
    protocol->SetReading(shows(1.0));
    auto fromSettings = SimEndpoint::OpenPty(std::move(protocol), kBaud);
    protocol = makeSimProtocol(c.type);
    protocol->SetReading(shows(1.0));
    auto byName = SimEndpoint::OpenPty(std::move(protocol), kBaud);
    // The sink outlives the list, whose reader threads call it until the list is gone.
    RecordingSink sink;
    ListWithSettings scales(
        std::string(c.driverSection) + "[SCALES0]\nfNum=1\nfType=" + std::to_string(c.type) +
        "\nfComPortName=" + fromSettings->SlavePath() + "\nfComBaudRate=" + std::to_string(kBaud) + "\n");
    scales.list.SetEventSink(&sink);
    scales.list.LoadSettings();
    ASSERT_EQ(scales.list.OpenByName(byName->SlavePath().c_str(), kBaud, c.type, false), Ok);
    const std::string data = c.type == 15 ? "  1.000;   0.00;   0.00;" : "1000";
    for (const auto& sim : {fromSettings.get(), byName.get()}) {
        const std::string source = c.namesPort ? "EventScales:" + sim->SlavePath() : "EventScales";
        const auto start = Clock::now();
        bool seen = false;
        while (!seen && Clock::now() - start < std::chrono::seconds(3)) {
            for (const auto& e : sink.Events())
                seen = seen || e == source + "|NewData|" + data;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(seen) << source;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EventSourceTest,
    testing::Values(SourceCase{"Type15Default", 15, "", false},
                    SourceCase{"Type15Off", 15, "[DRIVER]\nEventSourceWithPort=0\n", false},
                    SourceCase{"Type15On", 15, "[DRIVER]\nEventSourceWithPort=1\n", true},
                    SourceCase{"Type5On", 5, "[DRIVER]\nEventSourceWithPort=1\n", true}),
    [](const testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

} // namespace
