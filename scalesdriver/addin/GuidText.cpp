/*
 * Turns a GUID into braced, hyphenated upper-case hex text and parses that text back. Parsing
 * checks the fixed length and punctuation first, reads each field with a local hex reader, and
 * writes the caller's GUID only once every field has parsed.
 */
#include "GuidText.h"

#include <cstdio>

std::string GuidToText(const GUID& g) {
    char buffer[40];
    // The formatted text is always 38 characters, so 40 bytes leave room for the terminator.
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return buffer;
}

namespace {

// Reads count hex digits from pos without bounds checks; the caller has already confirmed the text
// is 38 characters.
bool Hex(std::string_view text, size_t pos, size_t count, uint64_t& value) {
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + digit;
    }
    return true;
}

} // namespace

bool GuidFromText(std::string_view text, GUID& guid) {
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    GUID parsed{};
    uint64_t v;
    if (!Hex(text, 1, 8, v))
        return false;
    parsed.Data1 = static_cast<uint32_t>(v);
    if (!Hex(text, 10, 4, v))
        return false;
    parsed.Data2 = static_cast<uint16_t>(v);
    if (!Hex(text, 15, 4, v))
        return false;
    parsed.Data3 = static_cast<uint16_t>(v);
    // The first two bytes of Data4 sit before the hyphen at 24, and the other six follow it.
    const size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!Hex(text, bytePos[i], 2, v))
            return false;
        parsed.Data4[i] = static_cast<uint8_t>(v);
    }
    guid = parsed;
    return true;
}
