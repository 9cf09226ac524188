// Every reading of a scale that GetWeight reads is the scale's answer now: a late answer to an earlier
// request, or noise, waiting on a line kept open must neither become the reading nor push every later
// reading one request behind. A simulated scale on a pseudo-terminal answers; the test puts the late bytes
// on the line itself.
#include "CScalesManager.h"
#include "ResultPrinter.h"
#include "ScalesFactory.h"
#include "SimEndpoint.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

using enum ScalesResult;
using Bytes = std::vector<std::uint8_t>;

// The driver's rate; the simulated line sends ten times as fast, so a kilobyte of noise takes a moment.
constexpr int kBaud = 38400;
constexpr int kLineRate = 384000;

SimReading shows(double kg) {
    SimReading reading;
    reading.weight = kg;
    return reading;
}

// A scale kept connected between calls, as a settings file with fLeaveConnect=1 has it: bytes that arrive
// between two calls wait in its input.
struct KeptOpenScale {
    std::unique_ptr<SimEndpoint> sim;
    CScalesManager list;

    explicit KeptOpenScale(int type) {
        auto protocol = makeSimProtocol(type);
        protocol->SetReading(shows(1.234));
        sim = SimEndpoint::OpenPty(std::move(protocol), kLineRate);
        list.SetFactory(CreateScalesObject);
        list.AddScales(sim->SlavePath().c_str(), kBaud, type, false, "1", 1);
    }
    ScalesResult Weigh(double& weight) {
        double price = 0, cost = 0;
        int stable = 0;
        return list.GetWeight("1", weight, price, cost, stable);
    }
    // Puts bytes on the line and lets them arrive before the next call.
    void Arrive(const Bytes& bytes) {
        sim->Inject(bytes);
        ASSERT_TRUE(sim->WaitInjected(10000));
        // The terminal hands written bytes to the reading side a moment later.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
};

// The weights the scale gives for 1.234 kg and then for 2.5 kg; the request it was sent.
struct TwoReadings {
    double first = 0;
    double second = 0;
    Bytes request;
};

TwoReadings ReadTwoWeights(KeptOpenScale& scale) {
    TwoReadings readings;
    EXPECT_EQ(scale.Weigh(readings.first), Ok);
    readings.request = scale.sim->Received();
    scale.sim->SetReading(shows(2.5));
    // A scale that streams shows the new weight from its next frame on.
    if (readings.request.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(scale.Weigh(readings.second), Ok);
    EXPECT_NE(readings.first, readings.second);
    return readings;
}

class LateAnswer : public testing::TestWithParam<int> {};

TEST_P(LateAnswer, NeitherBecomesTheReadingNorShiftsTheNextOnes) {
    KeptOpenScale scale(GetParam());
    const TwoReadings readings = ReadTwoWeights(scale);
    // What the scale would have answered to the first request, had it answered in time.
    auto earlier = makeSimProtocol(GetParam());
    earlier->SetReading(shows(1.234));
    const Bytes late = earlier->OnRequest(readings.request);
    ASSERT_FALSE(late.empty());
    scale.Arrive(late);
    for (int call = 0; call < 3; ++call) {
        double weight = 0;
        EXPECT_EQ(scale.Weigh(weight), Ok) << "call " << call;
        EXPECT_EQ(weight, readings.second) << "call " << call;
    }
}

INSTANTIATE_TEST_SUITE_P(PolledTypes, LateAnswer,
                         testing::Values(0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

class NoiseOnTheLine : public testing::TestWithParam<int> {};

// A kilobyte of random bytes once (a cable plugged in, a scale switched on mid-frame): the scale's own
// answers are read again by the second call after it at the latest.
TEST_P(NoiseOnTheLine, IsShakenOffWithinTwoCalls) {
    KeptOpenScale scale(GetParam());
    const TwoReadings readings = ReadTwoWeights(scale);
    std::mt19937 random(7);
    Bytes noise(1024);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    scale.Arrive(noise);
    double weight = 0;
    ScalesResult result = scale.Weigh(weight);
    if (result != Ok)
        result = scale.Weigh(weight);
    EXPECT_EQ(result, Ok);
    EXPECT_EQ(weight, readings.second);
}

INSTANTIATE_TEST_SUITE_P(EveryWiredType, NoiseOnTheLine,
                         testing::Values(0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

} // namespace
