// The binary frame decoders of the driver, each given a whole frame of its size made of the input.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <BinaryFrames.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

void checkReading(const binaryframes::Reading& reading) {
    FUZZ_CHECK(std::isfinite(reading.weight));
    FUZZ_CHECK(std::isfinite(reading.price));
    FUZZ_CHECK(std::isfinite(reading.cost));
    FUZZ_CHECK(reading.stable == 0 || reading.stable == 1);
}

double doubleOf(FuzzInput& input) {
    std::uint8_t bytes[sizeof(double)];
    for (auto& b : bytes)
        b = input.byte();
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The largest frame is 38 bytes; shorter inputs are padded with zeros as an idle line would be.
    std::vector<std::uint8_t> frame(data, data + std::min<std::size_t>(size, 64));
    frame.resize(64, 0);
    const std::uint8_t* f = frame.data();

    if (const auto reading = binaryframes::decodeVnACi(f))
        checkReading(*reading);
    const auto packed = binaryframes::decodeVn220(f);
    if (packed.verdict == binaryframes::PackedVerdict::Reading)
        checkReading(packed.reading);
    if (const auto cas = binaryframes::decodeCas(f))
        checkReading(cas->reading);
    const auto lp = binaryframes::decodeCasLp16(f);
    if (lp.verdict == binaryframes::CasLp16Verdict::Reading)
        checkReading(lp.reading);
    checkReading(binaryframes::decodeCamry(f));
    const auto vta5 = binaryframes::decodeVta5(f);
    checkReading(vta5);
    binaryframes::vta5FrameAccepted(vta5);
    checkReading(binaryframes::decodeMassak(f));
    if (const auto ocs = binaryframes::decodeOcs(f))
        checkReading(*ocs);

    // The helpers on their own, with values no frame can carry: they must neither overflow nor
    // convert a double out of range (the sanitizers watch both).
    FuzzInput input(data, size);
    long long number = 0;
    for (int i = 0; i < 8; ++i)
        number = (number << 8) | input.byte();
    const long long scaled = binaryframes::scaleByDecimalCode(number, input.byte());
    if (number > 0)
        FUZZ_CHECK(scaled >= number);
    binaryframes::Reading odd;
    odd.weight = doubleOf(input);
    odd.price = doubleOf(input);
    odd.cost = input.byte() % 2 ? odd.weight : doubleOf(input);
    binaryframes::vta5FrameAccepted(odd);

    std::vector<std::uint8_t> price = binaryframes::vta5PriceCommand(static_cast<int>(number));
    FUZZ_CHECK(price.size() == binaryframes::kVta5PriceSize);
    return 0;
}
