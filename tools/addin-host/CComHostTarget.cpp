/*
 * Adapts CAddInHost to the command language's target interface. It turns VARIANT results into
 * display strings, and turns HRESULTs into failure text that stays empty on S_OK.
 */
#include "CComHostTarget.h"

#include "CHostCommands.h"

namespace {

std::string Failure(HRESULT hr) {
    return hr != S_OK ? CHostCommands::HresultText(hr) : std::string();
}

} // namespace

bool CComHostTarget::ReadProperty(const std::string& name, std::string& value, std::string& failure) {
    CVariant variant;
    HRESULT hr = S_OK;
    // Returns false only when the name is not a property; a failed read still reports its value
    // and HRESULT.
    if (!m_host.ReadProperty(name, variant, hr))
        return false;
    value = variant.Describe();
    failure = Failure(hr);
    return true;
}

bool CComHostTarget::Call(const std::string& name, const std::vector<CVariant>& args, CallReport& report,
                          std::string& error) {
    CAddInHost::CallResult result;
    if (!m_host.Call(name, args, result, error))
        return false;
    report.function = result.function;
    report.retVal = result.retVal.Describe();
    report.failure = Failure(result.hr);
    report.params.clear();
    for (const CVariant& param : result.params)
        report.params.push_back(param.Describe());
    return true;
}
