/*
 * Converts between UTF-16 and UTF-8 one code point at a time: each direction decodes a code point
 * from its input, replacing anything malformed with U+FFFD, and hands it to an encoder for the
 * other form. The BSTR helpers wrap these conversions for values that cross the add-in boundary.
 */
#include "Utf16Text.h"

namespace Utf16Text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Callers pass at most U+10FFFF; for example, U+1F600 takes the four-byte branch and gives F0 9F
// 98 80.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // For example, U+1F600 minus 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i; overlong forms, surrogates and values beyond
// U+10FFFF are malformed and consume one byte.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text yields one replacement and resumes at the next
    // byte, so each stray byte becomes its own U+FFFD.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

} // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Only a high surrogate directly followed by a low one forms a pair; a lone high or low
        // unit falls to the replacement branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    // Reserving the UTF-8 byte count is enough, since each input byte yields at most one UTF-16
    // unit.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendUtf16(out, DecodeUtf8(text, i));
    return out;
}

std::string BstrToUtf8(BSTR text) {
    if (text == nullptr)
        return {};
    std::u16string_view view(text, SysStringLen(text));
    const size_t zero = view.find(u'\0');
    if (zero != std::u16string_view::npos)
        view = view.substr(0, zero);
    return ToUtf8(view);
}

BSTR NewBstr(std::string_view utf8) {
    const std::u16string wide = FromUtf8(utf8);
    // This guards the cast of the length to uint32_t below.
    if (wide.size() > UINT32_MAX / sizeof(char16_t))
        return nullptr;
    return SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

} // namespace Utf16Text
