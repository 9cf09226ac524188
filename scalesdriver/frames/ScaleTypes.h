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

namespace ScaleTypeTable {
using enum FrameFamily;
inline constexpr FrameFamily families[] = {
    Binary, Binary, Text,   Text,   Binary, Text, None,   Text,   Text, Text,     Binary,
    Text,   Text,   Binary, Binary, Text,   Text, Binary, Binary, Text, Emulated,
};
} // namespace ScaleTypeTable

// Type numbers run from 0 to one less than this; every number outside is FrameFamily::None.
inline constexpr int ScaleTypeNumberCount = static_cast<int>(std::size(ScaleTypeTable::families));

constexpr FrameFamily FrameFamilyOf(int type) {
    return type >= 0 && type < ScaleTypeNumberCount ? ScaleTypeTable::families[type] : FrameFamily::None;
}
