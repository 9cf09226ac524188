/*
 * Hosts a COM-style add-in library from a shared object. It maps the library, takes the class
 * factory through DllGetClassObject, creates the object as IInitDone and asks it for
 * ILanguageExtender, then lets callers read properties and call methods by name. Calls must come
 * in order: LoadLibrary or LoadRegistered, CreateObject, Init, then any calls. Close undoes these
 * steps in reverse and runs on every new load and in the destructor. Each call packs its arguments
 * into a SAFEARRAY of VARIANTs sized to the method's full parameter count and copies every slot
 * back afterwards, so outputs written by the add-in can be read.
 */
#include "CAddInHost.h"

#include "LibraryFile.h"

#include <CRegistrar.h>
#include <Utf16Text.h>

#include <algorithm>
#include <dlfcn.h>

namespace {

// Aliases 0 and 1 pick the two names an add-in gives each member, and a failed lookup yields an
// empty string. The BSTR is freed in both cases, since the callee may have allocated it.
std::string HostName(ILanguageExtender* extender, LONG index, LONG alias, bool method) {
    BSTR name = nullptr;
    const HRESULT hr =
        method ? extender->GetMethodName(index, alias, &name) : extender->GetPropName(index, alias, &name);
    std::string text = hr == S_OK ? Utf16Text::BstrToUtf8(name) : std::string();
    SysFreeString(name);
    return text;
}

// Nulls the pointer after the release, so a later Close releases nothing twice.
template <typename Interface> void ReleaseAndClear(Interface*& pointer) {
    if (pointer != nullptr)
        pointer->Release();
    pointer = nullptr;
}

} // namespace

CAddInHost::CAddInHost(CHostConnection::Offer offer)
    : m_connection(CHostConnection::Create(offer)) {}

// The connection is released only after Close, because Done still runs while the add-in holds it
// as its error log.
CAddInHost::~CAddInHost() {
    Close();
    m_connection->Release();
}

bool CAddInHost::LoadLibrary(const std::string& path, const GUID& clsid, std::string& error) {
    // Any previous library and its objects are released before another is mapped; on failure the
    // host stays empty and error holds the reason.
    Close();
    m_library = OpenLibraryFile(path, error);
    if (m_library == nullptr)
        return false;
    m_libraryPath = path;
    m_clsid = clsid;
    return true;
}

bool CAddInHost::LoadRegistered(const std::string& registryPath, const std::string& name,
                                std::string& error) {
    GUID clsid{};
    std::string path;
    if (!CRegistrar::FindServer(registryPath, name, clsid, path, error))
        return false;
    return LoadLibrary(path, clsid, error);
}

void* CAddInHost::Symbol(const char* name) const {
    return m_library != nullptr ? ::dlsym(m_library, name) : nullptr;
}

bool CAddInHost::CreateObject(std::string& error) {
    auto getClassObject = reinterpret_cast<PFN_DllGetClassObject>(Symbol("DllGetClassObject"));
    if (getClassObject == nullptr) {
        error = "the library exports no DllGetClassObject";
        return false;
    }
    void* out = nullptr;
    HRESULT hr = getClassObject(m_clsid, IID_IClassFactory, &out);
    if (FAILED(hr)) {
        error = "DllGetClassObject failed: " + std::to_string(hr);
        return false;
    }
    // Each stage is kept in its member as soon as it exists, so a later failure leaves the earlier
    // references for Close to release.
    m_factory = static_cast<IClassFactory*>(out);
    hr = m_factory->CreateInstance(nullptr, IID_IInitDone, &out);
    if (FAILED(hr)) {
        error = "CreateInstance failed: " + std::to_string(hr);
        return false;
    }
    m_initDone = static_cast<IInitDone*>(out);
    hr = m_initDone->QueryInterface(IID_ILanguageExtender, &out);
    if (FAILED(hr)) {
        error = "the object offers no ILanguageExtender";
        return false;
    }
    m_extender = static_cast<ILanguageExtender*>(out);
    return true;
}

HRESULT CAddInHost::Init() {
    if (m_initDone == nullptr)
        return E_UNEXPECTED;
    // The flag is set before Init runs, so Close calls Done even when Init returned a failure.
    m_initialised = true;
    // The connection is passed to the add-in as its IErrorLog.
    return m_initDone->Init(static_cast<IErrorLog*>(m_connection));
}

HRESULT CAddInHost::Done() {
    if (m_initDone == nullptr)
        return E_UNEXPECTED;
    m_initialised = false;
    return m_initDone->Done();
}

void CAddInHost::Close() {
    if (m_initialised)
        Done();
    // References go in reverse order of creation: extender, object, then factory.
    ReleaseAndClear(m_extender);
    ReleaseAndClear(m_initDone);
    ReleaseAndClear(m_factory);
    if (m_library != nullptr) {
        // A library that still has objects alive must stay mapped; otherwise their code would vanish.
        auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(Symbol("DllCanUnloadNow"));
        if (canUnload == nullptr || canUnload() == S_OK)
            ::dlclose(m_library);
        // The handle is forgotten even when the library stays mapped.
        m_library = nullptr;
    }
}

CAddInHost::CallResult CAddInHost::CallIndex(LONG index, bool function, const std::vector<CVariant>& args,
                                             LONG paramCount) const {
    CallResult result;
    result.function = function;
    // The array has room for every parameter the method declares, even when fewer are given: with
    // 1 argument and paramCount 3 it has 3 slots, the last 2 empty. A negative count is treated as
    // 0.
    const auto count = std::max<size_t>(args.size(), static_cast<size_t>(std::max<LONG>(paramCount, 0)));
    SAFEARRAY* params = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    if (params == nullptr) {
        result.hr = E_OUTOFMEMORY;
        return result;
    }
    for (size_t i = 0; i < args.size(); ++i)
        SafeArrayPutVariant(params, static_cast<LONG>(i), args[i].Value());
    // The array is passed by address, so the add-in may replace it; the copies below read whatever
    // array it holds after the call.
    result.hr = function ? m_extender->CallAsFunc(index, result.retVal.Get(), &params)
                         : m_extender->CallAsProc(index, &params);
    result.params.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Each result slot is cleared before the copy, so nothing it held is left behind.
        VariantClear(result.params[i].Get());
        SafeArrayGetVariant(params, static_cast<LONG>(i), result.params[i].Get());
    }
    SafeArrayDestroy(params);
    return result;
}

bool CAddInHost::Call(const std::string& name, const std::vector<CVariant>& args, CallResult& result,
                      std::string& error) const {
    if (m_extender == nullptr) {
        error = "no add-in object";
        return false;
    }
    BSTR bstrName = Utf16Text::NewBstr(name);
    LONG index = -1;
    // FindMethod's HRESULT is ignored; an unknown name leaves index at -1.
    m_extender->FindMethod(bstrName, &index);
    SysFreeString(bstrName);
    if (index < 0) {
        error = "no method or property named " + name;
        return false;
    }
    LONG paramCount = 0;
    m_extender->GetNParams(index, &paramCount);
    // Fewer arguments are allowed and more are refused; the missing ones become empty outputs in
    // CallIndex.
    if (static_cast<LONG>(args.size()) > paramCount) {
        error = name + " takes " + std::to_string(paramCount) + " parameter(s)";
        return false;
    }
    // Starts at 1, so the method is called as a function unless HasRetVal reports otherwise.
    BOOL hasRetVal = 1;
    m_extender->HasRetVal(index, &hasRetVal);
    result = CallIndex(index, hasRetVal != 0, args, paramCount);
    return true;
}

bool CAddInHost::ReadProperty(const std::string& name, CVariant& value, HRESULT& hr) const {
    if (m_extender == nullptr)
        return false;
    BSTR bstrName = Utf16Text::NewBstr(name);
    LONG index = -1;
    hr = m_extender->FindProp(bstrName, &index);
    SysFreeString(bstrName);
    // A failed lookup returns false and leaves its HRESULT in hr; once the property is found, hr
    // carries the read's result instead.
    if (hr != S_OK || index < 0)
        return false;
    VariantClear(value.Get());
    hr = m_extender->GetPropVal(index, value.Get());
    return true;
}

std::string CAddInHost::Describe() const {
    if (m_extender == nullptr)
        return {};
    std::string text = "methods:\n";
    LONG count = 0;
    m_extender->GetNMethods(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG params = 0;
        BOOL hasRetVal = 1;
        m_extender->GetNParams(i, &params);
        m_extender->HasRetVal(i, &hasRetVal);
        // A method whose two names are equal shows its name once, for example "  Open (2
        // parameter(s), returns a value)".
        const std::string english = HostName(m_extender, i, 0, true);
        const std::string russian = HostName(m_extender, i, 1, true);
        text += "  " + english + (russian != english ? " / " + russian : "") + " (" + std::to_string(params) +
                " parameter(s)" + (hasRetVal ? ", returns a value" : "") + ")\n";
    }
    text += "properties:\n";
    // count is reused for the properties.
    m_extender->GetNProps(&count);
    for (LONG i = 0; i < count; ++i) {
        const std::string english = HostName(m_extender, i, 0, false);
        const std::string russian = HostName(m_extender, i, 1, false);
        text += "  " + english + (russian != english ? " / " + russian : "") + "\n";
    }
    return text;
}
