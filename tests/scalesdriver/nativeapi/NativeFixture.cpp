/*
 * Builds tVariant arguments as the platform passes them and drives a driver copy through the
 * Native API host. Start loads the library, creates the object and initialises it, so tests can
 * call methods at once. Call looks a method up by name and then calls it by index. Text keeps each
 * UTF-16 copy in a deque, whose emplace_back never moves existing elements, so the pointers it
 * hands out stay valid while the NativeValues object lives.
 */
#include "NativeFixture.h"

#include <Utf16Text.h>

#include <gtest/gtest.h>

tVariant NativeValues::Int(int32_t number) {
    tVariant value{};
    value.vt = VTYPE_I4;
    value.lVal = number;
    return value;
}

tVariant NativeValues::Real(double number) {
    tVariant value{};
    value.vt = VTYPE_R8;
    value.dblVal = number;
    return value;
}

tVariant NativeValues::Of(TYPEVAR type) {
    tVariant value{};
    value.vt = type;
    return value;
}

tVariant NativeValues::Text(const std::string& utf8) {
    const std::u16string& text = m_texts.emplace_back(Utf16Text::FromUtf8(utf8));
    tVariant value{};
    value.vt = VTYPE_PWSTR;
    value.pwstrVal = const_cast<WCHAR_T*>(text.data());
    value.wstrLen = static_cast<uint32_t>(text.size());
    return value;
}

// Only the length changes, while the buffer still holds the full text, so a shorter length leaves
// further units after it with no terminator.
tVariant NativeValues::Unterminated(const std::string& utf8, uint32_t length) {
    tVariant value = Text(utf8);
    value.wstrLen = length;
    return value;
}

void NativeAddIn::Start(const std::string& settings, bool memoryManagerFirst) {
    // Empty settings leave the copy's settings file as it is.
    if (!settings.empty())
        driver.WriteSettings(settings);
    std::string error;
    ASSERT_TRUE(host.Load(driver.LibraryPath(), error)) << error;
    ASSERT_TRUE(host.CreateObject(error)) << error;
    ASSERT_TRUE(host.Init(memoryManagerFirst));
}

CNativeHost::CallResult NativeAddIn::Call(const std::string& name, std::vector<tVariant> params) {
    const long index = host.FindMethod(name);
    // An unknown name fails this expectation. HasRetVal then decides whether the call goes as a
    // function or a procedure.
    EXPECT_GE(index, 0) << name;
    return host.CallIndex(index, host.Object()->HasRetVal(index), params);
}

CNativeHost::CallResult NativeAddIn::CallAsProc(const std::string& name, std::vector<tVariant> params) {
    // Always called as a procedure, whether or not the method returns a value.
    return host.CallIndex(host.FindMethod(name), false, params);
}
