#include "packing/PackedItemValues.h"

#include <gtest/gtest.h>

namespace {

using namespace PackedItemValues;

TEST(PackedItemValuesTest, TypedNumbersAllowDigitsAndOnePoint) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.25", 1.25}, {"0", 0.0},  {"5.", 5.0}, {".5", 0.5}, {"-0.3", -0.3}, {".", {}},   {"", {}},
        {"1.2.3", {}},  {"1,5", {}}, {"abc", {}}, {"1e3", {}}, {" 1", {}},     {"--1", {}}, {"0x10", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typedNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PackedItemValuesTest, ExpiryIsShelfLifeDaysOrAStoredDate) {
    const qint64 day = daySerial(QDate(2024, 1, 10));
    EXPECT_EQ(day, 45301);
    const struct {
        const char* shelfLife;
        const char* expiry;
    } cases[] = {
        {"", "0"},              // no shelf life
        {"5", "45306"},         // days after packing
        {"5.0", "45306"},       // as the engine reads a whole real
        {"0", "45301"},         // the same day
        {"45310.5", "45310.5"}, // a full date with a time is copied
        {"5.0000001", "45306"}, // less than a millionth of a day is no fraction
        {"not a number", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expiryText(QString::fromLatin1(c.shelfLife), day), QString::fromLatin1(c.expiry))
            << c.shelfLife;
}

TEST(PackedItemValuesTest, CommandCodesAreTheTenNineThousands) {
    for (int code : {9000, 9111, 9222, 9333, 9444, 9555, 9666, 9777, 9888, 9999})
        EXPECT_TRUE(isScaleCommand(code)) << code;
    for (int code : {0, 1, 15, 8999, 9001, 9100, 10000})
        EXPECT_FALSE(isScaleCommand(code)) << code;
}

} // namespace
