#pragma once
#include <cstdint>

// The program's pools by index. Everything the game allocates goes through
// the main pool; loaded content through the content pool; the first pool
// holds nothing and is only shown by the heap widget.
enum PoolIndex : uint32_t {
    kSparePool = 0,
    kMainPool = 1,
    kContentPool = 2,
};

constexpr int64_t kSparePoolBudget = 128ll << 20;
constexpr int64_t kMainPoolBudget = 32ll << 20;
constexpr int64_t kContentPoolBudget = 32ll << 20;

// The entry points' first step: the three pools, then the main allocator
// over the main pool behind global new and delete.
void CreateStandardPools();
