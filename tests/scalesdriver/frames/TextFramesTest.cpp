/*
 * Tests the text side of the scale frame decoders: first the two number-field readers against a
 * table of field texts and shapes, then each scale type's decoder against whole frames, then the
 * Sbarco event text. Every table row carries its own name, which the instantiation hands to gtest
 * as the test name, so a failure names the row. A decoder returns a Decoded whose outcome says
 * whether the frame is a reading, a final answer or invalid. Its weight, stability and result are
 * compared only for rows that are not Invalid. The readers and decoders are free functions with no
 * shared state, so the rows can run in any order.
 */
#include "TextFrames.h"
#include "ResultPrinter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using enum ScalesResult;

using textframes::Decoded;
using textframes::Outcome;

// One field text, the shape it is read with, and the two expected readings: the displayed value,
// and that value times 1000. An empty optional means the field must be refused.
struct NumberCase {
    const char* name;
    std::string text;
    textframes::NumberShape shape;
    std::optional<double> displayed;
    std::optional<double> thousandths;
};

class NumberReadingTest : public testing::TestWithParam<NumberCase> {};

// A field is read whole or not at all: a number read up to a damaged byte would be another weight.
TEST_P(NumberReadingTest, ReadsAFieldThatIsWhollyANumber) {
    // Both readers get the same text and shape, so they must agree on which fields are refused.
    const NumberCase& c = GetParam();
    EXPECT_EQ(textframes::readDisplayed(c.text, c.shape), c.displayed);
    EXPECT_EQ(textframes::readThousandths(c.text, c.shape), c.thousandths);
}

// The default shape takes no unit letters after the number and no blanks between a sign and its
// digits.
constexpr textframes::NumberShape kPlain{};
// Letters may follow the digits, and then blanks, as in "  1.234kg "; with kPlain the same field
// is refused.
constexpr textframes::NumberShape kWithUnit{.unitMayFollow = true};
// Blanks may sit between a leading minus and the digits: "-    5" reads as -5, or -5000 in
// thousandths, while kPlain refuses "- 5".
constexpr textframes::NumberShape kSignAtTheEdge{.blanksAfterSign = true};

// Thousandths are cut toward zero on the decimal digits: -1.23456 gives -1234, not -1235. Each
// refusal row holds exactly one defect, such as a second point, a blank or tab, a plus sign, or a
// point with no digit on one side.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberReadingTest,
    testing::Values(NumberCase{"LeadingBlanks", "    1.234", kPlain, 1.234, 1234},
                    NumberCase{"UnitWhereOneMayFollow", "  1.234kg ", kWithUnit, 1.234, 1234},
                    NumberCase{"UnitWhereNoneMayFollow", "  1.234kg", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"UnknownUnit", "  1.23gkg", kWithUnit, std::nullopt, std::nullopt},
                    NumberCase{"BlankBeforeTheUnit", "1.23 kg", kWithUnit, std::nullopt, std::nullopt},
                    NumberCase{"Negative", "-0.050", kPlain, -0.05, -50},
                    NumberCase{"SignAtTheDisplaysEdge", "-    5", kSignAtTheEdge, -5, -5000},
                    NumberCase{"BlankAfterTheSign", "- 5", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"PlusSign", "+12", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"PointFirst", ".5", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"PointLast", "7.", kPlain, std::nullopt, std::nullopt},
                    // Truncated toward zero on the decimal digits, never rounded.
                    NumberCase{"MoreDecimalsAreCut", "-1.23456", kPlain, -1.23456, -1234},
                    // 1.005 has no exact binary form; multiplying it by 1000 gives 1004.999...
                    NumberCase{"DecimalExactThousandths", "1.005", kPlain, 1.005, 1005},
                    NumberCase{"SecondPoint", "1.2.3", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"ByteInsideTheNumber", "1.2?4", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"BlankInsideTheNumber", "1 234", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"TrailingBlank", "1.23 ", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"Tab", "\t1.234", kPlain, std::nullopt, std::nullopt},
                    NumberCase{"NoDigits", "  -.kg", kWithUnit, std::nullopt, std::nullopt},
                    NumberCase{"Empty", "", kPlain, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// The reader must treat the point as the decimal separator whatever LC_NUMERIC the process has.
TEST(NumberReading, IgnoresTheCommaLocaleOfTheHost) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name returned by setlocale may be overwritten by the next setlocale call, so it is
    // copied before the locale is changed.
    std::string saved = previous ? previous : "C";
    // Two common comma locales are tried. If neither is installed, both calls have failed and left
    // the locale unchanged, so skipping without restoring is harmless.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma locale installed";
    EXPECT_EQ(textframes::readDisplayed("1.05"), 1.05);
    // Restoring runs even when the expectation above fails, because EXPECT_EQ does not return
    // early.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

using DecoderFn = Decoded (*)(const std::uint8_t*, std::size_t);

// The weight is in whatever unit the decoder returns: some decoders give the displayed value (Keli
// 1.234), others thousandths (R320 "0.125" gives 125). stable is 1 or 0, and result is the
// ScalesResult the decoder sets.
struct FrameCase {
    const char* name;
    DecoderFn decode;
    std::string frame;
    Outcome outcome;
    double weight;
    int stable;
    ScalesResult result;
};

class TextFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(TextFrameTest, Decodes) {
    const FrameCase& c = GetParam();
    Decoded d = c.decode(reinterpret_cast<const std::uint8_t*>(c.frame.data()), c.frame.size());
    EXPECT_EQ(d.outcome, c.outcome);
    // Invalid rows carry zero placeholders in the other fields; these are not compared.
    if (c.outcome != Outcome::Invalid) {
        EXPECT_EQ(d.weight, c.weight);
        EXPECT_EQ(d.stable, c.stable);
        EXPECT_EQ(d.result, c.result);
    }
}

// In type 7, the six digits are scaled by the code byte before being taken in thousandths.
// "0012343" is 001234 with code 3, so 1.234 and then 1234. Code 0 gives 1234, then 1234000.
// "-0012341" gives -123.4, then -123400. Type 3 rows show that N makes the reading negative and
// refuses a minus after it. E keeps the number as a Final Refused answer, while another letter
// gives Final with weight 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, TextFrameTest,
    testing::Values(
        // Type 16: length bounded by ETX, at least 11 bytes, led by STX N W colon.
        FrameCase{"KeliWeight", textframes::decodeKeli, "\x02NW:1.234kg\x03", Outcome::Reading, 1.234, 1, Ok},
        FrameCase{"KeliTenBytesIsTooShort", textframes::decodeKeli, "\x02NW:1.2kg\x03", Outcome::Invalid, 0,
                  0, NoAnswer},
        FrameCase{"KeliWrongLead", textframes::decodeKeli, "\x02GW:1.234kg\x03", Outcome::Invalid, 0, 0,
                  NoAnswer},
        FrameCase{"KeliNoNumber", textframes::decodeKeli, "\x02NW:-----kg\x03", Outcome::Invalid, 0, 0,
                  NoAnswer},
        // Type 11: the field is wholly a number; a blank field ends the weighing.
        FrameCase{"R320BlanksSkipped", textframes::decodeR320, "20050026:   0.125\r\n", Outcome::Reading, 125,
                  0, Ok},
        FrameCase{"R320BlanksInsideTheNumber", textframes::decodeR320, "20050026:- 1 .5\r\n",
                  Outcome::Invalid, 0, 0, NoAnswer},
        FrameCase{"R320BlankDisplayEnds", textframes::decodeR320, "20050026:       \r\n", Outcome::Final, 0,
                  0, NoAnswer},
        FrameCase{"R320NoLineEnd", textframes::decodeR320, "20050026:  0.125\n\r", Outcome::Invalid, 0, 0,
                  NoAnswer},
        // Type 8.
        FrameCase{"A12Negative", textframes::decodeA12, "wn   -0.050\r\n", Outcome::Reading, -50, 1, Ok},
        FrameCase{"A12NoLineEnd", textframes::decodeA12, "wn   -0.050\r\r", Outcome::Invalid, 0, 0, NoAnswer},
        // Type 7: byte 10 says how many of the six digits are decimals.
        FrameCase{"A9Code3", textframes::decodeA9, "\x02@D 0012343kg\x03", Outcome::Reading, 1234, 0, Ok},
        FrameCase{"A9Code0", textframes::decodeA9, "\x02@D 0012340kg\x03", Outcome::Reading, 1234000, 0, Ok},
        FrameCase{"A9Code1", textframes::decodeA9, "\x02@D-0012341kg\x03", Outcome::Reading, -123400, 0, Ok},
        FrameCase{"A9BlankAmongTheDigits", textframes::decodeA9, "\x02@D 12 4562kg\x03", Outcome::Invalid, 0,
                  0, NoAnswer},
        FrameCase{"A9NotD", textframes::decodeA9, "\x02@E 0012343kg\x03", Outcome::Invalid, 0, 0, NoAnswer},
        // Type 9: the sign at the display's left edge, the number right-aligned.
        FrameCase{"AxisPadded", textframes::decodeAxisBtu, "     1.234 kg \r\n", Outcome::Reading, 1234, 1,
                  Ok},
        FrameCase{"AxisSignInFront", textframes::decodeAxisBtu, "-    1.234 kg \r\n", Outcome::Reading, -1234,
                  1, Ok},
        FrameCase{"AxisTwoNumbers", textframes::decodeAxisBtu, " 99 -0.500 kg \r\n", Outcome::Invalid, 0, 0,
                  NoAnswer},
        FrameCase{"AxisBlankDisplay", textframes::decodeAxisBtu, "           kg \r\n", Outcome::Invalid, 0, 0,
                  NoAnswer},
        // Type 3: the status letter decides the sign and the result.
        FrameCase{"Tb1W", textframes::decodeTb1, "R01W 1.234\r\n", Outcome::Reading, 1.234, 0, Ok},
        FrameCase{"Tb1WMinus", textframes::decodeTb1, "R01W-1.234\r\n", Outcome::Reading, -1.234, 0, Ok},
        FrameCase{"Tb1N", textframes::decodeTb1, "R01N 0.050\r\n", Outcome::Reading, -0.05, 0, Ok},
        FrameCase{"Tb1CrAtEleven", textframes::decodeTb1, "R01W 12.345\r", Outcome::Reading, 12.345, 0, Ok},
        FrameCase{"Tb1MinusAfterN", textframes::decodeTb1, "R01N-0.050\r\n", Outcome::Invalid, 0, 0,
                  NoAnswer},
        FrameCase{"Tb1ErrorKeepsNumber", textframes::decodeTb1, "R01E 1.234\r\n", Outcome::Final, 1.234, 0,
                  Refused},
        FrameCase{"Tb1OtherStatus", textframes::decodeTb1, "R01O 1.234\r\n", Outcome::Final, 0, 0, Refused},
        FrameCase{"Tb1NoCr", textframes::decodeTb1, "R01W 1.2345\n", Outcome::Invalid, 0, 0, NoAnswer},
        // Type 2.
        FrameCase{"TbeWeight", textframes::decodeTbe, "    -1.234kg\r\n", Outcome::Reading, -1234, 0, Ok},
        FrameCase{"TbeCrOnly", textframes::decodeTbe, "     1.234kg \r", Outcome::Reading, 1234, 0, Ok},
        FrameCase{"TbeBlank", textframes::decodeTbe, "           kg\r", Outcome::Final, 0, 0, NoAnswer},
        FrameCase{"TbeNoEnd", textframes::decodeTbe, "     1.234kg\n\n", Outcome::Invalid, 0, 0, NoAnswer},
        // Type 12: the seven bytes are digits and at most one point; the digits without the point, times
        // 1000.
        FrameCase{"Ds2PointDropped", textframes::decodeDs2,
                  "\x02"
                  "AD 000.125kg\x03",
                  Outcome::Reading, 125000, 0, Ok},
        FrameCase{"Ds2Negative", textframes::decodeDs2,
                  "\x02"
                  "AD-001.234kg\x03",
                  Outcome::Reading, -1234000, 0, Ok},
        FrameCase{"Ds2DigitThenLetters", textframes::decodeDs2,
                  "\x02"
                  "AD 5xxxxxxkg\x03",
                  Outcome::Invalid, 0, 0, NoAnswer},
        FrameCase{"Ds2NoDigits", textframes::decodeDs2,
                  "\x02"
                  "AD xxxxxxxkg\x03",
                  Outcome::Invalid, 0, 0, NoAnswer},
        FrameCase{"Ds2NotEtx", textframes::decodeDs2,
                  "\x02"
                  "AD 001.234kg\x04",
                  Outcome::Invalid, 0, 0, NoAnswer},
        // Type 19: CR LF of the line before, then the line.
        FrameCase{"JadeverStable", textframes::decodeJadever, "\r\nST GS +     1.234kg\r\n", Outcome::Reading,
                  1.234, 1, Ok},
        FrameCase{"JadeverNegativeUnstable", textframes::decodeJadever, "\r\nUS GS -     0.050kg\r\n",
                  Outcome::Reading, -0.05, 0, Ok},
        FrameCase{"JadeverNoBlankAtFour", textframes::decodeJadever, "\r\nST#GS +     1.234kg\r\n",
                  Outcome::Invalid, 0, 0, NoAnswer},
        FrameCase{"JadeverNoNumber", textframes::decodeJadever, "\r\nST GS +     -----kg\r\n",
                  Outcome::Invalid, 0, 0, NoAnswer},
        // A CR in noise is seldom the end of a line: the LF that follows every line end is not there.
        FrameCase{"JadeverNoLineEndBefore", textframes::decodeJadever, "\r#ST GS +     1.234kg\r\n",
                  Outcome::Invalid, 0, 0, NoAnswer}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// Each CR-ended field is copied with its leading blanks and followed by a semicolon. The final LF
// is dropped, giving "  1.234; 150.00; 185.10;".
TEST(SbarcoFrame, EventTextIsTheThreeFieldsEachEndedBySemicolon) {
    std::string frame = "  1.234\r 150.00\r 185.10\r\n";
    auto text =
        textframes::sbarcoEventText(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "  1.234; 150.00; 185.10;");
    // Rotating the frame by three bytes keeps every byte but moves the field ends, so the frame no
    // longer ends with CR LF and must be refused.
    std::string shifted = frame.substr(3) + frame.substr(0, 3);
    EXPECT_FALSE(
        textframes::sbarcoEventText(reinterpret_cast<const std::uint8_t*>(shifted.data()), shifted.size()));
}

} // namespace
