/*
 * Runs a Native API component through its life. Load opens the library and resolves its exports,
 * CreateObject asks GetClassObject for the first class, Init hands over the connection and memory
 * manager, and Close undoes them in reverse. Call maps a method name to an index, turns the
 * arguments into tVariants and passes them to CallIndex; ReadProperty does the same for one
 * property. Each text the component hands back is copied to UTF-8 and then returned to m_memory,
 * whose counts show what stayed unfreed. Errors reported during one call are isolated by draining
 * the connection before and after it.
 */
#include "CNativeHost.h"

#include "LibraryFile.h"

#include <NativeText.h>
#include <Utf16Text.h>

#include <cstdio>
#include <dlfcn.h>

namespace {

// This is the length limit passed to every text conversion in this file.
constexpr size_t kTextLimit = 1 << 20;

} // namespace

CNativeHost::~CNativeHost() {
    Close();
}

void* CNativeHost::Symbol(const char* name) const {
    return m_library != nullptr ? ::dlsym(m_library, name) : nullptr;
}

bool CNativeHost::Load(const std::string& path, std::string& error) {
    // Closing first means a second Load releases the previous object and library before opening
    // another.
    Close();
    m_library = OpenLibraryFile(path, error);
    if (m_library == nullptr)
        return false;
    m_libraryPath = path;
    auto classNames = reinterpret_cast<PFN_GetClassNames>(Symbol("GetClassNames"));
    auto capabilities = reinterpret_cast<PFN_SetPlatformCapabilities>(Symbol("SetPlatformCapabilities"));
    auto attachType = reinterpret_cast<PFN_GetAttachType>(Symbol("GetAttachType"));
    m_getClassObject = reinterpret_cast<PFN_GetClassObject>(Symbol("GetClassObject"));
    m_destroyObject = reinterpret_cast<PFN_DestroyObject>(Symbol("DestroyObject"));
    // SetPlatformCapabilities and GetAttachType are optional. Without the other three exports, no
    // object can be created or destroyed.
    if (classNames == nullptr || m_getClassObject == nullptr || m_destroyObject == nullptr) {
        error = "the library exports no Native API component";
        return false;
    }
    // The class names are kept whole; for "A|B", CreateObject later uses only "A".
    m_classNames = NativeText::ToUtf8(classNames(), kTextLimit);
    if (capabilities != nullptr)
        capabilities(eAppCapabilitiesLast);
    // On this refusal the library stays open until the next Load, Close or the destructor.
    if (attachType != nullptr && attachType() == eCanAttachIsolated) {
        error = "the component can only be attached isolated";
        return false;
    }
    return true;
}

bool CNativeHost::CreateObject(std::string& error) {
    if (m_getClassObject == nullptr) {
        error = "no library loaded";
        return false;
    }
    // find returns npos when there is no bar, and substr(0, npos) keeps the whole text, so a
    // single class name is used as is.
    const std::string first = m_classNames.substr(0, m_classNames.find('|'));
    const std::u16string name = Utf16Text::FromUtf8(first);
    // Both a zero return and a null object count as refusal. m_object is reset so that Init and
    // Close see no object.
    if (m_getClassObject(name.c_str(), &m_object) == 0 || m_object == nullptr) {
        error = "GetClassObject refused the class " + first;
        m_object = nullptr;
        return false;
    }
    return true;
}

bool CNativeHost::Init(bool memoryManagerFirst) {
    if (m_object == nullptr)
        return false;
    m_initialised = true; // Done is called even when Init fails
    bool ok = true;
    // Either order is possible. A failure of either step makes the result false, yet every later
    // step still runs, since each new result is combined with && ok.
    if (memoryManagerFirst)
        ok = m_object->setMemManager(&m_memory);
    ok = m_object->Init(static_cast<IAddInDefBase*>(&m_connection)) && ok;
    if (!memoryManagerFirst)
        ok = m_object->setMemManager(&m_memory) && ok;
    m_info = m_object->GetInfo();
    WCHAR_T* extension = nullptr;
    // The registration name was allocated by the component, so TakeText copies it and then frees
    // it through m_memory.
    if (m_object->RegisterExtensionAs(&extension))
        m_extensionName = TakeText(extension);
    m_object->SetLocale(u"ru_RU");
    m_object->SetUserInterfaceLanguageCode(u"ru");
    return ok;
}

void CNativeHost::Done() {
    // m_initialised keeps Done from running before Init or twice in a row.
    if (m_object != nullptr && m_initialised)
        m_object->Done();
    m_initialised = false;
}

void CNativeHost::Close() {
    Done();
    // DestroyObject is given the pointer's address. m_object is nulled afterwards whatever the
    // export left in it, and the library is unloaded only after the object is gone.
    if (m_object != nullptr && m_destroyObject != nullptr)
        m_destroyObject(&m_object);
    m_object = nullptr;
    if (m_library != nullptr)
        ::dlclose(m_library);
    m_library = nullptr;
    m_getClassObject = nullptr;
    m_destroyObject = nullptr;
}

std::string CNativeHost::TakeText(const WCHAR_T* text) {
    std::string utf8 = NativeText::ToUtf8(text, kTextLimit);
    // FreeMemory takes a non-const pointer. A block m_memory never handed out is only counted as a
    // foreign free, not released.
    void* block = const_cast<WCHAR_T*>(text);
    m_memory.FreeMemory(&block);
    return utf8;
}

void CNativeHost::Release(tVariant& value) {
    // Only these pointer types hold a block to give back; other types own nothing.
    if (value.vt == VTYPE_PWSTR || value.vt == VTYPE_BLOB || value.vt == VTYPE_PSTR) {
        void* block = value.pstrVal;
        m_memory.FreeMemory(&block);
    }
    // Emptying the value keeps a second Release from freeing the same block.
    value = tVariant{};
}

long CNativeHost::FindMethod(const std::string& name) const {
    const std::u16string wide = Utf16Text::FromUtf8(name);
    // Without an object this returns -1, which Call and ReadProperty treat as an unknown name.
    return m_object != nullptr ? m_object->FindMethod(wide.c_str()) : -1;
}

long CNativeHost::FindProp(const std::string& name) const {
    const std::u16string wide = Utf16Text::FromUtf8(name);
    return m_object != nullptr ? m_object->FindProp(wide.c_str()) : -1;
}

std::string CNativeHost::MethodName(long index, long alias) {
    return m_object != nullptr ? TakeText(m_object->GetMethodName(index, alias)) : std::string();
}

std::string CNativeHost::PropName(long index, long alias) {
    return m_object != nullptr ? TakeText(m_object->GetPropName(index, alias)) : std::string();
}

std::string CNativeHost::DescribeValue(const tVariant& value) {
    char buffer[64];
    switch (value.vt) {
    case VTYPE_EMPTY:
        return "(empty)";
    case VTYPE_PWSTR: {
        std::string text;
        // Text that StringValue cannot read shows as "(bad text)" instead of failing the
        // description.
        return NativeText::StringValue(value, text) ? "\"" + text + "\"" : "(bad text)";
    }
    case VTYPE_I4:
        return std::to_string(value.lVal);
    case VTYPE_R8:
        // %.15g gives at most 15 significant digits, so 0.1 prints as 0.1 rather than
        // 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.15g", value.dblVal);
        return buffer;
    case VTYPE_BOOL:
        return value.bVal ? "true" : "false";
    default:
        return "(type " + std::to_string(value.vt) + ")";
    }
}

std::string CNativeHost::Failure(const std::vector<HostError>& errors) {
    // For errors described as "no port" and "busy", this yields "false: no port; busy"; with no
    // errors it is just "false".
    std::string text = "false";
    for (size_t i = 0; i < errors.size(); ++i)
        text += (i == 0 ? ": " : "; ") + errors[i].description;
    return text;
}

CNativeHost::CallResult CNativeHost::CallIndex(long index, bool function, std::vector<tVariant>& params) {
    CallResult result;
    result.function = function;
    if (m_object == nullptr)
        return result;
    // The copy keeps the host's own text pointers for the comparison after the call.
    std::vector<tVariant> before = params;
    tVariant retVal{};
    // Draining errors left from before means the list taken after the call holds only this call's
    // reports.
    m_connection.TakeErrors();
    const long count = static_cast<long>(params.size());
    // An empty list is passed as null with a count of zero.
    tVariant* data = params.empty() ? nullptr : params.data();
    result.ok = function ? m_object->CallAsFunc(index, &retVal, data, count)
                         : m_object->CallAsProc(index, data, count);
    result.errors = m_connection.TakeErrors();
    // The return value is described before Release frees any text inside it.
    result.retVal = DescribeValue(retVal);
    Release(retVal);
    for (size_t i = 0; i < params.size(); ++i) {
        result.params.push_back(DescribeValue(params[i]));
        result.paramTypes.push_back(params[i].vt);
        // A text the component put in place of the host's own is the component's allocation.
        if (params[i].vt == VTYPE_PWSTR && params[i].pwstrVal != before[i].pwstrVal)
            Release(params[i]);
    }
    return result;
}

std::string CNativeHost::Describe() const {
    if (m_object == nullptr)
        return {};
    auto* self = const_cast<CNativeHost*>(this); // names are taken and freed through the memory manager
    std::string text = "methods:\n";
    // GetNMethods is asked again on each pass. Names for alias 0 and alias 1 are both fetched and
    // freed, and the second is printed only when it differs.
    for (long i = 0; i < m_object->GetNMethods(); ++i) {
        const std::string english = self->MethodName(i, 0);
        const std::string russian = self->MethodName(i, 1);
        text += "  " + english + (russian != english ? " / " + russian : "") + " (" +
                std::to_string(m_object->GetNParams(i)) + " parameter(s)" +
                (m_object->HasRetVal(i) ? ", returns a value" : "") + ")\n";
    }
    text += "properties:\n";
    for (long i = 0; i < m_object->GetNProps(); ++i) {
        const std::string english = self->PropName(i, 0);
        const std::string russian = self->PropName(i, 1);
        text += "  " + english + (russian != english ? " / " + russian : "") + "\n";
    }
    return text;
}

bool CNativeHost::ReadProperty(const std::string& name, std::string& value, std::string& failure) {
    const long index = FindProp(name);
    // This returns false only when no property has the name. A read the component refuses still
    // returns true, with the value described and failure set.
    if (index < 0)
        return false;
    tVariant variant{};
    m_connection.TakeErrors();
    const bool ok = m_object->GetPropVal(index, &variant);
    value = DescribeValue(variant);
    failure = ok ? std::string() : Failure(m_connection.TakeErrors());
    Release(variant);
    return true;
}

bool CNativeHost::Call(const std::string& name, const std::vector<CVariant>& args, CallReport& report,
                       std::string& error) {
    if (m_object == nullptr) {
        error = "no add-in object";
        return false;
    }
    const long index = FindMethod(name);
    if (index < 0) {
        error = "no method or property named " + name;
        return false;
    }
    const long paramCount = m_object->GetNParams(index);
    // More arguments than parameters is an error, but fewer are allowed. For example, 1 argument
    // to a 3-parameter method leaves params[1] and params[2] as empty tVariants.
    if (static_cast<long>(args.size()) > paramCount) {
        error = name + " takes " + std::to_string(paramCount) + " parameter(s)";
        return false;
    }
    // The platform passes every parameter; the ones the line leaves out are the method's outputs.
    std::vector<std::u16string> texts(args.size());
    std::vector<tVariant> params(static_cast<size_t>(paramCount));
    for (size_t i = 0; i < args.size(); ++i) {
        const VARIANT& arg = args[i].Value();
        // An argument that is not VT_I4 is read through bstrVal as text.
        if (arg.vt == VT_I4) {
            params[i].vt = VTYPE_I4;
            params[i].lVal = arg.lVal;
        } else {
            // The UTF-16 copy lives in texts for the whole call. Because texts is sized up front
            // and never grows, pwstrVal is not invalidated by a reallocation moving the strings.
            texts[i] = Utf16Text::FromUtf8(Utf16Text::BstrToUtf8(arg.bstrVal));
            params[i].vt = VTYPE_PWSTR;
            params[i].pwstrVal = texts[i].data();
            params[i].wstrLen = static_cast<uint32_t>(texts[i].size());
        }
    }
    // HasRetVal decides between CallAsFunc and CallAsProc, so the caller never chooses.
    const CallResult result = CallIndex(index, m_object->HasRetVal(index), params);
    report.function = result.function;
    report.retVal = result.retVal;
    report.failure = result.ok ? std::string() : Failure(result.errors);
    report.params = result.params;
    return true;
}
