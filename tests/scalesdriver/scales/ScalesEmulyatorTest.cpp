/*
 * Tests the emulated scale on its own and through the scale list. Each reading must fall in one of
 * four weight bands with a price in range, and failures and unstable readings must occur at
 * plausible rates. A stored price must carry into every reading, with its cost truncated to
 * hundredths, and two emulators must not give identical sequences.
 */
#include "ScalesEmulyator.h"
#include "CScalesManager.h"
#include "ResultPrinter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using enum ScalesResult;

// Weights in grams, so that the bands compare without rounding trouble.
bool InABand(double kilograms) {
    // lround turns a double such as 0.09999999 kg into 100 grams, so it lands inside the 80 to 109
    // band.
    const long grams = std::lround(kilograms * 1000);
    return (grams >= 80 && grams <= 109) || (grams >= 2000 && grams <= 2999) ||
           (grams >= 19000 && grams <= 21999) || (grams >= 95000 && grams <= 104999);
}

TEST(ScalesEmulyator, ReadingsStayInTheBandsAndSometimesFail) {
    ScalesEmulyator scale;
    int failures = 0;
    int unstable = 0;
    for (int i = 0; i < 1000; ++i) {
        double weight = -1, price = -1, cost = -1;
        int stable = -1;
        ScalesResult result = scale.GetWeight(weight, price, cost, stable);
        ASSERT_TRUE(result == Ok || result == NoAnswer) << testing::PrintToString(result);
        failures += result == NoAnswer;
        unstable += stable == 0;
        ASSERT_TRUE(stable == 0 || stable == 1);
        ASSERT_TRUE(InABand(weight)) << weight;
        ASSERT_GE(price, 0.0);
        ASSERT_LE(price, 999.98);
    }
    // One in ten fails and one in five is unstable, on average; none or all would be a fault.
    EXPECT_GT(failures, 20);
    EXPECT_LT(failures, 250);
    // Over 1000 readings a one-in-five rate expects about 200 unstable ones, well inside 80 to
    // 400.
    EXPECT_GT(unstable, 80);
    EXPECT_LT(unstable, 400);
}

TEST(ScalesEmulyator, StoredPriceIsUsedForEveryReading) {
    ScalesEmulyator scale;
    // The price is given in hundredths: 15000 becomes 150.0, as the assertion in the loop expects.
    ASSERT_EQ(scale.SetPrice(15000), Ok);
    for (int i = 0; i < 1000; ++i) {
        double weight = 0, price = 0, cost = 0;
        int stable = 0;
        scale.GetWeight(weight, price, cost, stable);
        ASSERT_DOUBLE_EQ(price, 150.0);
        // Truncated to whole hundredths, exactly: 2.098 kg costs 314.70, not a hundredth less.
        const long long grams = std::llround(weight * 1000);
        ASSERT_DOUBLE_EQ(cost, static_cast<double>(15000 * grams / 1000) / 100) << weight;
    }
}

TEST(ScalesEmulyator, AnswersWithoutAnyHardwareThroughTheList) {
    CScalesManager list;
    ASSERT_EQ(list.OpenByName("COM1", 9600, 20, false), Ok);
    // Type 20 opens with Ok even on a host name that cannot resolve, so opening needs no reachable
    // device.
    ASSERT_EQ(list.OpenByName("no.such.host", 1, 20, true), Ok);
    EXPECT_EQ(list.PressT("COM1"), Ok);
    EXPECT_EQ(list.SetZero("COM1"), NotSupported);
    EXPECT_EQ(list.SetPrice("no.such.host", 9900), Ok);
    double weight = 0, price = 0, cost = 0;
    int stable = 0;
    ScalesResult result = list.GetWeight("no.such.host", weight, price, cost, stable);
    EXPECT_TRUE(result == Ok || result == NoAnswer);
    EXPECT_TRUE(InABand(weight));
    EXPECT_DOUBLE_EQ(price, 99.0);
}

TEST(ScalesEmulyator, TwoScalesOpenedTogetherDoNotReadAlike) {
    ScalesEmulyator a;
    ScalesEmulyator b;
    int same = 0;
    for (int i = 0; i < 20; ++i) {
        double wa = 0, wb = 0, p = 0, c = 0;
        int s = 0;
        a.GetWeight(wa, p, c, s);
        b.GetWeight(wb, p, c, s);
        same += wa == wb;
    }
    // Fails only when all 20 pairs of weights are equal, so the two emulators may still coincide
    // now and then.
    EXPECT_LT(same, 20);
}

} // namespace
