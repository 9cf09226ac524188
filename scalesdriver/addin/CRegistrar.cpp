/*
 * Adds and removes the add-in's ProgID and class keys in the registry file, and resolves a ProgID
 * or class id to its library. Register and Unregister take the file lock, load the whole file into
 * a CRegistryFile, edit it in memory and save it again while the lock is still held. FindServer
 * only reads, without the lock.
 */
#include "CRegistrar.h"

#include "CRegistryFile.h"
#include "CRegistryFileLock.h"
#include "GuidText.h"

namespace {

const std::string kRoot = "HKEY_CLASSES_ROOT";
const std::string kDescription = "Vesokom Class";

// For example, "AddIn.Vesokom" becomes "HKEY_CLASSES_ROOT\AddIn.Vesokom".
std::string ProgIdKey(const std::string& progId) {
    return kRoot + "\\" + progId;
}
std::string ClassKey(const GUID& clsid) {
    return kRoot + "\\CLSID\\" + GuidToText(clsid);
}

} // namespace

HRESULT CRegistrar::Register(const std::string& registryPath, const std::string& modulePath,
                             std::string& error) {
    // The lock is taken before Load and released by its destructor after Save. A second registrar
    // therefore loads only after this one's file is written, and neither loses the other's keys.
    CRegistryFileLock lock(registryPath);
    CRegistryFile registry;
    // An unreadable or unparsable file stops registration before anything is written, and `error`
    // says why.
    if (!registry.Load(registryPath, error))
        return SELFREG_E_CLASS;
    const std::string clsid = GuidToText(CLSID_Vesokom);
    // Both ProgIDs get the same description and CLSID subkey. SetValue only replaces values of the
    // same name, so any other values already in these keys are kept.
    for (const std::string progId : {VESOKOM_PROGID_VERSIONED, VESOKOM_PROGID}) {
        registry.SetValue(ProgIdKey(progId), "", kDescription);
        registry.SetValue(ProgIdKey(progId) + "\\CLSID", "", clsid);
    }
    // The class key is replaced whole, so no value of an older registration survives.
    const std::string classKey = ClassKey(CLSID_Vesokom);
    registry.DeleteTree(classKey);
    registry.SetValue(classKey, "", kDescription);
    registry.SetValue(classKey + "\\ProgID", "", VESOKOM_PROGID_VERSIONED);
    registry.SetValue(classKey + "\\VersionIndependentProgID", "", VESOKOM_PROGID);
    registry.SetValue(classKey + "\\InprocServer32", "", modulePath);
    registry.SetValue(classKey + "\\InprocServer32", "ThreadingModel", "both");
    // Save rewrites the whole file. A write failure leaves the previous file in place and returns
    // SELFREG_E_CLASS.
    return registry.Save(registryPath, error) ? S_OK : SELFREG_E_CLASS;
}

HRESULT CRegistrar::Unregister(const std::string& registryPath, std::string& error) {
    CRegistryFileLock lock(registryPath);
    CRegistryFile registry;
    if (!registry.Load(registryPath, error))
        return SELFREG_E_CLASS;
    bool changed = false;
    for (const std::string progId : {VESOKOM_PROGID_VERSIONED, VESOKOM_PROGID}) {
        // Only what registration wrote goes; a key that also holds something else stays with it.
        const std::string key = ProgIdKey(progId);
        // HasKey is also true when only subkeys of the ProgID key are stored.
        if (!registry.HasKey(key))
            continue;
        registry.DeleteTree(key + "\\CLSID");
        // The default value is removed only when it still holds the description written by
        // Register. DeleteIfEmpty then drops the key only if nothing else remains in it or below
        // it.
        if (registry.Value(key) == kDescription)
            registry.DeleteValue(key, "");
        registry.DeleteIfEmpty(key);
        changed = true;
    }
    const std::string classKey = ClassKey(CLSID_Vesokom);
    if (registry.HasKey(classKey)) {
        registry.DeleteTree(classKey);
        changed = true;
    }
    // With nothing removed the file is not rewritten. A missing file stays missing, and its
    // comment and blank lines survive.
    if (!changed)
        return S_OK;
    return registry.Save(registryPath, error) ? S_OK : SELFREG_E_CLASS;
}

bool CRegistrar::FindServer(const std::string& registryPath, const std::string& name, GUID& clsid,
                            std::string& modulePath, std::string& error) {
    CRegistryFile registry;
    if (!registry.Load(registryPath, error))
        return false;
    // A name that parses as a class id is used directly. Only otherwise is it taken as a ProgID
    // and resolved through its CLSID subkey's default value.
    if (!GuidFromText(name, clsid)) {
        const auto text = registry.Value(ProgIdKey(name) + "\\CLSID");
        if (!text) {
            error = "no class registered as " + name + " in " + registryPath;
            return false;
        }
        if (!GuidFromText(*text, clsid)) {
            error = name + " names a malformed class id: " + *text;
            return false;
        }
    }
    const auto server = registry.Value(ClassKey(clsid) + "\\InprocServer32");
    // An empty InprocServer32 default value counts as no server.
    if (!server || server->empty()) {
        error = "class " + GuidToText(clsid) + " has no in-process server in " + registryPath;
        return false;
    }
    modulePath = *server;
    return true;
}
