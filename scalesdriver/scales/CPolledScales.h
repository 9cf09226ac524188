#pragma once

#include "ScalesResult.h"

#include "IScalesObject.h"

#include <stdexcept>

namespace binaryframes {
struct Reading;
}

// Raised by a protocol step when the link failed in a way the exchange cannot absorb; the exchange then
// disconnects and answers LinkFailed.
class ScalesIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Serial line of a type, set after every connect at the baud rate given at open.
struct LineSettings {
    int parity = LineCode::NoParity;
    int byteSize = 8;
    int stopBits = LineCode::OneStopBit;
};

// The weighing exchange shared by every polled type: preset outputs, result NoAnswer, EnsureConnected, up to
// Attempts() attempts, ReleaseConnection. A class supplies its line, its presets and one attempt (request,
// collection, validation, decoding); the helpers of FrameCollector.h do the collecting.
class CPolledScales : public IScalesObject {
public:
    explicit CPolledScales(LineSettings line = {})
        : m_line(line) {}

    ScalesResult Connect() override;
    ScalesResult GetWeight(double& weight, double& price, double& cost, int& stable) final;

protected:
    enum class Attempt { Retry, Finished };

    virtual int Attempts() const { return 3; }
    // Whether each attempt first lets go of every byte waiting on the line. A polled scale's answer must be
    // the answer to this request: an answer that came too late for an earlier one, or noise, read in its
    // place would give every later reading one request behind. Types whose scale talks unasked keep the
    // stream, as its newest frame is the reading.
    virtual bool DrainsBeforeRequest() const { return true; }
    // Default: everything zero. Some types leave the caller's values or preset stability differently.
    virtual void PresetOutputs(double& weight, double& price, double& cost, int& stable);
    // After the link is open, before the first attempt (for budgets shared across attempts).
    virtual void BeginExchange() {}
    // One attempt. result starts at NoAnswer and keeps what earlier attempts left in it; Finished ends the
    // exchange with the result as set. May throw ScalesIoError (or any std::exception) for a failure that
    // must close the link and answer LinkFailed.
    virtual Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                              ScalesResult& result) = 0;

    // Gives a whole decoded reading (weight, price, cost, stability) to the caller's outputs; Finished.
    static Attempt TakeReading(const binaryframes::Reading& reading, double& weight, double& price,
                               double& cost, int& stable);

    // Runs one command of the type (tare, zero, price): EnsureConnected, the steps, ReleaseConnection.
    // Ok, the failed EnsureConnected result, or LinkFailed with the link closed when the steps throw.
    template <typename Steps> ScalesResult RunCommand(Steps steps);

private:
    LineSettings m_line;
};

template <typename Steps> ScalesResult CPolledScales::RunCommand(Steps steps) {
    if (ScalesResult connected = EnsureConnected(); connected != ScalesResult::Ok)
        return connected;
    try {
        steps();
    } catch (const std::exception&) {
        Disconnect();
        return ScalesResult::LinkFailed;
    }
    ReleaseConnection();
    return ScalesResult::Ok;
}
