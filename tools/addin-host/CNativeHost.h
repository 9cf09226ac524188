#pragma once

#include "CNativeConnection.h"
#include "CNativeMemory.h"
#include "IHostTarget.h"

#include <NativeAbi.h>

#include <string>
#include <vector>

// Drives an add-in library through the platform's Native API as the platform does: loads it, reads its
// class names, tells it the platform's capabilities, creates the object, hands it a connection and a
// memory manager, registers it, sets the locale, then reads properties and calls methods by name; at
// the end Done, DestroyObject and the library unloaded. Every text the component returns is freed
// through the host's memory manager, which counts them.
class CNativeHost final : public IHostTarget {
public:
    struct CallResult {
        bool ok = false;
        bool function = true;
        std::string retVal;              // described
        std::vector<std::string> params; // described after the call
        std::vector<TYPEVAR> paramTypes; // after the call
        std::vector<HostError> errors;   // reported by the component during the call
    };

    CNativeHost() = default;
    ~CNativeHost() override;
    CNativeHost(const CNativeHost&) = delete;
    CNativeHost& operator=(const CNativeHost&) = delete;

    // dlopen, the five exports, class names, capabilities and attach type.
    bool Load(const std::string& path, std::string& error);
    // The object of the first class name, asked for its registration name.
    bool CreateObject(std::string& error);
    // Init with the connection and setMemManager, in the order given; then GetInfo and the locale.
    bool Init(bool memoryManagerFirst = false);
    void Done();
    // Done when Init was called and Done was not, DestroyObject, dlclose.
    void Close();

    void* Symbol(const char* name) const;
    IComponentBase* Object() const { return m_object; }
    CNativeMemory& Memory() { return m_memory; }
    CNativeConnection& Connection() { return m_connection; }
    const std::string& LibraryPath() const { return m_libraryPath; }
    const std::string& ClassNames() const { return m_classNames; }
    const std::string& ExtensionName() const { return m_extensionName; }
    long Info() const { return m_info; }

    long FindMethod(const std::string& name) const;
    long FindProp(const std::string& name) const;
    // A name the component returns, freed through the memory manager; empty for null.
    std::string MethodName(long index, long alias);
    std::string PropName(long index, long alias);
    // The call by index with the given values (owned by the caller, left as the call leaves them).
    CallResult CallIndex(long index, bool function, std::vector<tVariant>& params);

    static std::string DescribeValue(const tVariant& value);

    std::string Describe() const override;
    bool ReadProperty(const std::string& name, std::string& value, std::string& failure) override;
    bool Call(const std::string& name, const std::vector<CVariant>& args, CallReport& report,
              std::string& error) override;

private:
    std::string TakeText(const WCHAR_T* text);
    // Frees what the component allocated into a value the host owns.
    void Release(tVariant& value);
    static std::string Failure(const std::vector<HostError>& errors);

    CNativeMemory m_memory;
    CNativeConnection m_connection;
    void* m_library = nullptr;
    std::string m_libraryPath;
    std::string m_classNames;
    std::string m_extensionName;
    long m_info = 0;
    PFN_GetClassObject m_getClassObject = nullptr;
    PFN_DestroyObject m_destroyObject = nullptr;
    IComponentBase* m_object = nullptr;
    bool m_initialised = false;
};
