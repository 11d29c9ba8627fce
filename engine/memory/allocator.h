#pragma once
#include <cstddef>
#include <cstdint>

namespace nolt {

// Every block handed out by a pool carries this 16-byte header just before
// the address the caller gets. The owner is a pool index rather than a
// pointer so the header keeps its size on 64-bit.
struct BlockHeader {
    uint32_t owner;  // pool index, or one of the marks below
    uint32_t size;   // requested size + 16
    uint32_t tag;
    uint32_t line;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr uint32_t kOwnerSystem = 0xFFFF'FFF0u;   // plain heap, before the pools existed
constexpr uint32_t kOwnerAligned = 0xFFFF'FFF1u;  // over-aligned block; size holds the offset back

class IAllocator {
public:
    virtual ~IAllocator() = default;
    virtual void* AllocateTagged(size_t size, uint32_t tag, uint32_t line) = 0;
    virtual void* Allocate(size_t size) = 0;
    virtual void Free(void* pointer) = 0;
};

}  // namespace nolt
