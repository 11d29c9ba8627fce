#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/memory/app_allocator.h"

namespace {

// Keeps the optimiser from removing a new/delete pair.
template <class T>
T* Keep(T* p) {
    // The empty assembly takes the pointer as input and claims to touch memory, so the compiler
    // must assume that the block is used.
    asm volatile("" : : "g"(p) : "memory");
    return p;
}

// Pools live for the whole process, so each test takes its own slot.
AppAllocator* Pool(uint32_t index) {
    // The result is ignored because slot 8 is requested by several tests; the lookup below decides
    // what the caller gets.
    CreateAppAllocator(index, 1 << 20);
    return GetAppAllocator(index);
}

TEST(AppAllocator, CountsBlocksHeadersAndPeak) {
    AppAllocator* pool = Pool(10);
    ASSERT_NE(pool, nullptr);
    void* p = pool->Allocate(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool->GetBlockCount(), 1);
    // Bytes in use include the header: 100 + 16 = 116.
    EXPECT_EQ(pool->GetBytesInUse(), 116);
    EXPECT_EQ(pool->GetPeakBytes(), 116);
    auto* header = reinterpret_cast<nolt::BlockHeader*>(static_cast<char*>(p) - 16);
    EXPECT_EQ(header->owner, 10u);
    EXPECT_EQ(header->size, 116u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    pool->Free(p);
    EXPECT_EQ(pool->GetBlockCount(), 0);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    EXPECT_EQ(pool->GetPeakBytes(), 116);
    // Freeing null must not count as a free, or the block count would drop to -1.
    pool->Free(nullptr);
    EXPECT_EQ(pool->GetBlockCount(), 0);
}

TEST(AppAllocator, TaggedAllocationRecordsTagAndLine) {
    AppAllocator* pool = Pool(11);
    void* p = pool->AllocateTagged(8, 0x54455354, 42);
    auto* header = reinterpret_cast<nolt::BlockHeader*>(static_cast<char*>(p) - 16);
    EXPECT_EQ(header->tag, 0x54455354u);
    EXPECT_EQ(header->line, 42u);
    pool->Free(p);
}

TEST(AppAllocator, PoolTableAndBudget) {
    // Slot 16 is refused while slot 15 is used further down, so 15 is the last valid index.
    EXPECT_FALSE(CreateAppAllocator(16, 100));
    EXPECT_EQ(GetAppAllocator(16), nullptr);
    AppAllocator* pool = Pool(12);
    EXPECT_EQ(pool->GetBudget(), 1 << 20);
    // A refused budget must leave the earlier one in force.
    EXPECT_FALSE(pool->SetBudget(5));
    EXPECT_EQ(pool->GetBudget(), 1 << 20);
}

TEST(AppAllocator, ImpossibleSizeFailsWithoutTouchingCounters) {
    AppAllocator* pool = Pool(13);
    // Adding the 16 header bytes wraps around to 11, so an unchecked sum would look like a tiny
    // request.
    EXPECT_EQ(pool->Allocate(SIZE_MAX - 4), nullptr);
    EXPECT_EQ(pool->Allocate(size_t(1) << 40), nullptr);  // beyond the header's 32-bit size
    EXPECT_EQ(pool->GetBlockCount(), 0);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
}

TEST(AppAllocator, CountersStayExactAcrossThreads) {
    AppAllocator* pool = Pool(14);
    auto work = [pool] {
        std::vector<void*> blocks;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) blocks.push_back(pool->Allocate(24));
            for (void* b : blocks) pool->Free(b);
            // Without this the next round would free the same pointers again.
            blocks.clear();
        }
    };
    std::thread a(work), b(work);
    // Reading the counters while the workers run must be race-free.
    int64_t maxSeen = 0;
    for (int i = 0; i < 1000; ++i) maxSeen = std::max(maxSeen, pool->GetBytesInUse());
    a.join();
    b.join();
    EXPECT_EQ(pool->GetBlockCount(), 0);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    // Each worker holds at most 50 blocks of 24 + 16 = 40 bytes, so two workers never exceed 4000.
    // The samples may miss the high points, hence only an upper bound.
    EXPECT_LE(maxSeen, 100 * 40);
    // A single worker already has 50 live blocks at the end of each filling loop, so the peak
    // reaches at least 2000 however the threads interleave.
    EXPECT_GE(pool->GetPeakBytes(), 50 * 40);
}

// The first thread to allocate from a pool counts without locked
// instructions and every other thread through shared counters: whichever
// thread allocates or frees a block, the sums and the peak stay exact.
TEST(AppAllocator, CountsStayExactWhicheverThreadAllocatesAndFrees) {
    const struct {
        const char* what;
        bool allocateOnOther;
        bool freeOnOther;
    } cases[] = {
        {"the first thread frees what another allocated", true, false},
        {"another thread frees what the first allocated", false, true},
        {"another thread allocates and frees", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppAllocator pool(3);
        void* first = pool.Allocate(100);  // this thread becomes the pool's first
        void* block = nullptr;
        auto allocate = [&] { block = pool.Allocate(50); };
        if (c.allocateOnOther)
            std::thread(allocate).join();
        else
            allocate();
        EXPECT_EQ(pool.GetBlockCount(), 2);
        EXPECT_EQ(pool.GetBytesInUse(), 116 + 66);
        EXPECT_EQ(pool.GetPeakBytes(), 116 + 66);
        auto release = [&] { pool.Free(block); };
        if (c.freeOnOther)
            std::thread(release).join();
        else
            release();
        EXPECT_EQ(pool.GetBlockCount(), 1);
        EXPECT_EQ(pool.GetBytesInUse(), 116);
        pool.Free(first);
        EXPECT_EQ(pool.GetBlockCount(), 0);
        EXPECT_EQ(pool.GetBytesInUse(), 0);
        EXPECT_EQ(pool.GetPeakBytes(), 116 + 66);
    }
}

// Freed small blocks stay with their thread for the next request of their
// rounded size. Each case runs on a thread of its own, whose cache starts
// empty.
TEST(AppAllocator, KeepsFreedSmallBlocksForTheirThread) {
    const struct {
        const char* what;
        size_t size;   // of the blocks freed
        size_t frees;  // blocks freed one after another
        size_t kept;   // of them kept
        size_t next;   // the request after the frees
        bool reused;   // it gets the last block kept
    } cases[] = {
        {"a freed block serves the next request of its size", 100, 1, 1, 100, true},
        {"and of any size that rounds to the same 16 bytes", 40, 1, 1, 48, true},
        {"a size that rounds elsewhere leaves it kept", 40, 1, 1, 49, false},
        {"a block of more than 512 bytes goes back to the heap", 497, 1, 0, 497, false},
        {"at most 64 blocks of one size are kept", 100, 70, 64, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::thread([&c] {
            AppAllocator pool(4);
            std::vector<void*> blocks;
            for (size_t i = 0; i < c.frees; ++i) blocks.push_back(pool.Allocate(c.size));
            const size_t before = memory::CachedBlockCount();
            for (void* b : blocks) pool.Free(b);
            EXPECT_EQ(memory::CachedBlockCount(), before + c.kept);
            void* next = pool.Allocate(c.next);
            if (c.reused) {
                EXPECT_EQ(next, blocks[c.kept - 1]);
            }
            EXPECT_EQ(memory::CachedBlockCount(), before + c.kept - (c.reused ? 1 : 0));
            EXPECT_EQ(pool.GetBlockCount(), 1);
            EXPECT_EQ(pool.GetBytesInUse(), static_cast<int64_t>(c.next + 16));
            pool.Free(next);
        }).join();
    }
}

TEST(MainAllocator, FreesThroughTheBlocksOwnPool) {
    AppAllocator* target = Pool(15);
    AppAllocator* other = Pool(9);
    MainAllocator main(target);
    void* fromOther = other->Allocate(32);
    void* fromMain = main.Allocate(32);
    EXPECT_EQ(target->GetBlockCount(), 1);
    EXPECT_EQ(other->GetBlockCount(), 1);
    main.Free(fromOther);  // goes back to its own pool, not the target
    EXPECT_EQ(other->GetBlockCount(), 0);
    EXPECT_EQ(target->GetBlockCount(), 1);
    main.Free(fromMain);
    EXPECT_EQ(target->GetBlockCount(), 0);
    MainAllocator none(nullptr);
    EXPECT_EQ(none.Allocate(8), nullptr);
}

// Expects a non-null payload pointer from a pool, allocated with 16-byte alignment.
nolt::BlockHeader* HeaderOf(void* p) { return reinterpret_cast<nolt::BlockHeader*>(static_cast<char*>(p) - 16); }

TEST(MainAllocatorInstall, FirstPoolStaysTheTargetAndItsBlocksItsOwn) {
    AppAllocator* pool = Pool(8);
    AppAllocator* other = Pool(5);
    ASSERT_TRUE(InstallMainAllocator(pool));
    nolt::IAllocator* main = GetCurrentAllocator();
    ASSERT_NE(main, nullptr);
    // Slot 8 is shared, so the final check compares with this count instead of 0.
    const int64_t before = pool->GetBlockCount();
    void* handedOut = memory::AllocateBlock(24, 16);
    ASSERT_NE(handedOut, nullptr);
    EXPECT_EQ(HeaderOf(handedOut)->owner, 8u);

    // Both refusals must leave the current allocator and its target as they were.
    EXPECT_FALSE(InstallMainAllocator(other));
    EXPECT_FALSE(InstallMainAllocator(nullptr));
    EXPECT_EQ(GetCurrentAllocator(), main);
    EXPECT_EQ(static_cast<MainAllocator*>(main)->GetTarget(), pool);
    void* next = memory::AllocateBlock(24, 16);
    EXPECT_EQ(HeaderOf(next)->owner, 8u);
    memory::FreeBlock(next);
    EXPECT_EQ(other->GetBlockCount(), 0);

    // The block from before the refused call still goes back to its pool.
    memory::FreeBlock(handedOut);
    EXPECT_EQ(pool->GetBlockCount(), before);

    // Installing the same pool again makes the main allocator current again.
    SetCurrentAllocator(nullptr);
    EXPECT_TRUE(InstallMainAllocator(pool));
    EXPECT_EQ(GetCurrentAllocator(), main);
}

TEST(MainAllocatorInstall, BlocksFromBeforeThePoolsAreFreedAfterThem) {
    AppAllocator* pool = Pool(8);
    const struct {
        const char* what;
        size_t alignment;
    } cases[] = {{"plain", 16}, {"over-aligned", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As at process start, whatever ran before this test.
        SetCurrentAllocator(nullptr);
        void* early = memory::AllocateBlock(40, c.alignment);
        ASSERT_TRUE(InstallMainAllocator(pool));
        ASSERT_NE(early, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(early) % c.alignment, 0u);
        // Read after the install and right before the free, so only the free can change them.
        const int64_t blocks = pool->GetBlockCount();
        const int64_t bytes = pool->GetBytesInUse();
        memory::FreeBlock(early);
        EXPECT_EQ(pool->GetBlockCount(), blocks);
        EXPECT_EQ(pool->GetBytesInUse(), bytes);
    }
}

TEST(GlobalNew, RoutesEveryFormThroughTheCurrentAllocator) {
#ifndef KORVANE_REPLACE_NEW
    GTEST_SKIP() << "global new is left to the runtime in this build";
#else
    AppAllocator* pool = Pool(8);
    ASSERT_TRUE(InstallMainAllocator(pool));
    ASSERT_EQ(static_cast<MainAllocator*>(GetCurrentAllocator())->GetTarget(), pool);
    // A block from before the pools were installed must still free cleanly.
    SetCurrentAllocator(nullptr);
    int* early = Keep(new int(7));
    ASSERT_TRUE(InstallMainAllocator(pool));
    int64_t before = pool->GetBlockCount();
    int64_t bytesBefore = pool->GetBytesInUse();
    // Alignment above the default makes new and delete choose their aligned overloads.
    struct alignas(64) Wide {
        char c[64];
    };
    auto* one = Keep(new int(1));
    auto* many = Keep(new int[10]);
    auto* wide = Keep(new Wide);
    auto* quiet = Keep(new (std::nothrow) char[5]);
    // Read before any assertion: a failing one allocates its message.
    const bool wideAligned = reinterpret_cast<uintptr_t>(wide) % 64 == 0;
    const int64_t blocksDuring = pool->GetBlockCount();
    const int64_t bytesDuring = pool->GetBytesInUse();
    delete Keep(one);
    delete[] Keep(many);
    delete Keep(wide);
    delete[] Keep(quiet);
    delete Keep(early);
    int* nothing = Keep<int>(nullptr);
    delete nothing;
    const int64_t blocksAfter = pool->GetBlockCount();
    const int64_t bytesAfter = pool->GetBytesInUse();
    EXPECT_TRUE(wideAligned);
    // The early int was allocated with no current allocator, so only the four later blocks count.
    EXPECT_EQ(blocksDuring, before + 4);
    // The sum is 20 + 56 + 160 + 21 = 257 bytes; the over-aligned block costs 96 bytes beyond its
    // 64 of payload.
    EXPECT_EQ(bytesDuring, bytesBefore + (4 + 16) + (40 + 16) + (64 + 64 + 16 + 16) + (5 + 16));
    EXPECT_EQ(blocksAfter, before);
    EXPECT_EQ(bytesAfter, bytesBefore);
#endif
}

}  // namespace
