#pragma once

#include "ComAbi.h"

#include <string>
#include <string_view>

// Texts cross the add-in boundary as UTF-16 BSTRs; inside the driver they are UTF-8, which stands in for
// the system code page on Linux. Unpaired surrogates and malformed UTF-8 become U+FFFD instead of
// failing, as a code-page conversion would put a replacement character.
namespace Utf16Text {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The BSTR's text up to its first zero unit (a null BSTR is empty): the driver hands names on as C
// strings, so what follows an embedded zero could never reach a port anyway.
std::string BstrToUtf8(BSTR text);
// A new BSTR (the receiver frees it); null only when out of memory.
BSTR NewBstr(std::string_view utf8);

} // namespace Utf16Text
