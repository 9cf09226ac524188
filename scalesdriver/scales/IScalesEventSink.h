#pragma once

#include <string>

// Where reader-thread scales deliver their readings. The add-in adapts the host's event interface to this,
// so scale classes stay free of COM. Called from reader threads; texts are UTF-8.
class IScalesEventSink {
public:
    virtual ~IScalesEventSink() = default;
    virtual void ExternalEvent(const std::string& source, const std::string& message,
                               const std::string& data) = 0;
};
