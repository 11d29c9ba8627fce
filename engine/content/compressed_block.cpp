#include "engine/content/compressed_block.h"

#include <cstring>
#include <new>

#include "engine/content/bin_data.h"
#include "platform/compress/deflate.h"
#include "platform/compress/inflate.h"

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

// `count` words, or false when the pool cannot give them. Unset words are
// left as they come: only for buffers that are written whole.
bool MakeWords(BinData::Words& words, uint64_t count, bool zeroed) {
    try {
        if (zeroed)
            words.assign(static_cast<size_t>(count), 0u);
        else
            words.resize(static_cast<size_t>(count));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// Zero bytes a block may be followed by: a buffer packed in place pads to a
// whole word, and a replay chunk pads its block to 16 bytes.
constexpr uint32_t kMaxBlockPad = 16;

// Bytes of the stream behind the header. Zero padding after the recorded
// total is not part of the stream; anything else after the stream is damage.
uint32_t StreamLength(const uint8_t* block, uint32_t blockSize) {
    const uint32_t recorded = ReadU32(block + 8);
    if (recorded >= kCompressedBlockHeaderSize && recorded < blockSize && blockSize - recorded < kMaxBlockPad) {
        bool zeros = true;
        for (uint32_t i = recorded; i < blockSize; ++i) zeros = zeros && block[i] == 0;
        if (zeros) return recorded - kCompressedBlockHeaderSize;
    }
    return blockSize - kCompressedBlockHeaderSize;
}

}  // namespace

bool IsCompressedBlock(const void* data) { return data && std::memcmp(data, "COMP0100", 8) == 0; }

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
    const auto* block = static_cast<const uint8_t*>(source);
    const uint32_t streamLength = StreamLength(block, sourceSize);
    if (unpacked > MaxInflatedSize(streamLength)) return 0;
    // Straight into the caller's buffer: the size is known, so the whole
    // stream inflates in one call, and one that gives fewer or more bytes
    // than recorded fails.
    const bool ok =
        platform::compress::InflateZlib(block + kCompressedBlockHeaderSize, streamLength, destination, unpacked);
    return ok ? unpacked : 0;
}

uint32_t CompressBlock(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize) {
    if (!destination || !source || capacity < kCompressedBlockHeaderSize) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, "COMP0100", 8);
    WriteU32(out + 8, 0);
    WriteU32(out + 12, sourceSize);
    const size_t stream = platform::compress::DeflateZlib(source, sourceSize, out + kCompressedBlockHeaderSize,
                                                          capacity - kCompressedBlockHeaderSize);
    const uint32_t total = stream ? static_cast<uint32_t>(kCompressedBlockHeaderSize + stream) : 0;
    WriteU32(out + 8, total);
    return total;
}

bool BinData::AssignUnpacked(const void* block, uint32_t blockSize) {
    if (!block || blockSize < kCompressedBlockHeaderSize || !IsCompressedBlock(block)) return false;
    const uint32_t unpacked = GetCompressedBlockSize(block);
    if (unpacked == 0) return false;
    // A header claiming more than the stream can hold is not trusted with
    // an allocation.
    if (unpacked > MaxInflatedSize(blockSize - kCompressedBlockHeaderSize)) return false;
    const uint64_t wordCount = (static_cast<uint64_t>(unpacked) + 3) / 4;
    if (wordCount * 4 > 0xFFFF'FFFFull) return false;

    if (!storage_) storage_ = std::make_shared<SharedData>(allocator_);
    Words words{storage_->words.get_allocator()};
    if (!MakeWords(words, wordCount, false)) return false;
    // The stream fills every byte but the pad, which stays zero.
    words.back() = 0;
    const uint32_t capacity = static_cast<uint32_t>(wordCount * 4);
    // A stream that ends before the recorded size is damaged, not short.
    if (DecompressBlock(words.data(), capacity, block, blockSize) != unpacked) return false;
    storage_->words.swap(words);
    storage_->size = capacity;
    return true;
}

bool BinData::Decompress() {
    if (!IsCompressed()) return false;
    return AssignUnpacked(GetData(), GetSize());
}

bool BinData::Compress() {
    if (IsCompressed()) return false;
    const size_t wordCount = storage_ ? storage_->words.size() : 0;
    if (wordCount == 0) return false;
    Words words{storage_->words.get_allocator()};
    if (!MakeWords(words, wordCount, true)) return false;
    const uint32_t capacity = static_cast<uint32_t>(wordCount * 4);
    const uint32_t total = CompressBlock(words.data(), capacity, GetData(), GetSize());
    if (total == 0) return false;
    words.resize((static_cast<size_t>(total) + 3) / 4);
    storage_->words.swap(words);
    storage_->size = static_cast<uint32_t>(storage_->words.size() * 4);
    return true;
}

}  // namespace qor
