// The workstation's readers of scale replies, each given the input as the bytes received so far.
#include "FuzzCheck.h"

#include "TextFrames.h"
#include "scalelink/ScaleReplies.h"

#include <string_view>

namespace {

void checkReading(const ScaleReading& reading, qsizetype received) {
    FUZZ_CHECK(reading.consumed >= 0 && reading.consumed <= received);
    if (reading.kind == ScaleReading::Good)
        FUZZ_CHECK(reading.consumed > 0);
    if (reading.kind != ScaleReading::Good)
        FUZZ_CHECK(reading.grams == 0);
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
    if (const auto thousandths = textframes::roundedThousandths(
            std::string_view(received.constData(), std::size_t(received.size()))))
        FUZZ_CHECK(*thousandths > -2'000'000'000'000'000LL && *thousandths < 2'000'000'000'000'000LL);
    return 0;
}
