#include "engine/content/compressed_block.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "engine/content/bin_data.h"
#include "platform/compress/deflate.h"

namespace qor {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Words for n bytes, or false when the pool cannot give them.
bool MakeWords(BinData::Words& words, uint64_t count) {
    try {
        words.assign(static_cast<size_t>(count), 0u);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

bool IsCompressedBlock(const void* data) {
    return data && std::memcmp(data, "COMP0100", 8) == 0;
}

uint32_t GetCompressedBlockSize(const void* data) {
    if (!IsCompressedBlock(data)) return 0;
    return ReadU32(static_cast<const uint8_t*>(data) + 12);
}

uint64_t MaxInflatedSize(uint64_t streamLength) {
    // Deflate cannot beat about 1032:1; the slack covers tiny streams.
    return streamLength * 1032u + 1024u;
}

uint32_t DecompressBlock(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize) {
    if (!destination || !source || sourceSize < kCompressedBlockHeaderSize) return 0;
    if (!IsCompressedBlock(source)) return 0;
    const uint32_t unpacked = GetCompressedBlockSize(source);
    if (unpacked > capacity) return 0;
    if (unpacked > MaxInflatedSize(sourceSize - kCompressedBlockHeaderSize)) return 0;

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(source) + kCompressedBlockHeaderSize);
    z.avail_in = sourceSize - kCompressedBlockHeaderSize;
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = capacity;
    const int rc = inflate(&z, Z_FINISH);
    const uint32_t produced = capacity - z.avail_out;
    inflateEnd(&z);
    return rc == Z_STREAM_END ? produced : 0;
}

uint32_t CompressBlock(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize) {
    if (!destination || !source || capacity < kCompressedBlockHeaderSize) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, "COMP0100", 8);
    WriteU32(out + 8, 0);
    WriteU32(out + 12, sourceSize);

    const size_t stream = platform::compress::ZlibDeflate(source, sourceSize, out + kCompressedBlockHeaderSize,
                                                          capacity - kCompressedBlockHeaderSize, 1);
    const uint32_t total = stream ? static_cast<uint32_t>(kCompressedBlockHeaderSize + stream) : 0;
    WriteU32(out + 8, total);
    return total;
}

bool BinData::Decompress() {
    if (!IsCompressed() || GetSize() < kCompressedBlockHeaderSize) return false;
    const uint32_t unpacked = GetCompressedBlockSize(GetData());
    if (unpacked == 0) return false;
    // A header claiming more than the stream can hold is not trusted with
    // an allocation.
    if (unpacked > MaxInflatedSize(GetSize() - kCompressedBlockHeaderSize)) return false;
    const uint64_t wordCount = (static_cast<uint64_t>(unpacked) + 3) / 4;
    if (wordCount * 4 > 0xFFFF'FFFFull) return false;

    Words words{storage_->words.get_allocator()};
    if (!MakeWords(words, wordCount)) return false;
    const uint32_t capacity = static_cast<uint32_t>(wordCount * 4);
    const uint32_t produced = DecompressBlock(words.data(), capacity, GetData(), GetSize());
    // A stream that ends before the recorded size is damaged, not short.
    if (produced != unpacked) return false;
    storage_->words.swap(words);
    storage_->size = capacity;
    return true;
}

bool BinData::Compress() {
    if (IsCompressed()) return false;
    const size_t wordCount = storage_ ? storage_->words.size() : 0;
    if (wordCount == 0) return false;
    Words words{storage_->words.get_allocator()};
    if (!MakeWords(words, wordCount)) return false;
    const uint32_t capacity = static_cast<uint32_t>(wordCount * 4);
    const uint32_t total = CompressBlock(words.data(), capacity, GetData(), GetSize());
    if (total == 0) return false;
    words.resize((static_cast<size_t>(total) + 3) / 4);
    storage_->words.swap(words);
    storage_->size = static_cast<uint32_t>(storage_->words.size() * 4);
    return true;
}

}  // namespace qor
