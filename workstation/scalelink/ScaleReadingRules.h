#pragma once

#include "ScaleReading.h"

#include <QString>

#include <optional>

struct ScaleState;

// What a reading does to the scale state, and what it asks of the window.
struct ReadingEffect {
    std::optional<QString> display; // new text of the weight display; none keeps the one shown
    bool callTrigger = false;       // run UpdateAvtomatVes
};

// The display text of a weight in grams: kilograms with three decimals and ".".
QString weightDisplay(int grams);

// Shared by every type: CountError, VesNow, VesIsNull, PriceCodeNow and the lost-link result after
// more than `failureLimit` failures in a row.
class ScaleReadingRules {
public:
    // Failures in a row that are still tolerated; the next one is "нет отв.".
    static constexpr int FailureLimit = 8;
    static constexpr int CasLpHandshakeLimit = 3;

    struct CasLpSettings {
        int VesDelta = 0;
        int VesMin = 0;
    };

    // Types 0 to 3 and 6.
    static ReadingEffect polledReading(ScaleState& state, const ScaleReading& reading);
    // Types 4 and 5: re-armed also by a change of more than VesDelta from the last printed weight; the
    // trigger runs only for a weight of at least VesMin (and, with `needsStable`, a stable one).
    static ReadingEffect casLpReading(ScaleState& state, const ScaleReading& reading,
                                      const CasLpSettings& settings, bool needsStable);
    // A failed reading with its limit; `mayTrigger` false for the broken frames of types 2 and 3.
    static ReadingEffect failure(ScaleState& state, int limit, bool mayTrigger = true);
};
