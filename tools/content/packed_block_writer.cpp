/*
 * Compresses bytes into one block by sizing a buffer for the worst case, then trimming it to the
 * length reported.
 */
#include "tools/content/packed_block_writer.h"

#include <stdexcept>

#include "engine/content/compressed_block.h"
#include "platform/compress/deflate.h"

namespace tools {

std::vector<uint8_t> PackBlock(const void* data, size_t size) {
    if (size > 0x7FFF'0000u) throw std::length_error("packed block too large");
    static const uint8_t empty = 0;
    // An empty vector may give a null pointer, so the compressor gets a valid address instead.
    if (!data) data = &empty;
    std::vector<uint8_t> out(qor::kCompressedBlockHeaderSize + platform::compress::DeflateZlibBound(size) + 64);
    const uint32_t total =
        qor::CompressBlock(out.data(), static_cast<uint32_t>(out.size()), data, static_cast<uint32_t>(size));
    if (total == 0) throw std::runtime_error("packing failed");
    out.resize(total);
    return out;
}

}  // namespace tools
