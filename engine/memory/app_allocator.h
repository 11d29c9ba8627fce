#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/memory/allocator.h"

// A pool over the system heap that counts what it hands out. The counters
// are 64-bit (no overflow past 2 GiB) and atomic, so the heap widget can read
// them from any thread. Nearly every block comes from one thread, so the
// first thread that allocates from a pool keeps its counts without a locked
// instruction; any other thread adds to a second set with atomic adds, and
// the readers sum the two.
class AppAllocator : public nolt::IAllocator {
public:
    explicit AppAllocator(uint32_t index) : index_(index) {}
    ~AppAllocator() override = default;

    void* AllocateTagged(size_t size, uint32_t tag, uint32_t line) override;
    void* Allocate(size_t size) override;
    void Free(void* pointer) override;
    // Records the budget once; later calls report false and keep the first.
    virtual bool SetBudget(int64_t bytes);

    uint32_t GetIndex() const { return index_; }
    int64_t GetBlockCount() const { return owned_.blocks.load(kRelaxed) + shared_.blocks.load(kRelaxed); }
    int64_t GetBytesInUse() const { return owned_.bytes.load(kRelaxed) + shared_.bytes.load(kRelaxed); }
    int64_t GetPeakBytes() const { return std::max(owned_.peak.load(kRelaxed), shared_.peak.load(kRelaxed)); }
    int64_t GetBudget() const { return budget_.load(kRelaxed); }

private:
    friend class MainAllocator;
    friend void ReleaseToPool(AppAllocator* pool, void* pointer);
    // The bodies of AllocateTagged and Free, inlined where the pool is known
    // to be exactly an AppAllocator.
    void* AllocateCounted(size_t size, uint32_t tag, uint32_t line);
    void FreeCounted(void* pointer);
    // Whether the calling thread keeps the owner's counts (claiming them
    // when no thread has yet).
    bool IsOwnerThread();
    void CountAllocation(int64_t total);
    void CountFree(int64_t total);

    static constexpr std::memory_order kRelaxed = std::memory_order_relaxed;
    // Each set on a cache line of its own, so that the owner's plain stores
    // and the other threads' adds do not contend.
    struct alignas(64) Counts {
        std::atomic<int64_t> blocks{0};
        std::atomic<int64_t> bytes{0};
        // The largest total (both sets) seen after an allocation counted here.
        std::atomic<int64_t> peak{0};
    };
    // Only the owner thread writes owned_; the others add to shared_.
    Counts owned_;
    Counts shared_;
    std::atomic<const void*> owner_{nullptr};
    const uint32_t index_;
    std::atomic<int64_t> budget_{0};
};

// Forwards allocations to its target pool and frees every block through the
// pool recorded in the block's header.
class MainAllocator : public nolt::IAllocator {
public:
    explicit MainAllocator(AppAllocator* target);
    void* AllocateTagged(size_t size, uint32_t tag, uint32_t line) override;
    void* Allocate(size_t size) override;
    void Free(void* pointer) override;
    AppAllocator* GetTarget() const { return target_; }

private:
    AppAllocator* target_;
    // The target is a plain AppAllocator, so forwarding can skip the
    // virtual calls; a derived pool always gets them.
    bool plainTarget_;
};

constexpr int kPoolCount = 16;

// Builds pool `index` (0..15) with the given budget. The pools live in static
// storage that is never torn down, so blocks freed by static destructors
// still find their pool.
bool CreateAppAllocator(uint32_t index, int64_t budget);
AppAllocator* GetAppAllocator(uint32_t index);

// The allocator behind global operator new; null until the entry point
// installs the MainAllocator.
nolt::IAllocator* GetCurrentAllocator();
void SetCurrentAllocator(nolt::IAllocator* allocator);
// Installs the MainAllocator over `pool` as the current allocator. Its
// target is fixed by the first call: global new may be running on other
// threads, so a later call with another pool (or any call with none) is
// refused with false and changes nothing. Calling again with the same pool
// makes it current again.
bool InstallMainAllocator(AppAllocator* pool);

namespace memory {
// Allocation paths behind global new/delete, usable with or without the
// replacement. `alignment` above 16 gives an over-aligned block.
void* AllocateBlock(size_t size, size_t alignment);
void FreeBlock(void* pointer);
// The freed blocks the calling thread keeps for reuse.
size_t CachedBlockCount();
}  // namespace memory
