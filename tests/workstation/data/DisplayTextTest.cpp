/*
 * Checks how DisplayText turns stored serial day numbers into a short date and a date-time in a
 * given locale, and how it replaces a decimal point with a comma. Serials count days from
 * 30.12.1899, and the fraction gives the time of day.
 */
#include "data/DisplayText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One locale and one serial, paired with the two texts expected from them.
struct DateCase {
    const char* name;
    QLocale system;
    const char* serial;
    const char* shortDate;
    const char* dateTime;
};

class DisplayDates : public testing::TestWithParam<DateCase> {};

// Serial 45366.5 is 15.03.2024 at noon. Serial -1.25 counts back 30 hours from day zero, to
// 28.12.1899 18:00. A whole serial shows the date alone.
TEST_P(DisplayDates, FollowTheSystemLocale) {
    const DateCase& c = GetParam();
    EXPECT_EQ(DisplayText::shortDate(QString::fromUtf8(c.serial), c.system), QString::fromUtf8(c.shortDate));
    EXPECT_EQ(DisplayText::dateTime(QString::fromUtf8(c.serial), c.system), QString::fromUtf8(c.dateTime));
}

// The cases alternate locales, so a format remembered from the previous locale would show.
INSTANTIATE_TEST_SUITE_P(
    Serials, DisplayDates,
    testing::Values(
        DateCase{"c_locale_shows_russian", QLocale::c(), "45366.5", "15.03.2024", "15.03.2024 12:00:00"},
        DateCase{"us_without_time_zone", QLocale(QLocale::English, QLocale::UnitedStates), "45366.75",
                 "3/15/24", "3/15/24 6:00:00 PM"},
        DateCase{"russian", QLocale(QLocale::Russian, QLocale::Russia), "45366.0104166667", "15.03.2024",
                 "15.03.2024 00:15:00"},
        DateCase{"midnight_shows_the_date_only", QLocale::c(), "45366", "15.03.2024", "15.03.2024"},
        DateCase{"german", QLocale(QLocale::German, QLocale::Germany), "45367.5", "16.03.24",
                 "16.03.24 12:00:00"},
        DateCase{"day_zero", QLocale::c(), "0.0", "30.12.1899", "30.12.1899"},
        DateCase{"before_day_zero", QLocale::c(), "-1.25", "28.12.1899", "28.12.1899 18:00:00"},
        DateCase{"empty_stays_empty", QLocale::c(), "", "", ""},
        DateCase{"text_shown_as_it_is", QLocale::c(), "вчера", "вчера", "вчера"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first point becomes a comma, so "1.2.3" reads "1,2.3". Text without a point, and empty
// text, come back unchanged.
TEST(DecimalComma, ReplacesTheFirstPointOnly) {
    EXPECT_EQ(DisplayText::decimalComma(QStringLiteral("12.345")), QStringLiteral("12,345"));
    EXPECT_EQ(DisplayText::decimalComma(QStringLiteral("1.2.3")), QStringLiteral("1,2.3"));
    EXPECT_EQ(DisplayText::decimalComma(QStringLiteral("25")), QStringLiteral("25"));
    EXPECT_EQ(DisplayText::decimalComma(QString()), QString());
}

} // namespace
