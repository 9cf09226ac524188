#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"

// Scale type 17. Answers an 8-byte request with 17 ASCII digits, least significant first: weight in
// kilograms, price and cost. Leaves the caller's values in place until a frame arrives and always reports
// a stable reading.
class CScalesCamry : public CPolledScales {
public:
    CScalesCamry();

protected:
    void PresetOutputs(double& weight, double& price, double& cost, int& stable) override;
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;
};
