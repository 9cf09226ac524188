#pragma once

#include "CTextScales.h"

// Scale type 9. Answers SI with 16 bytes led by a blank or a minus sign, the displayed weight, CR LF; always
// stable.
class ScalesAxis_BTU : public CTextScales {
public:
    ScalesAxis_BTU();

protected:
    int Attempts() const override { return 2; }
};
