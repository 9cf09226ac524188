// The text frame decoders of the driver: any bytes give a verdict, a finite reading and a known result.
#include "FuzzCheck.h"

#include <ScalesResult.h>
#include <TextFrames.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// A result counts as known only if it is one of these eight codes; any other value falls to
// default and fails the check.
bool knownResult(ScalesResult result) {
    switch (result) {
    case ScalesResult::Ok:
    case ScalesResult::LinkFailed:
    case ScalesResult::NoAnswer:
    case ScalesResult::NegativePrice:
    case ScalesResult::NotSupported:
    case ScalesResult::ErrorStatus:
    case ScalesResult::NotFound:
    case ScalesResult::Refused:
        return true;
    default:
        return false;
    }
}

// Whatever bytes a decoder was given, its output must hold a finite weight, a stable flag of
// exactly 0 or 1 and a known result.
void checkDecoded(const textframes::Decoded& decoded) {
    FUZZ_CHECK(std::isfinite(decoded.weight));
    FUZZ_CHECK(decoded.stable == 0 || decoded.stable == 1);
    FUZZ_CHECK(knownResult(decoded.result));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Decoder = textframes::Decoded (*)(const std::uint8_t*, std::size_t);
    // All nine decoders share one signature, so each runs over the same raw bytes.
    static constexpr Decoder decoders[] = {
        textframes::decodeKeli, textframes::decodeR320,    textframes::decodeA12,
        textframes::decodeA9,   textframes::decodeAxisBtu, textframes::decodeTb1,
        textframes::decodeTbe,  textframes::decodeDs2,     textframes::decodeJadever,
    };
    for (const Decoder decode : decoders)
        checkDecoded(decode(data, size));

    if (const auto event = textframes::sbarcoEventText(data, size)) {
        // Three fields, each closed by a semicolon.
        FUZZ_CHECK(std::count(event->begin(), event->end(), ';') >= 3);
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto shown = textframes::readDisplayed(text);
    const auto thousandths = textframes::readThousandths(text);
    // Both read the same number, so they find one or neither.
    FUZZ_CHECK(shown.has_value() == thousandths.has_value());
    // Only finite shown values under 10^12 are compared, keeping the product with 1000 far inside
    // double range.
    if (shown && std::isfinite(*shown) && std::fabs(*shown) < 1e12) {
        FUZZ_CHECK(std::isfinite(*thousandths));
        // Thousandths must equal the shown value times 1000 truncated toward zero, within one unit
        // plus a relative slack: shown 1.2345 gives 1234, so 1233 to 1235 pass.
        FUZZ_CHECK(std::fabs(*thousandths - std::trunc(*shown * 1000.0)) <= 1.0 + std::fabs(*shown) * 1e-9);
    }
    return 0;
}
