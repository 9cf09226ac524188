// The in-process server's entry points: class factory, aggregation and unloading.
#include "DriverFixture.h"

#include <gtest/gtest.h>

namespace {

// An outer object that aggregates the add-in: counts its own references and hands out the inner
// object's interfaces.
class COuter final : public IUnknown {
public:
    // Answers IUnknown itself and passes every other request to the inner object, so inner must be
    // set before any other interface is asked for.
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (IsEqualGUID(iid, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return ++refs; }
    // Never deletes: the object lives on the stack, and the count exists only so the test can
    // check it.
    ULONG Release() override { return --refs; }

    IUnknown* inner = nullptr;
    // Starts at 1 for the stack owner.
    ULONG refs = 1;
};

IClassFactory* GetFactory(const HostedAddIn& addIn) {
    auto getClassObject = addIn.Export<PFN_DllGetClassObject>("DllGetClassObject");
    void* out = nullptr;
    // Only the add-in's class id with IID_IClassFactory is asked for here.
    EXPECT_EQ(getClassObject(CLSID_Vesokom, IID_IClassFactory, &out), S_OK);
    return static_cast<IClassFactory*>(out);
}

} // namespace

TEST(ClassFactory, OnlyTheAddInClassIsServed) {
    HostedAddIn addIn;
    addIn.Create();
    auto getClassObject = addIn.Export<PFN_DllGetClassObject>("DllGetClassObject");
    void* out = reinterpret_cast<void*>(1);
    // A class id the library does not serve is refused, and the output is cleared to null.
    EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(getClassObject(CLSID_Vesokom, IID_IInitDone, &out), E_NOINTERFACE);
    EXPECT_EQ(getClassObject(CLSID_Vesokom, IID_IUnknown, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
}

TEST(ClassFactory, AggregatedObjectDelegatesToItsOuter) {
    HostedAddIn addIn;
    std::string error;
    ASSERT_TRUE(addIn.host.LoadLibrary(addIn.driver.LibraryPath(), CLSID_Vesokom, error)) << error;
    IClassFactory* factory = GetFactory(addIn);
    COuter outer;
    void* out = nullptr;
    // An aggregated object may only be created through IUnknown, so asking for IInitDone with an
    // outer object is refused.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IInitDone, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), S_OK);
    outer.inner = static_cast<IUnknown*>(out);
    void* initDone = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IInitDone, &initDone), S_OK);
    // The inner object's interfaces count their references on the outer object, so refs goes from
    // 1 to 2.
    EXPECT_EQ(outer.refs, 2u) << "an interface handed out counts on the outer object";
    // IUnknown reached through the inner object's interfaces is the outer one.
    void* unknown = nullptr;
    ASSERT_EQ(static_cast<IInitDone*>(initDone)->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, &outer);
    static_cast<IUnknown*>(unknown)->Release();
    void* extender = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_ILanguageExtender, &extender), S_OK);
    LONG count = 0;
    EXPECT_EQ(static_cast<ILanguageExtender*>(extender)->GetNMethods(&count), S_OK);
    EXPECT_EQ(count, 7);
    static_cast<ILanguageExtender*>(extender)->Release();
    static_cast<IInitDone*>(initDone)->Release();
    EXPECT_EQ(outer.refs, 1u);
    // Releasing the inner IUnknown is what destroys the aggregated object.
    outer.inner->Release();
    factory->Release();
    EXPECT_EQ(addIn.Export<PFN_DllCanUnloadNow>("DllCanUnloadNow")(), S_OK) << "the inner object is gone";
}

TEST(ClassFactory, UnloadWaitsForObjectsFactoriesAndLocks) {
    HostedAddIn addIn;
    std::string error;
    ASSERT_TRUE(addIn.host.LoadLibrary(addIn.driver.LibraryPath(), CLSID_Vesokom, error)) << error;
    auto canUnload = addIn.Export<PFN_DllCanUnloadNow>("DllCanUnloadNow");
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* factory = GetFactory(addIn);
    // Unlocks without locks count for nothing: they must not let the library go under a live object.
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE) << "a factory is out";
    // One real lock taken, so releasing the factory still leaves the library pinned.
    factory->LockServer(1);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE) << "the server is locked";

    factory = GetFactory(addIn);
    // Balances the earlier lock; after this only the created object keeps the library loaded.
    factory->LockServer(0);
    void* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ILanguageExtender, &object), S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE) << "an object is alive";
    static_cast<ILanguageExtender*>(object)->Release();
    EXPECT_EQ(canUnload(), S_OK);
}
