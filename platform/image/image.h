#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Texture images from file bytes: PNG and DDS (uncompressed 32-bit, DXT1,
// DXT3, DXT5), always handed out as 8-bit RGBA rows, top row first.
namespace platform::image {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Larger images are refused: no texture of the game comes near it, and a
// damaged header must not make us allocate gigabytes.
constexpr uint32_t kMaxDimension = 4096;

// Each decoder gives, when it refuses the bytes, why in `why` (the format,
// the field and its offset).
bool DecodePng(const uint8_t* data, size_t size, Image* out, std::string* why = nullptr);
bool DecodeDds(const uint8_t* data, size_t size, Image* out, std::string* why = nullptr);
// Picks the decoder by the file's signature.
bool Decode(const uint8_t* data, size_t size, Image* out, std::string* why = nullptr);

uint32_t RoundUpToPowerOfTwo(uint32_t value);

// What texture creation from a file does: decode, then make each side a
// power of two by rounding up and stretching the picture over the new size
// with a linear filter. The created size is what sprite coordinates divide
// by; images that are powers of two already come through untouched.
bool DecodeTexture(const uint8_t* data, size_t size, Image* out, std::string* why = nullptr);

// Stretches an RGBA image to a new size with a linear filter (edges clamped).
Image Resample(const Image& source, uint32_t width, uint32_t height);

}  // namespace platform::image
