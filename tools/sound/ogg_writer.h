#pragma once
#include <cstdint>
#include <vector>

namespace tools::sound {

// Encodes interleaved 16-bit samples as Ogg Vorbis (VBR at `quality`,
// -0.1..1.0). Empty on failure.
std::vector<uint8_t> WriteOgg(uint16_t channels, uint32_t samplesPerSec, const std::vector<int16_t>& samples,
                              float quality = 0.4f);

}  // namespace tools::sound
