#pragma once
#include <cstdint>

#include "game/common/node_list.h"

namespace game {

// One element of the bullet pool. A free node waits on the free list; a
// live one is on the list of the type it was fired as, also while it
// vanishes.
struct BulletNode : NodeListHook {
    int32_t owner = -1;  // table index of the firing enemy; -1 while free
    // Frames since spawn (-1 until the first update), or since the vanish began.
    int32_t age = 0;
    int32_t type = 0;    // 0..15, or one of the two vanish types
    uint16_t angle = 0;  // 16-bit heading, 0 up; also the sprite's turn
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float ax = 0.0f;
    float ay = 0.0f;
    uint8_t slowed = 0;  // the owner's half speed as of this frame's update
};

// What a generator asks the manager for: one bullet, its heading and the
// speed and acceleration along it.
struct BulletSpawnDesc {
    int32_t type = 0;
    uint16_t angle = 0;
    float speed = 0.0f;
    float acceleration = 0.0f;
};

}  // namespace game
