#pragma once
#include <cstdint>

#include "game/common/hit_circle.h"

namespace game {

// The bomb beam's collision area: from its base at (x, y) up by height, as
// the beam grows; the cut shortens it to the lowest shape in the way.
struct BeamRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // Half-open, as bullets are tested against it.
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Whether the circle meets the rectangle's bounding box grown by its
// radius: a box test, so a circle near a corner counts as touching.
bool RectIntersectsCircle(const BeamRect& rect, const HitCircle& circle);

// What one shape does to the beam: misses it (the next shape is looked at),
// meets it without cutting (lies above its end or below its base), or cuts.
enum class BeamContact { kMiss, kPassed, kCut };
BeamContact CutBeamWith(BeamRect* beam, const HitCircle& shape);

// Cuts the beam at the first of an enemy's shapes that meets it: the
// height becomes the distance from the base to the circle's lower edge
// above the beam's nearest x, which is negative for a circle across the
// base. Later shapes are not looked at. True when the beam was cut.
// `shapes` hands its circles out in order as an enemy does:
// GetHitShapeCount() and GetHitCircle(i).
template <typename Shapes>
bool CutBeam(BeamRect* beam, const Shapes& shapes) {
    const int32_t count = shapes.GetHitShapeCount();
    for (int32_t i = 0; i < count; ++i) {
        const HitCircle* shape = shapes.GetHitCircle(i);
        if (!shape) continue;
        const BeamContact contact = CutBeamWith(beam, *shape);
        if (contact != BeamContact::kMiss) return contact == BeamContact::kCut;
    }
    return false;
}

// Circles in an array, handed out as an enemy hands out its shapes.
struct HitCircleSpan {
    const HitCircle* circles = nullptr;
    int32_t count = 0;

    int32_t GetHitShapeCount() const { return count; }
    const HitCircle* GetHitCircle(int32_t i) const { return i >= 0 && i < count ? &circles[i] : nullptr; }
};

inline bool CutBeam(BeamRect* beam, const HitCircle* shapes, int32_t count) {
    return CutBeam(beam, HitCircleSpan{shapes, count});
}

}  // namespace game
