#pragma once
#include <algorithm>
#include <cstdint>

namespace game {

// Every draw key of a stage, relative to the game scene's base key, in the
// order a frame draws them. Every stage object registers its draws here,
// and nothing else names a stage key.
namespace draw_key {
constexpr int32_t kLowerBackground = 0;
constexpr int32_t kBackground = 1;
// 3 .. 132: ground enemies, by their layer (enemy_layer below).
constexpr int32_t kUpperBackground = 133;
// The enemy manager's sprite pass, around the air enemies (135 .. 263).
constexpr int32_t kEnemyPassBegin = 134;
constexpr int32_t kEnemyPassEnd = 264;
constexpr int32_t kTopBackground = 265;
constexpr int32_t kEnemyEffects = 266;
// The sword circle, then the ship with its EX shot's flash.
constexpr int32_t kAirCircle = 267;
constexpr int32_t kShip = 268;
constexpr int32_t kItems = 269;
constexpr int32_t kGems = 270;
constexpr int32_t kBullets = 271;
constexpr int32_t kTimelineEffects = 272;
// The score display beside the playfield.
constexpr int32_t kDisplay = 273;
// A demonstration's caption, the stage's title card, and the fade that
// ends a stage, a demonstration or a replay.
constexpr int32_t kDemoCaption = 275;
constexpr int32_t kTitleCard = 276;
constexpr int32_t kStageFade = 277;
// The debug overlay's collision circles, over everything of the stage.
constexpr int32_t kHitShapes = 278;
// Registered by the ship and the enemy manager; nothing draws there.
constexpr int32_t kSpare = 279;
}  // namespace draw_key

// Where an enemy type's draw layer puts it among the stage's draw keys:
// ground enemies between the lower backgrounds and the upper one, air
// enemies inside the enemy manager's sprite pass. A layer outside its band
// is clamped into it (the assembler refuses one).
namespace enemy_layer {
constexpr int32_t kGroundKeyBase = 3;
constexpr int32_t kAirKeyBase = draw_key::kEnemyPassBegin + 1;
constexpr int32_t kGroundMax = 129;  // key 132
constexpr int32_t kAirMax = 128;     // key 263

constexpr int32_t MaxLayer(bool ground) { return ground ? kGroundMax : kAirMax; }
constexpr int32_t DrawKey(bool ground, int32_t layer) {
    return (ground ? kGroundKeyBase : kAirKeyBase) + std::clamp(layer, 0, MaxLayer(ground));
}
static_assert(DrawKey(true, kGroundMax) < draw_key::kUpperBackground);
static_assert(DrawKey(false, kAirMax) < draw_key::kEnemyPassEnd);
}  // namespace enemy_layer

}  // namespace game
