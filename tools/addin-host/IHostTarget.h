#pragma once

#include "CVariant.h"

#include <string>
#include <vector>

// What the host tool's command language drives: the add-in through its COM-style interfaces or through
// the platform's Native API. Each side loads, calls and describes values in its own terms; the
// commands and their printed form are the same.
class IHostTarget {
public:
    struct CallReport {
        bool function = true;            // called as a function, or as a procedure
        std::string retVal;              // described, for a function
        std::string failure;             // empty when the call succeeded, else how it failed
        std::vector<std::string> params; // every parameter after the call, described
    };

    virtual ~IHostTarget() = default;
    // The method and property names with their parameter counts, one per line.
    virtual std::string Describe() const = 0;
    // True when `name` is a property; its value described, and how the read failed (empty when not).
    virtual bool ReadProperty(const std::string& name, std::string& value, std::string& failure) = 0;
    // A method by name with the given leading parameters, the rest passed empty (they are outputs).
    // False with a message when the name is unknown or there are too many parameters.
    virtual bool Call(const std::string& name, const std::vector<CVariant>& args, CallReport& report,
                      std::string& error) = 0;
};
