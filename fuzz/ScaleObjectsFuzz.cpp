// Every polled scale type over a scripted link: whatever the scale sends, each operation ends with a
// known result code and finite outputs. The link's clock makes every wait and pause instant.
#include "FakeLink.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <IScalesObject.h>
#include <ScalesFactory.h>
#include <ScalesResult.h>

#include <cmath>
#include <memory>

namespace {

// Types 5 and 15 run reader threads and 6 has no class; every other type polls.
constexpr int kPolledTypes[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20};

bool knownResult(ScalesResult result) {
    return result == ScalesResult::Ok || result == ScalesResult::LinkFailed ||
           result == ScalesResult::NoAnswer || result == ScalesResult::NegativePrice ||
           result == ScalesResult::NotSupported || result == ScalesResult::ErrorStatus ||
           result == ScalesResult::Refused;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const int type = kPolledTypes[input.byte() % std::size(kPolledTypes)];
    std::unique_ptr<IScalesObject> scale(CreateScalesObject(type));
    FUZZ_CHECK(scale != nullptr);

    auto link = std::make_unique<FakeLink>();
    FakeLink& script = *link;
    scale->SetLink(std::move(link));
    FUZZ_CHECK(knownResult(scale->OpenPort("fuzz", 9600, nullptr)));
    scale->SetLeaveConnect(input.byte() % 2);

    // What the scale answers: chunks of the rest of the input, an empty chunk being a read that finds
    // nothing yet.
    while (!input.empty()) {
        const std::string chunk = input.text(96);
        script.Feed({chunk.begin(), chunk.end()});
    }

    double weight = 0, price = 0, cost = 0;
    int stable = 0;
    const ScalesResult read = scale->GetWeight(weight, price, cost, stable);
    FUZZ_CHECK(knownResult(read));
    FUZZ_CHECK(std::isfinite(weight) && std::isfinite(price) && std::isfinite(cost));
    FUZZ_CHECK(stable == 0 || stable == 1);
    FUZZ_CHECK(knownResult(scale->SetPrice(12345)));
    FUZZ_CHECK(knownResult(scale->PressT()));
    FUZZ_CHECK(knownResult(scale->SetZero()));
    FUZZ_CHECK(knownResult(scale->GetWeight(weight, price, cost, stable)));
    return 0;
}
