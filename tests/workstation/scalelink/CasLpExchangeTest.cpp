/*
 * Tests the CAS LP exchange against ScriptedWire, a fake port whose replies are chosen by the
 * first byte of each write. Each test runs one exchange through run(), which spins an event loop
 * until finished fires or a timeout passes. The tests check the outcome and reading it reports,
 * the bytes it wrote, and the size of each read it made. Those read sizes show how many attempts
 * each phase took before giving up and how much was read away afterwards.
 */
#include "scalelink/CasLpExchange.h"
#include "scalelink/ScaleWire.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A port that answers each written byte from a script and counts the reads of each phase.
class ScriptedWire : public ScaleWire {
public:
    bool isOpen() const override { return open; }
    // Records the requested size before serving, so an empty read still counts as an attempt; at
    // most maxSize queued bytes are handed out and removed.
    QByteArray read(int maxSize) override {
        reads.push_back(maxSize);
        const QByteArray taken = pending.left(maxSize);
        pending.remove(0, taken.size());
        return taken;
    }
    bool write(const QByteArray& bytes) override {
        written += bytes;
        // A byte with no scripted answer queues nothing, because QHash::value returns an empty
        // array for a missing key, so the scale stays silent.
        pending += answers.value(bytes.at(0));
        return true;
    }

    bool open = true;
    QHash<char, QByteArray> answers;
    QByteArray pending;
    QByteArray written;
    std::vector<int> reads;
};

struct Result {
    CasLpExchange::Outcome outcome;
    ScaleReading reading;
};

// Returns nothing if finished was not emitted within ms milliseconds, which lets a test tell an
// exchange that ended from one that never reported.
std::optional<Result> run(CasLpExchange& exchange, int ms = 5000) {
    std::optional<Result> result;
    QEventLoop loop;
    // Connected before start() so that a finished signal emitted at once is still caught.
    QObject::connect(&exchange, &CasLpExchange::finished, &loop,
                     [&](CasLpExchange::Outcome outcome, const ScaleReading& reading) {
                         result = Result{outcome, reading};
                         loop.quit();
                     });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    exchange.start();
    loop.exec();
    return result;
}

// Passed as the decimal-point setting in every test here except the one that passes noDecimals.
const int posPoint = -1;

} // namespace

// Each version has its own attempt budget and its own request byte: V16 makes 81 handshake reads
// and then one 1-byte read, while V15 makes 121 reads and then one of 19 bytes.
TEST(CasLpExchange, SilentScaleUsesTheHandshakeBudgetThenReadsAwayTheRest) {
    const struct {
        CasLpExchange::Version version;
        std::size_t attempts;
        int discarded;
        char request;
    } cases[] = {{CasLpExchange::V16, 81, 1, char(0x01)}, {CasLpExchange::V15, 121, 19, char(0xA5)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempts);
        ScriptedWire wire;
        CasLpExchange exchange(c.version, wire, posPoint);
        const auto result = run(exchange);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, CasLpExchange::HandshakeFailed);
        // Only the request byte was written: after a failed handshake no command follows.
        EXPECT_EQ(wire.written, QByteArray(1, c.request));
        // One read per handshake attempt plus the final read that drains what is left, e.g. 81 + 1
        // = 82 for V16.
        ASSERT_EQ(wire.reads.size(), c.attempts + 1);
        EXPECT_EQ(wire.reads.back(), c.discarded);
    }
}

TEST(CasLpExchange, V16HandshakeCommandAndData) {
    ScriptedWire wire;
    // Noise before 01h is ignored; 80h after it completes the handshake.
    wire.answers[char(0x01)] = QByteArray("\x33\x01\x80", 3);
    wire.answers[char(0x89)] = QByteArray("\xAA\x40\xD2\x04\x97\x23\x00\x00\0\0\0\0\0\0\0\0", 16);
    CasLpExchange exchange(CasLpExchange::V16, wire, posPoint);
    const auto result = run(exchange);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, CasLpExchange::Reading);
    EXPECT_EQ(result->reading.grams, 1234);
    EXPECT_EQ(result->reading.priceCode, 9111);
    // The command byte is sent only after the handshake succeeded, so both bytes appear in order.
    EXPECT_EQ(wire.written, QByteArray("\x01\x89", 2));
    EXPECT_FALSE(exchange.running());
}

TEST(CasLpExchange, V16WrongSecondByteFailsAndAMissingAaStillReadsData) {
    ScriptedWire wrong;
    wrong.answers[char(0x01)] = QByteArray("\x01\x81\x55", 3);
    CasLpExchange failing(CasLpExchange::V16, wrong, posPoint);
    auto result = run(failing);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, CasLpExchange::HandshakeFailed);
    EXPECT_TRUE(wrong.pending.isEmpty()); // the byte after it was read away

    ScriptedWire noAa;
    noAa.answers[char(0x01)] = QByteArray("\x01\x80", 2);
    CasLpExchange exchange(CasLpExchange::V16, noAa, posPoint);
    result = run(exchange);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, CasLpExchange::DataShort);
    // Two handshake reads (01h, 80h), 21 waits for AAh, 51 data attempts of up to 15 bytes.
    ASSERT_EQ(noAa.reads.size(), 2u + 21u + 51u);
    EXPECT_EQ(noAa.reads.back(), 15);
}

TEST(CasLpExchange, V15AndAClosedPortEndsAtOnce) {
    ScriptedWire wire;
    wire.answers[char(0xA5)] = QByteArray("xyw", 3);
    wire.answers[char(0x06)] = QByteArray("\x00\x00\x04\xD2\0\0\0\0\0\0\0\0", 12);
    const int noDecimals = 0;
    // The expected grams depend on the decimal setting passed here, so this case uses 0 rather
    // than posPoint.
    CasLpExchange exchange(CasLpExchange::V15, wire, noDecimals);
    auto result = run(exchange);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, CasLpExchange::Reading);
    EXPECT_EQ(result->reading.grams, 1234000);
    EXPECT_EQ(wire.written, QByteArray("\xA5\x06", 2));

    ScriptedWire closing;
    CasLpExchange gone(CasLpExchange::V15, closing, posPoint);
    // The port closes 20 ms into the exchange; an empty result below shows that finished was never
    // emitted, and running() shows the exchange still stopped.
    QTimer::singleShot(20, [&] { closing.open = false; });
    result = run(gone, 1000);
    EXPECT_FALSE(result);
    EXPECT_FALSE(gone.running());
}
