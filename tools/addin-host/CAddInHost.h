#pragma once

#include "CHostConnection.h"
#include "CVariant.h"

#include <ComAbi.h>

#include <string>
#include <vector>

// Drives an add-in library the way the accounting platform's host does: loads it, gets the class
// factory, creates the object, calls Init with a connection object, then reads properties and calls
// methods by name; at the end Done, every reference released and the library unloaded.
class CAddInHost {
public:
    struct CallResult {
        HRESULT hr = S_OK;
        bool function = true; // CallAsFunc, or CallAsProc for a method without a return value
        CVariant retVal;
        std::vector<CVariant> params; // the parameter array after the call
    };

    explicit CAddInHost(CHostConnection::Offer offer = {});
    ~CAddInHost();
    CAddInHost(const CAddInHost&) = delete;
    CAddInHost& operator=(const CAddInHost&) = delete;

    // The library at `path`, for the class `clsid`.
    bool LoadLibrary(const std::string& path, const GUID& clsid, std::string& error);
    // The library registered for a ProgID (or a class id in braces) in the registry file.
    bool LoadRegistered(const std::string& registryPath, const std::string& name, std::string& error);
    // Factory, object (asked for IInitDone) and its ILanguageExtender.
    bool CreateObject(std::string& error);
    HRESULT Init();
    HRESULT Done();
    // Done when Init was called and Done was not, every reference released, the library unloaded.
    void Close();

    void* Symbol(const char* name) const;
    const std::string& LibraryPath() const { return m_libraryPath; }
    IClassFactory* Factory() const { return m_factory; }
    IInitDone* InitDone() const { return m_initDone; }
    ILanguageExtender* Extender() const { return m_extender; }
    CHostConnection& Connection() const { return *m_connection; }

    // A method by English or Russian name with the given leading parameters; the rest of its
    // parameters are passed empty (they are outputs). False with a message when the name is unknown
    // or there are too many parameters.
    bool Call(const std::string& name, const std::vector<CVariant>& args, CallResult& result,
              std::string& error) const;
    CallResult CallIndex(LONG index, bool function, const std::vector<CVariant>& args, LONG paramCount) const;
    // True when `name` is a property; its value and the HRESULT of the read.
    bool ReadProperty(const std::string& name, CVariant& value, HRESULT& hr) const;

    // The method and property names with their parameter counts, one per line.
    std::string Describe() const;

private:
    CHostConnection* m_connection;
    void* m_library = nullptr;
    std::string m_libraryPath;
    GUID m_clsid{};
    IClassFactory* m_factory = nullptr;
    IInitDone* m_initDone = nullptr;
    ILanguageExtender* m_extender = nullptr;
    bool m_initialised = false;
};
