#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"

#include <cstdint>

// Scale type 4. Answers its addressed request with a 7-byte frame of six packed decimal digits and a flags
// byte (decimal code, stability, sign). Delivers thousandths of the displayed unit.
class ScalesVN_220_CI_OLD : public CPolledScales {
public:
    ScalesResult PressT() override;

protected:
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;

private:
    std::uint8_t m_address = 0; // never changed; the requests carry it
};
