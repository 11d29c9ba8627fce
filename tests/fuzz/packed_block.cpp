// A packed block: unpacking in place and into a fixed buffer must fail
// cleanly on anything damaged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/content/bin_data.h"
#include "engine/content/compressed_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF'0000u) return 0;
    qor::BinData b;
    b.Append(data, static_cast<uint32_t>(size));
    if (b.Decompress()) b.Compress();

    std::vector<uint8_t> out(4096);
    std::vector<uint8_t> in(data, data + size);
    qor::DecompressBlock(out.data(), static_cast<uint32_t>(out.size()), in.data(), static_cast<uint32_t>(in.size()));
    // The same bytes as a stream behind a valid header claiming the first
    // two bytes' worth of output.
    std::vector<uint8_t> framed(16 + size);
    std::memcpy(framed.data(), "COMP0100", 8);
    const uint32_t claimed = size >= 2 ? (data[0] | data[1] << 8) : 0;
    std::memcpy(framed.data() + 12, &claimed, 4);
    if (size) std::memcpy(framed.data() + 16, data, size);
    qor::BinData f;
    f.Append(framed.data(), static_cast<uint32_t>(framed.size()));
    f.Decompress();
    return 0;
}
