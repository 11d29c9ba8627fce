#pragma once
#include <cstdint>
#include <vector>

namespace tools {

// The title picture of a stage: 480 x 640 RGBA, a dark field with a frame,
// "STAGE N" in large block letters and one bar per stage number.
// Empty for a stage outside 1..9.
std::vector<uint8_t> StageCardRgba(int stage);
constexpr uint32_t kStageCardWidth = 480;
constexpr uint32_t kStageCardHeight = 640;

}  // namespace tools
