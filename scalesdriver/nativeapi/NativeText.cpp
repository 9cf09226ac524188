/*
 * Moves text between the driver's UTF-8 and the platform's UTF-16. Reads stop at a limit or at a
 * stated length, and texts handed out are allocated through the platform's manager.
 */
#include "NativeText.h"

#include <Utf16Text.h>

#include <cstring>

namespace NativeText {

std::string ToUtf8(const WCHAR_T* text, size_t limit) {
    if (text == nullptr)
        return {};
    size_t length = 0;
    // The scan stops at the limit, so a text without a terminator is cut at `limit` units.
    while (length < limit && text[length] != 0)
        ++length;
    return Utf16Text::ToUtf8(std::u16string_view(text, length));
}

bool StringValue(const tVariant& value, std::string& utf8) {
    // A null buffer with length zero is taken as an empty string.
    if (value.vt != VTYPE_PWSTR || (value.pwstrVal == nullptr && value.wstrLen != 0))
        return false;
    std::u16string_view text(value.pwstrVal, value.pwstrVal != nullptr ? value.wstrLen : 0);
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string_view::npos)
        text = text.substr(0, zero);
    utf8 = Utf16Text::ToUtf8(text);
    return true;
}

WCHAR_T* NewPlatformText(IMemoryManager* memory, std::string_view utf8, uint32_t* length) {
    if (memory == nullptr)
        return nullptr;
    const std::u16string wide = Utf16Text::FromUtf8(utf8);
    void* block = nullptr;
    // Sizes of UINT32_MAX/2 units or more are refused, so the length fits in uint32_t and the byte
    // count cannot overflow. The extra unit holds the terminator.
    if (wide.size() >= UINT32_MAX / sizeof(WCHAR_T) ||
        !memory->AllocMemory(&block, static_cast<unsigned long>((wide.size() + 1) * sizeof(WCHAR_T))) ||
        block == nullptr)
        return nullptr;
    std::memcpy(block, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR_T));
    if (length != nullptr)
        *length = static_cast<uint32_t>(wide.size());
    return static_cast<WCHAR_T*>(block);
}

} // namespace NativeText
