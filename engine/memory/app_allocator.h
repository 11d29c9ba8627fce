#pragma once
#include <atomic>
#include <cstdint>

#include "platform/system/sync.h"

#include "engine/memory/allocator.h"

// A pool over the system heap that counts what it hands out. The counters
// are 64-bit (no overflow past 2 GiB) and atomic, so the heap widget can read
// them from any thread; they change only under the pool's lock.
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
    int64_t GetBlockCount() const { return blocks_.load(std::memory_order_relaxed); }
    int64_t GetBytesInUse() const { return bytes_.load(std::memory_order_relaxed); }
    int64_t GetPeakBytes() const { return peak_.load(std::memory_order_relaxed); }
    int64_t GetBudget() const { return budget_.load(std::memory_order_relaxed); }

private:
    friend class MainAllocator;
    friend void ReleaseToPool(AppAllocator* pool, void* pointer);
    // The bodies of AllocateTagged and Free, inlined where the pool is known
    // to be exactly an AppAllocator.
    void* AllocateCounted(size_t size, uint32_t tag, uint32_t line);
    void FreeCounted(void* pointer);

    platform::system::SpinLock lock_;
    const uint32_t index_;
    std::atomic<int64_t> blocks_{0};
    std::atomic<int64_t> bytes_{0};
    std::atomic<int64_t> peak_{0};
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
}  // namespace memory
