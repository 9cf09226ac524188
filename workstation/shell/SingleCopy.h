#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One copy of the program per data folder: two would write one settings file, pack with one scale port
// and each forget what the other saved. The lock lives as long as the returned object; a copy that was
// killed leaves a lock the next start recognises as stale and takes over.
class SingleCopy {
public:
    // The lock of folder (held unless the folder takes no lock file), or null with refusal saying that
    // another copy runs there, and its process.
    static std::unique_ptr<QLockFile> take(const QString& folder, QString* refusal);
};
