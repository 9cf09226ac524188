#pragma once

#include <span>
#include <string>
#include <string_view>

// Property or method names: each entry keeps its English and Russian name in one text, "English,Russian".
// A text without a comma serves as both names.
class CNameTable {
public:
    explicit CNameTable(std::span<const std::string_view> entries)
        : m_entries(entries) {}

    int Count() const { return static_cast<int>(m_entries.size()); }
    // The first entry whose English or Russian name equals `name` byte for byte; -1 when none does.
    int Find(std::string_view name) const;
    // The same lookup with letter case ignored in Latin and Cyrillic letters, as the accounting
    // platform's own language compares names.
    int FindIgnoringCase(std::string_view name) const;
    // Alias 0 is the English name, 1 the Russian; anything else, or an index outside the table, is empty.
    std::string_view Name(int index, int alias) const;

private:
    std::span<const std::string_view> m_entries;
};
