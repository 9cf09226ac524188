/*
 * The class factory for CAddIn. Each factory counts as a use of the library from its construction
 * to its destruction. Create hands the caller one reference, or deletes the factory when the
 * interface is refused. CreateInstance passes straight to CAddIn::Create, and LockServer forwards
 * to the application's lock count.
 */
#include "CAddInFactory.h"

#include "CAddIn.h"
#include "CAddInApp.h"

#include <new>

HRESULT CAddInFactory::Create(const GUID& iid, void** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    auto* factory = new (std::nothrow) CAddInFactory;
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    // The count goes 0 to 1; a granted interface makes 2 and the Release returns 1 to the caller,
    // while a refusal takes it from 1 to 0 and deletes the factory.
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

CAddInFactory::CAddInFactory() {
    CAddInApp::Instance().AddReference();
}

CAddInFactory::~CAddInFactory() {
    CAddInApp::Instance().ReleaseReference();
}

HRESULT CAddInFactory::QueryInterface(const GUID& iid, void** out) {
    if (out == nullptr)
        return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CAddInFactory::AddRef() {
    return ++m_refs;
}

ULONG CAddInFactory::Release() {
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CAddInFactory::CreateInstance(IUnknown* outer, const GUID& iid, void** out) {
    return CAddIn::Create(outer, iid, out);
}

HRESULT CAddInFactory::LockServer(BOOL lock) {
    if (lock)
        CAddInApp::Instance().LockServer();
    else
        CAddInApp::Instance().UnlockServer(); // an unlock without a lock changes nothing
    return S_OK;
}
