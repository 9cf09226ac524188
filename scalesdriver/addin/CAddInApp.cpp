#include "CAddInApp.h"

namespace {
// Constructed when the library is loaded and destroyed when it is unloaded.
CAddInApp theApp;
} // namespace

CAddInApp& CAddInApp::Instance() {
    return theApp;
}

CAddInApp::~CAddInApp() {
    m_exportScales.CloseAll();
}

void CAddInApp::LockServer() {
    ++m_serverLocks;
    AddReference();
}

void CAddInApp::UnlockServer() {
    int locks = m_serverLocks.load();
    while (locks > 0) {
        if (m_serverLocks.compare_exchange_weak(locks, locks - 1)) {
            ReleaseReference();
            return;
        }
    }
}
