#pragma once

#include "NativeAbi.h"

#include <IAddInParams.h>

#include <string>

// The platform's parameter values of one call, read by the rules scripts in the platform's language
// need: a text parameter takes a string or a number (its decimal text); an integer parameter takes the
// integer types and a real that is a whole number in the 32-bit range. Anything else ends the call with
// a Russian message naming the method and the parameter (Error), so the script gets an exception
// instead of a call made with a wrong value.
class CNativeParams final : public IAddInParams {
public:
    CNativeParams(int method, tVariant* params, long count)
        : m_method(method)
        , m_params(params)
        , m_count(count) {}

    bool Holds(int count) override;
    bool Text(int index, std::string& text) override;
    bool Integer(int index, int32_t& number) override;
    // Weight, price and cost as reals, stability as an integer. What the platform passed there stays
    // the platform's: it is overwritten, never freed.
    bool PutReading(double weight, double price, double cost, bool stable) override;

    int Method() const { return m_method; }
    const std::string& Error() const { return m_error; }
    // "OpenPort (ОткрытьПорт)", or the one name when both are the same.
    static std::string MethodTitle(int method);

private:
    bool Refuse(int index, const char* expected);

    int m_method;
    tVariant* m_params;
    long m_count;
    std::string m_error;
};
