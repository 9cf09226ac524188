#pragma once

#include <cstdint>
#include <string>

// The parameters of one method call as a front-end reads them from its host's values. A read that
// fails has already been recorded by the front-end in its host's terms (an HRESULT, an error report),
// so the call logic only stops.
class IAddInParams {
public:
    virtual ~IAddInParams() = default;
    // True when the host passed enough parameters for a method that takes `count`.
    virtual bool Holds(int count) = 0;
    virtual bool Text(int index, std::string& text) = 0;
    virtual bool Integer(int index, int32_t& number) = 0;
    // GetWeight's outputs, into parameters 1 to 4.
    virtual bool PutReading(double weight, double price, double cost, bool stable) = 0;
};
