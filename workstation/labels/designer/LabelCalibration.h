#pragma once

#include "labels/LabelTemplate.h"

// The offset calibration label: a frame a known distance inside the paper's edges and a crosshair
// through its centre. Printed with the current offsets, the distance the user measures from each
// paper edge to the frame, minus the distance printed on the label, is what the offsets still lack.
namespace LabelCalibration {
constexpr double FrameInsetMm = 2;
LabelTemplate makeTemplate(double widthMm, double heightMm);
} // namespace LabelCalibration
