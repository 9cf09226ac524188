/*
 * Connects the platform's native add-in interface to a scales collection. Init stores the platform
 * connection, creates an event sink over it and loads the scale settings. Property reads and
 * method calls then look up names in shared tables, pass the work to CAddInCalls over m_scales,
 * and turn its answers into tVariant values or reported errors. Each entry point that can throw
 * runs inside Guarded, so an exception becomes an error message and a false, -1 or null answer.
 * Init, Done and the destructor all go through Stop, and method calls are refused until Init has
 * succeeded.
 */
#include "CNativeAddIn.h"

#include "CNativeParams.h"
#include "NativeText.h"

#include <AddInTables.h>
#include <CAddInCalls.h>
#include <Utf16Text.h>

#include <exception>

using namespace AddInTables;

namespace {

constexpr const char* kExtensionName = "Vesokom";
constexpr const WCHAR_T* kErrorSource = u"Vesokom";
constexpr long kEventBufferDepth = 20;
constexpr long kComponentVersion = 2000;      // version 2.0 of the platform's component interface
constexpr long kScriptException = 0x80004005; // any non-zero code makes the script raise an exception
// Names in the tables are short; a longer name cannot match, so no more of it is read.
constexpr size_t kNameLimit = 256;

} // namespace

CNativeAddIn::CNativeAddIn() = default;

CNativeAddIn::~CNativeAddIn() {
    // A platform that never called Done still gets its scales closed before the object goes.
    Stop();
}

// The failure value must have the body's own return type, which is why callers pass -1L or a typed
// nullptr. When body throws, its partial effects stay and only the returned value is replaced.
template <typename Body> auto CNativeAddIn::Guarded(Body body, decltype(body()) failure) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& error) {
        ReportError(std::string("Внутренняя ошибка драйвера весов: ") + error.what());
    } catch (...) {
        ReportError("Внутренняя ошибка драйвера весов");
    }
    return failure;
}

void CNativeAddIn::ReportError(const std::string& description) {
    // Before Init, after Stop, or with a null connection there is nowhere to report, so the
    // message is dropped and only the caller's failure answer remains.
    if (m_connection == nullptr)
        return;
    try {
        // Both the UTF-16 conversion and AddError sit inside the try, because ReportError is
        // called from Guarded's catch blocks and must not throw again.
        const std::u16string text = Utf16Text::FromUtf8(description);
        m_connection->AddError(ADDIN_E_FAIL, kErrorSource, text.c_str(), kScriptException);
    } catch (...) {
        // Out of memory while reporting: the false answer of the call still tells the script.
    }
}

bool CNativeAddIn::Working() {
    return m_initialised;
}

void CNativeAddIn::Stop() {
    m_scales.CloseAll(); // reader threads end here, before their connection goes
    // The sink is detached from the scales before it is destroyed on the next line, so the scales
    // never keep a pointer to a freed sink.
    m_scales.SetEventSink(nullptr);
    m_eventSink.reset();
    m_connection = nullptr;
    m_initialised = false;
}

// ---------------------------------------------------------------------------------------------------
// IInitDoneBase

bool CNativeAddIn::Init(void* connection) {
    return Guarded(
        [&] {
            Stop(); // a second Init starts afresh instead of keeping the first one's scales
            m_connection = static_cast<IAddInDefBase*>(connection);
            // A null connection is accepted: the scales then get a null sink, and errors cannot be
            // reported.
            if (m_connection != nullptr) {
                m_connection->SetEventBufferDepth(kEventBufferDepth);
                m_eventSink = std::make_unique<CNativeEventSink>(m_connection);
            }
            m_scales.SetEventSink(m_eventSink.get());
            m_scales.LoadSettings(); // scales that fail to open stay listed; Init succeeds regardless
            m_initialised = true;
            return true;
        },
        false);
}

bool CNativeAddIn::setMemManager(void* memory) {
    // Every text handed back to the platform is allocated through this manager, so a null one
    // makes those calls answer false or null.
    m_memory = static_cast<IMemoryManager*>(memory);
    return m_memory != nullptr;
}

long CNativeAddIn::GetInfo() {
    return kComponentVersion;
}

void CNativeAddIn::Done() {
    Guarded(
        [&] {
            Stop();
            return true;
        },
        false);
}

// ---------------------------------------------------------------------------------------------------
// ILanguageExtenderBase: names and properties

bool CNativeAddIn::RegisterExtensionAs(WCHAR_T** extensionName) {
    if (extensionName == nullptr)
        return false;
    return Guarded(
        [&] {
            *extensionName = NativeText::NewPlatformText(m_memory, kExtensionName);
            return *extensionName != nullptr;
        },
        false);
}

long CNativeAddIn::GetNProps() {
    return PropertyCount;
}

long CNativeAddIn::FindProp(const WCHAR_T* name) {
    return FindIn(Properties(), name);
}

const WCHAR_T* CNativeAddIn::GetPropName(long num, long alias) {
    return NameIn(Properties(), num, alias);
}

bool CNativeAddIn::GetPropVal(long num, tVariant* value) {
    if (value == nullptr || !IsProperty(num))
        return false;
    return Guarded(
        [&] {
            CAddInCalls::PropertyValue property;
            // When the property cannot be read, value is returned untouched.
            if (!CAddInCalls(m_scales).ReadProperty(static_cast<int>(num), property))
                return false;
            *value = tVariant{};
            if (!property.isText) {
                value->vt = VTYPE_I4;
                value->lVal = property.number;
                return true;
            }
            uint32_t length = 0;
            // wstrLen and vt are set only after the allocation succeeds, so a failed allocation
            // leaves the variant empty and not a text with a null pointer.
            value->pwstrVal = NativeText::NewPlatformText(m_memory, property.text, &length);
            if (value->pwstrVal == nullptr) {
                ReportError("Нет памяти для значения свойства");
                return false;
            }
            value->wstrLen = length;
            value->vt = VTYPE_PWSTR;
            return true;
        },
        false);
}

bool CNativeAddIn::SetPropVal(long, tVariant*) {
    return false; // every property is read-only
}

bool CNativeAddIn::IsPropReadable(long num) {
    return IsProperty(num);
}

bool CNativeAddIn::IsPropWritable(long) {
    return false;
}

// ---------------------------------------------------------------------------------------------------
// ILanguageExtenderBase: methods

long CNativeAddIn::GetNMethods() {
    return MethodCount;
}

long CNativeAddIn::FindMethod(const WCHAR_T* name) {
    return FindIn(Methods(), name);
}

const WCHAR_T* CNativeAddIn::GetMethodName(long num, long alias) {
    return NameIn(Methods(), num, alias);
}

long CNativeAddIn::FindIn(const CNameTable& table, const WCHAR_T* name) {
    // The name is converted with a limit of kNameLimit characters. An exception during the
    // conversion or the lookup answers -1.
    return Guarded([&] { return long{table.FindIgnoringCase(NativeText::ToUtf8(name, kNameLimit))}; }, -1L);
}

const WCHAR_T* CNativeAddIn::NameIn(const CNameTable& table, long num, long alias) {
    // The range is checked before Guarded, so an out-of-range number gives nullptr without a table
    // lookup.
    if (num < 0 || num >= table.Count())
        return nullptr;
    return Guarded(
        [&]() -> const WCHAR_T* {
            const std::string_view name =
                table.Name(static_cast<int>(num), alias == 0 || alias == 1 ? static_cast<int>(alias) : -1);
            return name.empty() ? nullptr : NativeText::NewPlatformText(m_memory, name);
        },
        nullptr);
}

long CNativeAddIn::GetNParams(long method) {
    // kParamCounts is indexed only after IsMethod has accepted the number. An unknown method
    // reports zero parameters.
    return IsMethod(method) ? kParamCounts[static_cast<size_t>(method)] : 0;
}

bool CNativeAddIn::GetParamDefValue(long, long, tVariant*) {
    return false; // no parameter has a default
}

bool CNativeAddIn::HasRetVal(long method) {
    return HasReturnValue(method);
}

bool CNativeAddIn::CallAsProc(long method, tVariant* params, long count) {
    if (!Working() || !IsMethod(method))
        return false;
    return Guarded(
        [&] {
            // The parameters are wrapped per call. When validation fails, their Error text is what
            // Answer reports.
            CNativeParams in(static_cast<int>(method), params, count);
            return Answer(CAddInCalls(m_scales).CallAsProc(static_cast<int>(method), in), in,
                          "вызывается только как функция");
        },
        false);
}

bool CNativeAddIn::CallAsFunc(long method, tVariant* retValue, tVariant* params, long count) {
    if (retValue == nullptr || !Working() || !IsMethod(method))
        return false;
    return Guarded(
        [&] {
            CNativeParams in(static_cast<int>(method), params, count);
            int32_t result = 0;
            const CAddInCalls::Outcome outcome =
                CAddInCalls(m_scales).CallAsFunc(static_cast<int>(method), in, result);
            // retValue is filled only for Done, so on BadParams or a wrong-form call the platform
            // gets false and an untouched return value.
            if (outcome == CAddInCalls::Outcome::Done) {
                *retValue = tVariant{};
                retValue->vt = VTYPE_I4;
                retValue->lVal = result;
            }
            return Answer(outcome, in, "не возвращает значения");
        },
        false);
}

bool CNativeAddIn::Answer(CAddInCalls::Outcome outcome, const CNativeParams& params, const char* wrongForm) {
    switch (outcome) {
    case CAddInCalls::Outcome::Done:
        return true;
    case CAddInCalls::Outcome::BadParams:
        ReportError(params.Error());
        return false;
    default:
        // Every outcome other than Done and BadParams is taken as a call in the wrong form.
        // wrongForm names it, for example a function-only method called as a procedure.
        ReportError("Метод " + CNativeParams::MethodTitle(params.Method()) + " " + wrongForm);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// LocaleBase, UserLanguageBase

// The driver's texts do not depend on the locale: numbers always use ".", messages are Russian.
void CNativeAddIn::SetLocale(const WCHAR_T*) {}

void CNativeAddIn::SetUserInterfaceLanguageCode(const WCHAR_T*) {}
