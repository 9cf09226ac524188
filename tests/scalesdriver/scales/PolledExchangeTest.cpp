/*
 * Tests the polled request-and-answer cycle of a scale object over a fake link. TestPolledScales
 * writes 'W' on each attempt and waits for an answer. FakeLink records what is written, the line
 * settings, the waits and the opens, and its onWrite hook can feed an answer back. Exchange joins
 * the two and opens the port in advance, so every count a test checks includes that first open.
 * The tests cover retries, line setup after connect, link failures, the leave-connected setting,
 * and how a scale matches by name or number.
 */
#include "FakeLink.h"
#include "ResultPrinter.h"
#include "TestScales.h"

#include <gtest/gtest.h>

namespace {

using enum ScalesResult;

struct Exchange {
    TestPolledScales scale;
    FakeLink* link = nullptr;

    explicit Exchange(int leaveConnect = 0) {
        auto fake = std::make_unique<FakeLink>();
        // The scale takes ownership of the link; this raw pointer stays valid for as long as the
        // scale member lives.
        link = fake.get();
        scale.SetLink(std::move(fake));
        scale.SetLeaveConnect(leaveConnect);
        scale.OpenPort("ttyTEST", 9600, nullptr);
    }
    ScalesResult Weigh(double& weight, int& stable) {
        // Price and cost start at 7, so the checks below prove that a polled GetWeight sets both
        // to zero.
        double price = 7, cost = 7;
        ScalesResult result = scale.GetWeight(weight, price, cost, stable);
        EXPECT_EQ(price, 0.0);
        EXPECT_EQ(cost, 0.0);
        return result;
    }
};

TEST(PolledExchange, SilentScaleGivesNoAnswerAfterEveryAttempt) {
    Exchange e;
    double weight = 5;
    int stable = 1;
    EXPECT_EQ(e.Weigh(weight, stable), NoAnswer);
    EXPECT_EQ(weight, 0.0);
    EXPECT_EQ(stable, 0);
    EXPECT_EQ(e.link->written, (std::vector<std::uint8_t>{'W', 'W', 'W'}));
    // Three attempts, each waiting 500 ms in 50 ms steps, give 3 × 10 = 30 waits.
    EXPECT_EQ(e.link->waits, 30); // 500 per attempt in steps of 50
}

TEST(PolledExchange, AnswerToALaterAttemptIsTaken) {
    Exchange e;
    int writes = 0;
    e.link->onWrite = [&](FakeLink& link, const std::vector<std::uint8_t>&) {
        // The answer is fed only on the second write, so the first attempt runs out of time and
        // the second one takes it.
        if (++writes == 2)
            link.Feed(TestPolledScales::Answer(1234));
    };
    double weight = 0;
    int stable = 0;
    EXPECT_EQ(e.Weigh(weight, stable), Ok);
    EXPECT_EQ(weight, 1234.0);
    EXPECT_EQ(stable, 1);
    EXPECT_EQ(e.scale.attemptsRun, 2);
}

TEST(PolledExchange, LineIsSetAfterEveryConnectAtTheOpenRate) {
    Exchange e;
    double weight = 0;
    int stable = 0;
    // Clearing drops the settings from the constructor's open; what is left is set by the connect
    // inside GetWeight: 9600 from OpenPort, even parity, 7 data bits and two stop bits.
    e.link->line.clear();
    e.Weigh(weight, stable);
    EXPECT_EQ(e.link->line, (std::vector<int>{9600, LineCode::EvenParity, 7, LineCode::TwoStopBits}));
}

TEST(PolledExchange, LinkThatCannotOpenGivesOneWithoutWriting) {
    Exchange e;
    e.link->openResult = LinkFailed;
    double weight = 0;
    int stable = 0;
    EXPECT_EQ(e.Weigh(weight, stable), LinkFailed);
    EXPECT_TRUE(e.link->written.empty());
    EXPECT_EQ(e.scale.attemptsRun, 0);
}

TEST(PolledExchange, FailureEscapingTheLinkClosesItAndGivesOne) {
    // Leave-connected is on, so the link is open when the attempt throws; the closed state
    // afterwards must come from the failure handling.
    Exchange e(1);
    e.scale.throwInAttempt = true;
    double weight = 0;
    int stable = 0;
    EXPECT_EQ(e.Weigh(weight, stable), LinkFailed);
    EXPECT_EQ(e.scale.GetLinkState(), IScalesLink::kLinkClosed);
    EXPECT_EQ(e.scale.attemptsRun, 1);
}

TEST(PolledExchange, LeaveConnectedDecidesWhetherTheLinkStaysOpen) {
    for (int leave : {0, 1}) {
        SCOPED_TRACE(leave);
        Exchange e(leave);
        EXPECT_EQ(e.scale.GetLinkState(), leave ? IScalesLink::kLinkOpen : IScalesLink::kLinkClosed)
            << "after the test open";
        e.link->onWrite = [](FakeLink& link, const std::vector<std::uint8_t>&) {
            link.Feed(TestPolledScales::Answer(5));
        };
        double weight = 0;
        int stable = 0;
        for (int call = 0; call < 3; ++call)
            ASSERT_EQ(e.Weigh(weight, stable), Ok);
        EXPECT_EQ(e.scale.GetLinkState(), leave ? IScalesLink::kLinkOpen : IScalesLink::kLinkClosed);
        // With leave-connected off, the count is the constructor's open plus one for each of the
        // three calls, 1 + 3 = 4.
        EXPECT_EQ(e.link->opens, leave ? 1 : 4); // the test open, then one per call unless kept open
    }
}

TEST(ScalesObject, OpenStoresWhereItIsConnectedAndRefusesANullName) {
    TestPolledScales scale;
    scale.SetLink(std::make_unique<FakeLink>());
    EXPECT_EQ(scale.OpenPort(nullptr, 9600, nullptr), LinkFailed);
    EXPECT_EQ(scale.OpenEthernetPort(nullptr, 5001, nullptr), LinkFailed);
    EXPECT_EQ(scale.OpenEthernetPort("10.0.0.7", 5001, nullptr), Ok);
    EXPECT_EQ(scale.Name(), "10.0.0.7");
    EXPECT_EQ(scale.TcpPort(), 5001);
    // A TCP open stores a baud rate of 0, and a later serial open sets the TCP port back to 0.
    EXPECT_EQ(scale.BaudRate(), 0);
    EXPECT_EQ(scale.GetLinkState(), IScalesLink::kLinkClosed); // released: leave-connected is off
    EXPECT_EQ(scale.OpenPort("COM3", 19200, nullptr), Ok);
    EXPECT_EQ(scale.TcpPort(), 0);
    EXPECT_EQ(scale.BaudRate(), 19200);
}

TEST(ScalesObject, MatchesItsNumberOrNameExactly) {
    TestPolledScales scale;
    scale.SetLink(std::make_unique<FakeLink>());
    scale.OpenPort("COM3", 9600, nullptr);
    scale.SetNum("12");
    // A null number is ignored, so "12" still matches.
    scale.SetNum(nullptr); // keeps the number
    EXPECT_TRUE(scale.IsMatch("12"));
    EXPECT_TRUE(scale.IsMatch("COM3"));
    // Matching is exact and case-sensitive: "com3" fails, and so does "1", which is only a prefix
    // of "12".
    EXPECT_FALSE(scale.IsMatch("com3"));
    EXPECT_FALSE(scale.IsMatch("1"));
    EXPECT_FALSE(scale.IsMatch(nullptr));
    EXPECT_EQ(scale.PressT(), NotSupported);
    EXPECT_EQ(scale.SetZero(), NotSupported);
    EXPECT_EQ(scale.SetPrice(100), NotSupported);
}

} // namespace
