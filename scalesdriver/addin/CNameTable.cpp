#include "CNameTable.h"

namespace {

std::string_view Part(std::string_view entry, int alias) {
    const size_t comma = entry.find(',');
    if (comma == std::string_view::npos)
        return entry;
    return alias == 0 ? entry.substr(0, comma) : entry.substr(comma + 1);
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
    if (index < 0 || index >= Count() || (alias != 0 && alias != 1))
        return {};
    return Part(m_entries[index], alias);
}
