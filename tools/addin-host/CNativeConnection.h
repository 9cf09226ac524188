#pragma once

#include "CHostEventLog.h"

#include <NativeAbi.h>

#include <mutex>
#include <string>
#include <vector>

struct HostError {
    unsigned short code = 0;
    std::string source;
    std::string description;
    long scode = 0;
};

// The platform's connection object as a host hands it to a Native API component's Init: it records
// every error the component reports and every event it raises (from any thread).
class CNativeConnection final : public IAddInDefBase {
public:
    CHostEventLog& EventLog() { return m_eventLog; }
    std::vector<HostError> Errors() const;
    // The errors reported since the last call, then forgotten.
    std::vector<HostError> TakeErrors();
    long EventBufferDepth() const;

    bool AddError(unsigned short wcode, const WCHAR_T* source, const WCHAR_T* description,
                  long scode) override;
    bool Read(WCHAR_T* propName, tVariant* value, long* errCode, WCHAR_T** errDescriptor) override;
    bool Write(WCHAR_T* propName, tVariant* value) override;
    bool RegisterProfileAs(WCHAR_T* profileName) override;
    bool SetEventBufferDepth(long depth) override;
    long GetEventBufferDepth() override;
    bool ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) override;
    void CleanEventBuffer() override;
    bool SetStatusLine(WCHAR_T* statusLine) override;
    void ResetStatusLine() override;

private:
    mutable std::mutex m_mutex;
    std::vector<HostError> m_errors;
    size_t m_taken = 0;
    long m_depth = 1;
    CHostEventLog m_eventLog;
};
