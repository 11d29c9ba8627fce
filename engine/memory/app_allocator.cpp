#include "engine/memory/app_allocator.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <typeinfo>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_POISON_CACHE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_POISON_CACHE 1
#endif
#endif
#ifdef KORVANE_POISON_CACHE
#include <sanitizer/asan_interface.h>
#endif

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

// A mark of the calling thread: no two live threads share its address.
thread_local char t_threadMark;

// Freed small blocks are kept per thread by size, last in first out, and
// handed out again without the system heap, whose own per-thread cache
// holds only a few blocks of each size: the churn of tasks and list nodes
// overflows it. A block's system allocation is its whole size rounded up to
// 16 bytes, so every block of a class fits every request of that class.
constexpr size_t kClassBytes = 16;
constexpr size_t kCachedClasses = 33;  // whole sizes up to 512 bytes
constexpr uint32_t kCacheDepth = 64;   // blocks kept per class

struct BlockCache {
    void* heads[kCachedClasses];
    uint32_t counts[kCachedClasses];
    enum State : uint8_t { kUnused, kOpen, kClosed } state;
};
// Constant-initialised and trivially destroyed, so reaching it costs no
// check; CacheCloser empties it when the thread ends.
thread_local BlockCache t_cache;

size_t ClassOf(size_t total) { return (total + kClassBytes - 1) / kClassBytes; }

// Under AddressSanitizer a cached block stays poisoned, so a use after free
// is still reported.
void Poison(void* block, size_t bytes) {
#ifdef KORVANE_POISON_CACHE
    ASAN_POISON_MEMORY_REGION(block, bytes);
#else
    (void)block, (void)bytes;
#endif
}

void Unpoison(void* block, size_t bytes) {
#ifdef KORVANE_POISON_CACHE
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
    (void)block, (void)bytes;
#endif
}

void CloseCache() {
    BlockCache& cache = t_cache;
    // Whatever the rest of the thread's end frees goes straight to the heap.
    cache.state = BlockCache::kClosed;
    for (size_t c = 0; c < kCachedClasses; ++c) {
        while (void* block = cache.heads[c]) {
            Unpoison(block, c * kClassBytes);
            cache.heads[c] = *static_cast<void**>(block);
            std::free(block);
        }
        cache.counts[c] = 0;
    }
}

struct CacheCloser {
    ~CacheCloser() { CloseCache(); }
};

// A system allocation of `total` bytes, from the cache when it can.
void* TakeBlock(size_t total) {
    const size_t c = ClassOf(total);
    if (c >= kCachedClasses) return std::malloc(total);
    BlockCache& cache = t_cache;
    if (void* block = cache.heads[c]) {
        Unpoison(block, c * kClassBytes);
        cache.heads[c] = *static_cast<void**>(block);
        --cache.counts[c];
        return block;
    }
    return std::malloc(c * kClassBytes);
}

// Gives back a block that TakeBlock handed out for `total` bytes.
void GiveBlock(void* block, size_t total) {
    const size_t c = ClassOf(total);
    if (c < kCachedClasses) {
        BlockCache& cache = t_cache;
        if (cache.state == BlockCache::kUnused) {
            static thread_local CacheCloser closer;
            (void)closer;
            cache.state = BlockCache::kOpen;
        }
        if (cache.state == BlockCache::kOpen && cache.counts[c] < kCacheDepth) {
            *static_cast<void**>(block) = cache.heads[c];
            cache.heads[c] = block;
            ++cache.counts[c];
            Poison(block, c * kClassBytes);
            return;
        }
    }
    std::free(block);
}

}  // namespace

[[gnu::always_inline]] inline bool AppAllocator::IsOwnerThread() {
    const void* self = &t_threadMark;
    const void* owner = owner_.load(kRelaxed);
    if (owner == self) return true;
    if (owner) return false;
    // The first allocation claims the pool; a thread that loses the race counts as any other.
    return owner_.compare_exchange_strong(owner, self, kRelaxed) || owner == self;
}

[[gnu::always_inline]] inline void AppAllocator::CountAllocation(int64_t total) {
    if (IsOwnerThread()) {
        // Single writer: plain loads and stores, no locked instruction.
        owned_.blocks.store(owned_.blocks.load(kRelaxed) + 1, kRelaxed);
        const int64_t mine = owned_.bytes.load(kRelaxed) + total;
        owned_.bytes.store(mine, kRelaxed);
        const int64_t now = mine + shared_.bytes.load(kRelaxed);
        if (now > owned_.peak.load(kRelaxed)) owned_.peak.store(now, kRelaxed);
        return;
    }
    shared_.blocks.fetch_add(1, kRelaxed);
    const int64_t now = shared_.bytes.fetch_add(total, kRelaxed) + total + owned_.bytes.load(kRelaxed);
    int64_t peak = shared_.peak.load(kRelaxed);
    while (now > peak && !shared_.peak.compare_exchange_weak(peak, now, kRelaxed)) {}
}

[[gnu::always_inline]] inline void AppAllocator::CountFree(int64_t total) {
    if (owner_.load(kRelaxed) == &t_threadMark) {
        owned_.blocks.store(owned_.blocks.load(kRelaxed) - 1, kRelaxed);
        owned_.bytes.store(owned_.bytes.load(kRelaxed) - total, kRelaxed);
        return;
    }
    shared_.blocks.fetch_sub(1, kRelaxed);
    shared_.bytes.fetch_sub(total, kRelaxed);
}

[[gnu::always_inline]] inline void* AppAllocator::AllocateCounted(size_t size, uint32_t tag, uint32_t line) {
    if (!Fits(size)) return nullptr;
    const uint32_t total = static_cast<uint32_t>(size + kHeader);
    void* raw = TakeBlock(total);
    if (!raw) return nullptr;
    auto* h = static_cast<nolt::BlockHeader*>(raw);
    *h = {index_, total, tag, line};
    CountAllocation(total);
    return static_cast<char*>(raw) + kHeader;
}

void* AppAllocator::AllocateTagged(size_t size, uint32_t tag, uint32_t line) {
    return AllocateCounted(size, tag, line);
}

void* AppAllocator::Allocate(size_t size) {
    // A derived pool may replace AllocateTagged; it must see every request.
    if (IsPlainPool(this)) return AllocateCounted(size, 0, 0);
    return AllocateTagged(size, 0, 0);
}

[[gnu::always_inline]] inline void AppAllocator::FreeCounted(void* pointer) {
    nolt::BlockHeader* h = HeaderOf(pointer);
    const uint32_t total = h->size;
    CountFree(total);
    GiveBlock(h, total);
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
        if (&typeid(*current) == &typeid(MainAllocator))
            return static_cast<MainAllocator*>(current)->MainAllocator::Allocate(size);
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

size_t CachedBlockCount() {
    size_t n = 0;
    for (uint32_t count : t_cache.counts) n += count;
    return n;
}

}  // namespace memory
