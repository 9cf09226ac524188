// A host written against the ABI header alone (no helper of the driver or of the host tool), to keep
// that header sufficient: load, create, Init with a bare connection, call by name, read the outputs.
#include <ComAbi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace {

// A connection object that offers nothing beyond IUnknown.
class CBareConnection final : public IUnknown {
public:
    // Only IID_IUnknown is answered; on success a reference is added, so each caller's Release
    // balances it.
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        *out = IsEqualGUID(iid, IID_IUnknown) ? this : nullptr;
        if (*out == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // The counter only counts and never deletes, because the object lives on the test's stack; the
    // test checks that it is back at 1 after Done.
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};

LONG FindMethod(ILanguageExtender* x, const char16_t* name) {
    BSTR bstr = SysAllocString(name);
    LONG index = -1;
    // The HRESULT is ignored, so a name that is not found leaves the index at -1.
    x->FindMethod(bstr, &index);
    SysFreeString(bstr);
    return index;
}

} // namespace

TEST(HeaderOnlyHost, WeighsOnAnEmulatedScale) {
    namespace fs = std::filesystem;
    // The process id keeps concurrent runs apart, and overwrite_existing lets a leftover copy from
    // an earlier run be replaced.
    const fs::path folder = fs::temp_directory_path() / ("vesokom-bare-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::copy_file(VESOKOM_LIBRARY, folder / "libVesokom.so", fs::copy_options::overwrite_existing);
    void* library = ::dlopen((folder / "libVesokom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto getClassObject = reinterpret_cast<PFN_DllGetClassObject>(::dlsym(library, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);

    void* out = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Vesokom, IID_IClassFactory, &out), S_OK);
    auto* factory = static_cast<IClassFactory*>(out);
    // The object is created for IInitDone and then asked for ILanguageExtender, as a host that
    // knows only the header would do.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IInitDone, &out), S_OK);
    auto* initDone = static_cast<IInitDone*>(out);
    ASSERT_EQ(initDone->QueryInterface(IID_ILanguageExtender, &out), S_OK);
    auto* x = static_cast<ILanguageExtender*>(out);
    CBareConnection connection;
    EXPECT_EQ(initDone->Init(&connection), S_OK);

    // The same five-element array carries both calls: element 0 is the port name, and GetWeight
    // writes its outputs back into the array, where element 1 is read afterwards.
    SAFEARRAY* params = SafeArrayCreateVector(VT_VARIANT, 0, 5);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"ЭМУ");
    SafeArrayPutVariant(params, 0, value);
    // Clearing frees the string before value is refilled as an integer.
    VariantClear(&value);
    value.vt = VT_I4;
    value.lVal = 9600;
    SafeArrayPutVariant(params, 1, value);
    value.lVal = 20;
    SafeArrayPutVariant(params, 2, value);
    VARIANT result;
    ASSERT_EQ(x->CallAsFunc(FindMethod(x, u"ОткрытьПорт"), &result, &params), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 0);

    ASSERT_EQ(x->CallAsFunc(FindMethod(x, u"GetWeight"), &result, &params), S_OK);
    // Both 0 and 3 are accepted from the emulator, as in the plain-export tests.
    EXPECT_TRUE(result.lVal == 0 || result.lVal == 3) << result.lVal;
    VARIANT weight;
    ASSERT_EQ(SafeArrayGetVariant(params, 1, &weight), S_OK);
    EXPECT_EQ(weight.vt, VT_R8);
    EXPECT_GE(weight.dblVal, 0.08);
    SafeArrayDestroy(params);

    EXPECT_EQ(initDone->Done(), S_OK);
    // After Done the driver must hold no reference to the connection it was given.
    EXPECT_EQ(connection.refs, 1u);
    x->Release();
    initDone->Release();
    factory->Release();
    // DllCanUnloadNow is asked only after all three interfaces are released, since it reports S_OK
    // for the library as a whole.
    auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(::dlsym(library, "DllCanUnloadNow"));
    EXPECT_EQ(canUnload(), S_OK);
    ::dlclose(library);
    fs::remove_all(folder);
}
