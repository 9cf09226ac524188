#pragma once

#include <map>
#include <string>

// A read-only INI file read the way the settings were always read: section and key names match without
// regard to case, the first of duplicate keys wins, "; comment" lines are skipped, a value in double
// quotes loses them, and a missing file or key gives the default. A UTF-8 byte-order mark at the start (as
// editors on the other platform save) is not part of the first line.
class CProfileFile {
public:
    explicit CProfileFile(const std::string& path);

    bool Has(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    // Leading blanks, an optional sign and decimal digits (or 0x and hex digits); text that is no number
    // reads as 0, a missing key as def.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    // Whether a section's name begins with the prefix (without regard to case).
    bool HasSectionStartingWith(const std::string& prefix) const;

private:
    std::map<std::string, std::map<std::string, std::string>> m_sections; // lower-cased names
};
