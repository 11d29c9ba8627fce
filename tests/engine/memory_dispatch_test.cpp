/*
 * Checks that allocations through a pool or through a MainAllocator in front of it end in the
 * pool's AllocateTagged, also when a subclass replaces it. The tests read the 16-byte header in
 * front of each block and the pool's counters.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/memory/app_allocator.h"

namespace {

// A pool that tags every block it hands out, to see that the fast paths
// for plain pools never bypass a replaced AllocateTagged.
class TaggingPool : public AppAllocator {
public:
    TaggingPool() : AppAllocator(7) {}
    // Replaces the caller's tag with a fixed one and keeps the line, so a block that came by
    // another way shows a different tag.
    void* AllocateTagged(size_t size, uint32_t, uint32_t line) override {
        ++calls;
        return AppAllocator::AllocateTagged(size, 0x4D41524B, line);
    }
    int calls = 0;
};

// p must be a live block from a pool, as the header is read from the 16 bytes before it.
uint32_t TagOf(void* p) { return reinterpret_cast<nolt::BlockHeader*>(static_cast<char*>(p) - 16)->tag; }

TEST(AllocatorDispatch, ReplacedAllocateTaggedSeesEveryRequest) {
    TaggingPool pool;
    MainAllocator main(&pool);
    struct Case {
        const char* how;
        void* (*allocate)(TaggingPool&, MainAllocator&);
    };
    // clang-format off
    const Case cases[] = {
        {"pool Allocate", [](TaggingPool& p, MainAllocator&) { return p.Allocate(40); }},
        {"pool through its base", [](TaggingPool& p, MainAllocator&) { return static_cast<AppAllocator&>(p).Allocate(40); }},
        {"main Allocate", [](TaggingPool&, MainAllocator& m) { return m.Allocate(40); }},
        {"main AllocateTagged", [](TaggingPool&, MainAllocator& m) { return m.AllocateTagged(40, 1, 2); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int before = pool.calls;
        void* p = c.allocate(pool, main);
        ASSERT_NE(p, nullptr);
        // Exactly one more: no bypass, and no second pass through the override.
        EXPECT_EQ(pool.calls, before + 1);
        EXPECT_EQ(TagOf(p), 0x4D41524Bu);
        EXPECT_EQ(pool.GetBlockCount(), 1);
        // 40 requested bytes plus the 16-byte header.
        EXPECT_EQ(pool.GetBytesInUse(), 56);
        pool.Free(p);
        EXPECT_EQ(pool.GetBlockCount(), 0);
    }
}

TEST(AllocatorDispatch, PlainTargetKeepsTagAndLineThroughMain) {
    CreateAppAllocator(6, 1 << 20);
    AppAllocator* pool = GetAppAllocator(6);
    MainAllocator main(pool);
    void* p = main.AllocateTagged(24, 0x54455354, 99);
    ASSERT_NE(p, nullptr);
    auto* header = reinterpret_cast<nolt::BlockHeader*>(static_cast<char*>(p) - 16);
    EXPECT_EQ(header->owner, 6u);
    EXPECT_EQ(header->size, 40u);
    EXPECT_EQ(header->tag, 0x54455354u);
    EXPECT_EQ(header->line, 99u);
    EXPECT_EQ(pool->GetBytesInUse(), 40);
    main.Free(p);
    EXPECT_EQ(pool->GetBlockCount(), 0);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    // Freeing lowers the bytes in use but not the peak, which stays at 24 + 16 = 40.
    EXPECT_EQ(pool->GetPeakBytes(), 40);
}

}  // namespace
