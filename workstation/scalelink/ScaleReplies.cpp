/*
 * Builds the request bytes for each polled type and parses replies out of the input collected so
 * far. Each parser reports how many bytes the reply took, so ScaleLink can drop them. While a
 * frame is not all there, a parser returns Incomplete with nothing consumed. Once a frame has
 * arrived but cannot be read, the parser returns Failed or BrokenFrame with the bytes counted as
 * consumed, so the bad bytes leave the input. Binary weights are raw integers multiplied by a
 * factor taken from the decimals count, and text weights go through
 * textframes::roundedThousandths. The two decoders at the end take data that has already been
 * collected.
 */
#include "ScaleReplies.h"

#include "BinaryFrames.h"
#include "TextFrames.h"

#include <climits>
#include <string>

namespace scalereplies {
namespace {

// Read as unsigned, bytes above 0x7F compare as 128..255 rather than as negative numbers, which
// the digit check in readBta60 depends on.
const std::uint8_t* bytes(const QByteArray& data) {
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

// The reading keeps its defaults of 0 grams, no price code and stable true.
ScaleReading failed(int consumed, ScaleReading::Kind kind = ScaleReading::Failed) {
    ScaleReading reading;
    reading.kind = kind;
    reading.consumed = consumed;
    return reading;
}

ScaleReading incomplete() {
    return failed(0, ScaleReading::Incomplete);
}

ScaleReading good(long long grams, int consumed) {
    // A number no scale can weigh is a garbled frame, not a weight.
    if (grams > INT_MAX || grams < -INT_MAX)
        return failed(consumed);
    ScaleReading reading;
    reading.kind = ScaleReading::Good;
    reading.grams = static_cast<int>(grams);
    reading.consumed = consumed;
    return reading;
}

bool isNumberChar(char c) {
    return c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// The rounded number is used as grams; an empty result becomes a failed reading that still
// consumes the frame.
ScaleReading gramsOfText(const std::string& text, int consumed) {
    const auto thousandths = textframes::roundedThousandths(text);
    return thousandths ? good(*thousandths, consumed) : failed(consumed);
}

// The reply that follows the first `sync` byte, when `size` bytes of it have arrived; null otherwise.
// Bytes before the sync byte are what the reading loop reads and drops.
const char* afterSync(const QByteArray& received, char sync, int size, int& consumed) {
    // For example, with the input "xx<123456789" and size 9, the sync byte is at 2, consumed is 12
    // and the pointer is at "1". With one byte fewer the result is null, and the bytes before the
    // sync byte stay in the input until the frame is complete.
    const int at = received.indexOf(sync);
    if (at < 0 || received.size() - at - 1 < size)
        return nullptr;
    consumed = at + 1 + size;
    return received.constData() + at + 1;
}

} // namespace

// Maps a decimals count to the multiplier that gives grams: a raw 5 with 0 decimals is 5000 grams
// and with 2 decimals is 50. A negative count or one of 3 or more uses 1.
int rawToGramsFactor(int decimals) {
    switch (decimals) {
    case 0:
        return 1000;
    case 1:
        return 100;
    case 2:
        return 10;
    default:
        return 1;
    }
}

QByteArray bta60Request() {
    const auto& request = binaryframes::kVta5Request;
    return QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size()));
}

// The code follows the three fixed bytes as six digit values, least significant first; for
// example, 42 gives 2,4,0,0,0,0. Digits past the sixth are dropped.
QByteArray bta60PriceWrite(int code) {
    QByteArray bytes("\x00\x00\x02", 3);
    for (int k = 0; k < 6; ++k) {
        bytes.append(char(code % 10));
        code /= 10;
    }
    return bytes;
}

QByteArray bhRequest() {
    const auto request = binaryframes::addressedCommand(0x00, binaryframes::kAddressedWeigh);
    return QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size()));
}

QByteArray a12eRequest() {
    return QByteArray(textframes::kA12Request.data(), qsizetype(textframes::kA12Request.size()));
}

QByteArray tbeRequest() {
    return QByteArray(textframes::kTbeRequest.data(), qsizetype(textframes::kTbeRequest.size()));
}

QByteArray r320Request() {
    return QByteArray(textframes::kR320Request.data(), qsizetype(textframes::kR320Request.size()));
}

ScaleReading readBta60(const QByteArray& received, int scalesPosPoint) {
    constexpr int size = int(binaryframes::kVta5FrameSize);
    // The frame is expected at the very start of the input, with no sync byte, and always consumes
    // exactly its size.
    if (received.size() < size)
        return incomplete();
    const std::uint8_t* frame = bytes(received);
    // Weight and price are digit values 0..9; anything else is a frame out of step or noise, and
    // summing it would give a weight nobody put on the scale.
    for (int k = 0; k < 12; ++k)
        if (frame[k] > 9)
            return failed(size);
    const binaryframes::Reading decoded = binaryframes::decodeVta5(frame);
    // The price is set even when good() turned the weight into a failure.
    ScaleReading reading =
        good(static_cast<long long>(decoded.weight) * rawToGramsFactor(scalesPosPoint), size);
    reading.priceCode = static_cast<int>(decoded.price);
    return reading;
}

ScaleReading readBhCi(const QByteArray& received, int scalesPosPoint) {
    int consumed = 0;
    const char* r = afterSync(received, '<', 9, consumed);
    if (!r)
        return incomplete();
    // The '<' is put back in front so that readVnACiDigits sees the whole 10-byte frame.
    QByteArray frame(1, '<');
    frame.append(r, 9);
    const auto digits = binaryframes::readVnACiDigits(bytes(frame));
    if (!digits)
        return failed(consumed);
    // A setting of 0 or more overrides the decimals code the scale sends; a negative setting uses
    // the scale's own code.
    const int decimals = scalesPosPoint >= 0 ? scalesPosPoint : digits->decimalCode;
    return good(static_cast<long long>(digits->number) * rawToGramsFactor(decimals), consumed);
}

ScaleReading readA12e(const QByteArray& received) {
    int consumed = 0;
    const char* r = afterSync(received, 'w', 12, consumed);
    if (!r)
        return incomplete();
    // r points just after 'w': r[10] and r[11] must end the line, and r[1] to r[7] hold the
    // number.
    if (r[10] != '\r' || r[11] != '\n')
        return failed(consumed, ScaleReading::BrokenFrame);
    const std::string text(r + 1, 7);
    for (char c : text)
        if (!isNumberChar(c))
            return failed(consumed);
    return gramsOfText(text, consumed);
}

ScaleReading readTbe(const QByteArray& received) {
    int consumed = 0;
    // The first space in the input is taken as the sync byte; leading spaces after it are skipped
    // before the digits are collected.
    const char* r = afterSync(received, ' ', 13, consumed);
    if (!r)
        return incomplete();
    if (r[11] != '\r' || r[12] != '\n')
        return failed(consumed, ScaleReading::BrokenFrame);
    int i = 0;
    while (i < 13 && r[i] == ' ')
        ++i;
    std::string text;
    for (; i < 13 && isNumberChar(r[i]); ++i)
        text += r[i];
    return gramsOfText(text, consumed);
}

ScaleReading readR320(const QByteArray& received) {
    constexpr int longest = 200;
    const int colon = received.indexOf(':');
    if (colon < 0)
        return incomplete();
    // One line after the colon; a second reply queued behind it stays for the next tick.
    const int lineEnd = received.indexOf("\r\n", colon + 1);
    int length = 0;
    // For example, with the colon at 3 and "\r\n" at 10, the length is 8 and consumed is 12. When
    // no line end arrives within 200 bytes, 200 bytes are taken and fail the check on the line
    // end.
    if (lineEnd >= 0 && lineEnd + 2 - (colon + 1) <= longest)
        length = lineEnd + 2 - (colon + 1);
    else if (received.size() - (colon + 1) >= longest)
        length = longest;
    else
        return incomplete();
    const int consumed = colon + 1 + length;
    const QByteArray line = received.mid(colon + 1, length);
    if (line.size() < 2 || !line.endsWith("\r\n"))
        return failed(consumed);
    std::string text;
    // Spaces are skipped anywhere in the line, and collecting stops at the first other character
    // that is not part of a number.
    for (char c : line) {
        if (c == ' ')
            continue;
        if (!isNumberChar(c))
            break;
        text += c;
    }
    return gramsOfText(text, consumed);
}

ScaleReading decodeCasLp16Data(const QByteArray& data, int scalesPosPoint) {
    // Short data fails and consumes what was given.
    if (data.size() < 15)
        return failed(int(data.size()));
    const binaryframes::CasLp16Fields fields = binaryframes::readCasLp16Fields(bytes(data));
    ScaleReading reading = good(static_cast<long long>(fields.weight) * rawToGramsFactor(scalesPosPoint), 15);
    reading.priceCode = fields.price;
    reading.stable = fields.stable != 0;
    return reading;
}

ScaleReading decodeCasLp15Data(const QByteArray& data, int scalesPosPoint) {
    if (data.size() < 12)
        return failed(int(data.size()));
    const std::uint8_t* d = bytes(data);
    // The first four bytes are read as a big-endian signed 32-bit number.
    auto raw = static_cast<std::int32_t>(std::uint32_t(d[0]) << 24 | std::uint32_t(d[1]) << 16 |
                                         std::uint32_t(d[2]) << 8 | std::uint32_t(d[3]));
    // The scale's overload answer; the program has always read it as 1.
    if (raw > 99999)
        raw = 1;
    ScaleReading reading = good(static_cast<long long>(raw) * rawToGramsFactor(scalesPosPoint), 12);
    // This data carries no price, so the price code is set to 0.
    reading.priceCode = 0;
    return reading;
}

} // namespace scalereplies
