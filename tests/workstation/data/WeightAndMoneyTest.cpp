#include "data/Money.h"
#include "data/NumberText.h"
#include "data/Weight.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text;
    std::optional<qint64> units; // milligrams or kopecks; none: refused
};

TEST(Weight, ReadsKilogramTextToTheMilligramOrRefusesIt) {
    const TextCase cases[] = {
        {"1.234", 1234000},
        {"1,5", 1500000}, // a Russian keyboard's decimal comma
        {".5", 500000},
        {"5.", 5000000},
        {"-0.25", -250000},
        {"-0", 0},
        {"0.000001", 1},
        {"99999.999", 99999999000},
        {"1.0000000", 1000000},      // zeros below a milligram change nothing
        {"1.0000005", std::nullopt}, // half a milligram would have to be rounded
        {"0.0000001", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2.3", std::nullopt},
        {" 1", std::nullopt},
        {"1 кг", std::nullopt},
        {"+1", std::nullopt},
        {"1.0e-05", 10}, // as a table column reads back a tenth of a gram
        {"1e3", 1000000000},
        {"1e-7", std::nullopt},
        {"1e", std::nullopt},
        {"1e 3", std::nullopt},
        {"e3", std::nullopt},
        {"--1", std::nullopt},
        {"9999999999999999", std::nullopt}, // beyond 64 bits of milligrams
    };
    for (const TextCase& c : cases) {
        const std::optional<Weight> weight = Weight::fromKilogramText(QString::fromUtf8(c.text));
        EXPECT_EQ(weight ? std::optional(weight->milligrams()) : std::nullopt, c.units) << c.text;
    }
}

TEST(Money, ReadsRoubleTextToTheKopeckOrRefusesIt) {
    const TextCase cases[] = {
        {"12.5", 1250},
        {"12,50", 1250},
        {"0.01", 1},
        {"-3", -300},
        {"12.340", 1234},
        {"12.345", std::nullopt}, // half a kopeck
        {"0.005", std::nullopt},
        {"", std::nullopt},
        {"12 руб", std::nullopt},
        {",", std::nullopt},
        {"99999999999999999", std::nullopt},
    };
    for (const TextCase& c : cases) {
        const std::optional<Money> money = Money::fromRoubleText(QString::fromUtf8(c.text));
        EXPECT_EQ(money ? std::optional(money->kopecks()) : std::nullopt, c.units) << c.text;
    }
}

// Stored and printed weights and prices are the general form of the number their text parses to, so a
// value read into these types must write back exactly that text.
TEST(WeightAndMoney, WriteBackTheTextAValueWasStoredAs) {
    EXPECT_EQ(Weight::fromGrams(1234).kilogramText(), QStringLiteral("1.234"));
    EXPECT_EQ(Weight::fromGrams(-500).kilogramText(), QStringLiteral("-0.5"));
    EXPECT_EQ(Weight::fromGrams(25000).kilogramText(), QStringLiteral("25"));
    EXPECT_EQ(Money::fromKopecks(1250).roubleText(), QStringLiteral("12.5"));
    EXPECT_EQ(Money::fromKopecks(1).roubleText(), QStringLiteral("0.01"));

    QRandomGenerator random(40);
    for (int i = 0; i < 20000; ++i) {
        const qint64 whole = random.bounded(0, 100000);
        const QString weightText =
            QStringLiteral("%1.%2").arg(whole).arg(random.bounded(0, 1000000), 6, 10, QChar(u'0'));
        const std::optional<Weight> weight = Weight::fromKilogramText(weightText);
        ASSERT_TRUE(weight) << qPrintable(weightText);
        ASSERT_EQ(weight->kilogramText(), NumberText::generalForm(weightText.toDouble()))
            << qPrintable(weightText);

        const QString priceText =
            QStringLiteral("%1.%2").arg(whole).arg(random.bounded(0, 100), 2, 10, QChar(u'0'));
        const std::optional<Money> price = Money::fromRoubleText(priceText);
        ASSERT_TRUE(price) << qPrintable(priceText);
        ASSERT_EQ(price->roubleText(), NumberText::generalForm(priceText.toDouble()))
            << qPrintable(priceText);
    }
}

} // namespace
