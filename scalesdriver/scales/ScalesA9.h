#pragma once

#include "CTextScales.h"

// Scale type 7. Answers a framed request with 14 bytes: STX, D, a sign, six digits and a decimal code.
class ScalesA9 : public CTextScales {
public:
    ScalesA9();
};
