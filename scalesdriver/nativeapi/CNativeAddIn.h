#pragma once

#include "CNativeEventSink.h"
#include "NativeAbi.h"

#include <CAddInCalls.h>
#include <CNameTable.h>
#include <CScalesManager.h>

#include <memory>
#include <string>

class CNativeParams;

// The add-in object as the platform's Native API sees it: the same scale list, property and method
// tables and call logic as the COM-style object, behind the platform's four interface parts. Names are
// found without regard to letter case, as the platform's language does. No exception leaves an entry:
// a failure becomes an AddError on the platform's connection and a false answer.
class CNativeAddIn final : public IComponentBase {
public:
    CNativeAddIn();
    ~CNativeAddIn() override;
    CNativeAddIn(const CNativeAddIn&) = delete;
    CNativeAddIn& operator=(const CNativeAddIn&) = delete;

    bool Init(void* connection) override;
    bool setMemManager(void* memory) override;
    long GetInfo() override;
    void Done() override;

    bool RegisterExtensionAs(WCHAR_T** extensionName) override;
    long GetNProps() override;
    long FindProp(const WCHAR_T* name) override;
    const WCHAR_T* GetPropName(long num, long alias) override;
    bool GetPropVal(long num, tVariant* value) override;
    bool SetPropVal(long num, tVariant* value) override;
    bool IsPropReadable(long num) override;
    bool IsPropWritable(long num) override;
    long GetNMethods() override;
    long FindMethod(const WCHAR_T* name) override;
    const WCHAR_T* GetMethodName(long num, long alias) override;
    long GetNParams(long method) override;
    bool GetParamDefValue(long method, long param, tVariant* value) override;
    bool HasRetVal(long method) override;
    bool CallAsProc(long method, tVariant* params, long count) override;
    bool CallAsFunc(long method, tVariant* retValue, tVariant* params, long count) override;

    void SetLocale(const WCHAR_T* locale) override;
    void SetUserInterfaceLanguageCode(const WCHAR_T* languageCode) override;

private:
    // Runs an entry's body; an escaping exception is reported to the platform and gives `failure`.
    template <typename Body> auto Guarded(Body body, decltype(body()) failure) -> decltype(body());
    void ReportError(const std::string& description);
    long FindIn(const CNameTable& table, const WCHAR_T* name);
    const WCHAR_T* NameIn(const CNameTable& table, long num, long alias);
    // True for a call that ran; otherwise the reason goes to the platform.
    bool Answer(CAddInCalls::Outcome outcome, const CNativeParams& params, const char* wrongForm);
    bool Working();
    void Stop();

    IAddInDefBase* m_connection = nullptr;
    IMemoryManager* m_memory = nullptr;
    bool m_initialised = false;
    std::unique_ptr<CNativeEventSink> m_eventSink;
    CScalesManager m_scales;
};
