#pragma once

#include "CPolledScales.h"

// Scale type 18. Streams 9-byte frames begun by 7F with an exclusive-or check byte; the display's five
// characters carry the decimal point in the shifted form of the digit before it. Delivers the weight as
// displayed and stability.
class CScalesOCSrc : public CPolledScales {
protected:
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable, int& result) override;
};
