#pragma once
#include <cstdint>
#include <vector>

namespace tools {

// The title picture of a stage: a dark field with a frame, "STAGE N" in
// large block letters and one bar per stage number, 480 x 640 in the top
// left of a 512 x 1024 RGBA image (textures are made in power-of-two sizes,
// and a picture of another size would be stretched to one). Empty for a
// stage outside 1..9.
std::vector<uint8_t> StageCardRgba(int stage);
constexpr uint32_t kStageCardWidth = 512;
constexpr uint32_t kStageCardHeight = 1024;

}  // namespace tools
