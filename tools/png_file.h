#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/image.h"

// PNG pictures for the tools and the tests: one encoder, and one reader
// that decodes as the game does its textures.
namespace tools {

// 8-bit channels, rows top first, no padding between rows.
enum class PixelLayout { kRgb, kRgba };

bool EncodePng(uint32_t width, uint32_t height, PixelLayout layout, const uint8_t* pixels, std::vector<uint8_t>* out);
// Encodes and writes with WriteFileBytes.
bool WritePngFile(const std::string& path, uint32_t width, uint32_t height, PixelLayout layout, const uint8_t* pixels);

// A PNG file as 8-bit RGBA rows, top row first (platform::image's decoder,
// with its limits); false when it cannot be read or decoded.
bool ReadPngFile(const std::string& path, platform::image::Image* out);

}  // namespace tools
