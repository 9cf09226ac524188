/*
 * Holds the registry file in memory as keys in file order, each with its values in order. Load
 * parses the text, the mutators edit the key list, and Save writes it back through a temporary
 * file. Keys and value names are compared with SameText. Callers load before they edit, because
 * Save writes only what is in memory.
 */
#include "CRegistryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Only ASCII letters are folded; every other byte, including the bytes of UTF-8 letters, must
// match exactly. So "hkey_classes_root" matches "HKEY_CLASSES_ROOT".
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// True only when `path` lies strictly below `key`. With key "A\B", "A\B\C" is below it, but "A\BC"
// and "A\B" itself are not.
bool IsBelow(const std::string& path, const std::string& key) {
    return path.size() > key.size() && path[key.size()] == '\\' && SameText(path.substr(0, key.size()), key);
}

std::string Trim(const std::string& text) {
    // Dropping '\r' lets files with CRLF line ends parse. A line of nothing but blanks becomes
    // empty.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const std::string& line, size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (++pos >= line.size())
                return false;
            // Line breaks are written escaped, so that a text holding one stays on its line.
            out += line[pos] == 'n' ? '\n' : line[pos] == 'r' ? '\r' : line[pos];
        } else {
            out += c;
        }
    }
    return false;
}

// Does the reverse of ReadQuoted, so every text reads back unchanged: a"b is written as "a\"b".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\')
            out += std::string{'\\', c};
        else
            out += c;
    }
    return out + "\"";
}

} // namespace

bool CRegistryFile::MakeParentFolders(const std::string& path) {
    // The search starts at index 1, so the root slash of an absolute path does not ask for an
    // empty folder. "/a/b/c.reg" creates "/a" and then "/a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::string CRegistryFile::DefaultPath() {
    if (const char* path = std::getenv("VESOKOM_REGISTRY"); path != nullptr && *path != '\0')
        return path;
    // XDG_CONFIG_HOME counts only when it is an absolute path. Without HOME the result is
    // "/.config/vesokom/classes.reg".
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        return std::string(config) + "/vesokom/classes.reg";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/vesokom/classes.reg";
}

bool CRegistryFile::Load(const std::string& path, std::string& error) {
    // Cleared first, so a repeated or failed Load never mixes in keys from an earlier one.
    m_keys.clear();
    struct stat info {};
    // Only ENOENT means a missing file. Any other stat failure falls through to the open, which
    // reports the error.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    std::string raw;
    std::optional<std::string> currentKey; // a key may be opened again further down the file
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';')
            continue;
        // "[]" is rejected here, then fails below as a bad value line. A key opened a second time
        // reuses its entry, so its values merge.
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            currentKey = line.substr(1, line.size() - 2);
            if (FindKey(*currentKey) == nullptr)
                m_keys.push_back({*currentKey, {}});
            continue;
        }
        size_t pos = 0;
        std::string name;
        std::string value;
        // A value line before any key line is an error.
        bool ok = currentKey.has_value();
        // "@" leaves the name empty, which means the default value. A named value needs a
        // non-empty quoted name, as in "ThreadingModel"="both".
        if (ok && line[0] == '@')
            pos = 1;
        else if (ok)
            ok = ReadQuoted(line, pos, name) && !name.empty();
        // The '=' must follow the name directly, and the quoted value must end the line. Blanks
        // around '=' are not accepted.
        ok = ok && pos < line.size() && line[pos] == '=';
        ++pos;
        ok = ok && ReadQuoted(line, pos, value) && pos == line.size();
        if (!ok) {
            error = path;
            error += ":" + std::to_string(number) + ": not a key or a value: ";
            error += line;
            // The partial result is dropped, so a failed Load cannot be followed by a Save of half
            // a file.
            m_keys.clear();
            return false;
        }
        // A name repeated within one key replaces the earlier value, so the last line wins.
        SetValue(*currentKey, name, value);
    }
    return true;
}

bool CRegistryFile::Save(const std::string& path, std::string& error) const {
    std::ostringstream text;
    for (const Key& key : m_keys) {
        text << '[' << key.path << "]\n";
        for (const auto& [name, value] : key.values)
            text << (name.empty() ? std::string("@") : Quoted(name)) << '=' << Quoted(value) << '\n';
        text << '\n';
    }
    // The text goes to "<path>.new" and is then renamed over the file. A reader sees either the
    // old file or the new one whole, never a half-written one.
    const std::string temporary = path + ".new";
    if (!MakeParentFolders(path)) {
        error = path + ": cannot create its folder: " + std::strerror(errno);
        return false;
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        // Flushing before the check lets a failed buffered write show in the stream state. The
        // stream closes at the end of the block, before the rename.
        out.flush();
        if (!out) {
            error = temporary + ": cannot write: " + std::strerror(errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot replace: " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A linear search. The returned pointer stays valid only until m_keys next grows or shrinks.
CRegistryFile::Key* CRegistryFile::FindKey(const std::string& path) {
    for (Key& key : m_keys) {
        if (SameText(key.path, path))
            return &key;
    }
    return nullptr;
}

const CRegistryFile::Key* CRegistryFile::FindKey(const std::string& path) const {
    // Reuses the non-const search, which does not modify anything.
    return const_cast<CRegistryFile*>(this)->FindKey(path);
}

bool CRegistryFile::HasKey(const std::string& key) const {
    if (FindKey(key) != nullptr)
        return true;
    // A key that exists only as the prefix of a deeper stored path also counts. If only "A\B\C" is
    // stored, HasKey("A\B") is true.
    return std::any_of(m_keys.begin(), m_keys.end(), [&](const Key& k) { return IsBelow(k.path, key); });
}

// Returns nullopt for a missing key and for a missing name alike. An empty name finds the default
// value.
std::optional<std::string> CRegistryFile::Value(const std::string& key, const std::string& name) const {
    if (const Key* k = FindKey(key)) {
        for (const auto& [n, v] : k->values) {
            if (SameText(n, name))
                return v;
        }
    }
    return std::nullopt;
}

bool CRegistryFile::SetValue(const std::string& key, const std::string& name, const std::string& value) {
    // A key line is not quoted: an empty path would read back as no key and a line break would split it.
    if (key.empty() || key.find_first_of("\r\n") != std::string::npos)
        return false;
    Key* k = FindKey(key);
    if (k == nullptr) {
        m_keys.push_back({key, {}});
        k = &m_keys.back();
    }
    // An existing value keeps its place in the key and gets the new text. A new name is appended
    // at the end.
    for (auto& [n, v] : k->values) {
        if (SameText(n, name)) {
            v = value;
            return true;
        }
    }
    k->values.emplace_back(name, value);
    return true;
}

void CRegistryFile::DeleteValue(const std::string& key, const std::string& name) {
    // Nothing happens when the key is not stored.
    if (Key* k = FindKey(key))
        std::erase_if(k->values, [&](const auto& value) { return SameText(value.first, name); });
}

void CRegistryFile::DeleteTree(const std::string& key) {
    // Removes the key and each key below it, with case ignored in the match.
    std::erase_if(m_keys, [&](const Key& k) { return SameText(k.path, key) || IsBelow(k.path, key); });
}

bool CRegistryFile::DeleteIfEmpty(const std::string& key) {
    const Key* k = FindKey(key);
    const bool hasSubkeys =
        std::any_of(m_keys.begin(), m_keys.end(), [&](const Key& other) { return IsBelow(other.path, key); });
    // A key that is not stored and has no subkeys counts as empty. DeleteTree then does nothing,
    // and true is returned because the key is gone.
    if (hasSubkeys || (k != nullptr && !k->values.empty()))
        return false;
    DeleteTree(key);
    return true;
}
