#include "data/ShelfLife.h"

#include <gtest/gtest.h>

namespace {

TEST(ShelfLifeTest, WholeDaysOfWhatTheDatabaseAndTheCardHold) {
    const struct {
        const char* stored;
        std::optional<qint64> days;
        const char* shown; // in the goods card
    } cases[] = {
        {"7.0", 7, "7"},             // a typed 7 read back from the real column
        {"7", 7, "7"},               // as typed
        {"0.0", 0, "0"},             // no shelf life
        {"365.0000001", 365, "365"}, // less than a millionth of a day is no fraction
        {"45310.5", {}, "45310.5"},  // a full expiry date is kept as it is
        {"", {}, ""},                // never set
        {"abc", {}, "abc"},          // no number
        {"1e3", 1000, "1000"},       // the engine's own text of a large real
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShelfLife::wholeDays(QString::fromLatin1(c.stored)), c.days) << c.stored;
        EXPECT_EQ(ShelfLife::shown(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown)) << c.stored;
    }
}

} // namespace
