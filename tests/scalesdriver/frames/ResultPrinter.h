#pragma once

#include "ScalesResult.h"

#include <ostream>
#include <utility>

// Failures show a result by its name rather than as the bytes of an unknown type.
inline void PrintTo(ScalesResult result, std::ostream* os) {
    using enum ScalesResult;
    static constexpr std::pair<ScalesResult, const char*> kNames[] = {
        {Ok, "Ok"},
        {LinkFailed, "LinkFailed"},
        {NoAnswer, "NoAnswer"},
        {NegativePrice, "NegativePrice"},
        {NotSupported, "NotSupported"},
        {ErrorStatus, "ErrorStatus"},
        {NotFound, "NotFound"},
        {Refused, "Refused"},
    };
    for (const auto& [value, name] : kNames) {
        if (value == result) {
            *os << name;
            return;
        }
    }
    *os << "ScalesResult(" << ResultCode(result) << ")";
}
