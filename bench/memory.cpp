// Pool allocation against plain malloc/free of the same sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/memory/app_allocator.h"

namespace {

// The list is built once, on the first call, from a fixed seed, so both benchmarks request the
// same sizes in the same order.
const std::vector<size_t>& Sizes() {
    static const std::vector<size_t> sizes = [] {
        std::vector<size_t> s;
        unsigned x = 1;
        for (int i = 0; i < 256; ++i) {
            // Unsigned arithmetic wraps, so overflow is well defined. The size comes from the high
            // bits because the low bits of such a generator repeat quickly. First step: x =
            // 1103527590, x >> 16 = 16838, 16838 % 248 = 222, size 230.
            x = x * 1103515245u + 12345u;
            s.push_back(8 + (x >> 16) % 248);  // 8..255 bytes, like tasks and list nodes
        }
        return s;
    }();
    return sizes;
}

// Both sides run this same loop; only the allocate and free calls differ.
template <class Allocate, class Free>
void AllocateThenFree(benchmark::State& state, Allocate allocate, Free free) {
    const std::vector<size_t>& sizes = Sizes();
    std::vector<void*> blocks(sizes.size());
    for (auto _ : state) {
        // All 256 blocks are live together before the first is freed, and they are freed in the
        // order they were allocated.
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = allocate(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks) free(b);
        benchmark::ClobberMemory();
    }
    // One item is one allocate and free pair.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blocks.size()));
}

void BM_PoolAllocateFree(benchmark::State& state) {
    CreateAppAllocator(1, 32ll << 20);
    MainAllocator main(GetAppAllocator(1));
    AllocateThenFree(
        state, [&main](size_t size) { return main.Allocate(size); }, [&main](void* p) { main.Free(p); });
}
BENCHMARK(BM_PoolAllocateFree);

void BM_MallocFree(benchmark::State& state) {
    AllocateThenFree(
        state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_MallocFree);

}  // namespace
