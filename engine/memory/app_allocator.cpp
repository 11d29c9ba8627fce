#include "engine/memory/app_allocator.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <typeinfo>

namespace {

constexpr size_t kHeader = sizeof(nolt::BlockHeader);

nolt::BlockHeader* HeaderOf(void* p) { return reinterpret_cast<nolt::BlockHeader*>(static_cast<char*>(p) - kHeader); }

// Pools are placement-built into static storage and never destroyed.
alignas(AppAllocator) unsigned char g_poolStorage[kPoolCount][sizeof(AppAllocator)];
std::atomic<AppAllocator*> g_pools[kPoolCount];
std::mutex g_poolTableLock;

alignas(MainAllocator) unsigned char g_mainStorage[sizeof(MainAllocator)];
std::atomic<nolt::IAllocator*> g_current{nullptr};

// A size the 32-bit header can record; larger requests fail cleanly.
bool Fits(size_t size) { return size <= 0xFFFF'FFFFu - kHeader; }

// True when `pool` is exactly an AppAllocator, so calling its own members
// directly does what the virtual call would. A false answer only costs the
// virtual call.
bool IsPlainPool(const AppAllocator* pool) { return &typeid(*pool) == &typeid(AppAllocator); }

}  // namespace

[[gnu::always_inline]] inline void* AppAllocator::AllocateCounted(size_t size, uint32_t tag, uint32_t line) {
    if (!Fits(size)) return nullptr;
    void* raw = std::malloc(size + kHeader);
    if (!raw) return nullptr;
    auto* h = static_cast<nolt::BlockHeader*>(raw);
    const uint32_t total = static_cast<uint32_t>(size + kHeader);
    *h = {index_, total, tag, line};
    // One locked exchange for all three counters: cheaper than an atomic add
    // for each, and the peak sees the exact total.
    std::lock_guard<platform::system::SpinLock> guard(lock_);
    blocks_.store(blocks_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const int64_t now = bytes_.load(std::memory_order_relaxed) + total;
    bytes_.store(now, std::memory_order_relaxed);
    if (now > peak_.load(std::memory_order_relaxed)) peak_.store(now, std::memory_order_relaxed);
    return static_cast<char*>(raw) + kHeader;
}

void* AppAllocator::AllocateTagged(size_t size, uint32_t tag, uint32_t line) { return AllocateCounted(size, tag, line); }

void* AppAllocator::Allocate(size_t size) {
    // A derived pool may replace AllocateTagged; it must see every request.
    if (IsPlainPool(this)) return AllocateCounted(size, 0, 0);
    return AllocateTagged(size, 0, 0);
}

[[gnu::always_inline]] inline void AppAllocator::FreeCounted(void* pointer) {
    nolt::BlockHeader* h = HeaderOf(pointer);
    const uint32_t total = h->size;
    {
        std::lock_guard<platform::system::SpinLock> guard(lock_);
        blocks_.store(blocks_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        bytes_.store(bytes_.load(std::memory_order_relaxed) - total, std::memory_order_relaxed);
    }
    std::free(h);
}

void AppAllocator::Free(void* pointer) {
    if (pointer) FreeCounted(pointer);
}

[[gnu::always_inline]] inline void ReleaseToPool(AppAllocator* pool, void* pointer) { pool->FreeCounted(pointer); }

bool AppAllocator::SetBudget(int64_t bytes) {
    int64_t none = 0;
    if (bytes == 0) return false;
    return budget_.compare_exchange_strong(none, bytes);
}

namespace {

// The body of memory::FreeBlock, kept here so MainAllocator::Free gets it
// inlined.
inline void ReleaseBlock(void* pointer) {
    if (!pointer) return;
    nolt::BlockHeader* h = HeaderOf(pointer);
    uint32_t owner = h->owner;
    if (owner == nolt::kOwnerAligned) {
        pointer = static_cast<char*>(pointer) - h->size;
        h = HeaderOf(pointer);
        owner = h->owner;
    }
    if (owner < static_cast<uint32_t>(kPoolCount)) {
        // The table holds only pools built by CreateAppAllocator, which are
        // exactly AppAllocators.
        if (AppAllocator* pool = g_pools[owner].load(std::memory_order_acquire)) ReleaseToPool(pool, pointer);
        return;
    }
    if (owner == nolt::kOwnerSystem) std::free(h);
}

}  // namespace

MainAllocator::MainAllocator(AppAllocator* target) : target_(target), plainTarget_(target && IsPlainPool(target)) {}

void* MainAllocator::AllocateTagged(size_t size, uint32_t tag, uint32_t line) {
    if (plainTarget_) return target_->AllocateCounted(size, tag, line);
    return target_ ? target_->AllocateTagged(size, tag, line) : nullptr;
}

void* MainAllocator::Allocate(size_t size) {
    if (plainTarget_) return target_->AllocateCounted(size, 0, 0);
    return target_ ? target_->Allocate(size) : nullptr;
}

void MainAllocator::Free(void* pointer) { ReleaseBlock(pointer); }

bool CreateAppAllocator(uint32_t index, int64_t budget) {
    if (index >= static_cast<uint32_t>(kPoolCount)) return false;
    std::lock_guard<std::mutex> guard(g_poolTableLock);
    if (g_pools[index].load()) return false;
    auto* pool = new (g_poolStorage[index]) AppAllocator(index);
    pool->SetBudget(budget);
    g_pools[index].store(pool);
    return true;
}

AppAllocator* GetAppAllocator(uint32_t index) {
    return index < static_cast<uint32_t>(kPoolCount) ? g_pools[index].load() : nullptr;
}

nolt::IAllocator* GetCurrentAllocator() { return g_current.load(std::memory_order_acquire); }

void SetCurrentAllocator(nolt::IAllocator* allocator) { g_current.store(allocator, std::memory_order_release); }

bool InstallMainAllocator(AppAllocator* pool) {
    if (!pool) return false;
    static MainAllocator* main = new (g_mainStorage) MainAllocator(pool);
    if (main->GetTarget() != pool) return false;
    SetCurrentAllocator(main);
    return true;
}

namespace memory {

namespace {
void* AllocatePlain(size_t size) {
    if (nolt::IAllocator* current = GetCurrentAllocator()) {
        if (&typeid(*current) == &typeid(MainAllocator)) return static_cast<MainAllocator*>(current)->MainAllocator::Allocate(size);
        return current->Allocate(size);
    }
    // Before the pools exist: still a header, so a later delete knows where
    // the block came from.
    if (!Fits(size)) return nullptr;
    void* raw = std::malloc(size + kHeader);
    if (!raw) return nullptr;
    *static_cast<nolt::BlockHeader*>(raw) = {nolt::kOwnerSystem, static_cast<uint32_t>(size + kHeader), 0, 0};
    return static_cast<char*>(raw) + kHeader;
}
}  // namespace

void* AllocateBlock(size_t size, size_t alignment) {
    if (alignment <= kHeader) return AllocatePlain(size);
    if (size > SIZE_MAX - alignment - kHeader) return nullptr;
    // Room for the alignment and for a second header right before the
    // aligned address that leads back to the real block.
    char* base = static_cast<char*>(AllocatePlain(size + alignment + kHeader));
    if (!base) return nullptr;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + kHeader + alignment - 1) & ~(uintptr_t(alignment) - 1);
    char* user = base + (aligned - reinterpret_cast<uintptr_t>(base));
    *HeaderOf(user) = {nolt::kOwnerAligned, static_cast<uint32_t>(user - base), 0, 0};
    return user;
}

void FreeBlock(void* pointer) { ReleaseBlock(pointer); }

}  // namespace memory
