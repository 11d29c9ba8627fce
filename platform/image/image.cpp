/*
 * Chooses a decoder by signature and prepares decoded pictures for use as textures. DecodeTexture
 * runs the whole chain: Decode, then RoundUpToPowerOfTwo on each side, then Resample if a side
 * changed. A failed decode returns before the caller's image is touched.
 */
#include "platform/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::image {

bool Decode(const uint8_t* data, size_t size, Image* out, std::string* why) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0) return DecodePng(data, size, out, why);
    if (data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return DecodeDds(data, size, out, why);
    if (why) *why = "image: bytes 0 to 7 are neither the PNG signature nor \"DDS \"";
    return false;
}

uint32_t RoundUpToPowerOfTwo(uint32_t value) {
    // 600 gives 1024, and both 0 and 1 give 1. The second loop condition stops p at the top bit;
    // another shift would make it 0 and the loop would never end.
    uint32_t p = 1;
    while (p < value && p < 0x80000000u) p <<= 1;
    return p;
}

// Both images must have non-zero sides: the source size minus one would wrap at 0.
Image Resample(const Image& source, uint32_t width, uint32_t height) {
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * height * 4);
    const float sx = float(source.width) / float(width), sy = float(source.height) / float(height);
    for (uint32_t y = 0; y < height; ++y) {
        // Maps pixel centres to pixel centres. Stretching 3 rows to 4 gives sy = 0.75, so row 1
        // samples at 1.5 * 0.75 - 0.5 = 0.625, between source rows 0 and 1.
        float fy = std::max(0.0f, (float(y) + 0.5f) * sy - 0.5f);
        // At the last row both indices are the same, which repeats the edge.
        uint32_t y0 = std::min(uint32_t(fy), source.height - 1), y1 = std::min(y0 + 1, source.height - 1);
        float ty = fy - float(y0);
        for (uint32_t x = 0; x < width; ++x) {
            float fx = std::max(0.0f, (float(x) + 0.5f) * sx - 0.5f);
            uint32_t x0 = std::min(uint32_t(fx), source.width - 1), x1 = std::min(x0 + 1, source.width - 1);
            float tx = fx - float(x0);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](uint32_t px, uint32_t py) {
                    return float(source.rgba[(size_t(py) * source.width + px) * 4 + c]);
                };
                float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
                float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
                float v = top + (bottom - top) * ty;
                out.rgba[(size_t(y) * width + x) * 4 + c] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return out;
}

bool DecodeTexture(const uint8_t* data, size_t size, Image* out, std::string* why) {
    Image image;
    if (!Decode(data, size, &image, why)) return false;
    uint32_t w = RoundUpToPowerOfTwo(image.width), h = RoundUpToPowerOfTwo(image.height);
    if (w != image.width || h != image.height) image = Resample(image, w, h);
    *out = std::move(image);
    return true;
}

}  // namespace platform::image
