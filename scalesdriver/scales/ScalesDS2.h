#pragma once

#include "CTextScales.h"

// Scale type 12. Answers a framed request with 14 bytes: STX, D, a sign, and digits whose point is not
// counted.
class ScalesDS2 : public CTextScales {
public:
    ScalesDS2();
};
