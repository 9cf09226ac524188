#pragma once

#include <string>

// An exclusive lock on a file beside the registry file, held for one read-modify-write, so that two
// programs registering at once do not lose each other's keys. Without a lock file (no permission) the
// update goes ahead unlocked, as it would on a registry without locking.
class CRegistryFileLock {
public:
    explicit CRegistryFileLock(const std::string& registryPath);
    ~CRegistryFileLock();
    CRegistryFileLock(const CRegistryFileLock&) = delete;
    CRegistryFileLock& operator=(const CRegistryFileLock&) = delete;

private:
    int m_fd = -1;
};
