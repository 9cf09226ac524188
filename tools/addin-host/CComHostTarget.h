#pragma once

#include "CAddInHost.h"
#include "IHostTarget.h"

// The command language over the COM-style host: failures are the calls' HRESULTs.
class CComHostTarget final : public IHostTarget {
public:
    explicit CComHostTarget(CAddInHost& host)
        : m_host(host) {}

    std::string Describe() const override { return m_host.Describe(); }
    bool ReadProperty(const std::string& name, std::string& value, std::string& failure) override;
    bool Call(const std::string& name, const std::vector<CVariant>& args, CallReport& report,
              std::string& error) override;

private:
    CAddInHost& m_host;
};
