#pragma once

#include <mutex>

// Scoped hold of a scale's critical section. The section is recursive, as the threaded scales take it in
// OpenPort and again in the Connect that OpenPort calls.
class CAutoLockMutex {
public:
    explicit CAutoLockMutex(std::recursive_mutex& mutex)
        : m_mutex(mutex) {
        m_mutex.lock();
    }
    virtual ~CAutoLockMutex() { m_mutex.unlock(); }
    CAutoLockMutex(const CAutoLockMutex&) = delete;
    CAutoLockMutex& operator=(const CAutoLockMutex&) = delete;

private:
    std::recursive_mutex& m_mutex;
};
