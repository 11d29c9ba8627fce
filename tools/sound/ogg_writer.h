#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools::sound {

constexpr uint32_t kOggSerial = 0x4B52564E;

// Encodes interleaved 16-bit samples as Ogg Vorbis (VBR at `quality`,
// -0.1..1.0). Empty on failure. The links of a chained file need serial
// numbers of their own.
std::vector<uint8_t> WriteOgg(uint16_t channels, uint32_t samplesPerSec, const std::vector<int16_t>& samples,
                              float quality = 0.4f, uint32_t serial = kOggSerial);

// Gives every whole page from the start its right checksum again, as after
// an edit of its contents: damage made this way reaches the codec's headers
// instead of being dropped with the page. Stops at the first bytes that are
// not a whole page; the number of pages mended.
size_t RecomputeOggChecksums(uint8_t* data, size_t size);

}  // namespace tools::sound
