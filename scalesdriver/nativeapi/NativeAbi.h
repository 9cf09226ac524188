#pragma once
// The accounting platform's "Native API" component interface on Linux x86-64, declared for this driver
// and for hosts that test it. The platform loads a component library with dlopen, asks it for class
// names and objects through five C exports, and drives each object through four interface parts.
//
// Layout rules (g++/clang, Itanium C++ ABI, LP64):
//   - `long` is 8 bytes and is kept wherever the platform uses it; `bool` is 1 byte.
//   - Texts are UTF-16 code units (WCHAR_T, 2 bytes); never wchar_t, which is 4 bytes here.
//   - Every interface below has a virtual destructor, which takes the first two table slots (complete
//     and deleting destructor); the platform never calls them and destroys objects with DestroyObject.
//   - IComponentBase derives from the four parts in order, so an object holds four table pointers at
//     offsets 0, 8, 16 and 24; an IComponentBase* points at offset 0.
//
// Memory: every text or block the component hands to the platform (names, property values, return
// values, output parameters) is allocated through the platform's IMemoryManager, which frees it. Texts
// passed into the platform's AddError and ExternalEvent belong to the component and are only borrowed
// for the call. Values the platform passes in (parameters) stay the platform's.

#include <cstdint>
#include <ctime>

using WCHAR_T = char16_t;
using TYPEVAR = unsigned short;

enum ENUMVAR : TYPEVAR {
    VTYPE_EMPTY = 0,
    VTYPE_NULL = 1,
    VTYPE_I2 = 2,
    VTYPE_I4 = 3,
    VTYPE_R4 = 4,
    VTYPE_R8 = 5,
    VTYPE_DATE = 6,
    VTYPE_TM = 7,
    VTYPE_PSTR = 8,
    VTYPE_INTERFACE = 9,
    VTYPE_ERROR = 10,
    VTYPE_BOOL = 11,
    VTYPE_VARIANT = 12,
    VTYPE_I1 = 13,
    VTYPE_UI1 = 14,
    VTYPE_UI2 = 15,
    VTYPE_UI4 = 16,
    VTYPE_I8 = 17,
    VTYPE_UI8 = 18,
    VTYPE_INT = 19,
    VTYPE_UINT = 20,
    VTYPE_HRESULT = 21,
    VTYPE_PWSTR = 22,
    VTYPE_BLOB = 23,
    VTYPE_CLSID = 24,
    VTYPE_STR_BLOB = 0x0FFF,
    VTYPE_VECTOR = 0x1000,
    VTYPE_ARRAY = 0x2000,
    VTYPE_BYREF = 0x4000,
    VTYPE_RESERVED = 0x8000,
    VTYPE_ILLEGAL = 0xFFFF,
    VTYPE_TYPEMASK = 0x0FFF,
};

struct NativeUuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// One value: 56 bytes of payload (a struct tm sets the size), then cbElements and the type; 64 in all.
struct tVariant {
    union {
        int8_t i8Val;
        int16_t shortVal;
        int32_t lVal;
        int intVal;
        unsigned int uintVal;
        int64_t llVal;
        uint8_t ui8Val;
        uint16_t ushortVal;
        uint32_t ulVal;
        uint64_t ullVal;
        int32_t errCode;
        long hRes;
        float fltVal;
        double dblVal;
        bool bVal;
        char chVal;
        uint32_t wchVal;
        double date;
        NativeUuid IDVal;
        tVariant* pvarVal;
        struct tm tmVal;
        struct {
            void* pInterfaceVal;
            NativeUuid InterfaceID;
        };
        struct {
            char* pstrVal;
            uint32_t strLen; // bytes
        };
        struct {
            WCHAR_T* pwstrVal;
            uint32_t wstrLen; // UTF-16 units, the terminator not counted
        };
    };
    uint32_t cbElements;
    TYPEVAR vt;
};
static_assert(sizeof(tVariant) == 64 && alignof(tVariant) == 8, "the platform's value is 64 bytes");

enum AppCapabilities : int {
    eAppCapabilitiesInvalid = -1,
    eAppCapabilities1 = 1,
    eAppCapabilities2 = 2,
    eAppCapabilities3 = 3,
    eAppCapabilitiesLast = eAppCapabilities3,
};

enum AttachType : int {
    eCanAttachNotIsolated = 1,
    eCanAttachIsolated = 2,
    eCanAttachAny = 3,
};

// Codes for IAddInDefBase::AddError; a non-zero scode makes the script raise an exception.
enum : unsigned short {
    ADDIN_E_NONE = 1000,
    ADDIN_E_ORDINARY = 1001,
    ADDIN_E_ATTENTION = 1002,
    ADDIN_E_IMPORTANT = 1003,
    ADDIN_E_VERY_IMPORTANT = 1004,
    ADDIN_E_INFO = 1005,
    ADDIN_E_FAIL = 1006,
    ADDIN_E_MSGBOX_ATTENTION = 1007,
    ADDIN_E_MSGBOX_INFO = 1008,
    ADDIN_E_MSGBOX_FAIL = 1009,
};

// ---------------------------------------------------------------------------------------------------
// The platform's side

class IMemoryManager {
public:
    virtual ~IMemoryManager() {}
    virtual bool AllocMemory(void** block, unsigned long bytes) = 0;
    virtual void FreeMemory(void** block) = 0;
};

class IAddInDefBase {
public:
    virtual ~IAddInDefBase() {}
    virtual bool AddError(unsigned short wcode, const WCHAR_T* source, const WCHAR_T* description,
                          long scode) = 0;
    virtual bool Read(WCHAR_T* propName, tVariant* value, long* errCode, WCHAR_T** errDescriptor) = 0;
    virtual bool Write(WCHAR_T* propName, tVariant* value) = 0;
    virtual bool RegisterProfileAs(WCHAR_T* profileName) = 0;
    virtual bool SetEventBufferDepth(long depth) = 0;
    virtual long GetEventBufferDepth() = 0;
    virtual bool ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) = 0;
    virtual void CleanEventBuffer() = 0;
    virtual bool SetStatusLine(WCHAR_T* statusLine) = 0;
    virtual void ResetStatusLine() = 0;
};

// ---------------------------------------------------------------------------------------------------
// The component's side

class IInitDoneBase {
public:
    virtual ~IInitDoneBase() {}
    virtual bool Init(void* connection) = 0;      // an IAddInDefBase*
    virtual bool setMemManager(void* memory) = 0; // an IMemoryManager*
    virtual long GetInfo() = 0;                   // interface version times 1000
    virtual void Done() = 0;
};

class ILanguageExtenderBase {
public:
    virtual ~ILanguageExtenderBase() {}
    virtual bool RegisterExtensionAs(WCHAR_T** extensionName) = 0;
    virtual long GetNProps() = 0;
    virtual long FindProp(const WCHAR_T* name) = 0;
    virtual const WCHAR_T* GetPropName(long num, long alias) = 0;
    virtual bool GetPropVal(long num, tVariant* value) = 0;
    virtual bool SetPropVal(long num, tVariant* value) = 0;
    virtual bool IsPropReadable(long num) = 0;
    virtual bool IsPropWritable(long num) = 0;
    virtual long GetNMethods() = 0;
    virtual long FindMethod(const WCHAR_T* name) = 0;
    virtual const WCHAR_T* GetMethodName(long num, long alias) = 0;
    virtual long GetNParams(long method) = 0;
    virtual bool GetParamDefValue(long method, long param, tVariant* value) = 0;
    virtual bool HasRetVal(long method) = 0;
    virtual bool CallAsProc(long method, tVariant* params, long count) = 0;
    virtual bool CallAsFunc(long method, tVariant* retValue, tVariant* params, long count) = 0;
};

class LocaleBase {
public:
    virtual ~LocaleBase() {}
    virtual void SetLocale(const WCHAR_T* locale) = 0;
};

class UserLanguageBase {
public:
    virtual ~UserLanguageBase() {}
    virtual void SetUserInterfaceLanguageCode(const WCHAR_T* languageCode) = 0;
};

class IComponentBase : public IInitDoneBase,
                       public ILanguageExtenderBase,
                       public LocaleBase,
                       public UserLanguageBase {
public:
    ~IComponentBase() override {}
};

// The exports, as a host looks them up with dlsym.
using PFN_GetClassNames = const WCHAR_T* (*)();
using PFN_GetClassObject = long (*)(const WCHAR_T* name, IComponentBase** object);
using PFN_DestroyObject = long (*)(IComponentBase** object);
using PFN_SetPlatformCapabilities = AppCapabilities (*)(AppCapabilities capabilities);
using PFN_GetAttachType = AttachType (*)();

// The class name the driver offers, and the script name it registers under.
inline constexpr const WCHAR_T* kNativeClassName = u"Vesokom";
