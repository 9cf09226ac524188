#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"

#include <cstdint>

// Scale type 1. Answers its addressed request with a 10-byte frame: six weight characters, a flags byte
// with the decimal code and stability. Delivers thousandths of the displayed unit.
class ScalesVN_A_CI : public CPolledScales {
public:
    ScalesResult PressT() override;

protected:
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;

private:
    std::uint8_t m_address = 0; // never changed; the requests carry it
};
