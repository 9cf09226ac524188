/*
 * Serialises changes to one registry file through "<registry>.lock": the constructor blocks until
 * it holds an exclusive flock, and the destructor's close releases it.
 */
#include "CRegistryFileLock.h"

#include "CRegistryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CRegistryFileLock::CRegistryFileLock(const std::string& registryPath) {
    const std::string lockPath = registryPath + ".lock";
    // The folder is created so that the lock file can exist before the first Save. If the open
    // still fails, m_fd stays -1 and the update runs unlocked.
    CRegistryFile::MakeParentFolders(lockPath);
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd >= 0) {
        // Retries only when a signal interrupts the wait. Any other failure leaves the file open
        // but unlocked.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

CRegistryFileLock::~CRegistryFileLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
