#pragma once
#include <cstdint>

#include "game/common/node_list.h"

namespace game {

// One element of the gem pool: free, or on the list of its type.
struct Gem : NodeListHook {
    // Frames since it appeared, from a start offset that staggers the
    // animation of gems spawned together.
    int32_t age = 0;
    int32_t type = 0;  // 0..2 crystals, 3..10 gold
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f;  // pixels per frame
    // Set by the collision manager inside the attraction circle; only the
    // ship's death clears it.
    uint8_t attracted = 0;
};

}  // namespace game
