#include "game/bomb/beam.h"

#include <algorithm>
#include <cmath>

namespace game {

bool RectIntersectsCircle(const BeamRect& rect, const HitCircle& circle) {
    // The centre as the game computes it: (x + (x + width)) / 2.
    const float centreX = (rect.x + (rect.x + rect.width)) / 2.0f;
    const float centreY = (rect.y + (rect.y + rect.height)) / 2.0f;
    return std::fabs(circle.x - centreX) <= rect.width / 2.0f + circle.radius &&
           std::fabs(circle.y - centreY) <= rect.height / 2.0f + circle.radius;
}

BeamContact CutBeamWith(BeamRect* beam, const HitCircle& c) {
    if (!RectIntersectsCircle(*beam, c)) return BeamContact::kMiss;
    // Clamped by hand: a damaged table may give a negative width.
    const float right = beam->x + beam->width;
    const float px = c.x < beam->x ? beam->x : (c.x > right ? right : c.x);
    const float d = std::fabs(px - c.x);
    // Rounding can take r * r - d * d just below 0 at the box's corner;
    // a NaN here would freeze the beam for the rest of the bomb.
    const float s = std::sqrt(std::max(c.radius * c.radius - d * d, 0.0f));
    const float bottom = c.y - s;
    const float top = c.y + s;
    if (beam->y + beam->height < bottom || beam->y > top) return BeamContact::kPassed;
    beam->height = bottom - beam->y;
    return BeamContact::kCut;
}

}  // namespace game
