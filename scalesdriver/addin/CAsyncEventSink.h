#pragma once

#include "ComAbi.h"

#include <IScalesEventSink.h>

// Hands the readings of reader-thread scales to the host's IAsyncEvent. The add-in object holds the one
// reference on that interface and destroys the sink before releasing it, so the sink only borrows the
// pointer. Called from reader threads; it keeps no state of its own besides the pointer.
class CAsyncEventSink final : public IScalesEventSink {
public:
    explicit CAsyncEventSink(IAsyncEvent* host);
    CAsyncEventSink(const CAsyncEventSink&) = delete;
    CAsyncEventSink& operator=(const CAsyncEventSink&) = delete;

    void ExternalEvent(const std::string& source, const std::string& message,
                       const std::string& data) override;

private:
    IAsyncEvent* m_host;
};
