#pragma once

#include <iterator>

// How a scale type number frames its readings. The driver creates its scale classes and the simulator its
// simulated scales from this one table, so a type added to one is found by the other.
enum class FrameFamily {
    None,     // no such type (6 has never had a class)
    Text,     // text frames
    Binary,   // binary and coded frames
    Emulated, // the driver's own random scale, with no wire
};

constexpr FrameFamily FrameFamilyOf(int type) {
    using enum FrameFamily;
    constexpr FrameFamily families[] = {
        Binary, Binary, Text,   Text,   Binary, Text, None,   Text,   Text, Text,     Binary,
        Text,   Text,   Binary, Binary, Text,   Text, Binary, Binary, Text, Emulated,
    };
    return type >= 0 && type < static_cast<int>(std::size(families)) ? families[type] : None;
}
