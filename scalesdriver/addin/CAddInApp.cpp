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
