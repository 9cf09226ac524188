#pragma once

#include "ScalesResult.h"

#include "CTextScales.h"

// Scale type 16. Answers STX B ETX with STX N W : and the displayed weight, ended by ETX; always stable.
// Stale bytes are drained first since the answer has no fixed length to realign on.
class Scales_KELI : public CTextScales {
public:
    Scales_KELI();
    ScalesResult SetZero() override;

protected:
    int Attempts() const override { return 2; }
};
