/*
 * Implements the object the host creates: an inner IUnknown does the counting so the object can be
 * aggregated, IInitDone obtains and gives back the host's interfaces around the scale list, and
 * ILanguageExtender answers names from AddInTables and routes property reads and calls through
 * CAddInCalls. The host's SAFEARRAY is read by CParams and wrapped in CComParams, which records
 * the failing HRESULT so ComAnswer can return it for a BadParams outcome. Lookups and calls run
 * inside Guarded. Done or the destructor closes the scales before the event sink and host
 * interfaces are dropped.
 */
#include "CAddIn.h"

#include "AddInTables.h"
#include "CAddInApp.h"
#include "CAddInCalls.h"
#include "Utf16Text.h"
#include "VariantText.h"

#include <ScalesResult.h>

#include <new>

using namespace AddInTables;

namespace {

constexpr const char* kExtensionName = "Vesokom";
constexpr const char* kProfileName = "AddIn Profile Name";
// Passed to the host's SetEventBufferDepth in Init, when the host offers IAsyncEvent.
constexpr LONG kEventBufferDepth = 20;
constexpr LONG kComponentVersion = 1000; // version 1.0 of the host's component interfaces

// No exception may cross into the host: out of memory becomes E_OUTOFMEMORY, anything else E_UNEXPECTED.
template <typename Body> HRESULT Guarded(Body body) {
    try {
        // When the body completes, its own HRESULT passes through unchanged.
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Null both for a missing connection and for a refused interface, so each host interface is
// optional; a pointer it returns carries the reference QueryInterface added, which ReleaseAndClear
// gives back.
template <typename Interface> Interface* Query(IUnknown* connection, const GUID& iid) {
    void* out = nullptr;
    if (connection == nullptr || FAILED(connection->QueryInterface(iid, &out)))
        return nullptr;
    return static_cast<Interface*>(out);
}

template <typename Interface> void ReleaseAndClear(Interface*& pointer) {
    if (pointer != nullptr)
        pointer->Release();
    // Clearing the pointer lets Init, Done and the destructor each release all host interfaces
    // without releasing one twice.
    pointer = nullptr;
}

// Parameters are the host's one-dimensional array, element 0 first whatever its lower bound.
class CParams {
public:
    explicit CParams(SAFEARRAY* array)
        : m_array(array) {}

    // A null array, another dimension count, non-variant elements or too few elements all fail;
    // extra elements pass.
    bool Holds(int count) const {
        return m_array != nullptr && m_array->cDims == 1 && (m_array->fFeatures & FADF_VARIANT) != 0 &&
               m_array->rgsabound[0].cElements >= static_cast<ULONG>(count);
    }

    // The text of element i as the platform's variant conversion gives it.
    HRESULT Text(int i, std::string& text) const {
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = Get(i, value);
        if (SUCCEEDED(hr))
            hr = VariantToText(value, text);
        // Cleared even after a failed read or conversion, so any text the element held is freed.
        VariantClear(&value);
        return hr;
    }

    // The integer of element i as the platform's variant conversion gives it: a real 20.0 is 20.
    HRESULT Integer(int i, int32_t& number) const {
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = Get(i, value);
        if (SUCCEEDED(hr))
            hr = VariantToInteger(value, number);
        VariantClear(&value);
        return hr;
    }

    HRESULT PutReal(int i, double number) const {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R8;
        value.dblVal = number;
        // A VT_R8 owns nothing, so the local variant needs no clearing afterwards.
        return SafeArrayPutVariant(m_array, Index(i), value);
    }

private:
    // Element 0 is the lower bound: with a lower bound of 1, i = 2 addresses array index 3.
    LONG Index(int i) const { return m_array->rgsabound[0].lLbound + i; }

    HRESULT Get(int i, VARIANT& value) const { return SafeArrayGetVariant(m_array, Index(i), &value); }

    SAFEARRAY* m_array;
};

// The host's array as the shared call logic reads it; the first failure's HRESULT is kept for the host.
class CComParams final : public IAddInParams {
public:
    explicit CComParams(SAFEARRAY* array)
        : m_in(array) {}

    // A short or malformed array is recorded as DISP_E_BADPARAMCOUNT.
    bool Holds(int count) override { return Keep(m_in.Holds(count) ? S_OK : DISP_E_BADPARAMCOUNT); }
    bool Text(int i, std::string& text) override { return Keep(m_in.Text(i, text)); }
    bool Integer(int i, int32_t& number) override { return Keep(m_in.Integer(i, number)); }
    bool PutReading(double weight, double price, double cost, bool stable) override {
        // Slots 1 to 4 follow the scale name in slot 0; stable becomes 1.0 or 0.0. Writing stops
        // at the first failure, leaving the earlier slots written.
        for (const auto& [slot, number] :
             {std::pair{1, weight}, {2, price}, {3, cost}, {4, stable ? 1.0 : 0.0}})
            if (!Keep(m_in.PutReal(slot, number)))
                return false;
        return true;
    }
    HRESULT Failure() const { return m_failure; }

private:
    // Turns an HRESULT into a success flag and stores a failure for ComAnswer to report.
    bool Keep(HRESULT hr) {
        if (SUCCEEDED(hr))
            return true;
        m_failure = hr;
        return false;
    }

    CParams m_in;
    HRESULT m_failure = S_OK;
};

// Done gives S_OK, BadParams the recorded failure, and NotHandled gives S_FALSE.
HRESULT ComAnswer(CAddInCalls::Outcome outcome, const CComParams& params) {
    switch (outcome) {
    case CAddInCalls::Outcome::Done:
        return S_OK;
    case CAddInCalls::Outcome::BadParams:
        return params.Failure();
    default:
        return S_FALSE;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Life and identity

HRESULT CAddIn::Create(IUnknown* outer, const GUID& iid, void** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    // In an aggregate the outer object must receive the inner IUnknown, so no other interface may
    // be asked for.
    if (outer != nullptr && !IsEqualGUID(iid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    return Guarded([&] {
        auto* object = new CAddIn(outer);
        // The count starts at 0: AddRef makes 1, a granted interface makes 2, and the Release
        // below leaves the caller's single reference; a refusal takes it from 1 to 0.
        object->m_inner.AddRef();
        const HRESULT hr = object->m_inner.QueryInterface(iid, out);
        object->m_inner.Release(); // destroys the object when the interface was refused
        return hr;
    });
}

CAddIn::CAddIn(IUnknown* outer)
    : m_inner(*this)
    , m_outer(outer != nullptr ? outer : &m_inner) {
    // Each live object counts as a use of the library until its destructor releases it.
    CAddInApp::Instance().AddReference();
}

CAddIn::~CAddIn() {
    // A host that never called Done still gets its scales closed and its interfaces released.
    m_scales.CloseAll();
    // The sink is cleared only after CloseAll, once no reader thread can still call it.
    m_scales.SetEventSink(nullptr);
    ReleaseHostInterfaces();
    CAddInApp::Instance().ReleaseReference();
}

HRESULT CAddIn::CInnerUnknown::QueryInterface(const GUID& iid, void** out) {
    if (out == nullptr)
        return E_POINTER;
    // Each pointer is converted to its own interface, so that it points at that interface's table.
    IUnknown* found = nullptr;
    // IUnknown yields the inner object itself, never the outer one, so an aggregating object gets
    // the non-delegating identity.
    if (IsEqualGUID(iid, IID_IUnknown))
        found = this;
    else if (IsEqualGUID(iid, IID_IInitDone))
        found = static_cast<IInitDone*>(&m_owner);
    else if (IsEqualGUID(iid, IID_ILanguageExtender))
        found = static_cast<ILanguageExtender*>(&m_owner);
    *out = found;
    if (found == nullptr)
        return E_NOINTERFACE;
    // Through the interface itself: in an aggregate the outer object counts the references it hands out.
    found->AddRef();
    return S_OK;
}

ULONG CAddIn::CInnerUnknown::AddRef() {
    // m_refs is atomic, so counts from different threads are not lost.
    return ++m_owner.m_refs;
}

ULONG CAddIn::CInnerUnknown::Release() {
    const ULONG left = --m_owner.m_refs;
    // The last Release deletes the whole CAddIn, whose destructor closes its scales.
    if (left == 0)
        delete &m_owner;
    return left;
}

HRESULT CAddIn::QueryInterface(const GUID& iid, void** out) {
    // The interfaces' IUnknown methods go to m_outer: the aggregating object, or m_inner.
    return m_outer->QueryInterface(iid, out);
}
ULONG CAddIn::AddRef() {
    return m_outer->AddRef();
}
ULONG CAddIn::Release() {
    return m_outer->Release();
}

// ---------------------------------------------------------------------------------------------------
// IInitDone

HRESULT CAddIn::Init(IUnknown* connection) {
    return Guarded([&] {
        // A second Init replaces what the first one obtained instead of leaking it.
        m_scales.CloseAll();
        m_scales.SetEventSink(nullptr);
        ReleaseHostInterfaces();

        m_errorLog = Query<IErrorLog>(connection, IID_IErrorLog);
        m_propertyProfile = Query<IPropertyProfile>(connection, IID_IPropertyProfile);
        // The profile is registered only when the host offers IPropertyProfile.
        if (m_propertyProfile != nullptr) {
            BSTR profile = Utf16Text::NewBstr(kProfileName);
            m_propertyProfile->RegisterProfileAs(profile);
            SysFreeString(profile);
        }
        m_statusLine = Query<IStatusLine>(connection, IID_IStatusLine);
        m_asyncEvent = Query<IAsyncEvent>(connection, IID_IAsyncEvent);
        if (m_asyncEvent != nullptr) {
            m_asyncEvent->SetEventBufferDepth(kEventBufferDepth);
            // The sink exists only with IAsyncEvent; otherwise m_eventSink stays null and the
            // scale list is given null.
            m_eventSink = std::make_unique<CAsyncEventSink>(m_asyncEvent);
        }
        m_scales.SetEventSink(m_eventSink.get());
        m_scales.LoadSettings(); // scales that fail to open stay listed; Init succeeds regardless
        return S_OK;
    });
}

HRESULT CAddIn::Done() {
    return Guarded([&] {
        m_scales.CloseAll(); // reader threads end here, before the event sink goes
        m_scales.SetEventSink(nullptr);
        ReleaseHostInterfaces();
        return S_OK;
    });
}

// The sink is reset before m_asyncEvent is released because the sink only borrows that pointer.
void CAddIn::ReleaseHostInterfaces() {
    ReleaseAndClear(m_statusLine);
    ReleaseAndClear(m_propertyProfile);
    ReleaseAndClear(m_errorLog);
    m_eventSink.reset();
    ReleaseAndClear(m_asyncEvent);
}

HRESULT CAddIn::GetInfo(SAFEARRAY** info) {
    if (info == nullptr || *info == nullptr)
        return E_POINTER;
    VARIANT version;
    VariantInit(&version);
    version.vt = VT_I4;
    version.lVal = kComponentVersion;
    LONG first = 0;
    // The version goes into the element at the array's lower bound; if the bound cannot be read,
    // index 0 is used.
    SafeArrayGetLBound(*info, 1, &first);
    const HRESULT hr = SafeArrayPutVariant(*info, first, version);
    // Any success code from the put is reported as S_OK.
    return FAILED(hr) ? hr : S_OK;
}

// ---------------------------------------------------------------------------------------------------
// ILanguageExtender: names and properties

HRESULT CAddIn::RegisterExtensionAs(BSTR* extensionName) {
    if (extensionName == nullptr)
        return E_POINTER;
    *extensionName = Utf16Text::NewBstr(kExtensionName);
    return *extensionName != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAddIn::GetNProps(LONG* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = PropertyCount;
    return S_OK;
}

HRESULT CAddIn::FindProp(BSTR name, LONG* index) {
    if (index == nullptr)
        return E_POINTER;
    *index = -1;
    return Guarded([&] {
        *index = Properties().Find(Utf16Text::BstrToUtf8(name));
        return *index >= 0 ? S_OK : S_FALSE;
    });
}

HRESULT CAddIn::GetPropName(LONG index, LONG alias, BSTR* name) {
    if (name == nullptr)
        return E_POINTER;
    const std::string_view text = Properties().Name(index, alias);
    // An empty text is answered with S_FALSE and *name left unwritten.
    if (text.empty())
        return S_FALSE;
    *name = Utf16Text::NewBstr(text);
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAddIn::GetPropVal(LONG index, VARIANT* value) {
    if (value == nullptr)
        return E_POINTER;
    // On S_FALSE or a failed allocation the host gets an empty variant: vt becomes VT_BSTR only
    // after the string exists.
    VariantInit(value);
    CAddInCalls::PropertyValue property;
    if (!CAddInCalls(m_scales).ReadProperty(index, property))
        return S_FALSE;
    if (property.isText) {
        value->bstrVal = Utf16Text::NewBstr(property.text);
        if (value->bstrVal == nullptr)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        return S_OK;
    }
    value->vt = VT_I4;
    // Code and IsNew read as the fixed 1234; GetVersion arrives as text instead.
    value->lVal = property.number;
    return S_OK;
}

// Every property is read-only: writes are refused with S_FALSE.
HRESULT CAddIn::SetPropVal(LONG, VARIANT*) {
    return S_FALSE;
}

HRESULT CAddIn::IsPropReadable(LONG index, BOOL*) {
    // The answer lies only in the HRESULT; the BOOL out-parameter is never written.
    return IsProperty(index) ? S_OK : S_FALSE;
}

HRESULT CAddIn::IsPropWritable(LONG, BOOL*) {
    return S_FALSE;
}

// ---------------------------------------------------------------------------------------------------
// ILanguageExtender: methods

HRESULT CAddIn::GetNMethods(LONG* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = MethodCount;
    return S_OK;
}

HRESULT CAddIn::FindMethod(BSTR name, LONG* index) {
    if (index == nullptr)
        return E_POINTER;
    *index = -1;
    return Guarded([&] {
        *index = Methods().Find(Utf16Text::BstrToUtf8(name));
        // Unlike FindProp, an unknown name still gives S_OK, with -1 in *index.
        return S_OK; // also when nothing was found: the index says so
    });
}

HRESULT CAddIn::GetMethodName(LONG index, LONG alias, BSTR* name) {
    if (name == nullptr)
        return E_POINTER;
    // Unlike GetPropName, a BSTR is returned even for an empty text, with S_FALSE.
    const std::string_view text = Methods().Name(index, alias);
    *name = Utf16Text::NewBstr(text);
    if (*name == nullptr)
        return E_OUTOFMEMORY;
    return text.empty() ? S_FALSE : S_OK;
}

HRESULT CAddIn::GetNParams(LONG index, LONG* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    if (!IsMethod(index))
        return S_FALSE;
    *count = kParamCounts[index];
    return S_OK;
}

HRESULT CAddIn::GetParamDefValue(LONG index, LONG, VARIANT* value) {
    if (value == nullptr)
        return E_POINTER;
    VariantInit(value);
    // No parameter has a default: the value stays empty, and an unknown method gives S_FALSE.
    return IsMethod(index) ? S_OK : S_FALSE;
}

HRESULT CAddIn::HasRetVal(LONG index, BOOL* hasRetVal) {
    if (hasRetVal == nullptr)
        return E_POINTER;
    if (!IsMethod(index))
        return S_FALSE;
    *hasRetVal = HasReturnValue(index);
    return S_OK;
}

HRESULT CAddIn::CallAsProc(LONG index, SAFEARRAY** params) {
    return Guarded([&] {
        // A null params pointer becomes a null array, which Holds rejects, so ClosePort then fails
        // with DISP_E_BADPARAMCOUNT.
        CComParams in(params != nullptr ? *params : nullptr);
        return ComAnswer(CAddInCalls(m_scales).CallAsProc(index, in), in);
    });
}

HRESULT CAddIn::CallAsFunc(LONG index, VARIANT* retVal, SAFEARRAY** params) {
    if (retVal == nullptr)
        return E_POINTER;
    VariantInit(retVal);
    return Guarded([&] { return CallFunction(index, *retVal, params != nullptr ? *params : nullptr); });
}

HRESULT CAddIn::CallFunction(LONG index, VARIANT& retVal, SAFEARRAY* params) {
    CComParams in(params);
    int32_t result = 0;
    const CAddInCalls::Outcome outcome = CAddInCalls(m_scales).CallAsFunc(index, in, result);
    // The result is stored only on Done; otherwise retVal stays empty from the VariantInit in
    // CallAsFunc.
    if (outcome == CAddInCalls::Outcome::Done) {
        retVal.vt = VT_I4;
        retVal.lVal = result;
    }
    return ComAnswer(outcome, in);
}
