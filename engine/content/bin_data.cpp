/*
 * Keeps bytes in 32-bit words with the exact byte count beside them. Copies share one storage, so
 * an Append through one shows in all, while each keeps its own offset.
 */
#include "engine/content/bin_data.h"

#include <cstring>

namespace qor {

void BinData::SharedData::Resize(uint32_t newSize) {
    // Emptied first, so the resize zeroes every word; 5 bytes take 2 words.
    words.clear();
    size = newSize;
    words.resize((static_cast<size_t>(newSize) + 3) / 4, 0u);
}

BinData::BinData() : storage_(std::make_shared<SharedData>(nullptr)) {}

BinData::BinData(uint32_t size, nolt::IAllocator* allocator)
    : allocator_(allocator), storage_(std::make_shared<SharedData>(allocator)) {
    storage_->Resize(size);
}

BinData::BinData(Words&& words, uint32_t size)
    : allocator_(words.get_allocator().pool), storage_(std::make_shared<SharedData>(std::move(words), 0)) {
    const uint64_t held = static_cast<uint64_t>(storage_->words.size()) * 4;
    // Three words hold 12 bytes: a size of 20 is cut to 12, while 10 stays.
    storage_->size = size < held ? size : static_cast<uint32_t>(held);
}

uint8_t* BinData::GetData() const {
    if (!storage_ || storage_->words.empty()) return nullptr;
    return reinterpret_cast<uint8_t*>(storage_->words.data());
}

uint32_t BinData::GetRemaining() const {
    uint32_t size = GetSize();
    // SetOffset checks nothing, so a negative offset is caught here.
    if (offset_ < 0 || static_cast<uint32_t>(offset_) >= size) return 0;
    return size - static_cast<uint32_t>(offset_);
}

bool BinData::IsCompressed() const {
    const uint8_t* d = GetData();
    return d && GetSize() >= 8 && std::memcmp(d, "COMP0100", 8) == 0;
}

bool BinData::Append(const void* source, uint32_t count) {
    if (!source || !storage_ || IsCompressed()) return false;
    const uint64_t newSize = static_cast<uint64_t>(storage_->size) + count;
    if (newSize > 0xFFFF'FFFFull) return false;
    // May move the words, so earlier GetData pointers die and source must lie outside this buffer.
    // Adding 6 bytes to 5 gives 3 words, with byte 11 left zero.
    storage_->words.resize((static_cast<size_t>(newSize) + 3) / 4, 0u);
    if (count) std::memcpy(reinterpret_cast<uint8_t*>(storage_->words.data()) + storage_->size, source, count);
    storage_->size = static_cast<uint32_t>(newSize);
    return true;
}

}  // namespace qor
