// The COM-compatible layer on its own: text conversion, variants, safe arrays, the registry file.
#include <CRegistryFile.h>
#include <ComAbi.h>
#include <Utf16Text.h>
#include <VariantText.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(ComLayer, BstrCarriesItsByteCountAndAZero) {
    // Four UTF-16 units ("Вес1") make a byte-count prefix of 8, stored in the 4 bytes before the
    // text, with a zero unit after the last character.
    BSTR s = Utf16Text::NewBstr("Вес1");
    ASSERT_NE(s, nullptr);
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 8u);
    EXPECT_EQ(SysStringLen(s), 4u);
    EXPECT_EQ(s[4], u'\0');
    EXPECT_EQ(Utf16Text::BstrToUtf8(s), "Вес1");
    SysFreeString(s);
    // A null BSTR converts to an empty string.
    EXPECT_EQ(Utf16Text::BstrToUtf8(nullptr), "");

    const char16_t withZero[] = {u'C', u'O', u'M', u'1', 0, u'x'};
    // The length of 6 includes the embedded zero. The conversion stops at the first zero, not at
    // the stored length.
    BSTR cut = SysAllocStringLen(withZero, 6);
    EXPECT_EQ(Utf16Text::BstrToUtf8(cut), "COM1") << "a port name ends at its first zero";
    SysFreeString(cut);
}

TEST(ComLayer, Utf16ConversionReplacesWhatCannotBeEncoded) {
    EXPECT_EQ(Utf16Text::ToUtf8(u"ЗакрытьПорт"), "ЗакрытьПорт");
    // These four UTF-8 bytes and the two UTF-16 units round-trip both ways.
    EXPECT_EQ(Utf16Text::FromUtf8("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
    EXPECT_EQ(Utf16Text::ToUtf8(std::u16string(u"\xD83D\xDE00")), "\xF0\x9F\x98\x80");
    // A lone high surrogate cannot be encoded, so it becomes the three-byte form of U+FFFD and the
    // following "A" survives.
    EXPECT_EQ(Utf16Text::ToUtf8(std::u16string(1, u'\xD800') + u"A"), "\xEF\xBF\xBD"
                                                                      "A");
    // Each byte of the overlong two-byte form becomes its own U+FFFD.
    EXPECT_EQ(Utf16Text::FromUtf8("\xC0\xAF"
                                  "A"),
              u"\xFFFD\xFFFD"
              u"A")
        << "overlong forms are not decoded";
}

TEST(ComLayer, VariantToTextAsThePlatformConvertsIt) {
    struct Case {
        const char* name;
        VARIANT value;
        HRESULT hr;
        const char* text;
    };
    // VariantInit first, so every field other than the one assigned starts cleared.
    auto make = [](VARTYPE vt, auto assign) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        assign(v);
        return v;
    };
    int32_t referenced = -17;
    VARIANT referencedText;
    VariantInit(&referencedText);
    referencedText.vt = VT_I4;
    referencedText.lVal = 8;
    // Points at itself, so following the reference never reaches a value. The conversion ends with
    // E_INVALIDARG instead.
    VARIANT selfReference;
    selfReference.vt = VT_BYREF | VT_VARIANT;
    selfReference.pvarVal = &selfReference;
    // A scale of 3 and sign 0x80 on 123456 give -123.456.
    DECIMAL decimal{0, 3, 0x80, 0, 123456};
    // Currency is a 64-bit count of ten-thousandths: -12345678 gives -1234.5678, and 50000 gives
    // "5" with no decimals. A true boolean gives "-1".
    const Case cases[] = {
        {"empty", make(VT_EMPTY, [](VARIANT&) {}), S_OK, ""},
        {"i4", make(VT_I4, [](VARIANT& v) { v.lVal = -42; }), S_OK, "-42"},
        {"ui1", make(VT_UI1, [](VARIANT& v) { v.bVal = 200; }), S_OK, "200"},
        {"r8", make(VT_R8, [](VARIANT& v) { v.dblVal = 2.5; }), S_OK, "2.5"},
        {"r8 fraction", make(VT_R8, [](VARIANT& v) { v.dblVal = 0.1; }), S_OK, "0.1"},
        {"bool", make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), S_OK, "-1"},
        {"currency", make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = -12345678; }), S_OK, "-1234.5678"},
        {"currency whole", make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 50000; }), S_OK, "5"},
        {"date", make(VT_DATE, [](VARIANT& v) { v.date = 42463.5; }), S_OK, "03.04.2016 12:00:00"},
        {"date only", make(VT_DATE, [](VARIANT& v) { v.date = 2.0; }), S_OK, "01.01.1900"},
        {"byref i4", make(VT_BYREF | VT_I4, [&](VARIANT& v) { v.plVal = &referenced; }), S_OK, "-17"},
        {"byref variant", make(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { v.pvarVal = &referencedText; }), S_OK,
         "8"},
        {"byref variant to itself", selfReference, E_INVALIDARG, "unchanged"},
        {"null", make(VT_NULL, [](VARIANT&) {}), DISP_E_TYPEMISMATCH, "unchanged"},
        {"error", make(VT_ERROR, [](VARIANT& v) { v.scode = 5; }), DISP_E_TYPEMISMATCH, "unchanged"},
        {"object", make(VT_UNKNOWN, [](VARIANT& v) { v.punkVal = nullptr; }), DISP_E_TYPEMISMATCH,
         "unchanged"},
        {"array", make(VT_ARRAY | VT_VARIANT, [](VARIANT& v) { v.parray = nullptr; }), DISP_E_TYPEMISMATCH,
         "unchanged"},
        {"bad type", make(0x7F, [](VARIANT&) {}), DISP_E_BADVARTYPE, "unchanged"},
    };
    for (const Case& c : cases) {
        // Preset so that every failing case can check that the text was not touched.
        std::string text = "unchanged";
        EXPECT_EQ(VariantToText(c.value, text), c.hr) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    VARIANT d;
    // vt is assigned after decVal because, in the standard VARIANT layout, the DECIMAL's first
    // field overlaps vt.
    d.decVal = decimal;
    d.vt = VT_DECIMAL;
    std::string text;
    EXPECT_EQ(VariantToText(d, text), S_OK);
    EXPECT_EQ(text, "-123.456");
}

TEST(ComLayer, SafeArrayElementsFollowTheLowerBoundAndOwnTheirValues) {
    // Lower bound 1 and two elements make indices 1 and 2 valid. Each element is one 24-byte
    // VARIANT.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->cbElements, 24u);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = Utf16Text::NewBstr("first");
    EXPECT_EQ(SafeArrayPutVariant(array, 1, text), S_OK);
    VariantClear(&text); // the array holds its own copy
    // Indices 0 and 3 lie outside 1..2.
    EXPECT_EQ(SafeArrayPutVariant(array, 0, text), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayPutVariant(array, 3, text), DISP_E_BADINDEX);

    VARIANT out;
    ASSERT_EQ(SafeArrayGetVariant(array, 1, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(Utf16Text::BstrToUtf8(out.bstrVal), "first");
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_R8;
    number.dblVal = 1.5;
    EXPECT_EQ(SafeArrayPutVariant(array, 1, number), S_OK); // frees the old text
    // out holds its own copy, so overwriting element 1 does not free the text in out.
    EXPECT_EQ(Utf16Text::BstrToUtf8(out.bstrVal), "first") << "the copy taken out is independent";
    VariantClear(&out);
    LONG low = 0, high = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 2);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

class RegistryFileTest : public ::testing::Test {
protected:
    // mkdtemp makes a unique folder per test. The file sits in a "sub" folder that exists only
    // after Write, so Save must create it itself.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesokom-reg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = m_folder + "/sub/classes.reg";
    }
    void TearDown() override { fs::remove_all(m_folder); }
    void Write(const std::string& text) {
        fs::create_directories(m_folder + "/sub");
        std::ofstream(m_path) << text;
    }
    std::string Read() {
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_folder;
    std::string m_path;
};

TEST_F(RegistryFileTest, ReadsWritesAndEscapes) {
    Write("; a comment\n[HKEY_CLASSES_ROOT\\Other]\n@=\"C:\\\\x \\\"q\\\"\"\n\"Name\"=\"v\"\n\n");
    CRegistryFile registry;
    std::string error;
    ASSERT_TRUE(registry.Load(m_path, error)) << error;
    EXPECT_EQ(registry.Value("hkey_classes_root\\other"), "C:\\x \"q\"") << "keys ignore ASCII case";
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\Other", "name"), "v");
    // Setting a value on A\B also creates the parent key A.
    registry.SetValue("HKEY_CLASSES_ROOT\\A\\B", "", "deep");
    EXPECT_TRUE(registry.HasKey("HKEY_CLASSES_ROOT\\A"));
    EXPECT_FALSE(registry.DeleteIfEmpty("HKEY_CLASSES_ROOT\\A")) << "it has a subkey";
    ASSERT_TRUE(registry.Save(m_path, error)) << error;

    CRegistryFile again;
    ASSERT_TRUE(again.Load(m_path, error)) << error;
    EXPECT_EQ(again.Value("HKEY_CLASSES_ROOT\\Other"), "C:\\x \"q\"");
    EXPECT_EQ(again.Value("HKEY_CLASSES_ROOT\\A\\B"), "deep");
    // DeleteTree removes A together with B below it, and leaves unrelated keys alone.
    again.DeleteTree("HKEY_CLASSES_ROOT\\A");
    EXPECT_FALSE(again.HasKey("HKEY_CLASSES_ROOT\\A\\B"));
    EXPECT_TRUE(again.HasKey("HKEY_CLASSES_ROOT\\Other"));
}

TEST_F(RegistryFileTest, LineBreaksSurviveASaveAndKeyPathsTheFileCannotHoldAreRefused) {
    CRegistryFile registry;
    std::string error;
    // Line breaks in both value names and value texts survive a save and load. An empty key path
    // or a key path with a line break is refused.
    EXPECT_TRUE(registry.SetValue("HKEY_CLASSES_ROOT\\A", "two\nlines", "one\r\ntwo \\n"));
    EXPECT_FALSE(registry.SetValue("", "n", "v"));
    EXPECT_FALSE(registry.SetValue("HKEY_CLASSES_ROOT\\B\nC", "n", "v"));
    ASSERT_TRUE(registry.Save(m_path, error)) << error;

    CRegistryFile again;
    ASSERT_TRUE(again.Load(m_path, error)) << error;
    EXPECT_EQ(again.Value("HKEY_CLASSES_ROOT\\A", "two\nlines"), "one\r\ntwo \\n");
    EXPECT_FALSE(again.HasKey("HKEY_CLASSES_ROOT\\B"));
}

TEST_F(RegistryFileTest, AKeyOpenedAgainGetsTheValuesBelowIt) {
    // The second, lower-case section reopens key A and adds its values to those already there.
    Write("[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n[HKEY_CLASSES_ROOT\\B]\n@=\"b\"\n"
          "[hkey_classes_root\\a]\n\"Name\"=\"second\"\n");
    CRegistryFile registry;
    std::string error;
    ASSERT_TRUE(registry.Load(m_path, error)) << error;
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\A"), "a");
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\A", "Name"), "second");
    // A name that is absent gives std::nullopt.
    EXPECT_EQ(registry.Value("HKEY_CLASSES_ROOT\\B", "Name"), std::nullopt);
}

TEST_F(RegistryFileTest, MissingFileIsEmptyAndABrokenOneIsNotOverwritten) {
    CRegistryFile registry;
    std::string error;
    // A missing file loads as an empty registry.
    EXPECT_TRUE(registry.Load(m_path, error)) << "no file yet";
    EXPECT_FALSE(registry.HasKey("HKEY_CLASSES_ROOT"));

    // Each broken form fails to load: a line that is no value, a value before any key, an
    // unterminated quote, and an empty quoted name.
    for (const char* broken : {"[K]\nnot a value\n", "@=\"no key yet\"\n", "[K]\n@=\"unterminated\n",
                               "[K]\n\"\"=\"empty name\"\n"}) {
        Write(broken);
        error.clear();
        EXPECT_FALSE(registry.Load(m_path, error)) << broken;
        // The error message contains a ":" that separates the place of the fault from the reason.
        EXPECT_NE(error.find(":"), std::string::npos) << "the message names the place";
        // A failed load leaves the file byte for byte as written.
        EXPECT_EQ(Read(), broken);
    }
}
