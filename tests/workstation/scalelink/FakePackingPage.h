#pragma once

#include "scalelink/AutoPackingPage.h"
#include "station/ScaleState.h"

#include <vector>

// The packing page as the trigger sees it. A press behaves as the page's create-and-print does on
// success: the scale is disarmed and the printed weight remembered.
class FakePackingPage : public AutoPackingPage {
public:
    explicit FakePackingPage(ScaleState& state)
        : state(state) {}

    bool automaticPackingOn() const override { return on; }
    void FindAutoGood(int priceCode) override { codes.push_back(priceCode); }
    void pressCreateAndPrint() override {
        presses.push_back(state.VesNow);
        state.VesIsNull = false;
        state.VesPrinted = state.VesNow;
    }
    void setAutoProgress(int position) override { progress = position; }
    int autoProgressMaximum() const override { return maximum; }

    ScaleState& state;
    bool on = true;
    int maximum = 2;
    int progress = -1;
    std::vector<int> codes;
    std::vector<int> presses; // the weight at each press
};
