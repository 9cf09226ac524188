/*
 * Checks the scalereplies readers against raw reply bytes of each polled scale type, and also
 * checks the CAS LP data decoders and textframes::roundedThousandths. Each reader takes the bytes
 * received so far and returns a ScaleReading. The reading's kind is Good, Incomplete, Failed or
 * BrokenFrame, and it also carries the grams and the number of bytes consumed. One table drives
 * most frame cases through a common loop. In the expectations, a posPoint of 1 multiplies 12345 by
 * 100 and 0 multiplies 1234 by 1000, while -1 leaves BTA-60 digits as sent and lets a BH frame's
 * decimal code choose the scale.
 */
#include "scalelink/ScaleReplies.h"

#include "TextFrames.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds raw bytes from small ints so frames can hold bytes a string literal cannot, such as 0x00
// inside a frame. Each value is narrowed to char, so callers keep values within 0..255.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray data;
    for (int v : values)
        data.append(char(v));
    return data;
}

// One row of the reader table: the reader to call, the bytes received and what the reader must
// report. grams and consumed default to 0 and are compared only for some kinds, as the loop below
// shows.
struct ReplyCase {
    const char* name;
    std::function<ScaleReading(const QByteArray&)> read;
    QByteArray received;
    ScaleReading::Kind kind;
    int grams = 0;
    int consumed = 0;
};

// Binds the configured decimal-point position, so readers that take a posPoint argument fit the
// table's one-argument read.
const auto bta60 = [](int posPoint) {
    return [posPoint](const QByteArray& r) {
        return scalereplies::readBta60(r, posPoint);
    };
};
const auto bh = [](int posPoint) {
    return [posPoint](const QByteArray& r) {
        return scalereplies::readBhCi(r, posPoint);
    };
};
const auto a12e = [](const QByteArray& r) {
    return scalereplies::readA12e(r);
};
const auto tbe = [](const QByteArray& r) {
    return scalereplies::readTbe(r);
};
const auto r320 = [](const QByteArray& r) {
    return scalereplies::readR320(r);
};

// A whole BTA-60 frame is 18 bytes: six weight digits and six price digits, both units first, then
// six zero bytes. The price defaults to all zeros, so a 17-byte prefix is still Incomplete.
QByteArray bta60Frame(std::initializer_list<int> weight,
                      std::initializer_list<int> price = {0, 0, 0, 0, 0, 0}) {
    QByteArray frame = bytes(weight) + bytes(price);
    frame.append(6, char(0));
    return frame;
}

} // namespace

TEST(ScaleReplies, FramesOfThePolledTypes) {
    // Worked examples: {5,4,3,2,1,0} read units first is 012345, so 12345 g. The BH digits 001234
    // with decimal code 0x02 give 12340 g, and 000007 with code 0x03 gives 7 g. A minus inside BH
    // digits drops the digits before it, so 12-034 gives -34. A12E rounds half a thousandth to
    // even: 0.00050 kg is 0 and 0.00150 kg is 2. The last R320 row consumes only the first 7-byte
    // reply and leaves the second queued.
    const ReplyCase cases[] = {
        {"BTA-60 digits units first, grams as sent", bta60(-1), bta60Frame({5, 4, 3, 2, 1, 0}),
         ScaleReading::Good, 12345, 18},
        {"BTA-60 with one decimal set", bta60(1), bta60Frame({5, 4, 3, 2, 1, 0}), ScaleReading::Good, 1234500,
         18},
        {"BTA-60 short frame still arriving", bta60(-1), bta60Frame({5, 4, 3, 2, 1, 0}).left(17),
         ScaleReading::Incomplete},
        {"BTA-60 byte above nine is no digit", bta60(-1), bta60Frame({5, 4, 0x33, 2, 1, 0}),
         ScaleReading::Failed, 0, 18},
        {"BH frame with its decimal code", bh(-1),
         bytes({0x3C, 0x00, '0', '0', '1', '2', '3', '4', 0x02, 0x3E}), ScaleReading::Good, 12340, 10},
        {"BH minus restarts the number", bh(-1),
         bytes({0x3C, 0x00, '1', '2', '-', '0', '3', '4', 0x03, 0x3E}), ScaleReading::Good, -34, 10},
        {"BH setting overrides the frame's decimals", bh(0),
         bytes({0x3C, 0x00, '0', '0', '1', '2', '3', '4', 0x02, 0x3E}), ScaleReading::Good, 1234000, 10},
        {"BH junk before the frame is skipped", bh(-1),
         bytes({0x11, 0x22, 0x3C, 0x00, '0', '0', '0', '0', '0', '7', 0x03, 0x3E}), ScaleReading::Good, 7,
         12},
        {"BH wrong closing byte", bh(-1), bytes({0x3C, 0x00, '0', '0', '1', '2', '3', '4', 0x02, 0x3F}),
         ScaleReading::Failed, 0, 10},
        {"BH lone minus is no number", bh(-1), bytes({0x3C, 0x00, '1', '2', '3', '4', '5', '-', 0x02, 0x3E}),
         ScaleReading::Failed, 0, 10},
        {"BH without the frame start", bh(-1), QByteArray("0012340>"), ScaleReading::Incomplete},
        {"A12E reading", a12e, QByteArray("wn001.234kg\r\n"), ScaleReading::Good, 1234, 13},
        {"A12E negative", a12e, QByteArray("wn-00.500kg\r\n"), ScaleReading::Good, -500, 13},
        {"A12E space among the digits", a12e, QByteArray("wn 01.234kg\r\n"), ScaleReading::Failed, 0, 13},
        {"A12E lone point", a12e, QByteArray("wn......kgg\r\n"), ScaleReading::Failed, 0, 13},
        {"A12E lone minus", a12e, QByteArray("wn-------kg\r\n"), ScaleReading::Failed, 0, 13},
        {"A12E no line end", a12e, QByteArray("wn001.234kg\n\r"), ScaleReading::BrokenFrame, 0, 13},
        {"A12E exact half goes to even", a12e, QByteArray("wn0.00050kg\r\n"), ScaleReading::Good, 0, 13},
        {"A12E half above even rounds up", a12e, QByteArray("wn0.00150kg\r\n"), ScaleReading::Good, 2, 13},
        {"TBE three spaces then the weight", tbe, QByteArray("    1.234 kg\r\n"), ScaleReading::Good, 1234,
         14},
        {"TBE blank display", tbe, QByteArray("          kg\r\n"), ScaleReading::Failed, 0, 14},
        {"TBE wrong line end", tbe, QByteArray("    1.234 kg\n\n"), ScaleReading::BrokenFrame, 0, 14},
        {"TBE two numbers glued", tbe, QByteArray("   1.2-34 kg\r\n"), ScaleReading::Failed, 0, 14},
        {"R320 negative after the colon", r320, QByteArray("20050026:  - 0.500 kg\r\n"), ScaleReading::Good,
         -500, 23},
        {"R320 no number", r320, QByteArray("20050026:  kg\r\n"), ScaleReading::Failed, 0, 15},
        {"R320 line end missing so far", r320, QByteArray("20050026:  1.000"), ScaleReading::Incomplete},
        {"R320 lone minus", r320, QByteArray("20050026: -\r\n"), ScaleReading::Failed, 0, 13},
        {"R320 second reply stays queued", r320, QByteArray("1:1.5\r\n2:2.5\r\n"), ScaleReading::Good, 1500,
         7},
    };
    // grams are compared only for Good readings. consumed is not compared for Incomplete readings,
    // because those rows give no count.
    for (const ReplyCase& c : cases) {
        // Tags each failure with the row's name, since all rows run inside one test.
        SCOPED_TRACE(c.name);
        const ScaleReading reading = c.read(c.received);
        EXPECT_EQ(reading.kind, c.kind);
        if (c.kind == ScaleReading::Good) {
            EXPECT_EQ(reading.grams, c.grams);
        }
        if (c.kind != ScaleReading::Incomplete) {
            EXPECT_EQ(reading.consumed, c.consumed);
        }
    }
}

TEST(ScaleReplies, Bta60PriceFieldReadAndWritten) {
    const ScaleReading reading =
        scalereplies::readBta60(bta60Frame({0, 0, 5, 0, 0, 0}, {1, 1, 1, 9, 0, 0}), -1);
    ASSERT_EQ(reading.kind, ScaleReading::Good);
    // The price digits {1,1,1,9,0,0} read units first as 009111, so priceCode is 9111.
    EXPECT_EQ(reading.priceCode, 9111);
    // Six digits units first: the workstation writes the whole code, not five digits and a zero.
    EXPECT_EQ(scalereplies::bta60PriceWrite(123456), bytes({0, 0, 2, 6, 5, 4, 3, 2, 1}));
}

TEST(ScaleReplies, CasLpData) {
    // Status 40h (stable), weight 1234 little-endian, price field 9111.
    const QByteArray v16 = bytes({0x40, 0xD2, 0x04, 0x97, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The weight bytes D2 04 are little-endian 0x04D2 = 1234, and the price bytes 97 23 are 0x2397
    // = 9111. posPoint -1 leaves 1234 as the grams.
    ScaleReading reading = scalereplies::decodeCasLp16Data(v16, -1);
    ASSERT_EQ(reading.kind, ScaleReading::Good);
    EXPECT_EQ(reading.grams, 1234);
    EXPECT_EQ(reading.priceCode, 9111);
    EXPECT_TRUE(reading.stable);

    QByteArray negative = v16;
    // Status 0x80 instead of 0x40 makes the weight negative and clears stable. posPoint 2 then
    // scales 1234 tenfold to -12340.
    negative[0] = char(0x80);
    reading = scalereplies::decodeCasLp16Data(negative, 2);
    EXPECT_EQ(reading.grams, -12340);
    EXPECT_FALSE(reading.stable);

    // Overload (above 99999) reads as 1 before the scaling.
    const QByteArray v15 = bytes({0x00, 0x01, 0xE2, 0x40, 0, 0, 0, 0, 0, 0, 0, 0});
    // The LP 1.5 weight is four big-endian bytes. 0x0001E240 is 123456, which is over 99999, so it
    // reads as 1, and posPoint 0 turns that into 1000. This data yields priceCode 0.
    EXPECT_EQ(scalereplies::decodeCasLp15Data(v15, -1).grams, 1);
    EXPECT_EQ(scalereplies::decodeCasLp15Data(v15, 0).grams, 1000);
    EXPECT_EQ(scalereplies::decodeCasLp15Data(v15, 0).priceCode, 0);
    // FF FF FF 9C is -100 as a signed 32-bit number. With posPoint 3 it stays -100.
    const QByteArray minus = bytes({0xFF, 0xFF, 0xFF, 0x9C, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(scalereplies::decodeCasLp15Data(minus, 3).grams, -100);
    // A garbled huge negative number does not wrap into a weight.
    const QByteArray huge = bytes({0x80, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(scalereplies::decodeCasLp15Data(huge, 0).kind, ScaleReading::Failed);
}

// A text made of an optional leading minus, digits and at most one point gives thousandths rounded
// half to even: 0.0025 is 2, 0.0035 is 4 and 0.00251 is 3. A plus sign, a leading space, a lone
// sign or point, or an empty text give no value.
TEST(ScaleReplies, RoundedThousandthsTakesOnlyWholeNumbers) {
    struct {
        const char* text;
        std::optional<long long> thousandths;
    } const cases[] = {
        {"1.234", 1234}, {"-0.5", -500}, {"12", 12000},  {".5", 500}, {"1.", 1000},
        {"0.0025", 2},   {"0.0035", 4},  {"0.00251", 3}, {"-", {}},   {".", {}},
        {"", {}},        {"1-2", {}},    {"1.2.3", {}},  {"+1", {}},  {" 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textframes::roundedThousandths(c.text), c.thousandths);
    }
}
