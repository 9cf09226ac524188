#pragma once

#include <string>

// Where reader-thread scales deliver their readings. The add-in adapts the host's event interface to this,
// so scale classes stay free of COM. Called from reader threads; texts are UTF-8.
class IScalesEventSink {
public:
    virtual ~IScalesEventSink() = default;
    virtual void ExternalEvent(const std::string& source, const std::string& message,
                               const std::string& data) = 0;
    // The same, with the settings number of the scale that raised it (empty for a scale opened by name).
    // The platform's scripts tell scales apart by the source, so their sinks keep this default.
    virtual void NumberedEvent(const std::string& num, const std::string& source, const std::string& message,
                               const std::string& data) {
        (void)num;
        ExternalEvent(source, message, data);
    }
};
