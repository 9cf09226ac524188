// The add-in's parameter handling, driven through its binary interface as a host would: any variants
// of any type, in arrays of any length, given to any method that does not open a port, and names of
// any text, end in a defined HRESULT and leave the parameter array intact for the host to free.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <CAddInHost.h>
#include <ComAbi.h>
#include <Utf16Text.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Opening a port would reach for real devices; the other methods find no scale and answer at once.
constexpr LONG kClosePort = 1, kSetPrice = 2, kSetScalesType = 3, kPressT = 4, kGetWeight = 5;
constexpr LONG kMethods[] = {kClosePort, kSetPrice, kSetScalesType, kPressT, kGetWeight};

constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_NULL, VT_I2,    VT_I4,   VT_R4,   VT_R8,     VT_CY,
                              VT_DATE,  VT_BSTR, VT_ERROR, VT_BOOL, VT_I1,   VT_UI1,    VT_UI2,
                              VT_UI4,   VT_I8,   VT_UI8,   VT_INT,  VT_UINT, VT_DECIMAL};

CAddInHost& host() {
    static std::unique_ptr<CAddInHost> instance = [] {
        auto created = std::make_unique<CAddInHost>();
        std::string error;
        if (!created->LoadLibrary(VESOKOM_LIBRARY, CLSID_Vesokom, error) || !created->CreateObject(error) ||
            created->Init() != S_OK) {
            std::fprintf(stderr, "cannot host the driver: %s\n", error.c_str());
            std::abort();
        }
        return created;
    }();
    return *instance;
}

bool definedResult(HRESULT hr) {
    return hr == S_OK || hr == S_FALSE || hr == E_POINTER || hr == E_INVALIDARG || hr == E_FAIL ||
           hr == E_OUTOFMEMORY || hr == DISP_E_TYPEMISMATCH || hr == DISP_E_BADVARTYPE ||
           hr == DISP_E_OVERFLOW || hr == DISP_E_BADINDEX || hr == DISP_E_BADPARAMCOUNT ||
           hr == DISP_E_ARRAYISLOCKED || hr == E_NOTIMPL;
}

// One variant from the input; references point into `storage`, which outlives the call.
void makeVariant(FuzzInput& input, VARIANT& v, std::vector<std::unique_ptr<VARIANT>>& storage) {
    VariantInit(&v);
    const std::uint8_t kind = input.byte();
    if (kind == 0xFF) {
        // A by-reference variant pointing at another one.
        auto target = std::make_unique<VARIANT>();
        makeVariant(input, *target, storage);
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = target.get();
        storage.push_back(std::move(target));
        return;
    }
    v.vt = kTypes[kind % std::size(kTypes)];
    if (v.vt == VT_BSTR) {
        v.bstrVal = Utf16Text::NewBstr(input.text(40));
        return;
    }
    if (v.vt == VT_DECIMAL) {
        for (std::size_t i = 2; i < sizeof(DECIMAL); ++i)
            reinterpret_cast<std::uint8_t*>(&v)[i] = input.byte();
        return;
    }
    for (std::size_t i = 0; i < 8; ++i)
        reinterpret_cast<std::uint8_t*>(&v.llVal)[i] = input.byte();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ILanguageExtender& addIn = *host().Extender();
    FuzzInput input(data, size);

    // A name of any text is found or not, never half.
    BSTR name = Utf16Text::NewBstr(input.text(24));
    LONG index = -7;
    const HRESULT found = addIn.FindMethod(name, &index);
    FUZZ_CHECK(found == S_OK && index >= -1 && index < 16);
    addIn.FindProp(name, &index);
    SysFreeString(name);

    const LONG method = kMethods[input.byte() % std::size(kMethods)];
    const ULONG count = input.byte() % 7;
    SAFEARRAY* params = SafeArrayCreateVector(VT_VARIANT, 0, count);
    FUZZ_CHECK(params != nullptr);
    std::vector<std::unique_ptr<VARIANT>> storage;
    for (ULONG i = 0; i < count; ++i) {
        VARIANT v;
        makeVariant(input, v, storage);
        // Put copies what it is given, so the original is cleared here; references stay borrowed.
        SafeArrayPutVariant(params, static_cast<LONG>(i), v);
        if ((v.vt & VT_BYREF) == 0)
            VariantClear(&v);
    }
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr =
        input.byte() % 2 ? addIn.CallAsFunc(method, &result, &params) : addIn.CallAsProc(method, &params);
    FUZZ_CHECK(definedResult(hr));
    FUZZ_CHECK(params != nullptr && SafeArrayElementCount(params) == count);
    VariantClear(&result);
    SafeArrayDestroy(params);
    for (auto& referenced : storage)
        VariantClear(referenced.get());

    // Property reads by any index answer without touching memory outside the table.
    VARIANT value;
    VariantInit(&value);
    FUZZ_CHECK(definedResult(addIn.GetPropVal(static_cast<LONG>(input.byte()) - 4, &value)));
    VariantClear(&value);
    return 0;
}
