#pragma once

// Result of every scale operation, of the scale list and of the links' opening. The numbers are what the
// add-in's methods and the plain exports hand to their callers, so they never change; ResultCode gives
// them at that boundary and nowhere else.
enum class ScalesResult : int {
    Ok = 0,
    // No connection name, the link could not be opened, or an I/O failure escaped the link during an
    // exchange.
    LinkFailed = 1,
    // No valid answer within all attempts, or digits that could not be read; also the emulator's simulated
    // failure.
    NoAnswer = 3,
    NegativePrice = 4,
    // Operation not supported by the type, or a type number without a class.
    NotSupported = 5,
    // The answer reported an error status or lacked a field.
    ErrorStatus = 7,
    // No scale in the list answers to the number or name.
    NotFound = 8,
    // The list is full; a reader thread could not start; the weight comes only by event; the scale's error
    // state.
    Refused = 9,
};

constexpr int ResultCode(ScalesResult result) {
    return static_cast<int>(result);
}
