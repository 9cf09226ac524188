/*
 * Keeps each block it hands out in a set guarded by m_mutex. FreeMemory releases only blocks found
 * in that set and counts the others, and the destructor frees whatever is still outstanding.
 */
#include "CNativeMemory.h"

#include <cstdlib>

CNativeMemory::~CNativeMemory() {
    for (void* block : m_blocks)
        std::free(block);
}

bool CNativeMemory::AllocMemory(void** block, unsigned long bytes) {
    if (block == nullptr)
        return false;
    *block = std::calloc(bytes != 0 ? bytes : 1, 1);
    if (*block == nullptr)
        return false;
    std::lock_guard lock(m_mutex);
    m_blocks.insert(*block);
    ++m_allocations;
    return true;
}

void CNativeMemory::FreeMemory(void** block) {
    if (block == nullptr || *block == nullptr)
        return;
    std::lock_guard lock(m_mutex);
    if (m_blocks.erase(*block) == 0) {
        ++m_foreignFrees;
        return;
    }
    std::free(*block);
    *block = nullptr;
}

size_t CNativeMemory::Allocations() const {
    std::lock_guard lock(m_mutex);
    return m_allocations;
}

size_t CNativeMemory::Outstanding() const {
    std::lock_guard lock(m_mutex);
    return m_blocks.size();
}

size_t CNativeMemory::ForeignFrees() const {
    std::lock_guard lock(m_mutex);
    return m_foreignFrees;
}
