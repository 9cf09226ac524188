/*
 * Checks the PackedItemValues helpers used for typed packing values: parsing a typed number,
 * turning shelf life into an expiry day number, recognising scale command codes, refusing typed
 * values over a limit or in the wrong form, and refusing a price or weight that a barcode
 * template's digit runs cannot hold. Each test walks a table of cases and prints the input that
 * failed next to the failing expectation. The expected refusals are the exact user-facing texts,
 * including the field name and the limit.
 */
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
    // Only an optional minus sign, digits and a single point are accepted, with at least one digit
    // present; commas, exponents, hex prefixes, spaces and doubled signs are all refused.
    for (const auto& c : cases)
        EXPECT_EQ(typedNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PackedItemValuesTest, ExpiryIsShelfLifeDaysOrAStoredDate) {
    // 10 January 2024 has the day number 45301; the expiry cases below are offsets from it.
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
    // Shelf life is added as whole days: 45301 + 5 = 45306. A value with a real fraction is copied
    // as the stored date, an unreadable one gives "0", and a fraction below one millionth counts
    // as a whole number.
    for (const auto& c : cases)
        EXPECT_EQ(expiryText(QString::fromLatin1(c.shelfLife), day), QString::fromLatin1(c.expiry))
            << c.shelfLife;
}

TEST(PackedItemValuesTest, CommandCodesAreTheTenNineThousands) {
    // The accepted codes are 9000 and the nine repeated-digit codes 9111 to 9999; close neighbours
    // such as 9001, 9100 and 10000 are refused.
    for (int code : {9000, 9111, 9222, 9333, 9444, 9555, 9666, 9777, 9888, 9999})
        EXPECT_TRUE(isScaleCommand(code)) << code;
    for (int code : {0, 1, 15, 8999, 9001, 9100, 10000})
        EXPECT_FALSE(isScaleCommand(code)) << code;
}

} // namespace

namespace {

TEST(PackedItemValuesTest, TypedValuesAboveTheirLimitAreRefusedNamingIt) {
    const struct {
        const char* text;
        double limit;
        std::optional<double> value;
        const char* refusal;
        NumberForm form = NumberForm::Decimal;
    } cases[] = {
        {"99999.999", MaxWeight, 99999.999, ""},
        {"100000", MaxWeight, {}, "Неверное число в поле «Поле»: допустимо не более 99999.999"},
        {"99999999999999999999", MaxWeight, {}, "Неверное число в поле «Поле»: допустимо не более 99999.999"},
        {"99999999.99", MaxPrice, 99999999.99, ""},
        {"99999999.991", MaxPrice, {}, "Неверное число в поле «Поле»: допустимо не более 99999999.99"},
        {".", MaxPrice, {}, "Неверное число в поле «Поле»"},
        // The catalogue's forms: a price or tare without a sign, a scale code of digits only.
        {"-1.5", MaxPrice, -1.5, ""},
        {"-1.5", MaxPrice, {}, "Неверное число в поле «Поле»", NumberForm::Unsigned},
        {"1.5", MaxPrice, 1.5, "", NumberForm::Unsigned},
        {"12", 999999, 12, "", NumberForm::Whole},
        {"1.5", 999999, {}, "Неверное число в поле «Поле»", NumberForm::Whole},
        {"1000000", 999999, {}, "Неверное число в поле «Поле»: допустимо не более 999999", NumberForm::Whole},
    };
    for (const auto& c : cases) {
        const CheckedValue checked =
            checkTyped(QString::fromLatin1(c.text), QStringLiteral("Поле"), c.limit, c.form);
        EXPECT_EQ(checked.value, c.value) << c.text;
        EXPECT_EQ(checked.refusal, QString::fromUtf8(c.refusal)) << c.text;
    }
}

TEST(PackedItemValuesTest, ValuesTheBarcodeCannotCarryAreRefused) {
    const struct {
        const char* shablon;
        double price;
        double kg;
        const char* refusal;
    } cases[] = {
        {"23CCCCCWWWWW", 25, 99.999, ""},
        {"23CCCCCWWWWW", 25, 100,
         "Вес 100 кг не помещается в штрих-код «23CCCCCWWWWW»: допустимо не более 99.999 кг"},
        // A weight that rounds to the largest whole gram still fits.
        {"23CCCCCWWWWW", 25, 99.9994, ""},
        {"29WWWWCCPPPP", 99.99, 9.999, ""},
        {"29WWWWCCPPPP", 123.45, 1,
         "Цена 123.45 не помещается в штрих-код «29WWWWCCPPPP»: допустимо не более 99.99"},
        {"28SSSSSSWWWW", 1500, 6.666, ""},
        {"28SSSSSSWWWW", 1500, 7,
         "Стоимость 10500 не помещается в штрих-код «28SSSSSSWWWW»: допустимо не более 9999.99"},
        // Every run of a letter carries the value's last digits: the shortest one decides.
        {"2WWWWWW1WWWC", 25, 1,
         "Вес 1 кг не помещается в штрих-код «2WWWWWW1WWWC»: допустимо не более 0.999 кг"},
        {"26AAAAAAAAAA", 1e8, 99999.999, ""},
        {"", 25, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barcodeRefusal(QString::fromLatin1(c.shablon), c.price, c.kg), QString::fromUtf8(c.refusal))
            << c.shablon << " " << c.price << " " << c.kg;
}

} // namespace
