#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"

// Scale type 13. Asked with ENQ and then DC2, answers ACK and a 38-byte text frame with cost, weight and
// price as displayed and a stability letter. A field without digits is the scale's error answer (7).
class ScalesCAS : public CPolledScales {
protected:
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;
};
