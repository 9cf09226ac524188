#pragma once

#include "DriverFixture.h"

#include <CNativeHost.h>

#include <deque>
#include <string>
#include <vector>

// Values as the platform passes them; texts stay alive as long as the maker does.
class NativeValues {
public:
    static tVariant Int(int32_t number);
    static tVariant Real(double number);
    static tVariant Of(TYPEVAR type); // a value of that type with a zero payload
    tVariant Text(const std::string& utf8);
    // A text of `length` units whose buffer continues past them without a terminator.
    tVariant Unterminated(const std::string& utf8, uint32_t length);

private:
    std::deque<std::u16string> m_texts;
};

// A driver copy driven by the Native API host: loaded, created and initialised.
struct NativeAddIn {
    DriverCopy driver;
    CNativeHost host;

    void Start(const std::string& settings = {}, bool memoryManagerFirst = false);
    // By name, as a function when the method returns a value.
    CNativeHost::CallResult Call(const std::string& name, std::vector<tVariant> params);
    CNativeHost::CallResult CallAsProc(const std::string& name, std::vector<tVariant> params);
};
