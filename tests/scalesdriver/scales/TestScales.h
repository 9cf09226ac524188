#pragma once

#include "CPolledScales.h"
#include "FrameCollector.h"

#include <string>

// A polled scale of no real type, for the exchange and the list: request "W", answer "w" and four digits
// of the weight.
class TestPolledScales : public CPolledScales {
public:
    TestPolledScales()
        : CPolledScales({LineCode::EvenParity, 7, LineCode::TwoStopBits}) {}
    bool throwInAttempt = false;
    int attemptsRun = 0;

    static std::vector<std::uint8_t> Answer(int weight) {
        std::string text = "w" + std::to_string(10000 + weight).substr(1);
        return {text.begin(), text.end()};
    }

protected:
    Attempt WeighOnce(double& weight, double&, double&, int& stable, ScalesResult& result) override {
        ++attemptsRun;
        if (throwInAttempt)
            throw ScalesIoError("line gone");
        WriteBytes(Link(), {'W'});
        int budget = 500;
        auto frame = CollectFrame(Link(), FrameSpec::Fixed(5, {'w'}), budget);
        if (frame.size() != 5)
            return Attempt::Retry;
        weight = std::stoi(std::string(frame.begin() + 1, frame.end()));
        stable = 1;
        result = ScalesResult::Ok;
        return Attempt::Finished;
    }
};
