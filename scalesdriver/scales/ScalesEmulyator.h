#pragma once

#include "ScalesResult.h"

#include "IScalesObject.h"

#include <random>

// Type 20: random readings without any scale, for trying the driver and scripts without hardware.
// Nothing is ever opened; any connection name is accepted.
class ScalesEmulyator : public IScalesObject {
public:
    ScalesEmulyator();

    ScalesResult Connect() override; // seeds the generator; Ok
    ScalesResult GetWeight(double& weight, double& price, double& cost, int& stable) override;
    ScalesResult PressT() override;            // Ok
    ScalesResult SetZero() override;           // NotSupported
    ScalesResult SetPrice(int price) override; // stores it; Ok
    // Opening the emulator opens nothing, so it counts as connected once opened.
    int GetLinkState() const override;

private:
    int Below(int n);

    std::mt19937 m_random;
    int m_price = -1; // hundredths; negative: every reading draws its own price
};
