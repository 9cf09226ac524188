#pragma once

#include "ScalesResult.h"

#include "CTextScales.h"

// Scale type 2. Answers G1 with 14 bytes: a blank, the displayed weight in kilograms, CR LF.
class ScalesTBE : public CTextScales {
public:
    ScalesTBE();
    ScalesResult PressT() override;
};
