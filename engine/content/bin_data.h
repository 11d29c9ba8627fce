#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/memory/allocator.h"

namespace qor {

// Allocator adapter so a buffer's words live on the buffer's own pool
// (operator new when it has none).
template <class T>
struct PoolAllocator {
    using value_type = T;
    nolt::IAllocator* pool = nullptr;
    PoolAllocator() = default;
    explicit PoolAllocator(nolt::IAllocator* p) : pool(p) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& o) : pool(o.pool) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t) {
        if (pool)
            pool->Free(p);
        else
            ::operator delete(p);
    }
    // Growing without a value leaves the new words unset, so a buffer about
    // to be overwritten whole (an unpacked block) is not cleared first.
    // Every other resize passes its zero explicitly.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const PoolAllocator<U>& o) const {
        return pool == o.pool;
    }
};

template <class T>
T* PoolAllocator<T>::allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = pool ? pool->Allocate(n * sizeof(T)) : ::operator new(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
}

// The byte buffer of the program. Copies share the storage, which is kept
// 4-byte aligned and zero-padded to a whole word.
class BinData {
public:
    using Words = std::vector<uint32_t, PoolAllocator<uint32_t>>;
    struct SharedData {
        explicit SharedData(nolt::IAllocator* a) : words(PoolAllocator<uint32_t>(a)) {}
        SharedData(Words&& w, uint32_t s) : size(s), words(std::move(w)) {}
        uint32_t size = 0;
        Words words;
        void Resize(uint32_t newSize);
    };

    BinData();
    BinData(uint32_t size, nolt::IAllocator* allocator);
    // Takes over words already filled (a file read straight into them); the
    // size is cut to what they hold, and bytes past it up to the word end
    // must be zero.
    BinData(Words&& words, uint32_t size);
    BinData(const BinData&) = default;
    BinData& operator=(const BinData&) = default;
    virtual ~BinData() = default;

    uint8_t* GetData() const;
    uint8_t* GetCurrentPointer() const { return GetData() ? GetData() + offset_ : nullptr; }
    uint32_t GetSize() const { return storage_ ? storage_->size : 0; }
    // Bytes from the offset to the end (0 when the offset is past the end).
    uint32_t GetRemaining() const;
    int32_t GetOffset() const { return offset_; }
    void SetOffset(int32_t offset) { offset_ = offset; }
    nolt::IAllocator* GetAllocator() const { return allocator_; }

    bool Append(const void* source, uint32_t count);
    bool Write8(const void* record) { return Append(record, 8); }
    bool Write24(const void* record) { return Append(record, 24); }
    bool Write96(const void* record) { return Append(record, 96); }
    bool Write104(const void* record) { return Append(record, 104); }

    // True when the data starts with a packed-block header.
    bool IsCompressed() const;
    // Unpack or pack the whole buffer in place (compressed_block.cpp).
    bool Decompress();
    bool Compress();
    // Replaces the bytes by the contents of a packed block held elsewhere,
    // inflated straight into new words on this buffer's pool: the recorded
    // size rounded up to whole words, pad bytes zero. False, leaving the
    // buffer as it was, when the block is damaged.
    bool AssignUnpacked(const void* block, uint32_t blockSize);

private:
    nolt::IAllocator* allocator_ = nullptr;
    std::shared_ptr<SharedData> storage_;
    int32_t offset_ = 0;
};

}  // namespace qor
