#pragma once

#include "ComAbi.h"

#include <atomic>

// The class factory of the add-in class. Each factory handed out counts as a use of the library until
// it is released, and LockServer adds a use of its own.
class CAddInFactory final : public IClassFactory {
public:
    // A new factory with one reference, queried for `iid` (IClassFactory or IUnknown).
    static HRESULT Create(const GUID& iid, void** out);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override;
    HRESULT LockServer(BOOL lock) override;

private:
    CAddInFactory();
    ~CAddInFactory();
    CAddInFactory(const CAddInFactory&) = delete;
    CAddInFactory& operator=(const CAddInFactory&) = delete;

    std::atomic<ULONG> m_refs{0};
};
