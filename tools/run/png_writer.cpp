/*
 * Checks a buffer of RGB rows, compresses it to PNG in memory through libpng, and writes the
 * result to disk in a single call. WritePngRgb hands the pixels to Encode, whose libpng callback
 * appends each compressed piece to a vector, so an encoding error is known before the path is
 * touched.
 */
#include "tools/run/png_writer.h"

#include <png.h>

#include <cstdio>

#include "platform/system/save_file.h"

namespace tools::run {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Kept apart from any C++ object with a destructor: libpng leaves by longjmp.
bool Encode(const std::vector<uint8_t>& rgb, int width, int height, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in a libpng call below lands here a second time with a nonzero value, and both
    // structs are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + row * static_cast<size_t>(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngRgb(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    // The signs are tested first, as a negative size cast to size_t would become huge. A 2x2
    // picture needs exactly 12 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return false;
    std::vector<uint8_t> encoded;
    if (!Encode(rgb, width, height, &encoded)) return false;
    return platform::system::WriteFileAtomically(path, encoded.data(), encoded.size());
}

}  // namespace tools::run
