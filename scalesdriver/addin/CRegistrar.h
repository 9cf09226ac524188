#pragma once

#include "ComAbi.h"

#include <string>

// Writes and removes the add-in class's keys in the registry file, and finds a class's library there
// the way a host does.
class CRegistrar {
public:
    // The ProgID keys and the class key with its in-process server `modulePath`; the class key is
    // rewritten from scratch. SELFREG_E_CLASS when the file cannot be read or written.
    static HRESULT Register(const std::string& registryPath, const std::string& modulePath,
                            std::string& error);
    // Removes what Register added; the CLSID key above the class stays. S_OK also when nothing was
    // registered; SELFREG_E_CLASS only when the file cannot be read or rewritten.
    static HRESULT Unregister(const std::string& registryPath, std::string& error);
    // `name` is a ProgID or a class id in braces; gives the class id and its library, or false with a
    // message saying what was missing.
    static bool FindServer(const std::string& registryPath, const std::string& name, GUID& clsid,
                           std::string& modulePath, std::string& error);
};
