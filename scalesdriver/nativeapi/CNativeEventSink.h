#pragma once

#include "NativeAbi.h"

#include <IScalesEventSink.h>

// Hands the readings of reader-thread scales to the platform's connection. The texts are the driver's
// own buffers, borrowed by the platform for the call. Lives from Init until Done, and Done ends every
// reader before it goes.
class CNativeEventSink final : public IScalesEventSink {
public:
    explicit CNativeEventSink(IAddInDefBase* connection)
        : m_connection(connection) {}

    void ExternalEvent(const std::string& source, const std::string& message,
                       const std::string& data) override;

private:
    IAddInDefBase* m_connection;
};
