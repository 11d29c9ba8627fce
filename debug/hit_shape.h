#pragma once
#include <cstdint>

namespace debug {

// A circle the hit-shape overlay outlines, in playfield coordinates (x from
// -240 to 240, y up from 0 to 640), with its palette index.
struct HitShape {
    int32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};

}  // namespace debug
