#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"

// Scale type 10. Answers the letter E with the weight as a signed 16-bit little-endian number, delivered as
// sent; no price, cost or stability. Leaves the caller's weight, price and cost in place until it answers.
// The name the scale list knows this type by; its double underscore stays.
class ScalesMASSAK_MK_TB__MK_TH : public CPolledScales { // NOLINT(bugprone-reserved-identifier)
public:
    ScalesMASSAK_MK_TB__MK_TH();

protected:
    void PresetOutputs(double& weight, double& price, double& cost, int& stable) override;
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;
};
