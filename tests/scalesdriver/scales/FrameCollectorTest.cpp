#include "FrameCollector.h"
#include "FakeLink.h"

#include <gtest/gtest.h>

namespace {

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
    DrainInput(link, 2);
    ASSERT_EQ(link.reads.size(), 1u);
    EXPECT_EQ(link.reads.front(), Bytes{5});
}

} // namespace
