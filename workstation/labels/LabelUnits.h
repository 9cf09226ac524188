#pragma once

// Template coordinates are screen pixels at 96 dpi; paper sizes and margins are millimetres.
namespace LabelUnits {
constexpr double PixelsPerMm = 96.0 / 25.4; // 3.77953
constexpr double MmPerPixel = 25.4 / 96.0;
// The largest paper side the workstation accepts: beyond it a size is a typo, not a label.
constexpr double MaxPaperMm = 1000.0;
} // namespace LabelUnits
