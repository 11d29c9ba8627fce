#pragma once
#include <cstdint>

namespace qor {

// The 16-byte header in front of one zlib stream. The total size is written
// but never trusted: readers take the packed length from whatever holds the
// block (buffer size, archive entry size).
struct CompressedBlockHeader {
    char tag[4];         // "COMP"
    char version[4];     // "0100"
    uint32_t totalSize;  // 16 + stream length
    uint32_t unpackedSize;
};
static_assert(sizeof(CompressedBlockHeader) == 16);

constexpr uint32_t kCompressedBlockHeaderSize = 16;

// True when the pointer starts with "COMP" "0100". The caller guarantees at
// least 8 readable bytes.
bool IsCompressedBlock(const void* data);
// The recorded unpacked size; 0 when the data is not a packed block.
uint32_t GetCompressedBlockSize(const void* data);
// Most bytes a deflate stream of this length can possibly inflate to. A
// header claiming more is lying, so nobody allocates for it.
uint64_t MaxInflatedSize(uint64_t streamLength);
// Bytes produced, 0 on any failure (a stream that does not reach its end
// included).
uint32_t DecompressBlock(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize);
// Total block size written (header included), 0 when it does not fit.
uint32_t CompressBlock(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize);

}  // namespace qor
