#pragma once

#include "ScalesResult.h"

#include "CTextScales.h"

// Scale type 3. Answers G01W with 12 bytes led by R, a status letter (W, N for negative, E for the scale's
// error) and the displayed weight.
class ScalesTB1 : public CTextScales {
public:
    ScalesTB1();
    ScalesResult PressT() override;
};
