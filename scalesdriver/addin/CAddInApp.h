#pragma once

#include "CExportEventSink.h"

#include <CScalesManager.h>

#include <atomic>

// The library itself: one instance lives from the moment the library is loaded until it is unloaded.
// It counts what keeps the library in use (objects, class factories, server locks) and owns the scale
// list of the plain exports, which no add-in object shares.
class CAddInApp {
public:
    static constexpr const char* kVersion = "3.4.1 (03.04.2016)";

    static CAddInApp& Instance();

    void AddReference() { ++m_references; }
    void ReleaseReference() { --m_references; }
    bool CanUnload() const { return m_references.load() == 0; }
    // Server locks keep the library as objects do; an unlock without a lock of its own is ignored, so
    // a host's extra unlock cannot let the library go while objects are alive.
    void LockServer();
    void UnlockServer();

    CScalesManager& ExportScales() { return m_exportScales; }
    CExportEventSink& ExportEvents() { return m_exportEvents; }

    CAddInApp() = default;
    // Closes every scale of the exports' list: links are closed and reader threads joined before the
    // code they run is unmapped.
    ~CAddInApp();

private:
    std::atomic<int> m_references{0};
    std::atomic<int> m_serverLocks{0};
    CExportEventSink m_exportEvents; // outlives the scales that call it
    CScalesManager m_exportScales;
};
