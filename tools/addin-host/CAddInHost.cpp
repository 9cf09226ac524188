#include "CAddInHost.h"

#include "LibraryFile.h"

#include <CRegistrar.h>
#include <Utf16Text.h>

#include <algorithm>
#include <dlfcn.h>

namespace {

std::string HostName(ILanguageExtender* extender, LONG index, LONG alias, bool method) {
    BSTR name = nullptr;
    const HRESULT hr =
        method ? extender->GetMethodName(index, alias, &name) : extender->GetPropName(index, alias, &name);
    std::string text = hr == S_OK ? Utf16Text::BstrToUtf8(name) : std::string();
    SysFreeString(name);
    return text;
}

template <typename Interface> void ReleaseAndClear(Interface*& pointer) {
    if (pointer != nullptr)
        pointer->Release();
    pointer = nullptr;
}

} // namespace

CAddInHost::CAddInHost(CHostConnection::Offer offer)
    : m_pConnection(CHostConnection::Create(offer)) {}

CAddInHost::~CAddInHost() {
    Close();
    m_pConnection->Release();
}

bool CAddInHost::LoadLibrary(const std::string& path, const GUID& clsid, std::string& error) {
    Close();
    m_pLibrary = OpenLibraryFile(path, error);
    if (m_pLibrary == nullptr)
        return false;
    m_sLibraryPath = path;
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
    return m_pLibrary != nullptr ? ::dlsym(m_pLibrary, name) : nullptr;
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
    m_pFactory = static_cast<IClassFactory*>(out);
    hr = m_pFactory->CreateInstance(nullptr, IID_IInitDone, &out);
    if (FAILED(hr)) {
        error = "CreateInstance failed: " + std::to_string(hr);
        return false;
    }
    m_pInitDone = static_cast<IInitDone*>(out);
    hr = m_pInitDone->QueryInterface(IID_ILanguageExtender, &out);
    if (FAILED(hr)) {
        error = "the object offers no ILanguageExtender";
        return false;
    }
    m_pExtender = static_cast<ILanguageExtender*>(out);
    return true;
}

HRESULT CAddInHost::Init() {
    if (m_pInitDone == nullptr)
        return E_UNEXPECTED;
    m_bInitialised = true;
    return m_pInitDone->Init(static_cast<IErrorLog*>(m_pConnection));
}

HRESULT CAddInHost::Done() {
    if (m_pInitDone == nullptr)
        return E_UNEXPECTED;
    m_bInitialised = false;
    return m_pInitDone->Done();
}

void CAddInHost::Close() {
    if (m_bInitialised)
        Done();
    ReleaseAndClear(m_pExtender);
    ReleaseAndClear(m_pInitDone);
    ReleaseAndClear(m_pFactory);
    if (m_pLibrary != nullptr) {
        // A library that still has objects alive must stay mapped; otherwise their code would vanish.
        auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(Symbol("DllCanUnloadNow"));
        if (canUnload == nullptr || canUnload() == S_OK)
            ::dlclose(m_pLibrary);
        m_pLibrary = nullptr;
    }
}

CAddInHost::CallResult CAddInHost::CallIndex(LONG index, bool function, const std::vector<CVariant>& args,
                                             LONG paramCount) const {
    CallResult result;
    result.function = function;
    const auto count = std::max<size_t>(args.size(), static_cast<size_t>(std::max<LONG>(paramCount, 0)));
    SAFEARRAY* params = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    if (params == nullptr) {
        result.hr = E_OUTOFMEMORY;
        return result;
    }
    for (size_t i = 0; i < args.size(); ++i)
        SafeArrayPutVariant(params, static_cast<LONG>(i), args[i].Value());
    result.hr = function ? m_pExtender->CallAsFunc(index, result.retVal.Get(), &params)
                         : m_pExtender->CallAsProc(index, &params);
    result.params.resize(count);
    for (size_t i = 0; i < count; ++i) {
        VariantClear(result.params[i].Get());
        SafeArrayGetVariant(params, static_cast<LONG>(i), result.params[i].Get());
    }
    SafeArrayDestroy(params);
    return result;
}

bool CAddInHost::Call(const std::string& name, const std::vector<CVariant>& args, CallResult& result,
                      std::string& error) const {
    if (m_pExtender == nullptr) {
        error = "no add-in object";
        return false;
    }
    BSTR bstrName = Utf16Text::NewBstr(name);
    LONG index = -1;
    m_pExtender->FindMethod(bstrName, &index);
    SysFreeString(bstrName);
    if (index < 0) {
        error = "no method or property named " + name;
        return false;
    }
    LONG paramCount = 0;
    m_pExtender->GetNParams(index, &paramCount);
    if (static_cast<LONG>(args.size()) > paramCount) {
        error = name + " takes " + std::to_string(paramCount) + " parameter(s)";
        return false;
    }
    BOOL hasRetVal = 1;
    m_pExtender->HasRetVal(index, &hasRetVal);
    result = CallIndex(index, hasRetVal != 0, args, paramCount);
    return true;
}

bool CAddInHost::ReadProperty(const std::string& name, CVariant& value, HRESULT& hr) const {
    if (m_pExtender == nullptr)
        return false;
    BSTR bstrName = Utf16Text::NewBstr(name);
    LONG index = -1;
    hr = m_pExtender->FindProp(bstrName, &index);
    SysFreeString(bstrName);
    if (hr != S_OK || index < 0)
        return false;
    VariantClear(value.Get());
    hr = m_pExtender->GetPropVal(index, value.Get());
    return true;
}

std::string CAddInHost::Describe() const {
    if (m_pExtender == nullptr)
        return {};
    std::string text = "methods:\n";
    LONG count = 0;
    m_pExtender->GetNMethods(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG params = 0;
        BOOL hasRetVal = 1;
        m_pExtender->GetNParams(i, &params);
        m_pExtender->HasRetVal(i, &hasRetVal);
        const std::string english = HostName(m_pExtender, i, 0, true);
        const std::string russian = HostName(m_pExtender, i, 1, true);
        text += "  " + english + (russian != english ? " / " + russian : "") + " (" + std::to_string(params) +
                " parameter(s)" + (hasRetVal ? ", returns a value" : "") + ")\n";
    }
    text += "properties:\n";
    m_pExtender->GetNProps(&count);
    for (LONG i = 0; i < count; ++i) {
        const std::string english = HostName(m_pExtender, i, 0, false);
        const std::string russian = HostName(m_pExtender, i, 1, false);
        text += "  " + english + (russian != english ? " / " + russian : "") + "\n";
    }
    return text;
}
