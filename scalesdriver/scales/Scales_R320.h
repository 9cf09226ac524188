#pragma once

#include "CTextScales.h"

// Scale type 11. Answers its addressed request with a line of up to 30 bytes ended by CR LF; the weight from
// byte 9.
class Scales_R320 : public CTextScales {
public:
    Scales_R320();
};
