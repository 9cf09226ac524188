#pragma once

#include "ScalesResult.h"

#include <ostream>

// Failures show a result by its name rather than as the bytes of an unknown type.
inline void PrintTo(ScalesResult result, std::ostream* os) {
    switch (result) {
    case ScalesResult::Ok:
        *os << "Ok";
        return;
    case ScalesResult::LinkFailed:
        *os << "LinkFailed";
        return;
    case ScalesResult::NoAnswer:
        *os << "NoAnswer";
        return;
    case ScalesResult::NegativePrice:
        *os << "NegativePrice";
        return;
    case ScalesResult::NotSupported:
        *os << "NotSupported";
        return;
    case ScalesResult::ErrorStatus:
        *os << "ErrorStatus";
        return;
    case ScalesResult::NotFound:
        *os << "NotFound";
        return;
    case ScalesResult::Refused:
        *os << "Refused";
        return;
    }
    *os << "ScalesResult(" << ResultCode(result) << ")";
}
