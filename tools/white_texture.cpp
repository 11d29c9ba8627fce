/*
 * Sets all four channels of each pixel to 0xff, opaque white, and encodes that.
 */
#include "tools/white_texture.h"

#include "tools/png_file.h"

namespace tools {

std::vector<uint8_t> WhiteTexturePng(uint32_t size) {
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 0xff), png;
    EncodePng(size, size, PixelLayout::kRgba, pixels.data(), &png);
    return png;
}

}  // namespace tools
