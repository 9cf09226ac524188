/*
 * Maps a property or method name to its index in a table whose entries each hold an English and a
 * Russian name, and back again. Part splits an entry at its first comma. Find compares bytes
 * exactly. FindIgnoringCase first converts both sides to UTF-16 and folds their case, so it
 * converts every entry again on each call.
 */
#include "CNameTable.h"

#include "Utf16Text.h"

namespace {

// With a comma, alias 0 is the text before it and any other alias the text after it: "Weight,Вес"
// gives "Weight" and "Вес". Without a comma, every alias gets the whole entry.
std::string_view Part(std::string_view entry, int alias) {
    const size_t comma = entry.find(',');
    if (comma == std::string_view::npos)
        return entry;
    return alias == 0 ? entry.substr(0, comma) : entry.substr(comma + 1);
}

char16_t FoldCase(char16_t c) {
    // Each range is shifted down to its lower-case letters by a fixed distance, for example 'A' +
    // 0x20 = 'a'; anything outside the ranges stays as it is.
    if ((c >= u'A' && c <= u'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) ||
        (c >= 0x0410 && c <= 0x042F))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F) // Ё and the other Cyrillic capitals before А
        return static_cast<char16_t>(c + 0x50);
    return c;
}

// Folding works on UTF-16 units, so a Cyrillic letter is one unit here, where UTF-8 would give it
// several bytes.
std::u16string Folded(std::string_view utf8) {
    std::u16string text = Utf16Text::FromUtf8(utf8);
    for (char16_t& c : text)
        c = FoldCase(c);
    return text;
}

} // namespace

int CNameTable::Find(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        if (Part(m_entries[i], 0) == name || Part(m_entries[i], 1) == name)
            return i;
    }
    return -1;
}

std::string_view CNameTable::Name(int index, int alias) const {
    // Only alias 0 and 1 are accepted here, although Part would also take any other non-zero alias
    // as the second name.
    if (index < 0 || index >= Count() || (alias != 0 && alias != 1))
        return {};
    return Part(m_entries[index], alias);
}

int CNameTable::FindIgnoringCase(std::string_view name) const {
    // The wanted name is folded once; each entry is folded on every comparison.
    const std::u16string wanted = Folded(name);
    for (int i = 0; i < Count(); ++i) {
        if (Folded(Part(m_entries[i], 0)) == wanted || Folded(Part(m_entries[i], 1)) == wanted)
            return i;
    }
    return -1;
}
