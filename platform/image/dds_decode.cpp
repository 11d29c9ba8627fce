/*
 * Turns the bytes of a DDS texture into 8-bit RGBA rows. DecodeDds checks the header first, then
 * takes one of two paths: 4x4 blocks, where a colour helper and, outside DXT1, an alpha helper
 * fill a 16-texel buffer that is copied into place, or 32-bit pixels split by the header's channel
 * masks. The picture is built in a local Image and moved to the caller's at the end, so a refusal
 * leaves the caller's image as it was.
 */
#include <cstring>
#include <string>

#include "platform/image/image.h"

namespace platform::image {
namespace {

constexpr uint32_t kHeaderSize = 128;  // magic + 124-byte header
constexpr uint32_t kPixelFourCc = 0x4, kPixelRgb = 0x40, kPixelAlpha = 0x1;
constexpr uint32_t kCaps2Cubemap = 0x200, kCaps2Volume = 0x200000;

// Puts the bytes together lowest first, so neither the host's byte order nor the alignment of p
// matters. The top byte is widened before its shift because as an int it could reach the sign bit.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// One channel from a 32-bit pixel through its mask, scaled to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t none) {
    // An absent channel takes the caller's default; the loop below would find no set bit to stop
    // at.
    if (mask == 0) return none;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t max = mask >> shift;
    uint32_t v = (pixel & mask) >> shift;
    // Adding max / 2 rounds to nearest: mask 0xF800 gives max 31, and v = 16 becomes (4080 + 15) /
    // 31 = 132. The product needs 64 bits because a mask may be up to 32 bits wide.
    return uint8_t((uint64_t(v) * 255 + max / 2) / max);
}

void Color565(uint32_t c, uint8_t* rgb) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = uint8_t((r * 255 + 15) / 31);
    rgb[1] = uint8_t((g * 255 + 31) / 63);
    rgb[2] = uint8_t((b * 255 + 15) / 31);
}

// The 4x4 colours of a colour block; threeColour allows the transparent
// third entry (DXT1 only).
void ColorBlock(const uint8_t* block, bool dxt1, uint8_t out[16][4]) {
    uint32_t c0 = Read16(block), c1 = Read16(block + 2);
    uint8_t palette[4][4];
    Color565(c0, palette[0]);
    Color565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // In DXT1 the order of the endpoints picks the mode: c0 > c1 means four opaque colours,
    // otherwise three and a transparent black. The other formats get four colours in either order.
    if (!dxt1 || c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            // Entries a third and two thirds of the way: endpoints 255 and 0 give 170 and 85.
            palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i] + 1) / 3);
            palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i] + 1) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
            palette[3][i] = 0;
        }
        palette[2][3] = 255;
        palette[3][3] = 0;
    }
    // Two bits per texel, lowest first, row by row: texel 5, second in the second row, uses bits
    // 10 and 11.
    uint32_t bits = Read32(block + 4);
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], palette[(bits >> (2 * i)) & 3], 4);
}

void AlphaExplicit(const uint8_t* block, uint8_t out[16][4]) {
    for (int i = 0; i < 16; ++i) {
        // Two texels share a byte, the even one in the low half. Times 17 spreads 0..15 over
        // exactly 0..255.
        uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
        out[i][3] = uint8_t(nibble * 17);
    }
}

void AlphaInterpolated(const uint8_t* block, uint8_t out[16][4]) {
    uint32_t a0 = block[0], a1 = block[1];
    uint8_t palette[8];
    palette[0] = uint8_t(a0);
    palette[1] = uint8_t(a1);
    // a0 > a1 gives six steps between the endpoints, otherwise four steps plus fixed 0 and 255.
    // With a0 = 200 and a1 = 60, entry 2 is (6 * 200 + 60 + 3) / 7 = 180.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) palette[i + 1] = uint8_t(((7 - i) * a0 + i * a1 + 3) / 7);
    } else {
        for (int i = 1; i < 5; ++i) palette[i + 1] = uint8_t(((5 - i) * a0 + i * a1 + 2) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
    // The sixteen 3-bit indices are joined into one value since some straddle bytes: texel 2 uses
    // bits 6 to 8.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = palette[(bits >> (3 * i)) & 7];
}

}  // namespace

bool DecodeDds(const uint8_t* data, size_t size, Image* out, std::string* why) {
    auto fail = [why](const std::string& what) {
        if (why) *why = "dds: " + what;
        return false;
    };
    if (!data || !out || size < kHeaderSize)
        return fail(std::to_string(size) + " bytes, shorter than the " + std::to_string(kHeaderSize) + "-byte header");
    if (std::memcmp(data, "DDS ", 4) != 0) return fail("no \"DDS \" at offset 0");
    if (Read32(data + 4) != 124)
        return fail("header size at offset 4 is " + std::to_string(Read32(data + 4)) + ", not 124");
    uint32_t height = Read32(data + 12), width = Read32(data + 16);
    uint32_t pfFlags = Read32(data + 80), fourCc = Read32(data + 84);
    uint32_t caps2 = Read32(data + 112);
    // Must come before the resize: two sides of at most 4096 keep the buffer within 64 MiB.
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return fail("size at offset 12: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, outside 1 to " + std::to_string(kMaxDimension));
    if (caps2 & (kCaps2Cubemap | kCaps2Volume)) return fail("caps2 at offset 112: a cube map or volume");
    const uint8_t* pixels = data + kHeaderSize;
    size_t available = size - kHeaderSize;

    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);

    if (pfFlags & kPixelFourCc) {
        int kind;
        if (fourCc == 0x31545844)
            kind = 1;  // DXT1
        else if (fourCc == 0x33545844)
            kind = 3;  // DXT3
        else if (fourCc == 0x35545844)
            kind = 5;  // DXT5
        else
            return fail("four-character code at offset 84 is not DXT1, DXT3 or DXT5");
        size_t blockBytes = kind == 1 ? 8 : 16;
        // Partial blocks are stored whole, so a width of 5 takes two blocks.
        size_t bw = (width + 3) / 4, bh = (height + 3) / 4;
        if (available < bw * bh * blockBytes)
            return fail("pixel data at offset 128: " + std::to_string(available) + " bytes of the " +
                        std::to_string(bw * bh * blockBytes) + " its size needs");
        uint8_t texels[16][4];
        for (size_t by = 0; by < bh; ++by) {
            for (size_t bx = 0; bx < bw; ++bx) {
                const uint8_t* block = pixels + (by * bw + bx) * blockBytes;
                if (kind == 1) {
                    ColorBlock(block, true, texels);
                } else {
                    // Colour has to go first: ColorBlock writes alpha 255 into each texel, and the
                    // alpha helper then overwrites it from the block's first 8 bytes.
                    ColorBlock(block + 8, false, texels);
                    if (kind == 3)
                        AlphaExplicit(block, texels);
                    else
                        AlphaInterpolated(block, texels);
                }
                for (int i = 0; i < 16; ++i) {
                    size_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                    // Texels past the right or bottom edge are padding; copying them would spill
                    // into the next row or beyond the buffer.
                    if (x < width && y < height) std::memcpy(&image.rgba[(y * width + x) * 4], texels[i], 4);
                }
            }
        }
    } else if (pfFlags & kPixelRgb) {
        if (Read32(data + 88) != 32)
            return fail("bits per pixel at offset 88 is " + std::to_string(Read32(data + 88)) + ", not 32");
        uint32_t rMask = Read32(data + 92), gMask = Read32(data + 96), bMask = Read32(data + 100);
        // Without the alpha flag the mask counts as 0, so Channel returns 255 whatever the spare
        // bits hold.
        uint32_t aMask = (pfFlags & kPixelAlpha) ? Read32(data + 104) : 0;
        if (available < size_t(width) * height * 4)
            return fail("pixel data at offset 128: " + std::to_string(available) + " bytes of the " +
                        std::to_string(size_t(width) * height * 4) + " its size needs");
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            uint32_t p = Read32(pixels + i * 4);
            uint8_t* o = &image.rgba[i * 4];
            o[0] = Channel(p, rMask, 0);
            o[1] = Channel(p, gMask, 0);
            o[2] = Channel(p, bMask, 0);
            o[3] = Channel(p, aMask, 255);
        }
    } else {
        return fail("pixel format flags at offset 80 name neither a four-character code nor RGB");
    }
    *out = std::move(image);
    return true;
}

}  // namespace platform::image
