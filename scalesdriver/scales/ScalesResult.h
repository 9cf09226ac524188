#pragma once

// Result codes of every scale operation, of the scale list, of the add-in's methods and of the plain exports.
namespace ScalesResult {
inline constexpr int Ok = 0;
// No connection name, the link could not be opened, or an I/O failure escaped the link during an exchange.
inline constexpr int LinkFailed = 1;
// No valid answer within all attempts, or digits that could not be read; also the emulator's simulated
// failure.
inline constexpr int NoAnswer = 3;
inline constexpr int NegativePrice = 4;
// Operation not supported by the type, or a type number without a class.
inline constexpr int NotSupported = 5;
// The answer reported an error status or lacked a field.
inline constexpr int ErrorStatus = 7;
// No scale in the list answers to the number or name.
inline constexpr int NotFound = 8;
// The list is full; a reader thread could not start; the weight comes only by event; the scale's error state.
inline constexpr int Refused = 9;
} // namespace ScalesResult
