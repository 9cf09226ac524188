/*
 * Loads an INI-style file once into a map of sections, each a map of keys to values, with section
 * and key names lowercased. The lookups lowercase their arguments the same way, so names match
 * regardless of case. A missing or unreadable file leaves the map empty, and every lookup then
 * returns its default.
 */
#include "CProfileFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

CProfileFile::CProfileFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::map<std::string, std::string>* section = nullptr;
    for (bool first = true; std::getline(in, line); first = false) {
        if (first && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        std::string text = Trim(line);
        // Blank lines and lines starting with ';' are skipped.
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            auto close = text.find(']');
            // The name runs from '[' to the first ']', or to the end of the line when there is
            // none. A section that appears twice gets its keys merged into one entry.
            section = &m_sections[Lower(
                Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1)))];
            continue;
        }
        auto equals = text.find('=');
        // Key lines before any section header, and lines without '=', are ignored.
        if (section == nullptr || equals == std::string::npos)
            continue;
        std::string value = Trim(text.substr(equals + 1));
        // Only one pair of surrounding double quotes is removed.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // emplace keeps the first value when a key repeats within a section.
        section->emplace(Lower(Trim(text.substr(0, equals))), value);
    }
}

bool CProfileFile::Has(const std::string& section, const std::string& key) const {
    auto found = m_sections.find(Lower(section));
    return found != m_sections.end() && found->second.count(Lower(key)) != 0;
}

std::string CProfileFile::GetString(const std::string& section, const std::string& key,
                                    const std::string& def) const {
    auto keys = m_sections.find(Lower(section));
    if (keys == m_sections.end())
        return def;
    auto value = keys->second.find(Lower(key));
    return value == keys->second.end() ? def : value->second;
}

int CProfileFile::GetInt(const std::string& section, const std::string& key, int def) const {
    // Only a missing key gives def; a key that is present but empty parses as 0.
    if (!Has(section, key))
        return def;
    std::string text = GetString(section, key, "");
    const char* p = text.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int base = 10;
    // Parsing stops at the first character that is not a digit: "0x1F" gives 31, "-12abc" gives
    // -12 and "+7" gives 7.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Wraps like a 32-bit integer on overflow rather than failing, as the settings were always read.
    unsigned int value = 0;
    for (; *p; ++p) {
        int digit;
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digit = *p - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(*p)))
            digit = std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
        else
            break;
        // Unsigned arithmetic wraps modulo 2^32, so "4294967295" ends as -1 after the cast.
        value = value * base + static_cast<unsigned int>(digit);
    }
    // Negation is done in unsigned arithmetic, so "-2147483648" gives INT_MIN without signed
    // overflow.
    return static_cast<int>(negative ? 0u - value : value);
}

bool CProfileFile::HasSectionStartingWith(const std::string& prefix) const {
    const std::string lower = Lower(prefix);
    // The map is sorted, so the first section not less than the prefix is the only one that needs
    // checking. An empty prefix is true whenever any section exists.
    auto found = m_sections.lower_bound(lower);
    return found != m_sections.end() && found->first.starts_with(lower);
}
