#pragma once
#include <cstdint>

#include "debug/hit_shape.h"

namespace game {

// A collision circle in playfield coordinates (x from -240 to 240, y up
// from 0 to 640), with the debug overlay's colour index. The stage objects
// keep their circles in it.
struct HitCircle {
    int32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};
static_assert(sizeof(HitCircle) == 16);

// The circle as the debug overlay outlines it.
inline debug::HitShape ToHitShape(const HitCircle& c) { return {c.colour, c.x, c.y, c.radius}; }

}  // namespace game
