/*
 * Checks how BarCodeTemplate fills a barcode template: letter runs in the template are replaced by
 * digits of a code, price, weight, cost or id, and literal characters are kept as they are. Two
 * parameterised suites, one for item barcodes and one for box barcodes, compare the composed text
 * with expected strings; a 12-character template of the EAN kind "0" gains an EAN-13 check digit,
 * while the label kind "1" gets none. Separate tests cover the check digit itself, half-to-even
 * rounding with saturation, and the length of the shortest run of a placeholder letter.
 */
#include "data/BarCodeTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// One item case: the template, the barcode kind, the goods code, the price, the weight in kg, the
// row id and the expected barcode; name becomes the test's suffix.
struct ItemCase {
    const char* name;
    const char* shablon;
    const char* kind;
    const char* code;
    double price;
    double ves;
    qint64 opId;
    const char* expected;
};

class ItemBarCode : public testing::TestWithParam<ItemCase> {};

TEST_P(ItemBarCode, Composes) {
    const ItemCase& c = GetParam();
    EXPECT_EQ(BarCodeTemplate::composeItem(QString::fromUtf8(c.shablon), QString::fromUtf8(c.kind),
                                           QString::fromUtf8(c.code), c.price, c.ves, c.opId),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, ItemBarCode,
    testing::Values(ItemCase{"code_and_weight", "23CCCCCWWWWW", "0", "15", 25, 0.350, 0, "2300015003507"},
                    ItemCase{"cost_and_weight", "28SSSSSSWWWW", "0", "1", 10.00, 1.234, 0, "2800123412340"},
                    ItemCase{"weight_cut_to_run", "29WWWWCCPPPP", "0", "7", 45.99, 12.345, 0,
                             "2923450745995"},
                    ItemCase{"row_id", "26AAAAAAAAAA", "0", "1", 25, 1, 1502, "2600000015028"},
                    ItemCase{"row_id_not_yet_known", "26AAAAAAAAAA", "0", "1", 25, 1, 0, "2600000000000"},
                    ItemCase{"long_code_keeps_right_digits", "23CCCCCWWWWW", "0", "123456", 25, 0.001, 0,
                             "2323456000010"},
                    ItemCase{"label_kind_no_check_digit", "*CCCCCC*", "1", "42", 25, 1, 0, "*000042*"},
                    ItemCase{"each_run_filled_alike", "WW12WW", "1", "1", 25, 1.234, 0, "341234"},
                    ItemCase{"ean_kind_wrong_length_as_composed", "23CCCCCWWWWWW", "0", "15", 25, 0.35, 0,
                             "2300015000350"},
                    ItemCase{"letters_in_code_copied", "2CCCC", "1", "AB", 25, 1, 0, "200AB"},
                    ItemCase{"lower_case_is_literal", "2cw3", "1", "9", 25, 1, 0, "2cw3"},
                    ItemCase{"empty_template", "", "0", "15", 25, 1, 7, ""},
                    // An exact half goes to the even neighbour: 12.5 -> 12, 37.5 -> 38 kopecks.
                    ItemCase{"half_down_to_even", "PPPP", "1", "1", 0.125, 1, 0, "0012"},
                    ItemCase{"half_up_to_even", "PPPP", "1", "1", 0.375, 1, 0, "0038"}),
    [](const auto& info) { return std::string(info.param.name); });

// One box case: the template, the kind, the box id, the net weight in kg, the cost and the
// expected barcode.
struct BoxCase {
    const char* name;
    const char* shablon;
    const char* kind;
    qint64 boxId;
    double ves;
    double cost;
    const char* expected;
};

class BoxBarCode : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxBarCode, Composes) {
    const BoxCase& c = GetParam();
    EXPECT_EQ(BarCodeTemplate::composeBox(QString::fromUtf8(c.shablon), QString::fromUtf8(c.kind), c.boxId,
                                          c.ves, c.cost),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, BoxBarCode,
    testing::Values(BoxCase{"container_id", "26AAAAAAAAAA", "0", 15, 2, 50, "2600000000154"},
                    BoxCase{"cost_and_net", "28SSSSSSWWWW", "0", 3, 12.345, 432.23, "2804322323452"},
                    // A copied item template keeps C and P as letters; the check digit is still a digit.
                    BoxCase{"item_letters_stay", "29WWWWCCPPPP", "0", 3, 1.5, 10, "291500CCPPPP3"},
                    BoxCase{"label_kind", "AAAA", "1", 12345, 0, 0, "2345"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ean13CheckDigit, MatchesKnownCodes) {
    // The EAN-13 check digit weights the twelve digits alternately 1 and 3; twelve zeros give 0.
    EXPECT_EQ(BarCodeTemplate::ean13CheckDigit(QStringLiteral("400638133393")), QChar(u'1'));
    EXPECT_EQ(BarCodeTemplate::ean13CheckDigit(QStringLiteral("000000000000")), QChar(u'0'));
}

TEST(RoundHalfEven, SaturatesInsteadOfOverflowing) {
    // Values beyond the qint64 range clamp to its limits, and NaN becomes 0.
    EXPECT_EQ(BarCodeTemplate::roundHalfEven(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(BarCodeTemplate::roundHalfEven(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(BarCodeTemplate::roundHalfEven(std::nan("")), 0);
    // 2.5 lies exactly halfway between 2 and 3 and goes to the even neighbour, 2.
    EXPECT_EQ(BarCodeTemplate::roundHalfEven(2.5), 2);
}

} // namespace

TEST(PlaceholderDigits, AreTheShortestRunOfTheLetter) {
    EXPECT_EQ(BarCodeTemplate::placeholderDigits(QStringLiteral("23CCCCCWWWWW"), u'W'), 5);
    EXPECT_EQ(BarCodeTemplate::placeholderDigits(QStringLiteral("23CCCCCWWWWW"), u'C'), 5);
    EXPECT_EQ(BarCodeTemplate::placeholderDigits(QStringLiteral("23CCCCCWWWWW"), u'P'), 0);
    // The W runs are two and four letters long, so only two digits fit in every run; an absent
    // letter or an empty template gives 0.
    EXPECT_EQ(BarCodeTemplate::placeholderDigits(QStringLiteral("WW1WWWW"), u'W'), 2);
    EXPECT_EQ(BarCodeTemplate::placeholderDigits(QString(), u'W'), 0);
}
