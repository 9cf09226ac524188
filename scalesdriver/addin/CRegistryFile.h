#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The registry of in-process classes, kept as a small text file (format described in ComAbi.h): keys
// with default and named text values. Keys and value names compare without regard to ASCII case, as
// registry keys do. Everything else in the file is kept as it was.
class CRegistryFile {
public:
    // VESOKOM_REGISTRY, else $XDG_CONFIG_HOME/vesokom/classes.reg, else ~/.config/vesokom/classes.reg.
    static std::string DefaultPath();

    // A missing file reads as an empty registry; a line that is neither a key, a value, a comment nor
    // blank fails the load (so that a save can never drop what it did not understand).
    bool Load(const std::string& path, std::string& error);
    // Writes a new file beside the old one and renames it over, creating the folder when needed.
    bool Save(const std::string& path, std::string& error) const;

    bool HasKey(const std::string& key) const;
    std::optional<std::string> Value(const std::string& key, const std::string& name = {}) const;
    // Creates the key when it is missing; an empty name is the default value. False, and nothing set,
    // for a key path the file cannot hold: an empty one or one with a line break.
    bool SetValue(const std::string& key, const std::string& name, const std::string& value);
    void DeleteValue(const std::string& key, const std::string& name);
    // Removes the key and every key below it.
    void DeleteTree(const std::string& key);
    // Removes the key when it has neither values nor subkeys; true when it is gone afterwards.
    bool DeleteIfEmpty(const std::string& key);

    // Creates every missing folder on the way to `path` (not `path` itself).
    static bool MakeParentFolders(const std::string& path);

private:
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, std::string>> values; // name ("" = default), text
    };

    Key* FindKey(const std::string& path);
    const Key* FindKey(const std::string& path) const;

    std::vector<Key> m_keys;
};
