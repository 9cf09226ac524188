// The add-in object driven through the host library, as the accounting platform's host drives it.
#include "DriverFixture.h"

#include <Utf16Text.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// Settings are written before Create and Init because Init opens the scales the settings list. An
// empty string writes nothing. A failed Init is only recorded, not fatal, so the object still
// comes back and the test carries on.
std::unique_ptr<HostedAddIn> Started(CHostConnection::Offer offer = {}, const std::string& settings = {}) {
    auto addIn = std::make_unique<HostedAddIn>(offer);
    if (!settings.empty())
        addIn->driver.WriteSettings(settings);
    addIn->Create();
    EXPECT_EQ(addIn->host.Init(), S_OK);
    return addIn;
}

// Owns one BSTR made from UTF-8 text and frees it when the scope ends, so each loop pass in the
// lookup test needs no manual free.
struct Bstr {
    explicit Bstr(const std::string& text)
        : value(Utf16Text::NewBstr(text)) {}
    ~Bstr() { SysFreeString(value); }
    BSTR value;
};

// A result that is not VT_I4 is recorded as a failure, but lVal is still read and returned, so the
// calling expectation also sees a wrong value.
int32_t IntResult(const CAddInHost::CallResult& result) {
    EXPECT_EQ(result.retVal.Type(), VT_I4);
    return result.retVal.Value().lVal;
}

// Calls a method by either of its names through the host. A dispatch failure is recorded with the
// host's error text, and the default-constructed result is returned anyway so the test goes on.
CAddInHost::CallResult Call(const CAddInHost& host, const std::string& name,
                            const std::vector<CVariant>& args) {
    CAddInHost::CallResult result;
    std::string error;
    EXPECT_TRUE(host.Call(name, args, result, error)) << error;
    return result;
}

// The 1e-9 slack lets values that sit exactly on a band edge in decimal pass despite binary
// rounding. For example, 2.999 read back as a double may land a hair above 2.999.
bool InEmulatorBands(double kg) {
    const auto between = [&](double low, double high) {
        return kg >= low - 1e-9 && kg <= high + 1e-9;
    };
    return between(0.080, 0.109) || between(2.0, 2.999) || between(19.0, 21.999) || between(95.0, 104.999);
}

} // namespace

// Lookups match exactly, so "weight" misses, and a comma-separated pair is not split. Both
// language names of one member give the same index, as "Weight" and "Вес" both give 0.
TEST(AddInNames, LookupIsExactInEitherLanguage) {
    auto addIn = Started();
    ILanguageExtender* x = addIn->host.Extender();
    struct Case {
        const char* name;
        bool method;
        LONG index;
        HRESULT hr;
    };
    const Case cases[] = {
        {"Weight", false, 0, S_OK},
        {"Вес", false, 0, S_OK},
        {"weight", false, -1, S_FALSE},
        {"ПолучитьВерсию", false, 7, S_OK},
        {"", false, -1, S_FALSE},
        {"OpenPort", true, 0, S_OK},
        {"ЗакрытьПорт", true, 1, S_OK},
        {"ОткрытьСетевоеСоединение", true, 6, S_OK},
        {"SetScalesType", true, 3, S_OK},
        {"NoSuchMethod", true, -1, S_OK}, // a failed method lookup still answers S_OK
        {"Weight,Вес", false, -1, S_FALSE},
    };
    for (const Case& c : cases) {
        Bstr name(c.name);
        // Starting at 99 shows that a miss writes -1 rather than leaving the output alone.
        LONG index = 99;
        const HRESULT hr = c.method ? x->FindMethod(name.value, &index) : x->FindProp(name.value, &index);
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(hr, c.hr) << c.name;
    }
}

// Out-of-range indices (property 8, method 7, -1) and out-of-range aliases (property alias 5,
// method alias 2) must both fail with S_FALSE.
TEST(AddInNames, NamesByIndexAndAlias) {
    auto addIn = Started();
    ILanguageExtender* x = addIn->host.Extender();
    struct Case {
        bool method;
        LONG index;
        LONG alias;
        const char* name; // empty: S_FALSE
    };
    const Case cases[] = {
        {false, 7, 1, "ПолучитьВерсию"},
        {false, 0, 0, "Weight"},
        {false, 2, 5, ""},
        {false, 8, 0, ""},
        {false, -1, 0, ""},
        {true, 0, 0, "OpenPort"},
        {true, 4, 1, "PressT"},
        {true, 5, 1, "GetWeight"},
        {true, 6, 1, "ОткрытьСетевоеСоединение"},
        {true, 7, 0, ""},
        {true, 1, 2, ""},
    };
    for (const Case& c : cases) {
        // Starts as null so the failing property case can check that the output was never written.
        BSTR name = nullptr;
        const HRESULT hr =
            c.method ? x->GetMethodName(c.index, c.alias, &name) : x->GetPropName(c.index, c.alias, &name);
        // An empty expected name in the table stands for a lookup that must fail.
        const bool found = *c.name != '\0';
        EXPECT_EQ(hr, found ? S_OK : S_FALSE) << c.index << "/" << c.alias;
        if (found)
            EXPECT_EQ(Utf16Text::BstrToUtf8(name), c.name);
        else if (c.method)
            EXPECT_EQ(SysStringLen(name), 0u) << "a method name request always receives a text";
        else
            EXPECT_EQ(name, nullptr) << "a property name request that fails leaves the output untouched";
        // Freed in every case, including the empty text a failed method lookup hands back.
        SysFreeString(name);
    }
}

TEST(AddInTablesTest, CountsParametersAndReturnValues) {
    auto addIn = Started();
    ILanguageExtender* x = addIn->host.Extender();
    LONG count = 0;
    EXPECT_EQ(x->GetNProps(&count), S_OK);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(x->GetNMethods(&count), S_OK);
    EXPECT_EQ(count, 7);
    // Parameter counts by method index: OpenPort 3, ClosePort 1, SetPrice 2, SetScalesType 1,
    // PressT 1, GetWeight 5, OpenEthernetPort 3.
    const LONG params[] = {3, 1, 2, 1, 1, 5, 3};
    for (LONG i = 0; i < 7; ++i) {
        EXPECT_EQ(x->GetNParams(i, &count), S_OK);
        EXPECT_EQ(count, params[i]) << i;
        // -5 is neither 0 nor the usual TRUE, so any write is visible. Only method 1, ClosePort,
        // reports no return value.
        BOOL hasRetVal = -5;
        EXPECT_EQ(x->HasRetVal(i, &hasRetVal), S_OK);
        EXPECT_EQ(hasRetVal != 0, i != 1) << i;
        // Preset to VT_I4 so the test sees GetParamDefValue overwrite it with VT_EMPTY. No
        // parameter has a default.
        VARIANT def;
        def.vt = VT_I4;
        EXPECT_EQ(x->GetParamDefValue(i, 0, &def), S_OK);
        EXPECT_EQ(def.vt, VT_EMPTY);
    }
    // 42 shows that an out-of-range GetNParams resets the count to 0 and does not leave it alone.
    count = 42;
    EXPECT_EQ(x->GetNParams(7, &count), S_FALSE);
    EXPECT_EQ(count, 0);
    BOOL flag = 0;
    EXPECT_EQ(x->HasRetVal(-1, &flag), S_FALSE);
    VARIANT def;
    // Even for an index past the end, the default-value slot is written as VT_EMPTY.
    EXPECT_EQ(x->GetParamDefValue(9, 0, &def), S_FALSE);
    EXPECT_EQ(def.vt, VT_EMPTY);
}

TEST(AddInProperties, ValuesAreFixedAndReadOnly) {
    auto addIn = Started();
    ILanguageExtender* x = addIn->host.Extender();
    // A successful reading on an emulated scale must not change the stored properties.
    EXPECT_EQ(IntResult(Call(addIn->host, "OpenPort",
                             {CVariant::Text("EMU"), CVariant::Int(9600), CVariant::Int(20)})),
              0);
    // Emulated readings sometimes fail with code 3, so up to 20 tries are made to get one success
    // (code 0) before the properties are checked.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (IntResult(Call(addIn->host, "GetWeight", {CVariant::Text("EMU")})) == 0)
            break;
    }
    // Properties 0 to 6 keep these constants whether or not a reading has happened.
    const int32_t expected[] = {0, 0, 0, 1234, 9, 1234, 0};
    for (LONG i = 0; i < 7; ++i) {
        VARIANT value;
        EXPECT_EQ(x->GetPropVal(i, &value), S_OK);
        EXPECT_EQ(value.vt, VT_I4);
        EXPECT_EQ(value.lVal, expected[i]) << i;
        // The readable and writable queries are answered by HRESULT alone: a null output pointer
        // is accepted, and every property is readable and none writable.
        EXPECT_EQ(x->IsPropReadable(i, nullptr), S_OK);
        EXPECT_EQ(x->IsPropWritable(i, nullptr), S_FALSE);
        CVariant newValue = CVariant::Int(5);
        // Writing is refused with S_FALSE for every property.
        EXPECT_EQ(x->SetPropVal(i, newValue.Get()), S_FALSE);
    }
    CVariant version;
    EXPECT_EQ(x->GetPropVal(7, version.Get()), S_OK);
    // Property 7 is the version text. Describe wraps texts in quotes.
    EXPECT_EQ(version.Describe(), "\"3.4.1 (03.04.2016)\"");

    // Preset to VT_I4 so the test sees that reading past the last property resets the output to
    // VT_EMPTY.
    VARIANT outside;
    outside.vt = VT_I4;
    EXPECT_EQ(x->GetPropVal(8, &outside), S_FALSE);
    EXPECT_EQ(outside.vt, VT_EMPTY);
    EXPECT_EQ(x->IsPropReadable(8, nullptr), S_FALSE);
}

TEST(AddInIdentity, ExtensionNameInfoAndInterfaces) {
    auto addIn = Started();
    BSTR name = nullptr;
    EXPECT_EQ(addIn->host.Extender()->RegisterExtensionAs(&name), S_OK);
    EXPECT_EQ(Utf16Text::BstrToUtf8(name), "Vesokom");
    SysFreeString(name);

    // The caller creates a one-element array, and GetInfo fills element 0 with the VT_I4 value
    // 1000.
    SAFEARRAY* info = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    EXPECT_EQ(addIn->host.InitDone()->GetInfo(&info), S_OK);
    VARIANT version;
    ASSERT_EQ(SafeArrayGetVariant(info, 0, &version), S_OK);
    EXPECT_EQ(version.vt, VT_I4);
    EXPECT_EQ(version.lVal, 1000);
    SafeArrayDestroy(info);

    // A non-null start value shows that E_NOINTERFACE clears the output pointer to null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(addIn->host.InitDone()->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // Every interface of the object leads to the same IUnknown.
    void* fromInit = nullptr;
    void* fromExtender = nullptr;
    ASSERT_EQ(addIn->host.InitDone()->QueryInterface(IID_IUnknown, &fromInit), S_OK);
    ASSERT_EQ(addIn->host.Extender()->QueryInterface(IID_IUnknown, &fromExtender), S_OK);
    EXPECT_EQ(fromInit, fromExtender);
    // Each successful QueryInterface added a reference, so both pointers are released even though
    // they are equal.
    static_cast<IUnknown*>(fromInit)->Release();
    static_cast<IUnknown*>(fromExtender)->Release();
}

TEST(AddInCalls, ResultsOfEachMethod) {
    auto addIn = Started();
    const CAddInHost& host = addIn->host;

    EXPECT_EQ(IntResult(Call(host, "SetScalesType", {CVariant::Int(3)})), 5);

    // On a name that was never opened, the HRESULT is still S_OK; the failure shows only in the
    // return code 8. All four outputs are set to real zeros.
    auto weighing = Call(host, "GetWeight", {CVariant::Text("NOWHERE")});
    EXPECT_EQ(weighing.hr, S_OK);
    EXPECT_EQ(IntResult(weighing), 8);
    // Slots 1 to 4 are the outputs; slot 0 holds the connection name.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(weighing.params[i].Type(), VT_R8) << i;
        EXPECT_EQ(weighing.params[i].Value().dblVal, 0.0) << i;
    }
    // With this unknown name and negative price, SetPrice returns 4, not the 8 that GetWeight
    // returns for an unknown name.
    EXPECT_EQ(IntResult(Call(host, "УстановитьЦену", {CVariant::Text("NOWHERE"), CVariant::Int(-1)})), 4);
    EXPECT_EQ(IntResult(Call(host, "PressT", {CVariant::Text("NOWHERE")})), 8);

    // A port that does not exist: the open fails, but the scale stays listed and is tried again.
    EXPECT_EQ(IntResult(Call(host, "ОткрытьПорт",
                             {CVariant::Text("/dev/no-such-port"), CVariant::Int(9600), CVariant::Int(2)})),
              1);
    // Returning 1 rather than 8 shows the scale whose port failed to open is still in the list.
    EXPECT_EQ(IntResult(Call(host, "GetWeight", {CVariant::Text("/dev/no-such-port")})), 1);
    // Opening the same name again replaces that scale.
    EXPECT_EQ(IntResult(Call(host, "OpenPort",
                             {CVariant::Text("/dev/no-such-port"), CVariant::Int(9600), CVariant::Int(20)})),
              0);
    // Type 20 is the emulator, so the replaced entry no longer fails with the port error.
    EXPECT_NE(IntResult(Call(host, "GetWeight", {CVariant::Text("/dev/no-such-port")})), 1);
    // Type 21 on a new name is refused with code 5.
    EXPECT_EQ(
        IntResult(Call(host, "OpenPort", {CVariant::Text("X"), CVariant::Int(9600), CVariant::Int(21)})), 5);
}

TEST(AddInCalls, ProcedureAndFunctionForms) {
    auto addIn = Started();
    const CAddInHost& host = addIn->host;
    EXPECT_EQ(IntResult(Call(host, "OpenPort", {CVariant::Text("EMU"), CVariant::Int(0), CVariant::Int(20)})),
              0);

    struct Case {
        LONG index;
        bool function;
        HRESULT hr;
    };
    const Case cases[] = {
        {0, false, S_FALSE}, // OpenPort as a procedure
        {3, false, S_FALSE}, // SetScalesType
        {6, false, S_FALSE}, // OpenEthernetPort
        {2, false, S_OK},    // SetPrice does nothing as a procedure
        {4, false, S_OK},    // PressT
        {5, false, S_OK},    // GetWeight
        {1, true, S_FALSE},  // ClosePort as a function
        {7, true, S_FALSE},  {-1, false, S_FALSE},
    };
    for (const Case& c : cases) {
        // Every call gets the name "EMU" and the value 100 with a five-slot array, enough for
        // every method's parameters.
        const auto result =
            host.CallIndex(c.index, c.function, {CVariant::Text("EMU"), CVariant::Int(100)}, 5);
        EXPECT_EQ(result.hr, c.hr) << c.index;
        // Neither a refused call nor a procedure call writes a return value.
        EXPECT_EQ(result.retVal.Type(), VT_EMPTY) << c.index;
        EXPECT_EQ(result.params[2].Type(), VT_EMPTY) << "procedures write no outputs";
    }
    // None of these touched the scale.
    EXPECT_NE(IntResult(Call(host, "GetWeight", {CVariant::Text("EMU")})), 8);
    Call(host, "ClosePort", {CVariant::Text("EMU")});
    EXPECT_EQ(IntResult(Call(host, "GetWeight", {CVariant::Text("EMU")})), 8);
}

TEST(AddInCalls, TextParametersGoThroughVariantConversion) {
    auto addIn = Started();
    const CAddInHost& host = addIn->host;
    // A number where a text is expected becomes its decimal text.
    EXPECT_EQ(IntResult(Call(host, "OpenPort", {CVariant::Int(5), CVariant::Int(0), CVariant::Int(20)})), 0);
    EXPECT_NE(IntResult(Call(host, "GetWeight", {CVariant::Text("5")})), 8);

    // A value with no text ends the call with the conversion's HRESULT and does nothing else.
    CVariant null;
    // Setting vt directly gives a variant with no text form.
    null.Get()->vt = VT_NULL;
    // The last argument is the size of the parameter array; OpenPort needs all 3 slots.
    auto open = host.CallIndex(0, true, {null, CVariant::Int(0), CVariant::Int(20)}, 3);
    EXPECT_EQ(open.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(open.retVal.Type(), VT_EMPTY);
    // A failed ClosePort leaves scale "5" open, as the check below shows.
    auto close = host.CallIndex(1, false, {null}, 1);
    EXPECT_EQ(close.hr, DISP_E_TYPEMISMATCH);
    auto weigh = host.CallIndex(5, true, {null}, 5);
    EXPECT_EQ(weigh.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(weigh.params[1].Type(), VT_EMPTY);
    EXPECT_NE(IntResult(Call(host, "GetWeight", {CVariant::Text("5")})), 8) << "the scale is still there";

    // Too few parameters in the array is refused before anything happens.
    auto shortCall = host.CallIndex(0, true, {CVariant::Text("EMU2")}, 1);
    EXPECT_EQ(shortCall.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(IntResult(Call(host, "GetWeight", {CVariant::Text("EMU2")})), 8);
}

TEST(AddInCalls, IntegerParametersConvertByValue) {
    auto addIn = Started();
    const CAddInHost& host = addIn->host;
    // A scale type given as a real is that type: 20.0 is the emulator, not type 0 on a real port.
    EXPECT_EQ(IntResult(Call(host, "OpenPort",
                             {CVariant::Text("EMU"), CVariant::Real(9600.0), CVariant::Real(20.0)})),
              0);
    ASSERT_NE(IntResult(Call(host, "GetWeight", {CVariant::Text("EMU")})), 8);

    // Builds a variant of any type; the lambda fills the matching union member.
    const auto ofType = [](VARTYPE vt, auto assign) {
        CVariant v;
        v.Get()->vt = vt;
        assign(*v.Get());
        return v;
    };
    CVariant null;
    null.Get()->vt = VT_NULL;
    struct Case {
        const char* what;
        CVariant price;
        HRESULT hr;
        double shownPrice; // what the emulator reports afterwards
    };
    // Prices are in hundredths: 15000 shows as 150.0. Half values round to even, so 8000.5 becomes
    // 8000 (80.00) and 8001.5 becomes 8002 (80.02). Rows run in order, and each refused row
    // expects the price the previous success left, 80.02.
    const Case cases[] = {
        {"whole real", CVariant::Real(15000.0), S_OK, 150.0},
        {"numeric text", CVariant::Text(" 12000 "), S_OK, 120.0},
        {"text with decimals", CVariant::Text("11000.0"), S_OK, 110.0},
        {"64-bit integer", ofType(VT_I8, [](VARIANT& v) { v.llVal = 10000; }), S_OK, 100.0},
        {"16-bit integer", ofType(VT_I2, [](VARIANT& v) { v.iVal = 9000; }), S_OK, 90.0},
        {"half rounds to even", CVariant::Real(8000.5), S_OK, 80.0},
        {"half rounds to even upwards", CVariant::Real(8001.5), S_OK, 80.02},
        {"text that is no number", CVariant::Text("20 kg"), DISP_E_TYPEMISMATCH, 80.02},
        {"null", null, DISP_E_TYPEMISMATCH, 80.02},
        {"beyond 32 bits", CVariant::Real(1e12), DISP_E_OVERFLOW, 80.02},
        {"64-bit beyond 32 bits", ofType(VT_I8, [](VARIANT& v) { v.llVal = 1LL << 40; }), DISP_E_OVERFLOW,
         80.02},
    };
    for (const Case& c : cases) {
        // Method 2 is SetPrice, called as a function with a two-slot array.
        const auto set = host.CallIndex(2, true, {CVariant::Text("EMU"), c.price}, 2);
        EXPECT_EQ(set.hr, c.hr) << c.what;
        const auto reading = Call(host, "GetWeight", {CVariant::Text("EMU")});
        // Slot 2 of a reading is the current price.
        EXPECT_DOUBLE_EQ(reading.params[2].Value().dblVal, c.shownPrice) << c.what;
    }

    // A type that cannot convert opens nothing.
    auto open =
        host.CallIndex(0, true, {CVariant::Text("OTHER"), CVariant::Int(0), CVariant::Text("emulator")}, 3);
    EXPECT_EQ(open.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(IntResult(Call(host, "GetWeight", {CVariant::Text("OTHER")})), 8);
}

TEST(AddInCalls, LongConnectionNamesAreKeptWhole) {
    auto addIn = Started();
    // A 1000-character name is matched whole. Its first 253 characters alone find nothing, so the
    // name is not cut to a fixed length.
    const std::string longName(1000, 'N');
    const std::string sameStart = longName.substr(0, 253);
    EXPECT_EQ(IntResult(Call(addIn->host, "OpenPort",
                             {CVariant::Text(longName), CVariant::Int(0), CVariant::Int(20)})),
              0);
    EXPECT_NE(IntResult(Call(addIn->host, "GetWeight", {CVariant::Text(longName)})), 8);
    EXPECT_EQ(IntResult(Call(addIn->host, "GetWeight", {CVariant::Text(sameStart)})), 8);
}

TEST(AddInCalls, EmulatorReadingsThroughTheHost) {
    auto addIn = Started();
    const CAddInHost& host = addIn->host;
    ASSERT_EQ(
        IntResult(Call(host, "OpenPort", {CVariant::Text("EMU"), CVariant::Int(9600), CVariant::Int(20)})),
        0);
    // A price of 15000 hundredths makes every reading report 150.0.
    ASSERT_EQ(IntResult(Call(host, "SetPrice", {CVariant::Text("EMU"), CVariant::Int(15000)})), 0);
    int successes = 0;
    for (int i = 0; i < 200; ++i) {
        const auto result = Call(host, "GetWeight", {CVariant::Text("EMU")});
        const int code = IntResult(result);
        ASSERT_TRUE(code == 0 || code == 3) << code;
        successes += code == 0;
        const double weight = result.params[1].Value().dblVal;
        EXPECT_TRUE(InEmulatorBands(weight)) << weight;
        EXPECT_DOUBLE_EQ(result.params[2].Value().dblVal, 150.0);
        // Cost is 150 × weight cut to whole hundredths.
        const double cost = result.params[3].Value().dblVal;
        // Cost is 150 × weight cut down to hundredths, so it lies between 0.01 below and just
        // above the exact product. For example, weight 0.0801 gives 12.015, cut to 12.01.
        EXPECT_NEAR(cost, 150.0 * weight - 0.005, 0.0051) << weight;
        // The cost must be a whole number of hundredths, to within 1e-6.
        EXPECT_NEAR(cost * 100.0, std::round(cost * 100.0), 1e-6) << cost;
        const double stable = result.params[4].Value().dblVal;
        EXPECT_TRUE(stable == 0.0 || stable == 1.0);
    }
    // More than half of the 200 readings must succeed.
    EXPECT_GT(successes, 100);
}

TEST(AddInLifecycle, InitRegistersWithTheHostAndDoneReleasesEverything) {
    auto addIn = Started();
    CHostConnection& connection = addIn->host.Connection();
    EXPECT_EQ(connection.RegisteredProfile(), "AddIn Profile Name");
    EXPECT_EQ(connection.EventBufferDepth(), 20);
    // One reference per host interface kept (error log, profile, status line, events), none twice.
    EXPECT_EQ(connection.References(), 5u);
    ASSERT_EQ(IntResult(Call(addIn->host, "OpenPort",
                             {CVariant::Text("EMU"), CVariant::Int(0), CVariant::Int(20)})),
              0);

    // Done releases the four kept interfaces and closes every scale, leaving only the host's own
    // reference.
    EXPECT_EQ(addIn->host.Done(), S_OK);
    EXPECT_EQ(connection.References(), 1u) << "only the host's own reference is left";
    EXPECT_EQ(IntResult(Call(addIn->host, "GetWeight", {CVariant::Text("EMU")})), 8)
        << "Done empties the list";
}

// With none of the four optional interfaces offered, Init, OpenPort and Done still succeed and no
// profile is registered.
TEST(AddInLifecycle, HostWithoutOptionalInterfaces) {
    CHostConnection::Offer bare;
    bare.errorLog = bare.propertyProfile = bare.statusLine = bare.asyncEvent = false;
    auto addIn = Started(bare);
    EXPECT_EQ(addIn->host.Connection().RegisteredProfile(), "");
    EXPECT_EQ(IntResult(Call(addIn->host, "OpenPort",
                             {CVariant::Text("EMU"), CVariant::Int(0), CVariant::Int(20)})),
              0);
    EXPECT_EQ(addIn->host.Done(), S_OK);
    EXPECT_EQ(addIn->host.Connection().References(), 1u);
}

TEST(AddInLifecycle, InitOpensTheConfiguredScales) {
    // Section SCALES0 is opened and can be reached both by its number "7" and by its port name
    // "EMU". SCALES2 follows a missing SCALES1, so it is never read.
    auto addIn = Started({}, "[SCALES0]\nfNum=7\nfType=20\nfComPortName=EMU\n"
                             "[SCALES2]\nfNum=9\nfType=20\nfComPortName=LOST\n");
    EXPECT_NE(IntResult(Call(addIn->host, "GetWeight", {CVariant::Text("7")})), 8);
    EXPECT_NE(IntResult(Call(addIn->host, "GetWeight", {CVariant::Text("EMU")})), 8);
    EXPECT_EQ(IntResult(Call(addIn->host, "GetWeight", {CVariant::Text("9")})), 8)
        << "sections after a gap are not read";
    // The add-in's list is its own: the plain exports' list stays empty until vr1.
    auto gw1 = addIn->Export<PFN_gw1>("gw1");
    // -1 sentinels, so any write by the export would show.
    double weight = -1, price = -1, cost = -1;
    int32_t stable = -1;
    EXPECT_EQ(gw1(7, &weight, &price, &cost, &stable), 8);
}

TEST(AddInEvents, ReaderThreadReadingsReachTheHost) {
    // Each \r ends a field, and the event data is the fields each followed by ";", with the \n
    // dropped. So this frame gives "  1.234; 150.00; 185.10;".
    const std::string frame = "  1.234\r 150.00\r 185.10\r\n";
    ASSERT_EQ(frame.size(), 25u);
    LoopbackFrameServer server(frame);
    auto addIn = Started();
    CAddInHost& host = addIn->host;
    ASSERT_EQ(IntResult(Call(host, "ОткрытьСетевоеСоединение",
                             {CVariant::Text("127.0.0.1"), CVariant::Int(server.Port()), CVariant::Int(15)})),
              0);
    // Waiting for two events shows the reader keeps reading frames and sending events, not just
    // one.
    const auto events = host.Connection().WaitForEvents(2, std::chrono::seconds(5));
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].source, "EventScales");
    EXPECT_EQ(events[0].message, "NewData");
    EXPECT_EQ(events[0].data, "  1.234; 150.00; 185.10;");

    EXPECT_EQ(host.Done(), S_OK);
    EXPECT_TRUE(server.WaitForNoClient(2000)) << "Done stops the reader and closes its link";
    // Events counted after Done must not grow over the next 200 ms, so no reader is still sending.
    const size_t afterDone = host.Connection().Events().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(host.Connection().Events().size(), afterDone);
}

TEST(AddInEvents, NoEventSinkMeansNoEvents) {
    LoopbackFrameServer server("  1.234\r 150.00\r 185.10\r\n");
    CHostConnection::Offer noEvents;
    noEvents.asyncEvent = false;
    auto addIn = Started(noEvents);
    ASSERT_EQ(IntResult(Call(addIn->host, "OpenEthernetPort",
                             {CVariant::Text("127.0.0.1"), CVariant::Int(server.Port()), CVariant::Int(15)})),
              0);
    // The reader connects and reads frames that it has nowhere to send.
    ASSERT_TRUE(server.WaitForClient(2, 3000));
    // Gives the connected reader time to read frames; with no event interface offered, none may
    // arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(addIn->host.Connection().Events().empty());
}

TEST(AddInLifecycle, InitWaitsForUnansweredTcpScalesTogether) {
    UnansweredPort nowhere;
    std::string settings;
    // Four TCP scales, numbered 1 to 4, all point at the same port, which never answers.
    for (int i = 0; i < 4; ++i)
        settings += "[SCALES" + std::to_string(i) + "]\nfNum=" + std::to_string(i + 1) +
                    "\nfType=13\nfIsComPort=0\nfHost=127.0.0.1\nfTCPPort=" + std::to_string(nowhere.Port()) +
                    "\n";
    // Built by hand rather than through Started so the clock starts just before Init, after
    // Create.
    auto addIn = std::make_unique<HostedAddIn>();
    addIn->driver.WriteSettings(settings);
    addIn->Create();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(addIn->host.Init(), S_OK);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::printf("[ figure ] Init with 4 unanswered TCP scales: %lld ms\n", static_cast<long long>(took));
    // Liveness bound between side by side (3 s) and one after another (12 s).
    EXPECT_LT(took, 9000) << "four connect limits of 3 s run side by side";
}

// With EventSourceWithPort=1 the event's source names the scale's connection after "EventScales:", so
// a script can tell the scales of one object apart; the message and data stay as they are.
TEST(AddInEvents, SourceNamesTheConnectionWhenTheSettingsSaySo) {
    const std::string frame = "  1.234\r 150.00\r 185.10\r\n";
    LoopbackFrameServer server(frame);
    auto addIn = Started({}, "[DRIVER]\nEventSourceWithPort=1\n");
    CAddInHost& host = addIn->host;
    ASSERT_EQ(IntResult(Call(host, "OpenEthernetPort",
                             {CVariant::Text("127.0.0.1"), CVariant::Int(server.Port()), CVariant::Int(15)})),
              0);
    const auto events = host.Connection().WaitForEvents(1, std::chrono::seconds(5));
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0].source, "EventScales:127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(events[0].message, "NewData");
    EXPECT_EQ(events[0].data, "  1.234; 150.00; 185.10;");
}
