/*
 * Turns 8-bit pixel rows into PNG bytes through libpng's simplified interface, and joins that
 * encoder and platform::image's decoder to whole-file writes and reads. Both file helpers stop at
 * their first failing step and return false.
 */
#include "tools/png_file.h"

#include <png.h>

#include <cstring>

#include "tools/file_bytes.h"

namespace tools {

bool EncodePng(uint32_t width, uint32_t height, PixelLayout layout, const uint8_t* pixels, std::vector<uint8_t>* out) {
    if (!pixels || !out || width == 0 || height == 0) return false;
    // The simplified interface keeps libpng's longjmp inside libpng.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = layout == PixelLayout::kRgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This pass has no output buffer and just finds the size needed. The second pass sets size to
    // the bytes written, which the last resize keeps. Stride 0 means rows without padding.
    if (!png_image_write_get_memory_size(png, size, 0, pixels, 0, nullptr)) return false;
    out->resize(size);
    if (!png_image_write_to_memory(&png, out->data(), &size, 0, pixels, 0, nullptr)) return false;
    out->resize(size);
    return true;
}

bool WritePngFile(const std::string& path, uint32_t width, uint32_t height, PixelLayout layout, const uint8_t* pixels) {
    std::vector<uint8_t> png;
    return EncodePng(width, height, layout, pixels, &png) && WriteFileBytes(path, png);
}

bool ReadPngFile(const std::string& path, platform::image::Image* out) {
    std::vector<uint8_t> bytes;
    return ReadFileBytes(path, &bytes) && platform::image::DecodePng(bytes.data(), bytes.size(), out);
}

}  // namespace tools
