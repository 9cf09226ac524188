#pragma once

#include "IAddInParams.h"

#include <cstdint>
#include <string_view>

class CScalesManager;

// What the add-in's properties and methods do, whichever host interface asked: both front-ends
// translate their host's values and answers around these calls, so the behaviour exists once.
class CAddInCalls {
public:
    enum class Outcome {
        Done,       // the method ran; a function's result code is set
        NotHandled, // the method has no such form (or the index is outside the table)
        BadParams,  // a parameter could not be read; the front-end has recorded why
    };

    struct PropertyValue {
        bool isText = false;
        int32_t number = 0;
        std::string_view text;
    };

    explicit CAddInCalls(CScalesManager& scales)
        : m_scales(scales) {}

    // False for an index outside the property table.
    bool ReadProperty(int index, PropertyValue& value) const;
    Outcome CallAsFunc(int index, IAddInParams& params, int32_t& result);
    Outcome CallAsProc(int index, IAddInParams& params);

private:
    CScalesManager& m_scales;
};
