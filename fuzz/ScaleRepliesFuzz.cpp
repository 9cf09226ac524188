// The workstation's readers of scale replies, each given the input as the bytes received so far.
#include "FuzzCheck.h"

#include "TextFrames.h"
#include "scalelink/ScaleReplies.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

void checkReading(const ScaleReading& reading, qsizetype received) {
    FUZZ_CHECK(reading.consumed >= 0 && reading.consumed <= received);
    if (reading.kind == ScaleReading::Good)
        FUZZ_CHECK(reading.consumed > 0);
    if (reading.kind != ScaleReading::Good)
        FUZZ_CHECK(reading.grams == 0);
}

// The number times 1000, rounded half to even, worked out here on the digits with 128 bits; nothing
// when the text is no number or has more integer digits than 128 bits hold.
struct Reference {
    bool number = false;
    bool fits = false;
    __int128 thousandths = 0; // truncated toward zero
    __int128 rounded = 0;
};

Reference reference(std::string_view text) {
    Reference r;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    std::string integerDigits, fractionDigits;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fractionDigits : integerDigits) += c;
        } else {
            return r;
        }
    }
    if (integerDigits.empty() && fractionDigits.empty())
        return r;
    r.number = true;
    integerDigits.erase(0, std::min(integerDigits.find_first_not_of('0'), integerDigits.size()));
    if (integerDigits.size() > 30)
        return r;
    r.fits = true;
    fractionDigits.resize(std::max<std::size_t>(fractionDigits.size(), 4), '0');
    for (const char c : integerDigits + fractionDigits.substr(0, 3))
        r.thousandths = r.thousandths * 10 + (c - '0');
    const int roundDigit = fractionDigits[3] - '0';
    const bool beyond = fractionDigits.find_first_not_of('0', 4) != std::string::npos;
    r.rounded = r.thousandths;
    if (roundDigit > 5 || (roundDigit == 5 && (beyond || r.thousandths % 2 == 1)))
        ++r.rounded;
    if (negative) {
        r.thousandths = -r.thousandths;
        r.rounded = -r.rounded;
    }
    return r;
}

// What the reader promises: a number is its thousandths rounded half to even, never a wrapped value;
// it refuses only what is no number, or a number too large for any scale (more than 10^12 thousandths
// before its last digits).
void checkRoundedThousandths(std::string_view text) {
    const auto thousandths = textframes::roundedThousandths(text);
    const Reference expected = reference(text);
    if (thousandths) {
        FUZZ_CHECK(expected.number && expected.fits && *thousandths == expected.rounded);
    } else if (expected.number) {
        FUZZ_CHECK(!expected.fits || expected.thousandths > 1'000'000'000'000LL ||
                   expected.thousandths < -1'000'000'000'000LL);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray received(reinterpret_cast<const char*>(data),
                              qsizetype(std::min<std::size_t>(size, 4096)));
    for (int posPoint = -1; posPoint <= 3; posPoint += 2) {
        checkReading(scalereplies::readBta60(received, posPoint), received.size());
        checkReading(scalereplies::readBhCi(received, posPoint), received.size());
        checkReading(scalereplies::decodeCasLp16Data(received, posPoint), received.size());
        checkReading(scalereplies::decodeCasLp15Data(received, posPoint), received.size());
    }
    checkReading(scalereplies::readA12e(received), received.size());
    checkReading(scalereplies::readTbe(received), received.size());
    checkReading(scalereplies::readR320(received), received.size());
    checkRoundedThousandths(std::string_view(received.constData(), std::size_t(received.size())));
    return 0;
}
