#pragma once

#include "ComAbi.h"

#include <IScalesEventSink.h>

#include <mutex>

// Hands the readings of the plain exports' reader-thread scales to the function a program set with se1,
// with the scale's settings number. Calls come from the readers' threads one at a time; once a new
// function is set, the old one is running nowhere and is never called again.
class CExportEventSink final : public IScalesEventSink {
public:
    void Set(PFN_ScalesEventCallback callback, void* context);

    void ExternalEvent(const std::string& source, const std::string& message,
                       const std::string& data) override;
    void NumberedEvent(const std::string& num, const std::string& source, const std::string& message,
                       const std::string& data) override;

private:
    std::mutex m_mutex;
    PFN_ScalesEventCallback m_callback = nullptr;
    void* m_context = nullptr;
};
