// The text scale types read through the real link: a simulated scale on a pseudo-terminal (or loopback
// TCP) answers, the scale list drives the scale object as the add-in and the plain exports do.
#include "CScalesManager.h"
#include "FakeLink.h"
#include "ResultPrinter.h"
#include "ScalesFactory.h"
#include "ScalesJADEVER_SNUGII.h"
#include "SimEndpoint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using enum ScalesResult;

using Bytes = std::vector<std::uint8_t>;
// The line speed of both the simulator and each serial scale opened here.
constexpr int kBaud = 38400;

Bytes bytes(std::string_view text) {
    return {text.begin(), text.end()};
}
// Concatenates the request times times: the bytes a scale receives when every attempt sends the
// same request.
Bytes repeated(const Bytes& request, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), request.begin(), request.end());
    return all;
}

// One simulated scale of a type and the list that reads it.
struct SimulatedScale {
    std::unique_ptr<SimEndpoint> sim;
    CScalesManager list;
    std::string name;

    // CreateScalesObject builds the real driver class for each type.
    SimulatedScale(int type, SimReading reading, SimFault fault = SimFault::None, bool tcp = false) {
        list.SetFactory(CreateScalesObject);
        // The scale shows its reading from its very first frame.
        auto protocol = makeSimProtocol(type);
        protocol->SetReading(reading);
        protocol->SetFault(fault);
        sim = tcp ? SimEndpoint::ListenTcp(std::move(protocol), kBaud)
                  : SimEndpoint::OpenPty(std::move(protocol), kBaud);
        name = tcp ? sim->Host() : sim->SlavePath();
        // The name is the host for TCP and the slave pty path otherwise, and the same argument
        // takes the TCP port or kBaud. No number is given, so the scale is looked up by name. The
        // result is kept in opened for the tests to check.
        opened = list.AddScales(name.c_str(), tcp ? sim->Port() : kBaud, type, tcp, nullptr, 0);
    }
    ScalesResult Weigh(double& weight, int& stable) {
        // Price and cost start at 7, so the checks show GetWeight overwrote them with zero.
        double price = 7, cost = 7;
        ScalesResult result = list.GetWeight(name.c_str(), weight, price, cost, stable);
        EXPECT_EQ(price, 0.0);
        EXPECT_EQ(cost, 0.0);
        return result;
    }
    // NotFound until the constructor stores the result of AddScales.
    ScalesResult opened = NotFound;
};

// A type's request bytes as sent once per request the scale receives.
struct Request {
    int type;
    Bytes bytes;
    int attempts;
};

// The requests as the scales' protocols define them, written out independently of the driver's tables.
const std::vector<Request> kRequests = {
    {2, bytes("G1\r\n"), 3},
    {3, bytes("G01W\r\n"), 3},
    {7, {0x02, 0x40, 0x44, 0x00, 0x04, 0x03}, 3},
    {8, bytes("R"), 3},
    {9, bytes("SI\r\n"), 2},
    {11, bytes("20050027:\r\n"), 3},
    {12, {0x02, 0x41, 0x44, 0x30, 0x35, 0x03}, 3},
    {16, {0x02, 0x42, 0x03}, 2},
    {19, {}, 3},
};

// Throws for a type without an entry, failing the test that asked instead of comparing against
// nothing.
const Request& RequestOf(int type) {
    for (const Request& r : kRequests)
        if (r.type == type)
            return r;
    throw std::invalid_argument("no request for type");
}

struct GoodCase {
    const char* name;
    int type;
    SimReading reading;
    double weight;
    int stable;
};

class GoodFrameTest : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodFrameTest, DecodesTheExactOutputsAfterOneRequest) {
    const GoodCase& c = GetParam();
    SimulatedScale scale(c.type, c.reading);
    ASSERT_EQ(scale.opened, Ok);
    double weight = 0;
    int stable = -1;
    EXPECT_EQ(scale.Weigh(weight, stable), Ok);
    EXPECT_EQ(weight, c.weight);
    EXPECT_EQ(stable, c.stable);
    // Exactly one request reached the simulator: a good frame ends the weighing on the first
    // attempt.
    EXPECT_EQ(scale.sim->Received(), RequestOf(c.type).bytes);
}

// Builds the reading the simulator shows, stable unless told otherwise.
SimReading shows(double kg, bool stable = true) {
    SimReading reading;
    reading.weight = kg;
    reading.stable = stable;
    return reading;
}

// Types 2, 7, 8, 9 and 11 report 1.234 kg as 1234, and types 3, 16 and 19 as 1.234. Types 2, 3, 7,
// 11 and 12 report stable as 0 even for a stable reading.
INSTANTIATE_TEST_SUITE_P(
    Types, GoodFrameTest,
    testing::Values(
        GoodCase{"Type2", 2, shows(1.234), 1234, 0}, GoodCase{"Type2Negative", 2, shows(-0.05), -50, 0},
        GoodCase{"Type3", 3, shows(1.234), 1.234, 0}, GoodCase{"Type3Negative", 3, shows(-0.05), -0.05, 0},
        GoodCase{"Type7", 7, shows(1.234), 1234, 0}, GoodCase{"Type7Negative", 7, shows(-0.05), -50, 0},
        GoodCase{"Type8", 8, shows(1.234), 1234, 1}, GoodCase{"Type8Negative", 8, shows(-0.05), -50, 1},
        GoodCase{"Type9", 9, shows(1.234), 1234, 1}, GoodCase{"Type9Negative", 9, shows(-0.05), -50, 1},
        GoodCase{"Type11", 11, shows(1.234), 1234, 0}, GoodCase{"Type11Negative", 11, shows(-0.05), -50, 0},
        // The scale's digits are taken without their point: 001.234 reads as 1234 x 1000.
        GoodCase{"Type12", 12, shows(1.234), 1234000, 0},
        GoodCase{"Type12Negative", 12, shows(-0.05), -50000, 0},
        GoodCase{"Type16", 16, shows(1.234), 1.234, 1},
        GoodCase{"Type16Negative", 16, shows(-0.05), -0.05, 1},
        GoodCase{"Type19", 19, shows(1.234), 1.234, 1},
        GoodCase{"Type19NegativeUnstable", 19, shows(-0.05, false), -0.05, 0}),
    [](const testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

struct BadCase {
    const char* name;
    int type;
    SimFault fault;
    ScalesResult result;
    double weight;
    int requests; // how many requests the scale received: every attempt, or one when the frame ends it
};

class BadFrameTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadFrameTest, IsRejected) {
    const BadCase& c = GetParam();
    SimulatedScale scale(c.type, shows(1.234), c.fault);
    // weight and stable start at 5, so the checks show a rejected frame still overwrote them.
    double weight = 5;
    int stable = 5;
    EXPECT_EQ(scale.Weigh(weight, stable), c.result);
    EXPECT_EQ(weight, c.weight);
    EXPECT_EQ(stable, 0);
    // The request count follows the case: every attempt for a retried frame, one for a fault that
    // ends the weighing, and none for type 19, which sends no request.
    EXPECT_EQ(scale.sim->Received(), repeated(RequestOf(c.type).bytes, c.requests));
}

// Garbage and broken frames are retried up to the type's attempt count, 3 or 2 for types 9 and 16,
// and end in NoAnswer with weight 0.
INSTANTIATE_TEST_SUITE_P(
    Types, BadFrameTest,
    testing::Values(BadCase{"Type2Garbage", 2, SimFault::Garbage, NoAnswer, 0, 3},
                    BadCase{"Type2BlankDisplay", 2, SimFault::ErrorStatus, NoAnswer, 0, 1},
                    BadCase{"Type3Garbage", 3, SimFault::Garbage, NoAnswer, 0, 3},
                    // The scale's error state: Refused with the number it shows, not retried.
                    BadCase{"Type3StatusE", 3, SimFault::ErrorStatus, Refused, 1.234, 1},
                    BadCase{"Type7WrongEnd", 7, SimFault::BrokenCheck, NoAnswer, 0, 3},
                    BadCase{"Type8Garbage", 8, SimFault::Garbage, NoAnswer, 0, 3},
                    BadCase{"Type9Garbage", 9, SimFault::Garbage, NoAnswer, 0, 2},
                    BadCase{"Type11Garbage", 11, SimFault::Garbage, NoAnswer, 0, 3},
                    BadCase{"Type11BlankDisplay", 11, SimFault::ErrorStatus, NoAnswer, 0, 1},
                    BadCase{"Type12WrongLetter", 12, SimFault::BrokenCheck, NoAnswer, 0, 3},
                    BadCase{"Type16WrongLead", 16, SimFault::Garbage, NoAnswer, 0, 2},
                    BadCase{"Type19NoBlank", 19, SimFault::BrokenCheck, NoAnswer, 0, 0}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

struct CommandCase {
    const char* name;
    int type;
    // The list method under test, PressT or SetZero, called on the scale's name.
    ScalesResult (CScalesManager::*command)(const char*);
    ScalesResult result;
    Bytes written;
};

class CommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, WritesItsBytesOrIsNotSupported) {
    const CommandCase& c = GetParam();
    SimulatedScale scale(c.type, shows(1.0));
    EXPECT_EQ((scale.list.*c.command)(scale.name.c_str()), c.result);
    // Waits for as many bytes as expected, with a limit of 1000, since the command may return
    // before the simulator has read them; an unsupported command must leave nothing.
    if (!c.written.empty())
        scale.sim->WaitReceived(c.written.size(), 1000);
    EXPECT_EQ(scale.sim->Received(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CommandTest,
    testing::Values(CommandCase{"Type2Tare", 2, &CScalesManager::PressT, Ok, bytes("ST\r\n")},
                    CommandCase{"Type3Tare", 3, &CScalesManager::PressT, Ok, bytes("S01T\r\n")},
                    CommandCase{"Type8Tare", 8, &CScalesManager::PressT, Ok, bytes("T")},
                    CommandCase{"Type8Zero", 8, &CScalesManager::SetZero, Ok, bytes("Z")},
                    CommandCase{"Type16Zero", 16, &CScalesManager::SetZero, Ok, {0x02, 0x45, 0x03}},
                    CommandCase{"Type16TareUnsupported", 16, &CScalesManager::PressT, NotSupported, {}},
                    CommandCase{"Type2ZeroUnsupported", 2, &CScalesManager::SetZero, NotSupported, {}},
                    CommandCase{"Type7TareUnsupported", 7, &CScalesManager::PressT, NotSupported, {}},
                    CommandCase{"Type19TareUnsupported", 19, &CScalesManager::PressT, NotSupported, {}}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST(TextProtocols, PriceIsNotSupportedByTextTypes) {
    for (int type : {2, 3, 7, 8, 9, 11, 12, 16, 19}) {
        std::unique_ptr<IScalesObject> scale(CreateScalesObject(type));
        ASSERT_TRUE(scale) << type;
        // The scale object refuses the price itself, with no link opened.
        EXPECT_EQ(scale->SetPrice(100), NotSupported) << type;
    }
}

TEST(TextProtocols, ReadsOverLoopbackTcp) {
    SimulatedScale scale(11, shows(0.125), SimFault::None, true);
    ASSERT_EQ(scale.opened, Ok);
    double weight = 0;
    int stable = -1;
    EXPECT_EQ(scale.Weigh(weight, stable), Ok);
    // Type 11 reports grams, so 0.125 kg reads as 125.
    EXPECT_EQ(weight, 125);
    EXPECT_EQ(scale.sim->Received(), RequestOf(11).bytes);
}

TEST(TextProtocols, StreamJoinedMidLineFallsIntoStep) {
    // With the Shifted fault the stream is joined mid-line, and the reading still decodes to 2.5.
    SimulatedScale scale(19, shows(2.5), SimFault::Shifted);
    double weight = 0;
    int stable = -1;
    EXPECT_EQ(scale.Weigh(weight, stable), Ok);
    EXPECT_EQ(weight, 2.5);
}

// Each attempt of a streaming scale has its own budget, as type 18's has: a line that stalls for a moment
// is waited out rather than given up after one budget.
TEST(TextProtocols, SilentStreamingScaleSpendsABudgetPerAttempt) {
    ScalesJADEVER_SNUGII scale;
    // The scale gets a FakeLink in place of a port; link stays usable because the scale owns the
    // object until the test ends.
    auto fake = std::make_unique<FakeLink>();
    FakeLink* link = fake.get();
    scale.SetLink(std::move(fake));
    scale.OpenPort("ttyTEST", 9600, nullptr);
    double weight = 5, price = 5, cost = 5;
    int stable = 5;
    EXPECT_EQ(scale.GetWeight(weight, price, cost, stable), NoAnswer);
    // 30 waits on a silent link with nothing written: this streaming scale only listens.
    EXPECT_EQ(link->waits, 30);
    EXPECT_TRUE(link->written.empty());
}

TEST(TextProtocols, PortThatCannotOpenGivesOneBeforeAnyRequest) {
    CScalesManager list;
    list.SetFactory(CreateScalesObject);
    // An unopenable path gives LinkFailed at add time, yet the scale remains for GetWeight to
    // find.
    EXPECT_EQ(list.AddScales("/dev/no-such-scale", kBaud, 8, false, nullptr, 0), LinkFailed);
    double weight = 5, price = 5, cost = 5;
    int stable = 5;
    EXPECT_EQ(list.GetWeight("/dev/no-such-scale", weight, price, cost, stable), LinkFailed);
    // weight is reset to 0 even though the link failed.
    EXPECT_EQ(weight, 0.0);
}

} // namespace
