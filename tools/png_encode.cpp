/*
 * Encodes RGBA pixels as PNG in memory with libpng's simplified interface and moves whole files
 * between disk and byte vectors. WhiteTexturePng feeds a generated square through the same
 * encoder.
 */
#include "tools/png_encode.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace tools {

bool EncodePng(uint32_t width, uint32_t height, const uint8_t* rgba, std::vector<uint8_t>* out) {
    if (!rgba || !out || width == 0 || height == 0) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Measures first, so the buffer can be sized before the real write. Row stride 0 means tightly
    // packed rows: width 3 takes 12 bytes.
    if (!png_image_write_get_memory_size(png, size, 0, rgba, 0, nullptr)) return false;
    out->resize(size);
    if (!png_image_write_to_memory(&png, out->data(), &size, 0, rgba, 0, nullptr)) return false;
    out->resize(size);
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so it also happens after a short write, and because buffered data can
    // still fail there.
    return std::fclose(f) == 0 && ok;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

std::vector<uint8_t> WhiteTexturePng(uint32_t size) {
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 0xff), png;
    EncodePng(size, size, pixels.data(), &png);
    return png;
}

}  // namespace tools
