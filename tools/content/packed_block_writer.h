#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// One packed block (16-byte header + zlib stream at level 1) holding the
// bytes, exactly as long as it needs to be. Always succeeds.
std::vector<uint8_t> PackBlock(const void* data, size_t size);
inline std::vector<uint8_t> PackBlock(const std::vector<uint8_t>& bytes) {
    return PackBlock(bytes.data(), bytes.size());
}

}  // namespace tools
