#pragma once

#include "NativeAbi.h"

#include <string>
#include <string_view>

// Texts between the driver (UTF-8) and the platform (UTF-16 units).
namespace NativeText {

// A zero-terminated platform text; at most `limit` units are looked at, so a text without its zero
// cannot lead the reader away. Null is empty.
std::string ToUtf8(const WCHAR_T* text, size_t limit);
// A string value read by its stated length (never by a terminator), up to its first zero unit as the
// driver hands names on as C strings. False when the value holds no string or a null buffer with a
// length.
bool StringValue(const tVariant& value, std::string& utf8);
// A new zero-terminated text from the platform's memory manager, which frees it; null when there is
// no manager or it has no memory.
WCHAR_T* NewPlatformText(IMemoryManager* memory, std::string_view utf8, uint32_t* length = nullptr);

} // namespace NativeText
