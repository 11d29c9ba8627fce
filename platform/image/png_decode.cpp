/*
 * Decodes a PNG through libpng's simplified API in two steps: begin reads the header, finish
 * writes the pixels. The size limit is applied between them, before the pixel buffer is allocated.
 * Each exit after begin frees the libpng state, and the caller's image is assigned only on
 * success.
 */
#include <png.h>

#include <cstring>
#include <string>

#include "platform/image/image.h"

namespace platform::image {

bool DecodePng(const uint8_t* data, size_t size, Image* out, std::string* why) {
    auto fail = [why](const std::string& what) {
        if (why) *why = "png: " + what;
        return false;
    };
    if (!data || size < 8 || !out) return fail("shorter than its signature");
    png_image png;
    // libpng requires a zeroed struct with the version set before the read begins.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        const std::string message = png.message;
        png_image_free(&png);
        return fail(message.empty() ? "not a PNG" : message);
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxDimension || png.height > kMaxDimension) {
        png_image_free(&png);
        return fail("IHDR at offset 16: " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                    " pixels, outside 1 to " + std::to_string(kMaxDimension));
    }
    // Set before finishing, this makes libpng convert palette, grey or 16-bit input to the 4 bytes
    // a pixel allocated below.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = png.width;
    image.height = png.height;
    image.rgba.resize(size_t(png.width) * png.height * 4);
    // A row stride of 0 means tightly packed rows, top first.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        const std::string message = png.message;
        png_image_free(&png);
        return fail("pixel data: " + (message.empty() ? std::string("damaged") : message));
    }
    png_image_free(&png);
    *out = std::move(image);
    return true;
}

}  // namespace platform::image
