#pragma once

#include "CAsyncEventSink.h"
#include "ComAbi.h"

#include <CScalesManager.h>

#include <atomic>
#include <memory>
#include <string>

// The add-in object the host creates: answers the host's property reads and method calls by name and
// forwards every method to its own scale list. It can be aggregated: its interfaces then delegate
// IUnknown to the outer object, and the outer object holds the inner IUnknown.
class CAddIn final : public IInitDone, public ILanguageExtender {
public:
    // Class factory's work: with an outer object, `iid` must be IID_IUnknown.
    static HRESULT Create(IUnknown* outer, const GUID& iid, void** out);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Init(IUnknown* connection) override;
    HRESULT Done() override;
    HRESULT GetInfo(SAFEARRAY** info) override;

    HRESULT RegisterExtensionAs(BSTR* extensionName) override;
    HRESULT GetNProps(LONG* count) override;
    HRESULT FindProp(BSTR name, LONG* index) override;
    HRESULT GetPropName(LONG index, LONG alias, BSTR* name) override;
    HRESULT GetPropVal(LONG index, VARIANT* value) override;
    HRESULT SetPropVal(LONG index, VARIANT* value) override;
    HRESULT IsPropReadable(LONG index, BOOL* readable) override;
    HRESULT IsPropWritable(LONG index, BOOL* writable) override;
    HRESULT GetNMethods(LONG* count) override;
    HRESULT FindMethod(BSTR name, LONG* index) override;
    HRESULT GetMethodName(LONG index, LONG alias, BSTR* name) override;
    HRESULT GetNParams(LONG index, LONG* count) override;
    HRESULT GetParamDefValue(LONG index, LONG param, VARIANT* value) override;
    HRESULT HasRetVal(LONG index, BOOL* hasRetVal) override;
    HRESULT CallAsProc(LONG index, SAFEARRAY** params) override;
    HRESULT CallAsFunc(LONG index, VARIANT* retVal, SAFEARRAY** params) override;

private:
    // The object's own IUnknown, which never delegates; the outer object of an aggregate holds this one.
    class CInnerUnknown final : public IUnknown {
    public:
        explicit CInnerUnknown(CAddIn& owner)
            : m_owner(owner) {}
        HRESULT QueryInterface(const GUID& iid, void** out) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        CAddIn& m_owner;
    };

    explicit CAddIn(IUnknown* outer);
    ~CAddIn();
    CAddIn(const CAddIn&) = delete;
    CAddIn& operator=(const CAddIn&) = delete;

    void ReleaseHostInterfaces();
    HRESULT CallFunction(LONG index, VARIANT& retVal, SAFEARRAY* params);

    CInnerUnknown m_inner;
    IUnknown* m_outer; // the aggregating object, or m_inner
    std::atomic<ULONG> m_refs{0};

    IErrorLog* m_errorLog = nullptr;
    IPropertyProfile* m_propertyProfile = nullptr;
    IStatusLine* m_statusLine = nullptr;
    IAsyncEvent* m_asyncEvent = nullptr;
    std::unique_ptr<CAsyncEventSink> m_eventSink; // wraps m_asyncEvent for the scale list
    CScalesManager m_scales;
};
