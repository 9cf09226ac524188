#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"

// Scale type 14. Asked with 01 and then 89, answers an 18-byte binary frame: a status byte (error, sign,
// stability), the weight as an unsigned 16-bit number, price and cost as signed 32-bit numbers, all as the
// scale sends them.
class ScalesCASLP16 : public CPolledScales {
protected:
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;
};
