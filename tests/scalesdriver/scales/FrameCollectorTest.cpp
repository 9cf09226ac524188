#include "FrameCollector.h"
#include "FakeLink.h"
#include "ResultPrinter.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using enum ScalesResult;

using Bytes = std::vector<std::uint8_t>;

FakeLink OpenLink() {
    FakeLink link;
    link.OpenCom("fake");
    return link;
}

struct CollectCase {
    const char* name;
    FrameSpec spec;
    std::vector<Bytes> reads; // an empty entry is a read that finds nothing
    int budget;
    Bytes frame;
    int budgetLeft;
};

class CollectFrameTest : public testing::TestWithParam<CollectCase> {};

TEST_P(CollectFrameTest, HoldsTheFrameAndChargesTheBudget) {
    const CollectCase& c = GetParam();
    FakeLink link = OpenLink();
    for (const Bytes& read : c.reads)
        link.Feed(read);
    int budget = c.budget;
    EXPECT_EQ(CollectFrame(link, c.spec, budget), c.frame);
    EXPECT_EQ(budget, c.budgetLeft);
}

const Bytes kFrame5 = {0x77, 1, 2, 3, 4};

INSTANTIATE_TEST_SUITE_P(
    Variants, CollectFrameTest,
    testing::Values(
        CollectCase{"SilentLinkCostsTheWholeBudgetInSteps", FrameSpec::Fixed(5, {0x77}), {}, 500, {}, 0},
        CollectCase{"WholeFrameAtOnceCostsNothing", FrameSpec::Fixed(5), {kFrame5}, 500, kFrame5, 500},
        // Bytes trickling in while one step lasts cost that one step, not one step per wake-up.
        CollectCase{"PiecesWithinOneStepCostOneStep",
                    FrameSpec::Fixed(5),
                    {{}, {0x77, 1}, {}, {2, 3, 4}},
                    500,
                    kFrame5,
                    450},
        // The start byte is looked for one byte at a time; every wrong byte costs a whole step.
        CollectCase{"BytesBeforeTheStartByteCostAStepEach",
                    FrameSpec::Fixed(5, {0x77}),
                    {{9, 9, 0x77, 1, 2, 3, 4}},
                    500,
                    kFrame5,
                    400},
        CollectCase{"AnyOfSeveralStartBytes",
                    FrameSpec::Fixed(3, {0x20, 0x2D}),
                    {{0x2D, 1, 2}},
                    500,
                    {0x2D, 1, 2},
                    500},
        CollectCase{"BudgetRunsOutMidFrame", FrameSpec::Fixed(5, {0x77}), {{0x77, 1}}, 100, {0x77, 1}, 0},
        // A budget that is not a multiple of the step still ends after the step that crosses zero.
        CollectCase{"UnevenBudgetEndsBelowZero", FrameSpec::Fixed(5), {}, 120, {}, -30},
        CollectCase{"StreamSyncChargesOnePerWrongByte",
                    FrameSpec::Streamed(5, 0x77),
                    {{9, 9, 9, 0x77, 1, 2, 3, 4}},
                    500,
                    kFrame5,
                    497},
        CollectCase{"StreamSyncStillWaitsOnSilence",
                    FrameSpec::Streamed(5, 0x77),
                    {{}, {9, 0x77, 1, 2, 3, 4}},
                    500,
                    kFrame5,
                    449},
        CollectCase{"TerminatorEndsEarly",
                    FrameSpec::Terminated(300, {0x0D, 0x0A}, 3),
                    {{'1', '.', '5', 0x0D, 0x0A}},
                    500,
                    {'1', '.', '5', 0x0D, 0x0A},
                    500},
        // A terminator among the first bytes does not end the frame yet.
        CollectCase{"TerminatorTooEarlyIsKeptCollecting",
                    FrameSpec::Terminated(300, {0x03}, 3),
                    {{0x03}, {'x', 'y', 0x03}},
                    500,
                    {0x03, 'x', 'y', 0x03},
                    500},
        CollectCase{"TerminatedFrameStopsAtItsSize",
                    FrameSpec::Terminated(4, {0x03}, 1),
                    {{1, 2, 3, 4, 5, 6}},
                    500,
                    {1, 2, 3, 4},
                    500}),
    [](const testing::TestParamInfo<CollectCase>& info) { return info.param.name; });

TEST(CollectFrame, SilentLinkWaitsOnceForEveryStep) {
    FakeLink link = OpenLink();
    int budget = 500;
    CollectFrame(link, FrameSpec::Fixed(14, {0x02}), budget);
    EXPECT_EQ(link.waits, 10);
}

TEST(CollectFrame, SharedBudgetIsSpentAcrossAttempts) {
    FakeLink link = OpenLink();
    int budget = 500;
    for (int attempt = 0; attempt < 3; ++attempt)
        CollectFrame(link, FrameSpec::Streamed(23, 0x0D), budget);
    EXPECT_EQ(link.waits, 10);
}

TEST(DrainInput, ReadsUntilNothingIsWaiting) {
    FakeLink link = OpenLink();
    link.Feed({1, 2, 3});
    link.Feed({4});
    link.Feed({});
    link.Feed({5});
    DrainInput(link);
    ASSERT_EQ(link.reads.size(), 1u);
    EXPECT_EQ(link.reads.front(), Bytes{5});
}

// A test frame of four bytes: 77, two bytes of reading, LF.
bool IsTestFrame(const std::uint8_t* frame) {
    return frame[0] == 0x77 && frame[3] == 0x0A;
}

struct NewestCase {
    const char* name;
    std::vector<Bytes> reads;
    std::optional<Bytes> frame;
    int budgetLeft;
};

class NewestFrameTest : public testing::TestWithParam<NewestCase> {};

TEST_P(NewestFrameTest, TakesTheNewestWholeFrame) {
    const NewestCase& c = GetParam();
    FakeLink link = OpenLink();
    for (const Bytes& read : c.reads)
        link.Feed(read);
    StreamBuffer stream(4, IsTestFrame);
    int budget = 500;
    EXPECT_EQ(CollectNewestFrame(link, stream, budget), c.frame);
    EXPECT_EQ(budget, c.budgetLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, NewestFrameTest,
    testing::Values(
        NewestCase{"OlderFramesWaitingAreLetGo",
                   {{0x77, 1, 1, 0x0A, 0x77, 2, 2, 0x0A, 0x77, 3, 3, 0x0A, 0x77, 4}},
                   Bytes{0x77, 3, 3, 0x0A},
                   500},
        NewestCase{"NoiseBeforeAWholeFrameCostsNothing",
                   {{9, 9, 9, 9, 9, 0x77, 5, 5, 0x0A}},
                   Bytes{0x77, 5, 5, 0x0A},
                   500},
        NewestCase{"FrameInPiecesWaitsForItsRest", {{0x77, 4}, {}, {4, 0x0A}}, Bytes{0x77, 4, 4, 0x0A}, 450},
        // Ten bytes of noise: seven can begin no frame (the last three still might), then silence.
        NewestCase{
            "NoiseCostsOnePerByteThenSilenceItsSteps", {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9}}, std::nullopt, -7},
        NewestCase{"SilenceCostsTheBudget", {}, std::nullopt, 0}),
    [](const testing::TestParamInfo<NewestCase>& info) { return info.param.name; });

// A frame that begins with the line end of the frame before: taking one keeps that line end for the next.
TEST(StreamBuffer, SharedLineEndBeginsTheNextFrame) {
    const auto isFrame = [](const std::uint8_t* frame) {
        return frame[0] == 0x0A && frame[3] == 0x0A;
    };
    StreamBuffer stream(4, isFrame, 1);
    FakeLink link = OpenLink();
    link.Feed({0x0A, 1, 1, 0x0A});
    int budget = 500;
    EXPECT_EQ(CollectNewestFrame(link, stream, budget), (Bytes{0x0A, 1, 1, 0x0A}));
    link.Feed({2, 2, 0x0A});
    EXPECT_EQ(CollectNewestFrame(link, stream, budget), (Bytes{0x0A, 2, 2, 0x0A}));
}

// A backlog larger than an input buffer keeps whole may be missing its newest bytes: it is let go and the
// next frame to arrive is the reading.
TEST(StreamBuffer, BacklogBeyondTheInputBufferIsLetGo) {
    for (const std::size_t frames : {10u, 2000u}) {
        FakeLink link = OpenLink();
        Bytes backlog;
        for (std::size_t i = 0; i < frames; ++i)
            backlog.insert(backlog.end(), {0x77, 1, 1, 0x0A});
        link.Feed(backlog);
        StreamBuffer stream(4, IsTestFrame);
        BeginStreamedReading(link, stream);
        int budget = 500;
        const auto frame = CollectNewestFrame(link, stream, budget);
        EXPECT_EQ(frame.has_value(), frames == 10u) << frames;
    }
}

} // namespace
