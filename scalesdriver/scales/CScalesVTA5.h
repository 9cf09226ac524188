#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"

// Scale type 0. Answers 00 00 03 with 18 raw digits (weight in grams, price and cost in hundredths), takes
// a price and a tare command. Leaves the caller's values in place until a frame is taken and always
// reports a stable reading, as the scale sends no stability.
class CScalesVTA5 : public CPolledScales {
public:
    CScalesVTA5();
    ScalesResult PressT() override;
    ScalesResult SetPrice(int price) override;

protected:
    void PresetOutputs(double& weight, double& price, double& cost, int& stable) override;
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;
};
