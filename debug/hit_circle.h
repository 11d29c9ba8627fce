#pragma once
#include <cstdint>

namespace game {

// A collision circle in playfield coordinates (x from -240 to 240, y up
// from 0 to 640), with the overlay's colour index. The stage objects keep
// their circles in it; it lives below the game so the debug overlay can
// draw them.
struct HitCircle {
    int32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};
static_assert(sizeof(HitCircle) == 16);

}  // namespace game
