#pragma once
#include <cstdint>
#include <vector>

namespace tools {

// A plain white square as PNG bytes ("white_texture.png" of the content set).
std::vector<uint8_t> WhiteTexturePng(uint32_t size = 8);

}  // namespace tools
