// The Native API component as the platform meets it: exports, interface slots, life cycle, the tables.
#include "NativeFixture.h"

#include <NativeText.h>
#include <Utf16Text.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

// Looks an export up by name through the host and casts it to the given pointer type; the host
// gives null for a name it cannot find, so calling the result assumes the symbol exists.
template <typename Function> Function Export(const CNativeHost& host, const char* name) {
    return reinterpret_cast<Function>(host.Symbol(name));
}

// A slot of the table whose pointer lies `offset` bytes into the object, as the platform calls it
// with nothing but the slot order.
template <typename Function> Function Slot(void* object, size_t offset, size_t slot) {
    // The bytes at `offset` hold a pointer to a table of function pointers, so two reads reach a
    // method: object to table, then table to entry. For offset 8 and slot 3 it reads the pointer
    // stored at object+8, then the fourth entry of that table.
    void** table = *reinterpret_cast<void***>(static_cast<char*>(object) + offset);
    return reinterpret_cast<Function>(table[slot]);
}

} // namespace

// Loads the library without creating an object, so the exports are checked by their raw
// signatures, the way the platform first meets them.
TEST(NativeExports, ClassNamesObjectsAndAttachType) {
    NativeAddIn addIn;
    std::string error;
    ASSERT_TRUE(addIn.host.Load(addIn.driver.LibraryPath(), error)) << error;
    const CNativeHost& host = addIn.host;
    EXPECT_EQ(host.ClassNames(), "Vesokom");
    EXPECT_EQ(Export<PFN_GetAttachType>(host, "GetAttachType")(), eCanAttachAny);
    // Given eAppCapabilities2, the component is expected to answer eAppCapabilitiesLast.
    EXPECT_EQ(Export<PFN_SetPlatformCapabilities>(host, "SetPlatformCapabilities")(eAppCapabilities2),
              eAppCapabilitiesLast);
    // The COM-style names stay exported beside the five; nothing else is.
    for (const char* name :
         {"DllGetClassObject", "GetVersionScalesDLL", "gw1", "GetClassObject", "DestroyObject"})
        EXPECT_NE(host.Symbol(name), nullptr) << name;
    // A name the library must not export, so Symbol must give null for it.
    EXPECT_EQ(host.Symbol("LibrarySettingsPath"), nullptr);

    auto getClassObject = Export<PFN_GetClassObject>(host, "GetClassObject");
    auto destroyObject = Export<PFN_DestroyObject>(host, "DestroyObject");
    IComponentBase* object = nullptr;
    // Each malformed request (another class, a null name, a null out-slot, or the right name with
    // a suffix) returns 0 and leaves `object` null, so the class name is matched whole.
    EXPECT_EQ(getClassObject(u"Other", &object), 0);
    EXPECT_EQ(getClassObject(nullptr, &object), 0);
    EXPECT_EQ(getClassObject(u"Vesokom", nullptr), 0);
    EXPECT_EQ(getClassObject(u"VesokomX", &object), 0);
    EXPECT_EQ(object, nullptr);
    // A nonzero return marks a created object.
    ASSERT_NE(getClassObject(u"Vesokom", &object), 0);
    IComponentBase* const first = object;
    // With the slot already filled, a second request returns 0 and keeps the earlier pointer.
    EXPECT_EQ(getClassObject(u"Vesokom", &object), 0) << "an object in the slot is not replaced";
    EXPECT_EQ(object, first);
    // DestroyObject returns 0 and clears the slot. With the slot already null, or no slot at all,
    // it returns -1, so a second destroy is reported rather than acted on.
    EXPECT_EQ(destroyObject(&object), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(destroyObject(&object), -1);
    EXPECT_EQ(destroyObject(nullptr), -1);
}

TEST(NativeComponent, AnswersThroughTheSlotsOfTheFourInterfaceParts) {
    NativeAddIn addIn;
    addIn.Start();
    void* object = addIn.host.Object();
    // Part 1 at offset 0: GetInfo in slot 4; part 2 at 8: GetNProps in slot 3, GetNMethods in slot 10,
    // GetNParams in slot 13; parts 3 and 4 at 16 and 24: one method each in slot 2.
    EXPECT_EQ((Slot<long (*)(void*)>(object, 0, 4)(object)), 2000);
    // Calls through any part after the first pass that part's own address (object plus its offset)
    // as the first argument, not the start of the object.
    void* extender = static_cast<char*>(object) + 8;
    EXPECT_EQ((Slot<long (*)(void*)>(object, 8, 3)(extender)), 8);
    EXPECT_EQ((Slot<long (*)(void*)>(object, 8, 10)(extender)), 7);
    // GetNParams for method 5 answers 5, matching the parameter table checked in the tables test.
    EXPECT_EQ((Slot<long (*)(void*, long)>(object, 8, 13)(extender, 5)), 5);
    // Parts 3 and 4 each take a locale text; only that the calls through these slots come back is
    // checked.
    Slot<void (*)(void*, const WCHAR_T*)>(object, 16, 2)(static_cast<char*>(object) + 16, u"ru_RU");
    Slot<void (*)(void*, const WCHAR_T*)>(object, 24, 2)(static_cast<char*>(object) + 24, u"ru");
}

TEST(NativeComponent, InitInEitherOrderRegistersAndSetsTheEventDepth) {
    // The flag goes to the host's Init, and the same info, name, event depth and Russian property
    // name are demanded in both orders.
    for (const bool memoryFirst : {false, true}) {
        NativeAddIn addIn;
        addIn.Start({}, memoryFirst);
        EXPECT_EQ(addIn.host.Info(), 2000);
        EXPECT_EQ(addIn.host.ExtensionName(), "Vesokom");
        EXPECT_EQ(addIn.host.Connection().EventBufferDepth(), 20);
        EXPECT_EQ(addIn.host.PropName(7, 1), "ПолучитьВерсию") << "names need the memory manager";
    }
}

TEST(NativeTables, EveryNameInEitherLanguageAndAnyLetterCase) {
    NativeAddIn addIn;
    addIn.Start();
    struct Entry {
        const char* english;
        const char* russian;
    };
    // The array position is the index FindMethod must return; three methods have the same name in
    // both languages.
    const Entry methods[] = {
        {"OpenPort", "ОткрытьПорт"},
        {"ClosePort", "ЗакрытьПорт"},
        {"SetPrice", "УстановитьЦену"},
        {"SetScalesType", "SetScalesType"},
        {"PressT", "PressT"},
        {"GetWeight", "GetWeight"},
        {"OpenEthernetPort", "ОткрытьСетевоеСоединение"},
    };
    // Properties in index order 0 to 7, each with its English and Russian name.
    const Entry properties[] = {
        {"Weight", "Вес"},       {"Price", "Цена"},
        {"Cost", "Стоимость"},   {"Code", "КодТовара"},
        {"Res", "Результат"},    {"IsNew", "НовыеДанные"},
        {"IsStab", "Стабильно"}, {"GetVersion", "ПолучитьВерсию"},
    };
    // Latin and Cyrillic letters to one case, the other letters as they are.
    const auto recased = [](const std::string& utf8, bool upper) {
        std::u16string text = Utf16Text::FromUtf8(utf8);
        for (char16_t& c : text) {
            // Basic Latin a–z and Cyrillic а–я differ from their capitals by 0x20 (for example 'a'
            // 0x61 to 'A' 0x41, 'в' 0x0432 to 'В' 0x0412), so one subtraction or addition recases
            // them. Letters outside these ranges, such as ё at 0x0451, stay as they are.
            const bool lowerLetter = (c >= u'a' && c <= u'z') || (c >= 0x0430 && c <= 0x044F);
            const bool upperLetter = (c >= u'A' && c <= u'Z') || (c >= 0x0410 && c <= 0x042F);
            if (upper && lowerLetter)
                c = static_cast<char16_t>(c - 0x20);
            else if (!upper && upperLetter)
                c = static_cast<char16_t>(c + 0x20);
        }
        return Utf16Text::ToUtf8(text);
    };
    const auto upper = [&](const std::string& utf8) {
        return recased(utf8, true);
    };
    const auto lower = [&](const std::string& utf8) {
        return recased(utf8, false);
    };
    CNativeHost& host = addIn.host;
    // Each name in either language, spelled as given, all upper or all lower, must give the same
    // index. Language 0 must name the English entry and language 1 the Russian one.
    for (long i = 0; i < 7; ++i) {
        for (const std::string name : {methods[i].english, methods[i].russian})
            for (const std::string& spelled : {name, upper(name), lower(name)})
                EXPECT_EQ(host.FindMethod(spelled), i) << spelled;
        EXPECT_EQ(host.MethodName(i, 0), methods[i].english);
        EXPECT_EQ(host.MethodName(i, 1), methods[i].russian);
    }
    for (long i = 0; i < 8; ++i) {
        for (const std::string name : {properties[i].english, properties[i].russian})
            for (const std::string& spelled : {name, upper(name), lower(name)})
                EXPECT_EQ(host.FindProp(spelled), i) << spelled;
        EXPECT_EQ(host.PropName(i, 0), properties[i].english);
        EXPECT_EQ(host.PropName(i, 1), properties[i].russian);
    }
    // An empty name, two names joined, a trailing space, an extra letter, and ё in place of е each
    // give -1. Lookup therefore wants the whole name, does no trimming, and treats ё as a letter
    // apart from е.
    for (const char* missing : {"", "Weight,Вес", "Вес ", "OpenPortX", "Вёс"}) {
        EXPECT_EQ(host.FindProp(missing), -1) << missing;
        EXPECT_EQ(host.FindMethod(missing), -1) << missing;
    }
    IComponentBase* object = host.Object();
    // Through the raw interface a null name finds nothing. A method index past the last, a
    // language beyond 1, or a negative index each give a null name.
    EXPECT_EQ(object->FindMethod(nullptr), -1);
    EXPECT_EQ(object->GetMethodName(7, 0), nullptr);
    EXPECT_EQ(object->GetMethodName(0, 2), nullptr);
    EXPECT_EQ(object->GetPropName(-1, 0), nullptr);

    // Parameter counts by method index; only method 1, ClosePort, is expected to have no return
    // value.
    const long params[] = {3, 1, 2, 1, 1, 5, 3};
    for (long i = 0; i < 7; ++i) {
        EXPECT_EQ(object->GetNParams(i), params[i]);
        EXPECT_EQ(object->HasRetVal(i), i != 1) << i;
        tVariant def{};
        EXPECT_FALSE(object->GetParamDefValue(i, 0, &def)) << "no parameter has a default";
    }
    // Just past the last method, the count is 0; a negative index has no return value.
    EXPECT_EQ(object->GetNParams(7), 0);
    EXPECT_FALSE(object->HasRetVal(-1));
}

// The platform's `long` is 64 bits: an index is judged whole, so one whose low 32 bits name a method or
// property is still no method or property (2^32 + 1 once read past the parameter-count table, and
// 2^32 + 5 ran GetWeight).
TEST(NativeTables, IndexesBeyond32BitsNameNothing) {
    NativeAddIn addIn;
    addIn.Start();
    IComponentBase* object = addIn.host.Object();
    // Wrap is 2^32 (4294967296). Values such as Wrap + 1, Wrap + 5 and 3 * Wrap + 7 have valid
    // indexes in their low 32 bits, while the rest are extremes or negatives; every one must be
    // refused as a whole 64-bit value.
    constexpr long Wrap = 1L << 32;
    NativeValues values;
    for (const long index :
         {Wrap + 1, Wrap + 5, Wrap, -Wrap + 2, 3 * Wrap + 7, LONG_MAX, LONG_MIN, Wrap - 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(object->GetNParams(index), 0);
        EXPECT_FALSE(object->HasRetVal(index));
        EXPECT_EQ(object->GetMethodName(index, 0), nullptr);
        EXPECT_EQ(object->GetPropName(index, 1), nullptr);
        tVariant value{};
        EXPECT_FALSE(object->GetPropVal(index, &value));
        // A refused read must leave the value's type empty.
        EXPECT_EQ(value.vt, VTYPE_EMPTY);
        EXPECT_FALSE(object->IsPropReadable(index));
        EXPECT_FALSE(object->GetParamDefValue(index, 0, &value));

        // Five arguments shaped like a real call, so a call that did reach a method would have
        // something to read or overwrite.
        std::vector<tVariant> params{values.Text("EMU"), NativeValues::Real(1), NativeValues::Real(2),
                                     NativeValues::Real(3), NativeValues::Int(4)};
        // A byte copy taken before the calls; comparing it afterwards shows that no argument was
        // converted or written back.
        const std::vector<tVariant> before = params;
        tVariant ret{};
        EXPECT_FALSE(object->CallAsFunc(index, &ret, params.data(), 5));
        EXPECT_FALSE(object->CallAsProc(index, params.data(), 5));
        EXPECT_EQ(ret.vt, VTYPE_EMPTY);
        EXPECT_EQ(std::memcmp(params.data(), before.data(), sizeof(tVariant) * params.size()), 0)
            << "nothing was called";
    }
    // Refusing these indexes reports no error through the connection.
    EXPECT_TRUE(addIn.host.Connection().TakeErrors().empty());
}

TEST(NativeTables, PropertyValuesAreReadOnly) {
    NativeAddIn addIn;
    addIn.Start();
    IComponentBase* object = addIn.host.Object();
    // Renderings by property index. Index 7 is the only text, and DescribeValue puts it in quotes.
    const char* expected[] = {"0", "0", "0", "1234", "9", "1234", "0", "\"3.4.1 (03.04.2016)\""};
    for (long i = 0; i < 8; ++i) {
        tVariant value{};
        ASSERT_TRUE(object->GetPropVal(i, &value)) << i;
        EXPECT_EQ(value.vt, i == 7 ? VTYPE_PWSTR : VTYPE_I4);
        EXPECT_EQ(CNativeHost::DescribeValue(value), expected[i]);
        if (i == 7) {
            // wstrLen counts UTF-16 units with no terminator: the 18 characters inside the quotes.
            EXPECT_EQ(value.wstrLen, 18u);
            // The text was allocated through the host's memory manager, so it is freed there;
            // FreeMemory takes the address of the pointer.
            void* block = value.pwstrVal;
            addIn.host.Memory().FreeMemory(&block);
        }
        EXPECT_TRUE(object->IsPropReadable(i));
        EXPECT_FALSE(object->IsPropWritable(i));
        tVariant written = NativeValues::Int(5);
        // Every property refuses a write, even of a valid integer.
        EXPECT_FALSE(object->SetPropVal(i, &written));
    }
    tVariant value{};
    // Index 8, one past the last property, is refused, and so is a null out-value.
    EXPECT_FALSE(object->GetPropVal(8, &value));
    EXPECT_FALSE(object->GetPropVal(0, nullptr));
    EXPECT_FALSE(object->IsPropReadable(8));
}

TEST(NativeComponent, CallsBeforeInitAndAfterDoneAreRefused) {
    NativeAddIn addIn;
    std::string error;
    ASSERT_TRUE(addIn.host.Load(addIn.driver.LibraryPath(), error)) << error;
    // The object is created but Init is not called, so the state before Init can be probed.
    ASSERT_TRUE(addIn.host.CreateObject(error)) << error;
    NativeValues values;
    IComponentBase* object = addIn.host.Object();
    // Method 0 (OpenPort) gets its three arguments: port name, baud and type.
    std::vector<tVariant> params{values.Text("EMU"), NativeValues::Int(9600), NativeValues::Int(20)};
    tVariant ret{};
    EXPECT_FALSE(object->CallAsFunc(0, &ret, params.data(), 3)) << "before Init";
    EXPECT_EQ(object->GetPropName(0, 0), nullptr) << "no memory manager yet";
    WCHAR_T* name = nullptr;
    // Registering the extension name fails before Init, with an out-slot and with null.
    EXPECT_FALSE(object->RegisterExtensionAs(&name));
    EXPECT_FALSE(object->RegisterExtensionAs(nullptr));

    ASSERT_TRUE(addIn.host.Init());
    // After Init the same call succeeds, so the earlier refusal came only from the missing Init.
    EXPECT_TRUE(object->CallAsFunc(0, &ret, params.data(), 3));
    addIn.host.Done();
    object->Done(); // a second Done is harmless
    EXPECT_FALSE(object->CallAsFunc(0, &ret, params.data(), 3)) << "after Done";
    // Procedure calls are refused after Done as well as function calls.
    EXPECT_FALSE(object->CallAsProc(1, params.data(), 1));
    EXPECT_TRUE(addIn.host.Connection().Errors().empty()) << "after Done there is no connection to report to";
}

TEST(NativeSettings, TheUsersConfigFolderServesWhenNoneLiesBesideTheLibrary) {
    DriverCopy config; // only for its temporary folder
    ::mkdir((config.Folder() + "/vesokom").c_str(), 0700);
    // The fNum written here matches the text passed to GetWeight below, so the scale is found only
    // through this folder.
    config.WriteFile("vesokom/settings.ini", "[SCALES0]\nfNum=7\nfType=20\nfComPortName=EMU\n");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // getenv's pointer may not survive setenv, so its text is copied before the variable is
    // overwritten.
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", config.Folder().c_str(), 1);
    {
        NativeAddIn addIn;
        addIn.Start();
        NativeValues values;
        const auto reading = addIn.Call("GetWeight", {values.Text("7"), {}, {}, {}, {}});
        EXPECT_TRUE(reading.ok);
        // Only success is demanded; the returned code may be either of two values here.
        EXPECT_TRUE(reading.retVal == "0" || reading.retVal == "3") << reading.retVal;

        NativeAddIn beside;
        // Settings beside this copy's library give a different fNum, so the answer for "7" differs
        // from the config-folder case.
        beside.Start("[SCALES0]\nfNum=8\nfType=20\n");
        EXPECT_EQ(beside.Call("GetWeight", {values.Text("7"), {}, {}, {}, {}}).retVal, "8")
            << "a settings.ini beside the library wins";
    }
    // The add-ins inside the block are already destroyed here, so the variable is restored or
    // unset only after both have finished with it.
    if (saved != nullptr)
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
