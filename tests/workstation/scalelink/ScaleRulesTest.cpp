/*
 * Drives ScaleReadingRules and the auto trigger UpdateAvtomatVes with made-up readings and a
 * FakePackingPage that records presses, price codes and progress. pressesFor follows the link's
 * order: each reading goes through polledReading, which updates ScaleState, and the trigger runs
 * against the page only when the returned effect asks for it. The remaining tests check how
 * failures are counted before the display gives up, and how the CAS LP rules re-arm and gate the
 * trigger.
 */
#include "FakePackingPage.h"

#include "scalelink/AutoTrigger.h"
#include "scalelink/ScaleReadingRules.h"

#include <gtest/gtest.h>

namespace {

// A Good reading of the given grams. stable defaults to true, so the CAS LP stability gate passes
// unless a test says otherwise.
ScaleReading goodReading(int grams, bool stable = true) {
    ScaleReading reading;
    reading.kind = ScaleReading::Good;
    reading.grams = grams;
    reading.stable = stable;
    return reading;
}

// A reading with no weight. Passing BrokenFrame checks that it is counted like Failed.
ScaleReading failedReading(ScaleReading::Kind kind = ScaleReading::Failed) {
    ScaleReading reading;
    reading.kind = kind;
    return reading;
}

// Feeds polled readings through the rules and the trigger, as the link does; returns the reading
// number (1-based) of each press.
std::vector<int> pressesFor(const std::vector<int>& grams, int autoCount, ScaleState& state,
                            FakePackingPage& page) {
    std::vector<int> at;
    for (std::size_t i = 0; i < grams.size(); ++i) {
        // A press belongs to reading i when the page's press list grew during that step. Positions
        // are 1-based, so {4} means the fourth reading.
        const std::size_t before = page.presses.size();
        const ReadingEffect effect = ScaleReadingRules::polledReading(state, goodReading(grams[i]));
        if (effect.callTrigger)
            UpdateAvtomatVes(state, autoCount, &page);
        if (page.presses.size() > before)
            at.push_back(int(i) + 1);
    }
    return at;
}

} // namespace

// Each row starts from a fresh ScaleState that is armed only where armed is set. The rows show
// three rules. Unless armed, the weight must first be zero or below. A changed weight restarts the
// count. Weight left on the scale gives one press only, until the scale is unloaded again.
TEST(AutoTrigger, ReadingSequences) {
    struct {
        const char* name;
        int autoCount;
        bool armed;
        std::vector<int> grams;
        std::vector<int> pressedAt;
    } const cases[] = {
        {"three repeats of the first 500", 3, false, {0, 500, 500, 500, 500}, {5}},
        {"count restarts on every change", 2, true, {500, 501, 500, 500, 500}, {5}},
        {"weight left on the scale makes no second item", 2, false, {0, 700, 700, 700, 700, 700, 700}, {4}},
        {"unloading re-arms", 2, false, {0, 700, 700, 700, 0, 700, 700, 700}, {4, 8}},
        {"count of one fires on the first positive reading", 1, false, {0, 300, 310}, {2}},
        {"never armed, never fires", 2, false, {500, 500, 500, 500}, {}},
        {"negative weight arms without firing", 2, false, {-20, 400, 400, 400}, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScaleState state;
        state.VesIsNull = c.armed;
        FakePackingPage page(state);
        EXPECT_EQ(pressesFor(c.grams, c.autoCount, state, page), c.pressedAt);
    }
}

TEST(AutoTrigger, PriceCodeProgressAndSwitchedOff) {
    ScaleState state;
    FakePackingPage page(state);
    state.PriceCodeNow = 9111;
    // Readings 2 and 3 carry 500 g, so the page receives the code twice. Reading 1 is 0 and passes
    // none.
    pressesFor({0, 500, 500}, 3, state, page);
    // The code goes to the page only while something lies on the scale.
    EXPECT_EQ(page.codes, (std::vector<int>{9111, 9111}));
    EXPECT_EQ(page.progress, 1);

    // The port closing: weight 0 and disarmed; the bar goes back to 0 and nothing fires.
    state.VesNow = 0;
    state.VesIsNull = false;
    UpdateAvtomatVes(state, 3, &page);
    EXPECT_EQ(page.progress, 0);
    EXPECT_TRUE(page.presses.empty());

    // A switched-off page gets neither presses nor codes, even with a count of 2 that would fire
    // at reading 4.
    ScaleState off;
    FakePackingPage offPage(off);
    offPage.on = false;
    EXPECT_TRUE(pressesFor({0, 500, 500, 500}, 2, off, offPage).empty());
    EXPECT_TRUE(offPage.codes.empty());
    // No packing page on show: nothing at all.
    UpdateAvtomatVes(off, 2, nullptr);
}

// After one good 1500 g reading, eight failures keep 1500 and show nothing. The ninth failure sets
// VesNow to 0 and sets VesIsNull, the same flag the trigger tests use for armed.
TEST(ScaleReadingRules, NinthFailureShowsNoAnswer) {
    ScaleState state;
    ScaleReadingRules::polledReading(state, goodReading(1500));
    for (int i = 1; i <= 8; ++i) {
        const ReadingEffect effect = ScaleReadingRules::polledReading(state, failedReading());
        EXPECT_FALSE(effect.display) << i;
        EXPECT_EQ(state.VesNow, 1500);
    }
    ReadingEffect effect = ScaleReadingRules::polledReading(state, failedReading());
    EXPECT_EQ(effect.display, QStringLiteral("нет отв."));
    EXPECT_TRUE(effect.callTrigger);
    EXPECT_EQ(state.VesNow, 0);
    EXPECT_TRUE(state.VesIsNull);

    // Broken frames of the text types count the same but never run the trigger.
    effect = ScaleReadingRules::polledReading(state, failedReading(ScaleReading::BrokenFrame));
    EXPECT_EQ(effect.display, QStringLiteral("нет отв."));
    EXPECT_FALSE(effect.callTrigger);

    // A good reading after failures resets CountError and is shown in kilograms with three
    // decimals, so -250 g shows as -0.250.
    effect = ScaleReadingRules::polledReading(state, goodReading(-250));
    EXPECT_EQ(effect.display, QStringLiteral("-0.250"));
    EXPECT_EQ(state.CountError, 0);

    // The CAS LP handshake gives up sooner.
    ScaleState cas;
    // At the handshake limit, three failures stay silent and the fourth shows text, whereas the
    // polled path needs nine.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ScaleReadingRules::failure(cas, ScaleReadingRules::CasLpHandshakeLimit).display);
    EXPECT_TRUE(ScaleReadingRules::failure(cas, ScaleReadingRules::CasLpHandshakeLimit).display);
}

// With VesMin 2000, 1234 g is shown without a trigger, while 2000 g triggers, so the minimum is
// inclusive. An unstable reading is held back only when the last argument is true; false stands
// for v1.5, which has no flag.
TEST(ScaleReadingRules, CasLpRearmsOnChangeAndGatesTheTrigger) {
    ScaleReadingRules::CasLpSettings settings;
    ScaleState state;
    settings.VesMin = 2000;
    ReadingEffect effect = ScaleReadingRules::casLpReading(state, goodReading(1234), settings, true);
    EXPECT_EQ(effect.display, QStringLiteral("1.234"));
    EXPECT_FALSE(effect.callTrigger);
    EXPECT_TRUE(ScaleReadingRules::casLpReading(state, goodReading(2000), settings, true).callTrigger);
    EXPECT_FALSE(
        ScaleReadingRules::casLpReading(state, goodReading(2500, false), settings, true).callTrigger);
    // v1.5 has no stability flag.
    EXPECT_TRUE(
        ScaleReadingRules::casLpReading(state, goodReading(2500, false), settings, false).callTrigger);

    // Resets settings to defaults. With VesDelta 5 and 1000 g last printed, 1003 g is 3 away and
    // leaves the trigger disarmed, while 1010 g is 10 away and re-arms it.
    settings = {};
    settings.VesDelta = 5;
    ScaleState printed;
    printed.VesPrinted = 1000;
    ScaleReadingRules::casLpReading(printed, goodReading(1003), settings, true);
    EXPECT_FALSE(printed.VesIsNull);
    ScaleReadingRules::casLpReading(printed, goodReading(1010), settings, true);
    EXPECT_TRUE(printed.VesIsNull);
}
