/*
 * Checks the data layer's text and number helpers. It covers the general number form and the
 * parsing of typed numbers into SQL values, day-serial dates, Windows-1251 encoding and decoding
 * measured against Qt's own converters, and the doubling of single quotes. Each test builds its
 * own inputs and shares no state with the others.
 */
#include "data/AnsiText.h"
#include "data/DateSerial.h"
#include "data/DbError.h"
#include "data/NumberText.h"
#include "data/QuoteSqlText.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(NumberText, GeneralForm) {
    // As a double, 0.1 + 0.2 is 0.30000000000000004; at fifteen significant digits it prints as
    // "0.3", and whole values lose their ".0".
    const std::pair<double, const char*> cases[] = {{45000.5, "45000.5"}, {25.0, "25"},       {0.01, "0.01"},
                                                    {-3.25, "-3.25"},     {0.1 + 0.2, "0.3"}, {0.0, "0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NumberText::generalForm(value), text) << text;
    // The form is printf's "%.15g", as Qt writes it, for numbers of every size.
    QRandomGenerator random(11);
    for (int i = 0; i < 20000; ++i) {
        // generateDouble lies in [0, 1), so mantissas fall in [-0.5, 0.5); bounded excludes its
        // upper end, so exponents run from -80 to 79. Seed 11 draws the same values on every run.
        const double value = std::ldexp(random.generateDouble() - 0.5, random.bounded(-80, 80));
        ASSERT_EQ(NumberText::generalForm(value), QString::number(value, 'g', 15)) << value;
    }
}

TEST(NumberText, PlainNumbersBindAsTheLiteralWould) {
    EXPECT_EQ(NumberText::toSqlNumber("42"), SqlValue(qint64(42)));
    EXPECT_EQ(NumberText::toSqlNumber(" -7 "), SqlValue(qint64(-7)));
    EXPECT_EQ(NumberText::toSqlNumber("25.0"), SqlValue(25.0));
    EXPECT_EQ(NumberText::toSqlNumber("0.010"), SqlValue(0.01));
    EXPECT_EQ(NumberText::toSqlNumber("1e-05"), SqlValue(1e-05));
    // Twenty nines exceed the qint64 range, so the text binds as the double 1e20 rather than
    // failing.
    EXPECT_EQ(NumberText::toSqlNumber("99999999999999999999"), SqlValue(1e20));

    // Each text must throw a DbError carrying the message checked below; returning normally is
    // reported as a failure.
    for (const char* bad : {"", " ", "1,5", "1 OR 1=1", "abc", "0x10", "1;", "--1", "."}) {
        try {
            NumberText::toSqlNumber(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8("не является числом"))) << bad;
        }
    }
}

TEST(DateSerial, ConvertsBothWays) {
    // Serial 0 is midnight of 1899-12-30, and the fraction is the part of the day: 45000.5 is noon
    // of day 45000, 45351.25 is 06:00, and -1.0 is the day before.
    const std::pair<QDateTime, double> cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(2023, 3, 15), QTime(12, 0)), 45000.5},
        {QDateTime(QDate(2024, 2, 29), QTime(6, 0)), 45351.25},
        {QDateTime(QDate(1899, 12, 29), QTime(0, 0)), -1.0},
    };
    for (const auto& [dateTime, serial] : cases) {
        EXPECT_DOUBLE_EQ(DateSerial::fromDateTime(dateTime), serial) << serial;
        EXPECT_EQ(DateSerial::toDateTime(serial), dateTime) << serial;
    }
    // A serial computed from a time of day comes back to the millisecond.
    const QDateTime odd(QDate(2024, 7, 1), QTime(23, 59, 59, 999));
    EXPECT_EQ(DateSerial::toDateTime(DateSerial::fromDateTime(odd)), odd);
}

TEST(AnsiText, EncodesCyrillicAndRefusesTheRest) {
    EXPECT_EQ(AnsiText::encode(QString::fromUtf8("Ёж№")), QByteArray("\xA8\xE6\xB9"));
    EXPECT_EQ(AnsiText::decode("\xA8\xE6\xB9"), QString::fromUtf8("Ёж№"));
    for (const char* bad : {"日本", "é", "λ"}) {
        const QString text = QString::fromUtf8(bad);
        try {
            AnsiText::encode(text);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(text)) << bad;
        }
        // A refused text leaves nothing behind for the next one.
        EXPECT_EQ(AnsiText::encode("ok"), QByteArray("ok"));
    }
}

// Decoding uses a table of the code page's characters; it must read every byte as Qt's converter does,
// alone and within a text.
TEST(AnsiText, DecodesEveryByteAsQtsConverter) {
    // The reference converter keeps state between calls, so it is reset after each byte and no
    // byte's result depends on the one before.
    QStringDecoder reference("windows-1251");
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        EXPECT_EQ(AnsiText::decode(one), reference.decode(one)) << byte;
        reference.resetState();
        everyByte += one;
    }
    EXPECT_EQ(AnsiText::decode(everyByte), reference.decode(everyByte));
    EXPECT_EQ(AnsiText::decode(QByteArray()), QString());
}

// A server's UTF-8 texts become the bytes Qt's converter makes of them, without the converter's cost for
// the usual texts: ASCII handed back as it is, every character of the code page by a table.
TEST(AnsiText, ReadsUtf8AsQtsConverter) {
    const auto reference = [](const QByteArray& utf8) {
        QStringEncoder encoder("windows-1251");
        return QByteArray(encoder.encode(QString::fromUtf8(utf8)));
    };
    // One scratch array serves every call below; each result is copied out with toByteArray before
    // the next call.
    QByteArray scratch;
    const QByteArray texts[] = {"",
                                "plain 123",
                                "Сыр «Российский» №5, 1 кг",
                                "ЁёЇїҐґ€™…–—",
                                "日本 é λ",
                                "emoji \xF0\x9F\x98\x80 and text",
                                "bad \xFF\xFE bytes",
                                "cut \xD0",
                                "overlong \xC0\xAF"};
    for (const QByteArray& text : texts)
        EXPECT_EQ(AnsiText::fromUtf8(text, scratch).toByteArray(), reference(text)) << text.constData();
    const QByteArray ascii("no copy");
    // Pure ASCII comes back pointing into the input itself, so nothing is copied.
    EXPECT_EQ(AnsiText::fromUtf8(ascii, scratch).data(), ascii.constData());
    // Each code point from 0x80 to 0x22FF is tried alone; ASSERT stops at the first mismatch
    // instead of reporting thousands of them.
    for (char32_t character = 0x80; character < 0x2300; ++character) {
        const QByteArray utf8 = QString::fromUcs4(&character, 1).toUtf8();
        ASSERT_EQ(AnsiText::fromUtf8(utf8, scratch).toByteArray(), reference(utf8)) << int(character);
    }
}

TEST(QuoteSqlText, DoublesSingleQuotesAndKeepsCyrillic) {
    EXPECT_EQ(QuoteSqlText(""), "");
    EXPECT_EQ(QuoteSqlText("'"), "''");
    EXPECT_EQ(QuoteSqlText(QString::fromUtf8("/дом/O'Neil's.sl3")), QString::fromUtf8("/дом/O''Neil''s.sl3"));
}

} // namespace
