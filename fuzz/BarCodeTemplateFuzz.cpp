// Barcode composition from any template and any values: the result keeps the template's length (plus
// the check digit of a 12-character EAN-13), and an EAN-13 result carries its own right check digit.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <data/BarCodeTemplate.h>

#include <cstring>

namespace {

// Builds a double from eight raw input bytes, so NaN, infinities and subnormals all reach the
// composers; bytes past the input end give 0.0.
double doubleOf(FuzzInput& input) {
    double value;
    std::uint8_t bytes[sizeof value];
    for (auto& b : bytes)
        b = input.byte();
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Packs eight bytes big-endian and reinterprets them as signed, so a first byte of 0x80 or above
// gives a negative id.
qint64 integerOf(FuzzInput& input) {
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | input.byte();
    return static_cast<qint64>(value);
}

void checkLength(const QString& shablon, const QString& kind, const QString& result) {
    // Only the EAN-13 kind with a 12-character template gains a character, the check digit
    // recomputed from the first twelve; every other template must keep its length exactly.
    const bool ean13 = kind == BarCodeTemplate::Ean13Kind && shablon.size() == 12;
    FUZZ_CHECK(result.size() == shablon.size() + (ean13 ? 1 : 0));
    if (ean13)
        FUZZ_CHECK(result.back() == BarCodeTemplate::ean13CheckDigit(result.left(12)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string rawTemplate = input.text(20);
    const QString shablon = QString::fromUtf8(rawTemplate.data(), static_cast<qsizetype>(rawTemplate.size()));
    // Any other kind takes the plain-length branch of checkLength.
    const QString kind = input.byte() % 2 ? BarCodeTemplate::Ean13Kind : QStringLiteral("1");
    const std::string rawCode = input.text(12);
    const QString code = QString::fromUtf8(rawCode.data(), static_cast<qsizetype>(rawCode.size()));
    const double price = doubleOf(input);
    const double weight = doubleOf(input);
    const qint64 id = integerOf(input);

    checkLength(shablon, kind, BarCodeTemplate::composeItem(shablon, kind, code, price, weight, id));
    checkLength(shablon, kind, BarCodeTemplate::composeBox(shablon, kind, id, weight, price));
    const qint64 rounded = BarCodeTemplate::roundHalfEven(price);
    // 1e15 is far below 2^63, so the rounded value fits qint64 and a double there still tells
    // halves apart; NaN, infinities and larger magnitudes are only run, not checked.
    if (std::isfinite(price) && std::fabs(price) < 1e15)
        FUZZ_CHECK(std::fabs(static_cast<double>(rounded) - price) <= 0.5);
    return 0;
}
