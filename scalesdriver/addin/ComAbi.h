#pragma once
// The binary interface of libVesokom.so: everything a host program needs to load the scales driver,
// create its add-in object and drive it, with no other header. Types, interfaces and ownership follow
// the component object model of 64-bit Windows so that a host written to that model works unchanged
// in shape; the differences on Linux are listed below.
//
// ---------------------------------------------------------------------------------------------------
// Scalar types
//   HRESULT, LONG, BOOL, SCODE: int32_t.  ULONG: uint32_t.  Never C++ `long`, which is 64-bit on Linux.
//   VARIANT_BOOL: int16_t, true is -1 (VARIANT_TRUE), false is 0.  DATE: double, days since
//   30 December 1899 with the time as fraction.  OLECHAR: char16_t (UTF-16 code unit).
//   S_OK is 0, S_FALSE is 1; failures are negative (constants below).
//
// Calling convention
//   Every interface method and every export uses the platform's C calling convention (System V AMD64).
//   An interface pointer points at an object whose first word is a pointer to its table of function
//   pointers; the table lists IUnknown's three methods first, then the interface's own methods in the
//   order declared below. The interfaces are declared as C++ classes with only pure virtual methods
//   and no virtual destructor, which g++ and clang lay out exactly so. The `this` pointer is the first
//   argument; `const GUID&` is passed as a pointer.
//
// BSTR (text)
//   A pointer to UTF-16 code units, terminated by one zero unit, preceded by a uint32_t holding the
//   length in BYTES (not counting the terminator). The block begins 4 bytes before the pointer and is
//   allocated with malloc() and freed with free() of the C run-time shared by every module of the
//   process; use SysAllocString / SysFreeString below and never mix another allocator. A null BSTR
//   means an empty text. The driver reads a text up to its first zero unit.
//   Ownership: an [in] BSTR belongs to the caller, who frees it after the call; an [out] BSTR* is
//   filled with a new BSTR that the caller frees with SysFreeString.
//
// VARIANT (24 bytes)
//   offset 0: vt (VARTYPE, uint16_t); offsets 2, 4, 6: reserved; offset 8: a 16-byte value union
//   (lVal int32, dblVal double, bstrVal BSTR, punkVal IUnknown*, parray SAFEARRAY*, byref pointers …).
//   A DECIMAL overlays all 16 first bytes, its first two bytes standing where vt is.
//   Ownership: VariantClear frees what the variant owns (BSTR, array, interface reference) and leaves
//   it VT_EMPTY. An [out] VARIANT* is initialised by the callee (VariantInit, without clearing what
//   was there) and filled; the caller clears it. VariantCopy makes an owning copy.
//
// SAFEARRAY (32 bytes for one dimension)
//   offset 0: cDims (uint16_t); 2: fFeatures (uint16_t); 4: cbElements (uint32_t); 8: cLocks
//   (uint32_t); 16: pvData; 24: rgsabound[cDims], each {uint32_t cElements; int32_t lLbound} (the
//   rightmost dimension first, as in the Windows layout). Descriptor and data are two malloc() blocks.
//   fFeatures says what the elements own: FADF_VARIANT (elements are VARIANTs, cleared on destroy),
//   FADF_BSTR (elements are BSTRs, freed on destroy), FADF_UNKNOWN (released on destroy).
//   SafeArrayGetElement copies an element out (the caller owns the copy and clears it);
//   SafeArrayPutElement replaces an element, freeing the old one and storing a copy of the given value.
//   Indices are absolute: element i of an array with lower bound lb is index lb + i.
//
// ---------------------------------------------------------------------------------------------------
// Exports of libVesokom.so (C names; look them up with dlsym)
//   HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** out)
//       The class factory (IClassFactory, or IUnknown) of CLSID_Vesokom; CLASS_E_CLASSNOTAVAILABLE for
//       any other class. The factory is returned with one reference: Release it when done.
//   HRESULT DllCanUnloadNow()          S_OK when no object, factory or server lock is outstanding.
//   HRESULT DllRegisterServer()        Writes the class's keys into the registry file (below).
//   HRESULT DllUnregisterServer()      Removes them again; S_OK also when they were not there.
//   int32_t GetVersionScalesDLL(char* buffer, int32_t size)
//       Copies the version text with its terminating zero when the buffer holds at least
//       VESOKOM_VERSION_SIZE (19) bytes and returns 0; a null or shorter buffer is left untouched: 1.
//   int32_t GetPackageVersionScalesDLL(char* buffer, int32_t size)
//       The same for the version of the installed package ("1.1"), beside the fixed one above.
//   int32_t vr1()                      Reloads the library-wide scale list from settings.ini; 0.
//   int32_t gw1(int32_t number, double* weight, double* price, double* cost, int32_t* stable)
//   int32_t pp1(int32_t number, int32_t priceInHundredths)
//   int32_t pt1(int32_t number)
//   int32_t pz1(int32_t number)
//       Weigh, set the price, press tare, set zero on the scale whose settings number is `number`; the
//       result code of the driver (0 success, 5 the type has no such command, 8 no such scale, …). gw1
//       writes weight, price and cost on every outcome; `stable` only when the scale reports it. Null
//       output pointers are skipped. Zero is sent by types 5, 8 and 16 only.
//   int32_t se1(PFN_ScalesEventCallback callback, void* context)
//       From the next vr1 on, the reader-thread scales of the list (types 5 and 15, whose weight gw1
//       cannot give) call callback(context, number, message, data) from their reader threads, with the
//       messages and data of the events below (UTF-8). A null callback stops the calls; once se1
//       returns, the previous callback is not running and is never called again. The callback must
//       only queue the data and return: it must not call se1 itself. Returns 0.
//   The library-wide list behind vr1/gw1/pp1/pt1/pz1 is created when the library is loaded and emptied
//   (every link closed, every reader thread joined) when it is unloaded. It sends no events unless
//   se1 gave it a callback.
//
// Settings
//   The driver reads one settings.ini, the first of these that exists (files are not merged):
//     1. settings.ini in the same folder as libVesokom.so itself (not the host's folder): a driver kept
//        in a folder of its own, such as build/driver/;
//     2. $XDG_CONFIG_HOME/vesokom/settings.ini (~/.config/vesokom/settings.ini without XDG_CONFIG_HOME):
//        the user's own scales, and where a host that unpacks the library into a cache folder finds them;
//     3. /etc/vesokom/settings.ini: the machine's scales for the installed driver (a conffile of the
//        package vesokom, shipped with its example scale commented out).
//   Without any of them no scale is opened by itself.
//
// Registry file
//   Where: the path in the environment variable VESOKOM_REGISTRY when set and not empty; otherwise
//   $XDG_CONFIG_HOME/vesokom/classes.reg, or ~/.config/vesokom/classes.reg without XDG_CONFIG_HOME.
//   Format: UTF-8 text. A line "[KEY\PATH]" opens a key (paths begin with HKEY_CLASSES_ROOT, compared
//   without regard to ASCII case); the lines after it are its values, `@="text"` for the default value
//   and `"Name"="text"` for a named one. Inside quotes, \\ stands for \ and \" for ". Blank lines and
//   lines beginning with ';' are ignored. Registration adds, with %MODULE% the library's full path:
//     [HKEY_CLASSES_ROOT\AddIn.Vesokom.1]                 @="Vesokom Class"
//     [HKEY_CLASSES_ROOT\AddIn.Vesokom.1\CLSID]           @="{59F3FE91-3C6F-4B1A-A140-1376B390ABE7}"
//     [HKEY_CLASSES_ROOT\AddIn.Vesokom]                   @="Vesokom Class"
//     [HKEY_CLASSES_ROOT\AddIn.Vesokom\CLSID]             @="{59F3FE91-3C6F-4B1A-A140-1376B390ABE7}"
//     [HKEY_CLASSES_ROOT\CLSID\{59F3FE91-…}]              @="Vesokom Class"
//     [HKEY_CLASSES_ROOT\CLSID\{59F3FE91-…}\ProgID]       @="AddIn.Vesokom.1"
//     [HKEY_CLASSES_ROOT\CLSID\{59F3FE91-…}\VersionIndependentProgID]  @="AddIn.Vesokom"
//     [HKEY_CLASSES_ROOT\CLSID\{59F3FE91-…}\InprocServer32]  @="%MODULE%"  "ThreadingModel"="both"
//   A host finds a class by ProgID: ProgID key → its CLSID subkey's default value → that CLSID's
//   InprocServer32 default value is the library to dlopen.
//   Registering and unregistering rewrite the whole file: other keys and values are kept, but comment
//   lines (';') and blank lines are not. Keep notes about the file elsewhere.
//
// ---------------------------------------------------------------------------------------------------
// Driving the add-in (what a host does)
//   1. dlopen the library, dlsym DllGetClassObject, get IClassFactory, CreateInstance(nullptr,
//      IID_IInitDone, …) (or IID_IUnknown when aggregating, passing the outer IUnknown).
//   2. Init(connection): the connection object is queried for IErrorLog, IPropertyProfile,
//      IStatusLine and IAsyncEvent; each may be refused. Every configured scale is opened.
//   3. QueryInterface for ILanguageExtender; read properties and call methods by index, names looked up
//      with FindProp / FindMethod in English or Russian (UTF-16, compared case-sensitively).
//      Parameters travel in a one-dimensional SAFEARRAY of VARIANTs that the host creates; integer
//      parameters are converted by value as the platform's conversion to VT_I4 does (any integer
//      width, reals and currency rounded half to even, numeric text, VT_EMPTY is 0): a value that is
//      no number gives DISP_E_TYPEMISMATCH, one outside 32 bits DISP_E_OVERFLOW, and nothing is done.
//      Output parameters (GetWeight) are overwritten with VT_R8 values.
//   4. Done(), Release every pointer, DllCanUnloadNow, dlclose.
//
//   Methods (index, English / Russian name, parameters; every one but ClosePort returns a VT_I4 result
//   code through CallAsFunc; ClosePort is called through CallAsProc):
//     0 OpenPort / ОткрытьПорт                         port name (text), baud rate, scale type
//     1 ClosePort / ЗакрытьПорт                        port name or host (text)
//     2 SetPrice / УстановитьЦену                      port name or host, price in hundredths
//     3 SetScalesType                                  scale type; always answers 5
//     4 PressT                                         port name or host
//     5 GetWeight                                      port name or host, then four outputs that
//                                                      receive VT_R8 weight, price, cost, stability 0/1
//     6 OpenEthernetPort / ОткрытьСетевоеСоединение    host name or IPv4 address, TCP port, scale type
//   A text parameter may be any value with a text (a number becomes its decimal text); one without
//   (VT_NULL, an object, an array) ends the call with DISP_E_TYPEMISMATCH and nothing done. An array
//   shorter than the method's parameter count gives DISP_E_BADPARAMCOUNT. A method called in the form
//   it does not have answers S_FALSE (SetPrice, PressT and GetWeight as procedures do nothing, S_OK).
//   Properties (read-only, VT_I4 unless said): 0 Weight / Вес, 1 Price / Цена, 2 Cost / Стоимость,
//   3 Code / КодТовара, 4 Res / Результат, 5 IsNew / НовыеДанные, 6 IsStab / Стабильно,
//   7 GetVersion / ПолучитьВерсию (VT_BSTR, the driver version).
//   Result codes: 0 success; 1 no connection name, link not opened or failed; 3 no valid answer; 4
//   negative price; 5 not supported (or unknown scale type); 7 the scale reported an error; 8 no scale
//   answers to that name or number; 9 list full (100 scales) or reading only by event.
//
//   The properties are fixed values (0, the version text for GetVersion): they never change, also not
//   after GetWeight. Readings come back only through GetWeight's outputs or, for the reader-thread
//   types, through events.
//
// Scale types (the type parameter of OpenPort / OpenEthernetPort, fType in settings.ini)
//   0 binary 18-byte digit frame (8E1; SetPrice, PressT)   1 addressed 10-byte text frame (PressT)
//   2 text request and answer, thousandths (PressT)        3 text request and answer (PressT)
//   4 addressed 7-byte packed-decimal frame (PressT)       5 reader thread, 7-byte packed decimal, events
//   6 none (answers 5)                                     7 framed text request and answer
//   8 one-byte commands, text answer (PressT, SetZero)     9 text request and answer
//   10 one-byte request, 2-byte binary answer (8E1)        11 text request and answer
//   12 framed text request and answer                      13 two control bytes, 38-byte text frame
//   14 two control bytes, 18-byte binary frame             15 reader thread, 25-byte text frames, events
//   16 framed text request and answer (SetZero)            17 binary 17-byte digit frame (8E2)
//   18 streaming 9-byte coded frames                       19 streaming 23-byte text frames
//   20 emulator: no link at all, random readings (SetPrice, PressT) — use it to try a host out.
//   Lines are 8N1 unless said; the baud rate is the one given at open. Any other number answers 5.
//
// settings.ini (read by Init and by vr1; only read, never written)
//   One section per scale, [SCALES0], [SCALES1], … numbered without gaps (reading stops at the first
//   section without fNum; at most 100). Keys, with their defaults:
//     fNum=<integer>          required; the scale's number (gw1/pp1/pt1 find the scale by it; the
//                             add-in's methods by this number's text or by the connection name)
//     fType=0                 scale type (above)
//     fIsComPort=1            1 serial port, 0 TCP
//     fComPortName=           serial port path, e.g. /dev/ttyUSB0
//     fComBaudRate=4800
//     fHost=127.0.0.1         TCP host name or IPv4 address
//     fTCPPort=20108
//     fLeaveConnect=0         1 keeps the link open between calls; 0 opens and closes it per call
//   Example:  [SCALES0]  fNum=1  fType=20  fComPortName=EMU   (one key per line in the file)
//   Section [DRIVER], for the whole list:
//     EventSourceWithPort=0   1 makes every event's source name the scale that sent it (see Events)
//   TCP scales of the file connect all at once: scales that do not answer cost Init or vr1 one connect
//   limit (3 s) together, not 3 s each.
//
// Blocking
//   GetWeight, gw1, SetPrice, PressT and the open methods run on the caller's thread and wait for the
//   scale: up to about 1.5 s when it does not answer (three attempts of up to 500 ms), plus the time a
//   TCP connection takes to be made or refused. Do not call them from a thread that must stay
//   responsive.
//
// Threads
//   One add-in object is called from one thread at a time (the host serialises its calls); different
//   objects may be used from different threads. The plain exports may be called from any number of
//   threads: calls on one scale number take turns; calls on different scales run at the same time, so
//   a scale that makes its caller wait out a silent line delays nobody else. vr1 waits for the calls in
//   progress (at most one exchange) and then replaces the list; calls made after it wait behind it, so
//   busy callers cannot keep it out.
//   IAsyncEvent::ExternalEvent is called from the driver's reader threads (types 5 and 15), so the
//   host's implementation must be safe to call from any thread. ClosePort, Done, Init, a reopen of the
//   same scale and Release of the last reference wait for that scale's reader thread to end; an event
//   handler that waits for the thread making one of those calls deadlocks it.
//   Let the handler queue the data and return.
//
// Events (types 5 and 15 only; the plain exports only to a callback set with se1)
//   ExternalEvent(source "EventScales", message "NewData", data), once per valid frame, at most one
//   about every 100 ms per scale. A scale that sends faster has its older frames dropped: each event
//   carries the newest whole frame received, never one that waited behind newer ones.
//   With EventSourceWithPort=1 in section [DRIVER] of settings.ini the source is "EventScales:" followed
//   by the scale's connection: the port name ("EventScales:/dev/ttyUSB0"), or host:port for TCP
//   ("EventScales:192.168.0.50:4001"), so a script tells several scales of one object apart. The
//   default (0) keeps "EventScales" for scripts that compare the source with it.
//     type 5:  data is the weight as a decimal integer in thousandths of the displayed unit (grams
//              for a kilogram scale), e.g. "1234"; a negative weight has a leading "-".
//     type 15: data is the scale's three 7-character fields, each followed by ';' exactly as sent,
//              unparsed: weight;price;cost;  e.g. "  1.234; 150.00; 185.10;".
//   The scale sends Windows-1251 bytes; the driver converts them to UTF-16 for the BSTR.
//
// Null pointers
//   A null [out] pointer gives E_POINTER and nothing is done: DllGetClassObject's out, the factory's
//   CreateInstance/QueryInterface out, QueryInterface out, GetInfo (also a null *info),
//   RegisterExtensionAs, GetNProps, FindProp's and FindMethod's index, GetPropName, GetMethodName,
//   GetPropVal, GetNMethods, GetNParams, GetParamDefValue, HasRetVal and CallAsFunc's retVal. The
//   plain exports skip null outputs (gw1) or answer 1 (GetVersionScalesDLL).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using HRESULT = int32_t;
using SCODE = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

inline bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline bool FAILED(HRESULT hr) {
    return hr < 0;
}

// ---------------------------------------------------------------------------------------------------
// GUID

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

inline bool IsEqualGUID(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// {00000000-0000-0000-C000-000000000046}
inline constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr GUID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00020400-0000-0000-C000-000000000046}
inline constexpr GUID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {55272A00-42CB-11CE-8135-00AA004BB851}
inline constexpr GUID IID_IPropertyBag{
    0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
// {3127CA40-446E-11CE-8135-00AA004BB851}
inline constexpr GUID IID_IErrorLog{
    0x3127CA40, 0x446E, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
// {AB634001-F13D-11D0-A459-004095E1DAEA}
inline constexpr GUID IID_IInitDone{
    0xAB634001, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {AB634002-F13D-11D0-A459-004095E1DAEA}
inline constexpr GUID IID_IPropertyProfile{
    0xAB634002, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {AB634003-F13D-11D0-A459-004095E1DAEA}
inline constexpr GUID IID_ILanguageExtender{
    0xAB634003, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {AB634004-F13D-11D0-A459-004095E1DAEA}
inline constexpr GUID IID_IAsyncEvent{
    0xAB634004, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {AB634005-F13D-11D0-A459-004095E1DAEA}
inline constexpr GUID IID_IStatusLine{
    0xAB634005, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// The add-in class: {59F3FE91-3C6F-4B1A-A140-1376B390ABE7}
inline constexpr GUID CLSID_Vesokom{
    0x59F3FE91, 0x3C6F, 0x4B1A, {0xA1, 0x40, 0x13, 0x76, 0xB3, 0x90, 0xAB, 0xE7}};

inline constexpr const char* VESOKOM_PROGID = "AddIn.Vesokom";
inline constexpr const char* VESOKOM_PROGID_VERSIONED = "AddIn.Vesokom.1";
inline constexpr int32_t VESOKOM_VERSION_SIZE = 19;

// ---------------------------------------------------------------------------------------------------
// Value types

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a 64-bit integer holding the amount times 10000.
struct CY {
    int64_t int64;
};

struct DECIMAL {
    uint16_t wReserved; // stands where a VARIANT's vt is
    uint8_t scale;      // power of ten dividing the 96-bit integer
    uint8_t sign;       // 0x80 for negative
    uint32_t Hi32;
    uint64_t Lo64;
};
static_assert(sizeof(DECIMAL) == 16);

class IUnknown;
struct SAFEARRAY;

struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            uint16_t wReserved1;
            uint16_t wReserved2;
            uint16_t wReserved3;
            union {
                int64_t llVal;
                int32_t lVal;
                uint8_t bVal;
                int16_t iVal;
                float fltVal;
                double dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IUnknown* pdispVal; // an IDispatch, used here only through its IUnknown slots
                SAFEARRAY* parray;
                int8_t cVal;
                uint16_t uiVal;
                uint32_t ulVal;
                uint64_t ullVal;
                int32_t intVal;
                uint32_t uintVal;
                void* byref;
                int32_t* plVal;
                double* pdblVal;
                BSTR* pbstrVal;
                VARIANT* pvarVal;
                struct {
                    void* pvRecord;
                    void* pRecInfo;
                } brecord;
            };
        };
        DECIMAL decVal;
    };
};
static_assert(sizeof(VARIANT) == 24);
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, lVal) == 8);
static_assert(offsetof(VARIANT, bstrVal) == 8);

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

enum : uint16_t {
    FADF_AUTO = 0x0001,
    FADF_STATIC = 0x0002,
    FADF_FIXEDSIZE = 0x0010,
    FADF_BSTR = 0x0100,
    FADF_UNKNOWN = 0x0200,
    FADF_DISPATCH = 0x0400,
    FADF_VARIANT = 0x0800,
};

struct SAFEARRAY {
    uint16_t cDims;
    uint16_t fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};
static_assert(sizeof(SAFEARRAY) == 32);
static_assert(offsetof(SAFEARRAY, cbElements) == 4);
static_assert(offsetof(SAFEARRAY, cLocks) == 8);
static_assert(offsetof(SAFEARRAY, pvData) == 16);
static_assert(offsetof(SAFEARRAY, rgsabound) == 24);

// Filled by the one who reports an error through IErrorLog::AddError; the BSTRs belong to the caller.
struct EXCEPINFO {
    uint16_t wCode;
    uint16_t wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    uint32_t dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};
static_assert(sizeof(EXCEPINFO) == 64);

// ---------------------------------------------------------------------------------------------------
// Interfaces. Slots after IUnknown's three are numbered as they appear.

class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    // outer: the aggregating object's IUnknown or null; with an outer, iid must be IID_IUnknown.
    virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Implemented by the add-in.
class IInitDone : public IUnknown {
public:
    // connection: the host's connection object; the add-in only queries it for the host interfaces
    // below and keeps one reference on each that it gets until Done.
    virtual HRESULT Init(IUnknown* connection) = 0;
    virtual HRESULT Done() = 0;
    // info: the host's array; the add-in puts VT_I4 1000 (component interface version 1.0) into
    // element 0.
    virtual HRESULT GetInfo(SAFEARRAY** info) = 0;

protected:
    ~IInitDone() = default;
};

// Implemented by the add-in. Indices are 0-based; alias 0 is the English name, alias 1 the Russian.
// BOOL* outputs of IsPropReadable and IsPropWritable are not written: the HRESULT is the answer.
class ILanguageExtender : public IUnknown {
public:
    virtual HRESULT RegisterExtensionAs(BSTR* extensionName) = 0;
    virtual HRESULT GetNProps(LONG* count) = 0;
    virtual HRESULT FindProp(BSTR name, LONG* index) = 0;
    virtual HRESULT GetPropName(LONG index, LONG alias, BSTR* name) = 0;
    virtual HRESULT GetPropVal(LONG index, VARIANT* value) = 0;
    virtual HRESULT SetPropVal(LONG index, VARIANT* value) = 0;
    virtual HRESULT IsPropReadable(LONG index, BOOL* readable) = 0;
    virtual HRESULT IsPropWritable(LONG index, BOOL* writable) = 0;
    virtual HRESULT GetNMethods(LONG* count) = 0;
    virtual HRESULT FindMethod(BSTR name, LONG* index) = 0;
    virtual HRESULT GetMethodName(LONG index, LONG alias, BSTR* name) = 0;
    virtual HRESULT GetNParams(LONG index, LONG* count) = 0;
    virtual HRESULT GetParamDefValue(LONG index, LONG param, VARIANT* value) = 0;
    virtual HRESULT HasRetVal(LONG index, BOOL* hasRetVal) = 0;
    virtual HRESULT CallAsProc(LONG index, SAFEARRAY** params) = 0;
    virtual HRESULT CallAsFunc(LONG index, VARIANT* retVal, SAFEARRAY** params) = 0;

protected:
    ~ILanguageExtender() = default;
};

// Offered by the host; the add-in calls AddError only if it has an error to report (it has none now).
class IErrorLog : public IUnknown {
public:
    virtual HRESULT AddError(const OLECHAR* propertyName, EXCEPINFO* info) = 0;

protected:
    ~IErrorLog() = default;
};

class IPropertyBag : public IUnknown {
public:
    virtual HRESULT Read(const OLECHAR* propertyName, VARIANT* value, IErrorLog* errorLog) = 0;
    virtual HRESULT Write(const OLECHAR* propertyName, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

// Offered by the host; the add-in calls RegisterProfileAs("AddIn Profile Name") once at Init.
class IPropertyProfile : public IPropertyBag {
public:
    virtual HRESULT RegisterProfileAs(BSTR profileName) = 0;

protected:
    ~IPropertyProfile() = default;
};

// Offered by the host; the add-in calls SetEventBufferDepth(20) at Init and ExternalEvent from its
// reader threads ("EventScales", "NewData", data). The three BSTRs belong to the add-in.
class IAsyncEvent : public IUnknown {
public:
    virtual HRESULT SetEventBufferDepth(LONG depth) = 0;
    virtual HRESULT GetEventBufferDepth(LONG* depth) = 0;
    virtual HRESULT ExternalEvent(BSTR source, BSTR message, BSTR data) = 0;
    virtual HRESULT CleanBuffer() = 0;

protected:
    ~IAsyncEvent() = default;
};

// Offered by the host; obtained and released by the add-in but not otherwise used.
class IStatusLine : public IUnknown {
public:
    virtual HRESULT SetStatusLine(BSTR text) = 0;
    virtual HRESULT ResetStatusLine() = 0;

protected:
    ~IStatusLine() = default;
};

// ---------------------------------------------------------------------------------------------------
// Exports

#define VESOKOM_EXPORT extern "C" __attribute__((visibility("default")))

using PFN_DllGetClassObject = HRESULT (*)(const GUID& clsid, const GUID& iid, void** out);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();
using PFN_GetVersionScalesDLL = int32_t (*)(char* buffer, int32_t size);
using PFN_GetPackageVersionScalesDLL = int32_t (*)(char* buffer, int32_t size);
using PFN_vr1 = int32_t (*)();
using PFN_gw1 = int32_t (*)(int32_t number, double* weight, double* price, double* cost, int32_t* stable);
using PFN_pp1 = int32_t (*)(int32_t number, int32_t price);
using PFN_pt1 = int32_t (*)(int32_t number);
using PFN_pz1 = int32_t (*)(int32_t number);
using PFN_ScalesEventCallback = void (*)(void* context, int32_t number, const char* message,
                                         const char* data);
using PFN_se1 = int32_t (*)(PFN_ScalesEventCallback callback, void* context);

// ---------------------------------------------------------------------------------------------------
// Allocation helpers. Both sides of the interface must use these (or code doing exactly the same),
// because memory allocated by one module is freed by the other.

inline uint32_t SysStringByteLen(BSTR s) {
    if (s == nullptr)
        return 0;
    // Through an integer address: the prefix lies before the text, outside what the pointer points at.
    uint32_t bytes;
    const auto prefix = reinterpret_cast<uintptr_t>(s) - sizeof(uint32_t);
    std::memcpy(&bytes, reinterpret_cast<const void*>(prefix), sizeof bytes);
    return bytes;
}

inline uint32_t SysStringLen(BSTR s) {
    return SysStringByteLen(s) / uint32_t{sizeof(OLECHAR)};
}

// A new BSTR of `length` units copied from `text` (or zero-filled when text is null); null when out of
// memory or when the length does not fit the 32-bit byte count.
inline BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
    if (length > (UINT32_MAX - sizeof(uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR))
        return nullptr;
    const uint32_t bytes = length * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    auto* s = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
    if (text != nullptr)
        std::memcpy(s, text, bytes);
    else
        std::memset(s, 0, bytes);
    s[length] = 0;
    return s;
}

inline BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr)
        return nullptr;
    uint32_t length = 0;
    while (text[length] != 0)
        ++length;
    return SysAllocStringLen(text, length);
}

inline void SysFreeString(BSTR s) {
    if (s != nullptr)
        std::free(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(s) - sizeof(uint32_t)));
}

inline void VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

inline HRESULT SafeArrayDestroy(SAFEARRAY* array);
inline HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** out);

inline HRESULT VariantClear(VARIANT* v) {
    if (v == nullptr)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    if ((v->vt & VT_BYREF) == 0) {
        if ((v->vt & VT_ARRAY) != 0)
            hr = SafeArrayDestroy(v->parray);
        else if (v->vt == VT_BSTR)
            SysFreeString(v->bstrVal);
        else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal != nullptr)
            v->punkVal->Release();
    }
    if (SUCCEEDED(hr))
        VariantInit(v);
    return hr;
}

// An owning copy of source into target; target is cleared first. A VT_BYREF variant is copied as the
// same reference.
inline HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (target == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (target == source)
        return S_OK;
    VARIANT copy = *source;
    if ((source->vt & VT_BYREF) == 0) {
        if ((source->vt & VT_ARRAY) != 0) {
            copy.parray = nullptr;
            if (source->parray != nullptr) {
                const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (copy.bstrVal == nullptr)
                return E_OUTOFMEMORY;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal != nullptr) {
            source->punkVal->AddRef();
        }
    }
    const HRESULT hr = VariantClear(target);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *target = copy;
    return S_OK;
}

inline ULONG SafeArrayElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return 8;
    case VT_DECIMAL:
        return 16;
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

inline uint16_t SafeArrayFeaturesOf(VARTYPE vt) {
    switch (vt) {
    case VT_VARIANT:
        return FADF_VARIANT;
    case VT_BSTR:
        return FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_DISPATCH;
    default:
        return 0;
    }
}

inline SAFEARRAY* SafeArrayAllocate(uint16_t dims, uint16_t features, ULONG elementSize,
                                    const SAFEARRAYBOUND* bounds) {
    if (dims == 0 || elementSize == 0)
        return nullptr;
    uint64_t count = 1;
    for (uint16_t d = 0; d < dims; ++d) {
        count *= bounds[d].cElements;
        if (count > (uint64_t{1} << 40) / elementSize)
            return nullptr;
    }
    const size_t descriptorSize = sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, descriptorSize));
    if (array == nullptr)
        return nullptr;
    array->cDims = dims;
    array->fFeatures = features;
    array->cbElements = elementSize;
    for (uint16_t d = 0; d < dims; ++d)
        array->rgsabound[d] = bounds[d];
    // calloc leaves VARIANT elements VT_EMPTY and pointer elements null.
    array->pvData = std::calloc(count == 0 ? 1 : count, elementSize);
    if (array->pvData == nullptr) {
        std::free(array);
        return nullptr;
    }
    return array;
}

// A one-dimensional array of `count` elements of type vt (VT_VARIANT for parameter arrays), indices
// lowerBound … lowerBound + count - 1, every element empty.
inline SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    const SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayAllocate(1, SafeArrayFeaturesOf(vt), SafeArrayElementSize(vt), &bound);
}

inline uint64_t SafeArrayElementCount(const SAFEARRAY* array) {
    uint64_t count = 1;
    for (uint16_t d = 0; d < array->cDims; ++d)
        count *= array->rgsabound[d].cElements;
    return count;
}

inline void SafeArrayClearElement(const SAFEARRAY* array, void* element) {
    if ((array->fFeatures & FADF_VARIANT) != 0) {
        VariantClear(static_cast<VARIANT*>(element));
    } else if ((array->fFeatures & FADF_BSTR) != 0) {
        SysFreeString(*static_cast<BSTR*>(element));
        *static_cast<BSTR*>(element) = nullptr;
    } else if ((array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) != 0) {
        auto** unknown = static_cast<IUnknown**>(element);
        if (*unknown != nullptr)
            (*unknown)->Release();
        *unknown = nullptr;
    }
}

// An owning copy of one element into `target`, which holds no value yet.
inline HRESULT SafeArrayCopyElement(const SAFEARRAY* array, void* target, const void* source) {
    if ((array->fFeatures & FADF_VARIANT) != 0) {
        VariantInit(static_cast<VARIANT*>(target));
        return VariantCopy(static_cast<VARIANT*>(target), static_cast<const VARIANT*>(source));
    }
    if ((array->fFeatures & FADF_BSTR) != 0) {
        const BSTR s = *static_cast<const BSTR*>(source);
        BSTR copy = s == nullptr ? nullptr : SysAllocStringLen(s, SysStringLen(s));
        if (s != nullptr && copy == nullptr)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(target) = copy;
        return S_OK;
    }
    std::memcpy(target, source, array->cbElements);
    if ((array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) != 0) {
        IUnknown* unknown = *static_cast<IUnknown* const*>(source);
        if (unknown != nullptr)
            unknown->AddRef();
    }
    return S_OK;
}

inline HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr)
        return S_OK;
    if (array->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    auto* data = static_cast<char*>(array->pvData);
    if (data != nullptr) {
        const uint64_t count = SafeArrayElementCount(array);
        for (uint64_t i = 0; i < count; ++i)
            SafeArrayClearElement(array, data + i * array->cbElements);
        std::free(data);
    }
    std::free(array);
    return S_OK;
}

inline HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** out) {
    if (source == nullptr || out == nullptr)
        return E_INVALIDARG;
    *out = nullptr;
    SAFEARRAY* copy =
        SafeArrayAllocate(source->cDims, source->fFeatures, source->cbElements, source->rgsabound);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    const uint64_t count = SafeArrayElementCount(source);
    for (uint64_t i = 0; i < count; ++i) {
        const HRESULT hr =
            SafeArrayCopyElement(source, static_cast<char*>(copy->pvData) + i * source->cbElements,
                                 static_cast<const char*>(source->pvData) + i * source->cbElements);
        if (FAILED(hr)) {
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

// Address of the element at `indices` (one per dimension, leftmost dimension first), or null when an
// index is outside its bounds.
inline void* SafeArrayElementAddress(const SAFEARRAY* array, const LONG* indices) {
    if (array == nullptr || indices == nullptr || array->pvData == nullptr)
        return nullptr;
    uint64_t offset = 0;
    uint64_t stride = 1;
    // rgsabound holds the rightmost dimension first; indices[0] belongs to the leftmost dimension,
    // which varies fastest in memory.
    for (uint16_t d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - d];
        const int64_t relative = int64_t{indices[d]} - bound.lLbound;
        if (relative < 0 || relative >= int64_t{bound.cElements})
            return nullptr;
        offset += static_cast<uint64_t>(relative) * stride;
        stride *= bound.cElements;
    }
    return static_cast<char*>(array->pvData) + offset * array->cbElements;
}

inline HRESULT SafeArrayGetLBound(const SAFEARRAY* array, uint32_t dimension, LONG* bound) {
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[array->cDims - dimension].lLbound;
    return S_OK;
}

inline HRESULT SafeArrayGetUBound(const SAFEARRAY* array, uint32_t dimension, LONG* bound) {
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dimension];
    *bound = static_cast<LONG>(int64_t{b.lLbound} + b.cElements - 1);
    return S_OK;
}

// Copies the element out: for a VARIANT array `out` is a VARIANT* that receives an owning copy (its
// old content is not cleared); for a BSTR array a BSTR* that receives a new BSTR.
inline HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* out) {
    if (array == nullptr || indices == nullptr || out == nullptr)
        return E_INVALIDARG;
    const void* element = SafeArrayElementAddress(array, indices);
    if (element == nullptr)
        return DISP_E_BADINDEX;
    return SafeArrayCopyElement(array, out, element);
}

// Replaces the element by a copy of *value (a VARIANT* for a VARIANT array, a BSTR for a BSTR array,
// otherwise a pointer to the element's bytes); the old element is freed.
inline HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr)
        return E_INVALIDARG;
    void* element = SafeArrayElementAddress(array, indices);
    if (element == nullptr)
        return DISP_E_BADINDEX;
    if ((array->fFeatures & FADF_VARIANT) != 0)
        return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
    if ((array->fFeatures & FADF_BSTR) != 0) {
        const auto* s = static_cast<const OLECHAR*>(value);
        BSTR copy = SysAllocStringLen(s, SysStringLen(const_cast<BSTR>(s)));
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        SafeArrayClearElement(array, element);
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    if ((array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) != 0) {
        auto* unknown = const_cast<IUnknown*>(static_cast<const IUnknown*>(value));
        unknown->AddRef();
        SafeArrayClearElement(array, element);
        *static_cast<IUnknown**>(element) = unknown;
        return S_OK;
    }
    std::memcpy(element, value, array->cbElements);
    return S_OK;
}

// The typed forms for arrays of VARIANTs (parameter arrays): element `index` (absolute) copied out into
// *out (not cleared first), or replaced by a copy of `value`. DISP_E_BADVARTYPE for other arrays.
inline HRESULT SafeArrayGetVariant(SAFEARRAY* array, LONG index, VARIANT* out) {
    if (array == nullptr || out == nullptr)
        return E_INVALIDARG;
    if ((array->fFeatures & FADF_VARIANT) == 0)
        return DISP_E_BADVARTYPE;
    const auto* element = static_cast<const VARIANT*>(SafeArrayElementAddress(array, &index));
    if (element == nullptr)
        return DISP_E_BADINDEX;
    VariantInit(out);
    return VariantCopy(out, element);
}

inline HRESULT SafeArrayPutVariant(SAFEARRAY* array, LONG index, const VARIANT& value) {
    if (array == nullptr)
        return E_INVALIDARG;
    if ((array->fFeatures & FADF_VARIANT) == 0)
        return DISP_E_BADVARTYPE;
    auto* element = static_cast<VARIANT*>(SafeArrayElementAddress(array, &index));
    if (element == nullptr)
        return DISP_E_BADINDEX;
    return VariantCopy(element, &value);
}
