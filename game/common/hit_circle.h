#pragma once
#include <cstdint>

namespace game {

// A collision circle in playfield coordinates (x -240..240, y up from 0 to
// 640) with the overlay's colour index; enemy shapes keep their kind there.
// Sixteen bytes, as the hit-shape overlay draws them.
struct HitCircle {
    int32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};
static_assert(sizeof(HitCircle) == 16);

}  // namespace game
