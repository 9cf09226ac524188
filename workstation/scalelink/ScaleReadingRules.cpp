/*
 * Turns a parsed reading into changes to ScaleState and returns what ScaleLink should show on the
 * display and whether it should run the trigger. A good reading resets CountError and sets the
 * weight. A failure only counts until it passes its limit, and then zeroes the weight and asks for
 * the no-answer text.
 */
#include "ScaleReadingRules.h"

#include "station/ScaleState.h"

#include <QLocale>

#include <cstdlib>

// The C locale keeps "." whatever the system locale is; for example, 1234 grams becomes "1.234"
// and -50 becomes "-0.050".
QString weightDisplay(int grams) {
    return QLocale::c().toString(grams / 1000.0, 'f', 3);
}

namespace {

ReadingEffect goodReading(ScaleState& state, const ScaleReading& reading) {
    state.VesNow = reading.grams;
    if (reading.priceCode)
        state.PriceCodeNow = *reading.priceCode;
    state.CountError = 0;
    // Only a zero or negative weight sets VesIsNull; a positive weight never clears it here.
    if (state.VesNow <= 0)
        state.VesIsNull = true;
    return {weightDisplay(state.VesNow), true};
}

} // namespace

ReadingEffect ScaleReadingRules::polledReading(ScaleState& state, const ScaleReading& reading) {
    switch (reading.kind) {
    case ScaleReading::Good:
        return goodReading(state, reading);
    case ScaleReading::BrokenFrame:
        return failure(state, FailureLimit, false);
    default:
        return failure(state, FailureLimit);
    }
}

ReadingEffect ScaleReadingRules::casLpReading(ScaleState& state, const ScaleReading& reading,
                                              const CasLpSettings& settings, bool needsStable) {
    if (reading.kind != ScaleReading::Good)
        return failure(state, FailureLimit);
    ReadingEffect effect = goodReading(state, reading);
    // The difference is taken as long long so the subtraction cannot overflow int; for example,
    // VesPrinted 1000, VesNow 1250 and VesDelta 200 give 250 > 200, which re-arms.
    if (std::llabs(static_cast<long long>(state.VesPrinted) - state.VesNow) > settings.VesDelta)
        state.VesIsNull = true;
    effect.callTrigger = (!needsStable || reading.stable) && state.VesNow >= settings.VesMin;
    return effect;
}

ReadingEffect ScaleReadingRules::failure(ScaleState& state, int limit, bool mayTrigger) {
    ++state.CountError;
    // With limit 8, failures 1 to 8 return an empty effect and leave the display as it is; the 9th
    // and each later failure zero the weight.
    if (state.CountError <= limit)
        return {};
    state.VesNow = 0;
    state.VesIsNull = true;
    return {QStringLiteral("нет отв."), mayTrigger};
}
