#pragma once

#include <optional>

// What one reply of the scale amounts to.
struct ScaleReading {
    enum Kind {
        Good,
        Failed,      // no usable weight; counts towards "нет отв."
        BrokenFrame, // failed on the frame's length or line end: counts, but never calls the trigger
        Incomplete,  // the reply is still arriving; at the read tick it counts as the failure it would be
    };
    Kind kind = Failed;
    int grams = 0;
    std::optional<int> priceCode; // the scale's price field, for the types that carry it
    bool stable = true;
    // Bytes of the received input the reply took (sync bytes skipped before it included).
    int consumed = 0;
};
