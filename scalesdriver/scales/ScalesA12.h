#pragma once

#include "ScalesResult.h"

#include "CTextScales.h"

// Scale type 8. Answers the single byte R with 13 bytes led by w, the weight in kilograms, CR LF; always
// stable.
class ScalesA12 : public CTextScales {
public:
    ScalesA12();
    ScalesResult PressT() override;
    ScalesResult SetZero() override;
};
