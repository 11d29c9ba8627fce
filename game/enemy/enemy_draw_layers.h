#pragma once
#include <algorithm>
#include <cstdint>

namespace game {

// Where an enemy type's draw layer puts it among the stage's draw keys:
// ground enemies between the lower backgrounds (keys 0, 1) and the upper
// one (133), air enemies inside the enemy manager's sprite pass (134 ..
// 264). A layer outside its band is clamped into it (the assembler refuses
// one).
namespace enemy_layer {
constexpr int32_t kGroundKeyBase = 3;
constexpr int32_t kAirKeyBase = 135;
constexpr int32_t kGroundMax = 129;  // key 132
constexpr int32_t kAirMax = 128;     // key 263

constexpr int32_t MaxLayer(bool ground) { return ground ? kGroundMax : kAirMax; }
constexpr int32_t DrawKey(bool ground, int32_t layer) {
    return (ground ? kGroundKeyBase : kAirKeyBase) + std::clamp(layer, 0, MaxLayer(ground));
}
}  // namespace enemy_layer

}  // namespace game
