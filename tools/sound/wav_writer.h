#pragma once
#include <cstdint>
#include <vector>

namespace tools::sound {

// A RIFF/WAVE file of PCM samples: "fmt " then "data" (padded to even size).
std::vector<uint8_t> WriteWav(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample, const void* pcm,
                              uint32_t bytes);
std::vector<uint8_t> WriteWav16(uint16_t channels, uint32_t samplesPerSec, const std::vector<int16_t>& samples);

}  // namespace tools::sound
