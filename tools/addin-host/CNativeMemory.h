#pragma once

#include <NativeAbi.h>

#include <mutex>
#include <unordered_set>

// The host's memory manager for a Native API component: the blocks it hands out are counted, so a host
// sees what the component left behind, and a block it did not hand out is refused instead of freed.
class CNativeMemory final : public IMemoryManager {
public:
    ~CNativeMemory() override;

    bool AllocMemory(void** block, unsigned long bytes) override;
    void FreeMemory(void** block) override;

    size_t Allocations() const;  // blocks handed out so far
    size_t Outstanding() const;  // blocks not freed yet
    size_t ForeignFrees() const; // frees of a block this manager never handed out

private:
    mutable std::mutex m_mutex;
    std::unordered_set<void*> m_blocks;
    size_t m_allocations = 0;
    size_t m_foreignFrees = 0;
};
